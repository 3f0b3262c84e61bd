#pragma once
// What snowbasin checks in each forcing record: a relative humidity that
// leaves no dew point stops the run; values that no weather gives (humidity
// in percent, a sensor's -9999 left in place) are noted and reported once per
// kind at the end, and the run goes on with them as given.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "basin_sink.hpp"

// Positions of the values in a forcing record.
enum RecordValue : int { REC_TA, REC_P, REC_WS, REC_RH, REC_DTR, REC_QSIOBS, REC_QNETOB, NREC };

class ForcingChecks {
 public:
  // irad is the radiation option: it says which measured radiation the run uses.
  ForcingChecks(std::string file, int32_t irad);

  // Checks record number `record` (counted from the first after the header),
  // read at `line`. Throws InputError when the relative humidity is not above 0.
  void check(int32_t record, int32_t line, std::span<const float> rec);

  // One console line per kind of impossible value met: the file, the first
  // record, its value and how many records had such a value, e.g.
  // "WARNING forcing.dat: record 12: relative humidity 85 above 1.05 (a percentage?); 41 records like it"
  void report(BasinSink& sink) const;

 private:
  enum Kind : int { HUMID, PRECIP, AIRTEMP, SHORTWAVE, NETRAD, NKIND };
  struct Seen {
    int32_t first = 0;  // record, 0 when none
    float value = 0;
    int32_t count = 0;
  };
  void note(Kind k, int32_t record, float value);

  std::string file_;
  int32_t irad_;
  std::array<Seen, NKIND> seen_{};
};
