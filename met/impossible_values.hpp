#pragma once
// Forcing values that no weather gives: humidity in per cent instead of a
// fraction, negative precipitation, a logger's -9999 left in place of a
// missing value, 1e38 from a corrupted file. The physics would run on with
// them and turn the season into noise, so the first such value stops the run
// with the file, the line, the quantity and the value, before anything of its
// record is written. With `warn_only` (the programs' --warn-only) the run goes
// on with the values as given instead, and they are reported at its end.
//
// Values that are possible but unusual (an air temperature beyond the records
// of the coldest and hottest air) never stop the run: at its end the user gets
// one console line per limit that was passed:
//   Warning ! forcing.dat: relative humidity outside 0..1.05 in record 8
//   (line 10), value 1.2, and in 4379 later records; the run used the values as given
// (one line).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "real.hpp"

class ImpossibleValues {
 public:
  ImpossibleValues(std::string file, bool warn_only);

  // What a value outside a limit is.
  enum class Kind {
    IMPOSSIBLE,  // no weather gives it: the run stops (unless warn_only)
    UNUSUAL      // possible: a warning at the end
  };
  // Watches value `position` of every record: below `low` or above `high` it
  // is outside. `name` and `range` word the messages, e.g. "relative humidity"
  // and "outside 0..1.05". A value outside several limits of its position is
  // stopped by the first impossible one and reported under the last one, the
  // mildest: watch the impossible limits of a quantity before its unusual ones.
  void watch(int32_t position, real low, real high, std::string name, std::string range, Kind kind);
  // Looks at one record: its number and the line it starts on. Throws
  // InputError at an impossible value unless warn_only.
  void check(std::span<const real> record, int32_t number, int32_t line);
  // One line per limit that had a value outside: its first record, line and
  // value, and how many later records had one too.
  std::vector<std::string> lines() const;

 private:
  struct Watch {
    int32_t position;
    real low, high;
    std::string name, range;
    Kind kind;
    int32_t record = 0, line = 0;  // first record with a value outside; 0: none yet
    real value = 0;
    int32_t later = 0;
  };
  [[noreturn]] void stop(const Watch& w, real value, int32_t number, int32_t line) const;
  std::string file_;
  bool warn_only_;
  std::vector<Watch> watches_;
};

// The limits shared by the model programs.
namespace limits {
// Air temperature, C. Unusual beyond the coldest (-89.2) and hottest (56.7)
// air ever measured; impossible well beyond them (-9999, a temperature in
// kelvin or Fahrenheit of hot days).
inline constexpr real tamin = -90;
inline constexpr real tamax = 60;
inline constexpr real tamin_impossible = -100;
inline constexpr real tamax_impossible = 70;
// Relative humidity, a fraction: unusual above 1.05 (a sensor's
// supersaturated reading stays within a few hundredths of 1), impossible above
// 1.5 (85 is a percentage) and below 0.
inline constexpr real rhmax = 1.05;
inline constexpr real rhmax_impossible = 1.5;
// Precipitation, m/hr: the heaviest rain ever measured fell at about 0.4 m/hr
// for less than an hour; 1 m/hr is precipitation in mm/hr or a corrupted value.
inline constexpr real pmax_impossible = 1;
// Wind speed, m/s: beyond the strongest gust ever measured (113 m/s).
inline constexpr real wsmax_impossible = 150;
// The daily temperature range, C: no day spans more than the air temperatures can.
inline constexpr real dtrmax_impossible = 170;
// Measured incoming radiation, kJ/m2/hr: it is not negative, but a sensor's
// night offset gives a few negative kJ/m2/hr; below -500 (-139 W/m2) it is a
// missing-value mark. Shortwave cannot exceed twice the solar constant (4914),
// longwave what air at 70 C would emit as a black body (sigma * 343.15^4 = 2874).
inline constexpr real qinmin = -10;
inline constexpr real qinmin_impossible = -500;
inline constexpr real qsimax_impossible = 10000;
inline constexpr real qlimax_impossible = 3000;
// kJ/m2/hr: snow at 0 C emits sigma*273.15^4 = 1155 and takes in no less than
// nothing, so net radiation on snow does not fall below -1155. Clear nights
// give -200 to -400: a bound of -10 would flag every one of them. Bare ground
// at 70 C would emit 2874: below -3000 or above the shortwave's limit net
// radiation is impossible.
inline constexpr real qnetmin = -1155;
inline constexpr real qnetmin_impossible = -3000;
// A measured ground heat flux takes either sign; beyond what any radiation
// could drive through the ground it is impossible.
inline constexpr real qgmax_impossible = 3000;
// Core steps in 24 hours, the length of the two temperature histories: steps
// of one second. Every step sums both histories, so a day of shorter steps
// costs more than an hourly season, and their histories take gigabytes.
inline constexpr int32_t nstepdaymax = 86400;
// Years a forcing file's clock may start in. The clock adds one a year; even
// 2^31 daily records, the most a file's line count allows, add fewer than six
// million, so a run stays far from the limit of a 4-byte integer. (snowbasin
// packs the date as year*10000 + month*100 + day and starts at year 0.)
inline constexpr int32_t maxyear = 200000;
}  // namespace limits
