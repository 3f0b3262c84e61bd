#pragma once
// Where the basin program's steps write: the core's sink, plus the dated
// record A of the depletion step, whose date is written as integers.

#include <cstdint>
#include <span>
#include <string_view>

#include "real.hpp"
#include "sink.hpp"

class BasinSink : public CoreSink {
 public:
  // One record to the output `unit`: year, month, day as integers, then `values`.
  virtual void dated_record(int32_t unit, int32_t year, int32_t month, int32_t day,
                            std::span<const real> values) = 0;
};
