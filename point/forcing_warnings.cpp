#include "forcing_warnings.hpp"

#include <limits>

#include "record_writer.hpp"

namespace {

constexpr float NONE = std::numeric_limits<float>::infinity();

// The range a value can physically take. The measured radiation fluxes are
// incoming fluxes, so not negative but for a sensor's offset; measured net
// radiation and ground heat flux take either sign and have no limit here.
struct Limit {
  float low, high;
  const char* name;
  const char* range;
};

Limit limit_of(int index) {
  switch (index) {
    case REC_TA: return {-90, 60, "air temperature", "outside -90..60 C"};
    case REC_PREC: return {0, NONE, "precipitation", "below 0"};
    case REC_WS: return {0, NONE, "wind speed", "below 0"};
    case REC_RH: return {0, 1.05f, "relative humidity", "outside 0..1.05"};
    case REC_QSI: return {-10, NONE, "measured shortwave", "below -10 kJ/m2/hr"};
    case REC_QLI: return {-10, NONE, "measured longwave", "below -10 kJ/m2/hr"};
    default: return {-NONE, NONE, "", ""};
  }
}

}  // namespace

ForcingWarnings::ForcingWarnings(std::string file, int32_t irad) : file_(std::move(file)) {
  used_[REC_TA] = used_[REC_PREC] = used_[REC_WS] = used_[REC_RH] = true;
  used_[REC_QSI] = irad != 0 && irad < 3;  // irad 1, negative and 2 carry it onto the slope
  used_[REC_QLI] = irad == 2;
}

void ForcingWarnings::check(std::span<const float, NRECORD> v, int32_t record, int32_t line) {
  for (int k = 0; k < NRECORD; ++k) {
    if (!used_[k]) continue;
    const Limit lim = limit_of(k);
    if (v[k] >= lim.low && v[k] <= lim.high) continue;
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
    const Limit lim = limit_of(k);
    out.push_back("Warning ! " + file_ + ": " + lim.name + " " + lim.range + " in record " +
                  std::to_string(s.record) + " (line " + std::to_string(s.line) + "), value " +
                  format_real(s.value) + ", and in " + std::to_string(s.later) + " later record" +
                  (s.later == 1 ? "" : "s") + "; the run used the values as given");
  }
  return out;
}
