#pragma once
// What snowbasin checks in each forcing record: a relative humidity that
// leaves no dew point stops the run; values that no weather gives (humidity
// in percent, a sensor's -9999 left in place) are noted and reported once per
// quantity at the end, and the run goes on with them as given.

#include <cstdint>
#include <span>
#include <string>

#include "basin_sink.hpp"
#include "impossible_values.hpp"
#include "real.hpp"

// Positions of the values in a forcing record.
enum RecordValue : int { REC_TA, REC_P, REC_WS, REC_RH, REC_DTR, REC_QSIOBS, REC_QNETOB, NREC };

class ForcingChecks {
 public:
  // irad is the radiation option: it says which measured radiation the run uses.
  ForcingChecks(const std::string& file, int32_t irad);

  // Checks record number `record` (counted from the first after the header),
  // read at `line`. Throws InputError when the relative humidity is not above 0.
  void check(int32_t record, int32_t line, std::span<const real> rec);

  // One console line per quantity that had an impossible value.
  void report(BasinSink& sink) const;

 private:
  std::string file_;
  ImpossibleValues impossible_;
};
