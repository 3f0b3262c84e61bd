#pragma once
// Forcing values that no weather gives: humidity in per cent instead of a
// fraction, negative precipitation or wind, a sensor's -9999 left in place.
// The physics is defined for them, so the run goes on with the values as
// given; at its end the user gets one console line per quantity that had one.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "startup.hpp"

class ForcingWarnings {
 public:
  // `irad` says which measured radiation the run uses.
  ForcingWarnings(std::string file, int32_t irad);
  // Looks at the values of one simulated record: its number counted from the
  // first data record of the file, and the line it starts on.
  void check(std::span<const float, NRECORD> v, int32_t record, int32_t line);
  // One line per quantity with an impossible value: its first record and
  // value, and how many later records had one too.
  std::vector<std::string> lines() const;

 private:
  // The range a value can physically take, and what the warning calls it.
  struct Limit {
    float low, high;
    const char* name;
    const char* range;
  };
  struct Seen {
    int32_t record = 0, line = 0;  // record 0: none yet
    float value = 0;
    int32_t later = 0;
  };
  std::string file_;
  std::array<Limit, NRECORD> limits_;  // no limit for the values the run does not check
  std::array<Seen, NRECORD> seen_{};
};
