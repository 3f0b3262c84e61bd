#pragma once
// A sink that keeps what the basin steps write, for the tests to inspect.

#include <string>
#include <vector>

#include "basin_sink.hpp"

struct RecordingSink : BasinSink {
  struct Record {
    int32_t unit;
    std::vector<real> values;  // a dated record's date comes first, as reals
  };
  std::vector<Record> records;
  std::vector<std::string> lines;

  void record(int32_t unit, std::span<const real> values) override {
    records.push_back({unit, {values.begin(), values.end()}});
  }
  void dated_record(int32_t unit, int32_t year, int32_t month, int32_t day,
                    std::span<const real> values) override {
    Record r{unit, {real(year), real(month), real(day)}};
    r.values.insert(r.values.end(), values.begin(), values.end());
    records.push_back(r);
  }
  void console(std::string_view line) override { lines.emplace_back(line); }
};
