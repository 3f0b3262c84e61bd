#pragma once
// Where the basin program's steps write: the core's sink, plus the dated
// record A of the depletion step, whose date is written as integers.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "real.hpp"
#include "run_output.hpp"
#include "sink.hpp"

class BasinSink : public CoreSink {
 public:
  // One record to the output `unit`: year, month, day as integers, then `values`.
  virtual void dated_record(int32_t unit, int32_t year, int32_t month, int32_t day,
                            std::span<const real> values) = 0;
};

// The detailed output file as channel DETAIL_UNIT, and the console as
// standard output.
class ChannelSink : public BasinSink {
 public:
  explicit ChannelSink(RunOutput& detail) : detail_(detail) {}
  void record(int32_t unit, std::span<const real> values) override;
  void dated_record(int32_t unit, int32_t year, int32_t month, int32_t day,
                    std::span<const real> values) override;
  void console(std::string_view line) override;

 private:
  RunOutput& channel(int32_t unit);
  RunOutput& detail_;
};
