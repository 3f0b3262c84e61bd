#pragma once
// A sink that keeps what the core writes, for tests to inspect.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "real.hpp"
#include "sink.hpp"

class RecordingSink : public CoreSink {
 public:
  struct Record {
    int32_t unit;
    std::vector<real> values;
  };
  void record(int32_t unit, std::span<const real> values) override {
    records.push_back({unit, std::vector<real>(values.begin(), values.end())});
  }
  void console(std::string_view line) override { lines.emplace_back(line); }
  void integrated(const StepIntegration& how) override { steps.push_back(how); }

  std::vector<Record> records;
  std::vector<std::string> lines;
  std::vector<StepIntegration> steps;  // how each step was integrated
};
