#pragma once
// A file of a model output's whole records, one call per record (the NetCDF
// file of a run or of snow2nc's conversion). A record holds what the text
// output holds for it, in the same order: year, month and day (whole
// numbers), the hour, then the values after the date.

#include <span>

#include "real.hpp"

class RecordFile {
 public:
  virtual ~RecordFile() = default;
  // One whole record; throws OutputError when it cannot be stored.
  virtual void record(std::span<const real> values) = 0;
  // Finishes the output with the records given so far; throws OutputError.
  // Nothing may be given after it.
  virtual void close() = 0;
};
