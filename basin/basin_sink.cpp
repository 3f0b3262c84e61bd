/*
 * Writes the basin steps' numeric records to the one detailed output, refusing other channel
 * numbers, and console lines to standard output.
 */
#include "basin_sink.hpp"

#include <stdexcept>
#include <string>

#include "basin_arrays.hpp"
#include "real.hpp"

RunOutput& ChannelSink::channel(int32_t unit) {
  if (unit != DETAIL_UNIT)
    throw std::logic_error("no output is open on channel " + std::to_string(unit));
  return detail_;
}

void ChannelSink::record(int32_t unit, std::span<const real> values) {
  RunOutput& out = channel(unit);
  out.put(values);
  out.end_record();
}

void ChannelSink::dated_record(int32_t unit, int32_t year, int32_t month, int32_t day,
                               std::span<const real> values) {
  RunOutput& out = channel(unit);
  // The date goes out as integers ahead of the reals, all in one record that end_record closes.
  out.put(year);
  out.put(month);
  out.put(day);
  out.put(values);
  out.end_record();
}

void ChannelSink::console(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}
