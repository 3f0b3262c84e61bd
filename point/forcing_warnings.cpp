#include "forcing_warnings.hpp"

#include <limits>

#include "record_writer.hpp"

namespace {
constexpr float NONE = std::numeric_limits<float>::infinity();
}  // namespace

// The measured radiation fluxes are incoming fluxes, so not negative but for a
// sensor's offset; measured net radiation and ground heat flux take either
// sign and have no limit.
ForcingWarnings::ForcingWarnings(std::string file, int32_t irad) : file_(std::move(file)) {
  limits_.fill({-NONE, NONE, "", ""});
  limits_[REC_TA] = {-90, 60, "air temperature", "outside -90..60 C"};
  limits_[REC_PREC] = {0, NONE, "precipitation", "below 0"};
  limits_[REC_WS] = {0, NONE, "wind speed", "below 0"};
  limits_[REC_RH] = {0, 1.05f, "relative humidity", "outside 0..1.05"};
  // irad 1, negative and 2 carry the measured shortwave onto the slope; irad 2
  // takes the measured longwave.
  if (irad != 0 && irad < 3)
    limits_[REC_QSI] = {-10, NONE, "measured shortwave", "below -10 kJ/m2/hr"};
  if (irad == 2) limits_[REC_QLI] = {-10, NONE, "measured longwave", "below -10 kJ/m2/hr"};
}

void ForcingWarnings::check(std::span<const float, NRECORD> v, int32_t record, int32_t line) {
  for (int k = 0; k < NRECORD; ++k) {
    if (v[k] >= limits_[k].low && v[k] <= limits_[k].high) continue;
    Seen& s = seen_[k];
    if (s.record == 0)
      s = {record, line, v[k], 0};
    else
      ++s.later;
  }
}

std::vector<std::string> ForcingWarnings::lines() const {
  std::vector<std::string> out;
  for (int k = 0; k < NRECORD; ++k) {
    const Seen& s = seen_[k];
    if (s.record == 0) continue;
    out.push_back("Warning ! " + file_ + ": " + limits_[k].name + " " + limits_[k].range +
                  " in record " + std::to_string(s.record) + " (line " + std::to_string(s.line) +
                  "), value " + format_real(s.value) + ", and in " + std::to_string(s.later) +
                  " later record" + (s.later == 1 ? "" : "s") + "; the run used the values as given");
  }
  return out;
}
