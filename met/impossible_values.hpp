#pragma once
// Forcing values that no weather gives: humidity in per cent instead of a
// fraction, negative precipitation, a sensor's -9999 left in place. The
// physics is defined for them, so a run goes on with the values as given; at
// its end the user gets one console line per quantity that had one:
//   Warning ! forcing.dat: relative humidity outside 0..1.05 in record 8
//   (line 10), value 85, and in 4379 later records; the run used the values as given
// (one line).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "real.hpp"

class ImpossibleValues {
 public:
  explicit ImpossibleValues(std::string file);
  // Watches value `position` of every record: below `low` or above `high`
  // it is impossible. `name` and `range` word the warning, e.g.
  // "relative humidity" and "outside 0..1.05".
  void watch(int32_t position, real low, real high, std::string name, std::string range);
  // Looks at one record: its number and the line it starts on.
  void check(std::span<const real> record, int32_t number, int32_t line);
  // One line per watched quantity that had an impossible value: its first
  // record, line and value, and how many later records had one too.
  std::vector<std::string> lines() const;

 private:
  struct Watch {
    int32_t position;
    real low, high;
    std::string name, range;
    int32_t record = 0, line = 0;  // first record with an impossible value; 0: none yet
    real value = 0;
    int32_t later = 0;
  };
  std::string file_;
  std::vector<Watch> watches_;
};

// The limits shared by the model programs.
namespace limits {
inline constexpr real rhmax = 1.05;    // a fraction: 85 is a percentage
inline constexpr real tamin = -90;     // C, below the coldest air ever measured
inline constexpr real tamax = 60;      // C, above the hottest
inline constexpr real qinmin = -10;    // kJ/m2/hr: incoming radiation is not negative
// kJ/m2/hr: snow at 0 C emits sigma*273.15^4 = 1155 and takes in no less than
// nothing, so net radiation on snow does not fall below -1155. Clear nights
// give -200 to -400: a bound of -10 would flag every one of them.
inline constexpr real qnetmin = -1155;
// Core steps in 24 hours, the length of the two temperature histories: steps
// of one second. Every step sums both histories, so a day of shorter steps
// costs more than an hourly season, and their histories take gigabytes.
inline constexpr int32_t nstepdaymax = 86400;
}  // namespace limits
