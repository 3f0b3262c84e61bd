#include "forcing_checks.hpp"

#include "errors.hpp"
#include "record_writer.hpp"

namespace {

// Bounds beyond which a forcing value is no weather.
constexpr float rhmax = 1.05f;     // a fraction: 85 is a percentage
constexpr float tamin = -90;       // C, below the coldest air ever measured
constexpr float tamax = 60;        // C, above the hottest
constexpr float qsimin = -10;      // kJ/m2/hr: incoming shortwave is not negative
// kJ/m2/hr: a surface at 0 C emits sigma*273.15^4 = 1155 and takes in no less
// than nothing, so net radiation on snow does not fall below -1155. (Clear
// nights give -200 to -400: a bound of -10 would flag every one of them.)
constexpr float qnetmin = -1155;

}  // namespace

ForcingChecks::ForcingChecks(std::string file, int32_t irad) : file_(std::move(file)), irad_(irad) {}

void ForcingChecks::note(Kind k, int32_t record, float value) {
  Seen& s = seen_[k];
  if (s.count++ == 0) {
    s.first = record;
    s.value = value;
  }
}

void ForcingChecks::check(int32_t record, int32_t line, std::span<const float> rec) {
  // The dew point takes the logarithm of the relative humidity.
  if (!(rec[REC_RH] > 0))
    throw InputError(file_, line,
                     "record " + std::to_string(record) +
                         ": relative humidity must be above 0 for a dew point, found " +
                         format_real(rec[REC_RH]));
  if (rec[REC_RH] > rhmax) note(HUMID, record, rec[REC_RH]);
  if (rec[REC_P] < 0) note(PRECIP, record, rec[REC_P]);
  if (rec[REC_TA] < tamin || rec[REC_TA] > tamax) note(AIRTEMP, record, rec[REC_TA]);
  // Measured shortwave is used by the options 1 and below 0, net radiation by 2 and above.
  if (irad_ != 0 && irad_ < 2 && rec[REC_QSIOBS] < qsimin) note(SHORTWAVE, record, rec[REC_QSIOBS]);
  if (irad_ >= 2 && rec[REC_QNETOB] < qnetmin) note(NETRAD, record, rec[REC_QNETOB]);
}

void ForcingChecks::report(BasinSink& sink) const {
  const char* what[NKIND][2] = {
      {"relative humidity ", " above 1.05 (a percentage?)"},
      {"precipitation ", " below 0"},
      {"air temperature ", " outside -90 to 60 C"},
      {"measured incoming shortwave ", " below -10 kJ/m2/hr"},
      {"measured net radiation ", " below -1155 kJ/m2/hr"},
  };
  for (int32_t k = 0; k < NKIND; ++k) {
    const Seen& s = seen_[k];
    if (s.count == 0) continue;
    sink.console("WARNING " + file_ + ": record " + std::to_string(s.first) + ": " + what[k][0] +
                 format_real(s.value) + what[k][1] + "; " + std::to_string(s.count) +
                 (s.count == 1 ? " record like it" : " records like it"));
  }
}
