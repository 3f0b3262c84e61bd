#pragma once
// The type of every real the programs store and write: state, run totals,
// forcing and output values. 4-byte by default; the build option SNOW_REAL
// (CMake -DSNOW_REAL=double) makes all of them 8-byte for reference runs and
// numerical studies.

#ifndef SNOW_REAL
#define SNOW_REAL float
#endif

using real = SNOW_REAL;
