#pragma once
// Values per record of the models' output files, which the table converters
// read back: each is built from the records a step writes, and each part
// from the arrays it holds.

#include "arrays.hpp"

// Year, month and day, written as integers before a record's reals.
inline constexpr int NDATE = 3;

// The input record of a step (snowpoint's, and snowbasin's record A): the
// date, the hour, atf and HRI, then the core's forcing.
inline constexpr int NRECORD_A = NDATE + 3 + NFORCING;
static_assert(NRECORD_A == 13);

// snowpoint's step: the input record, the core's detailed record, and the
// mass balance error as a record of its own.
inline constexpr int NPOINTSTEP = NRECORD_A + NDETAIL + 1;
static_assert(NPOINTSTEP == 13 + 22 + 1);
inline constexpr int NPOINTSTEP_LINES = 3;  // one line each

// snowbasin's detailed group of a sub-step: record A, the core's detailed
// record B, and record C, the basin's nine values (BAW Afrac meltflag Wtgt
// Wtgtmax Wmax Aftgt BaSwin BaSub).
inline constexpr int NRECORD_C = 9;
inline constexpr int NDETAILGROUP = NRECORD_A + NDETAIL + NRECORD_C;
static_assert(NDETAILGROUP == 13 + 22 + 9);
inline constexpr int NDETAILGROUP_LINES = 3;  // one line each

// snowbasin's main record: the date and hour; the step's surface water
// input, sublimation and snow-covered fraction, the three run totals and the
// mass balance error; the basin state; the basin forcing.
inline constexpr int NMAIN_STEP = 7;
inline constexpr int NMAIN_STATE = 11;
inline constexpr int NMAIN_FORCING = 7;
inline constexpr int NMAIN = NDATE + 1 + NMAIN_STEP + NMAIN_STATE + NMAIN_FORCING;
static_assert(NMAIN == 4 + 7 + 11 + 7);
