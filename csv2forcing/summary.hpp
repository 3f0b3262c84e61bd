#pragma once
// The line a successful conversion ends with, on standard output:
//   out.dat: 96 steps of 1 h from 2010-12-01 00:00 to 2010-12-05 00:00;
//   radiation: irad 0 (estimated), 1 and 2 (measured shortwave, and longwave)
// (one line): the period the records cover, their step and number, and
// which of snowpoint's radiation (and ground heat flux) options the columns
// give it what it needs for.

#include <cstdint>
#include <string>
#include <vector>

#include "columns.hpp"
#include "timestamp.hpp"

struct ConversionSummary {
  std::string output;
  int64_t records = 0;
  int64_t step_seconds = 0;
  Timestamp start;                   // the start of the first record's step
  std::vector<Quantity> quantities;  // the columns read
  // What the conversion did to the clock (a shift to local solar time, say);
  // empty when nothing. It ends the line after "; ".
  std::string time_note;
  // What else the conversion did (filled gaps, carried the wind to another
  // height), each after "; " at the end.
  std::vector<std::string> notes;
};

std::string summary_line(const ConversionSummary& s);
