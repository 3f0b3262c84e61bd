#pragma once
// Where the basin program's steps write: the core's sink, plus the dated
// record A of the depletion step, whose date is written as integers.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "integration_summary.hpp"
#include "radiation.hpp"
#include "real.hpp"
#include "record_writer.hpp"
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
  explicit ChannelSink(RecordWriter& detail, NightWarnings night = NightWarnings())
      : detail_(detail), night_(night) {}
  void record(int32_t unit, std::span<const real> values) override;
  void dated_record(int32_t unit, int32_t year, int32_t month, int32_t day,
                    std::span<const real> values) override;
  void console(std::string_view line) override;
  void integrated(const StepIntegration& how) override { summary_.add(how); }
  // The core steps (sub-steps) integrated so far.
  const IntegrationSummary& integration() const { return summary_; }
  // The night-time shortwave warnings held back, or "".
  std::string night_summary() const { return night_.summary(); }

 private:
  RecordWriter& channel(int32_t unit);
  RecordWriter& detail_;
  IntegrationSummary summary_;
  NightWarnings night_;
};
