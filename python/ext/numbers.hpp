#pragma once
// The numbers of a text file of the suite (a model output, a table, a CSV
// table) read into one array of reals, at the speed of the disk: blocks of
// the file parsed in place, the array sized once from the first block.

#include <cstdint>
#include <string>
#include <vector>

#include "real.hpp"

struct NumberLayout {
  int32_t skip_lines = 0;         // header lines before the numbers
  bool time_column = false;       // each line starts with an ISO 8601 time and a comma
  bool commas = false;            // commas separate values as blanks do
};

// The time column of a CSV table: each row's time as written, in seconds
// since 1970-01-01 00:00 of its own clock, and the zone all rows share ("Z",
// "+01:00", or "" for none).
struct TimeColumn {
  std::vector<int64_t> seconds;
  std::string zone;
};

// Every number of the file after its header, in order; line ends mean nothing.
// A word that is no number throws std::invalid_argument
// "<path> line N: expected a real number, found 'word'"; a file that cannot
// be read throws std::runtime_error "<path>: <reason>".
// With layout.time_column the times go to `times`.
std::vector<real> read_numbers(const std::string& path, const NumberLayout& layout,
                               TimeColumn* times = nullptr);

// The time stamps of records whose first four values are year, month, day and
// hour: nanoseconds since 1970-01-01 of the records' clock, to the nearest
// second (an hour beyond 0 to 24 is carried into the date). `values` holds
// `rows` records of `columns` values. A date that is none throws
// std::invalid_argument naming the record.
std::vector<int64_t> record_stamps(const real* values, int64_t rows, int64_t columns);
