#include "impossible_values.hpp"

#include "real.hpp"
#include "record_writer.hpp"

ImpossibleValues::ImpossibleValues(std::string file) : file_(std::move(file)) {}

void ImpossibleValues::watch(int32_t position, real low, real high, std::string name,
                             std::string range) {
  watches_.push_back({position, low, high, std::move(name), std::move(range)});
}

void ImpossibleValues::check(std::span<const real> record, int32_t number, int32_t line) {
  for (Watch& w : watches_) {
    const real v = record[w.position];
    if (v >= w.low && v <= w.high) continue;
    if (w.record == 0) {
      w.record = number;
      w.line = line;
      w.value = v;
    } else {
      ++w.later;
    }
  }
}

std::vector<std::string> ImpossibleValues::lines() const {
  std::vector<std::string> out;
  for (const Watch& w : watches_) {
    if (w.record == 0) continue;
    out.push_back("Warning ! " + file_ + ": " + w.name + " " + w.range + " in record " +
                  std::to_string(w.record) + " (line " + std::to_string(w.line) + "), value " +
                  format_real(w.value) + ", and in " + std::to_string(w.later) + " later record" +
                  (w.later == 1 ? "" : "s") + "; the run used the values as given");
  }
  return out;
}
