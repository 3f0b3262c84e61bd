#pragma once
// What snowbasin checks in each forcing record: a relative humidity that
// leaves no dew point stops the run, and so does a value that no weather
// gives (humidity in percent, a sensor's -9999 left in place) unless the run
// is to warn only; values that are unusual, or impossible in a run that warns
// only, are noted and reported once per limit at the end, and the run goes on
// with them as given.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "basin_arrays.hpp"
#include "basin_sink.hpp"
#include "impossible_values.hpp"
#include "real.hpp"

// Positions of the values in a forcing record.
enum RecordValue : int { REC_TA, REC_P, REC_WS, REC_RH, REC_DTR, REC_QSIOBS, REC_QNETOB, NREC };

class ForcingChecks {
 public:
  // The run switches say which measured radiation the run uses (the radiation
  // option) and whether the sub-steps follow a diurnal cycle of the day's
  // temperature range (nsub above 1).
  ForcingChecks(const std::string& file, std::span<const int32_t, NBIFLAG> biflag, bool warn_only);

  // Checks record number `record` (counted from the first after the header),
  // read at `line`. Throws InputError when the relative humidity is not above
  // 0, and at an impossible value unless the run warns only.
  void check(int32_t record, int32_t line, std::span<const real> rec);

  // Checks the air temperatures `air` of the record's sub-steps, lapsed to
  // the basin from the station's `ta`, against the limits of the forcing's:
  // as a forcing value, one beyond them stops the run unless the run warns
  // only. A station temperature itself beyond them has been dealt with.
  void check_lapsed_air(int32_t record, int32_t line, real ta, std::span<const real> air);

  // One console line per quantity that had an impossible or unusual value.
  std::vector<std::string> lines() const {
    std::vector<std::string> all = impossible_.lines();
    for (std::string& l : lapsed_.lines()) all.push_back(std::move(l));
    return all;
  }

 private:
  std::string file_;
  ImpossibleValues impossible_;
  ImpossibleValues lapsed_;
};
