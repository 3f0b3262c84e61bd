#pragma once
// Whole output records of a model run, one call per record, for a writer that
// stores them otherwise than as text (the NetCDF file of a run). A record
// holds what the text file holds for it, in the same order: year, month and
// day (whole numbers), the hour, then the values after the date.

#include <span>

#include "real.hpp"

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // One whole record; throws OutputError when it cannot be stored.
  virtual void record(std::span<const real> values) = 0;
  // Finishes the output with the records given so far; throws OutputError.
  // Nothing may be given after it.
  virtual void close() = 0;
};
