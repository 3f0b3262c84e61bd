#include "forcing_checks.hpp"

#include <limits>

#include "errors.hpp"
#include "real.hpp"
#include "record_writer.hpp"

ForcingChecks::ForcingChecks(const std::string& file, int32_t irad)
    : file_(file), impossible_(file) {
  constexpr real none = std::numeric_limits<real>::infinity();
  impossible_.watch(REC_TA, limits::tamin, limits::tamax, "air temperature", "outside -90..60 C");
  impossible_.watch(REC_P, 0, none, "precipitation", "below 0");
  // A negative wind speed is the basin forcing's mark for a missing one (it
  // becomes 2 m/s), and a humidity not above 0 stops the run.
  impossible_.watch(REC_RH, 0, limits::rhmax, "relative humidity", "outside 0..1.05");
  // Measured shortwave is used by the options 1 and below 0, net radiation by 2 and above.
  if (irad != 0 && irad < 2)
    impossible_.watch(REC_QSIOBS, limits::qinmin, none, "measured shortwave",
                      "below -10 kJ/m2/hr");
  if (irad >= 2)
    impossible_.watch(REC_QNETOB, limits::qnetmin, none, "measured net radiation",
                      "below -1155 kJ/m2/hr");
}

void ForcingChecks::check(int32_t record, int32_t line, std::span<const real> rec) {
  // The dew point takes the logarithm of the relative humidity.
  if (!(rec[REC_RH] > 0))
    throw InputError(file_, line,
                     "record " + std::to_string(record) +
                         ": relative humidity must be above 0 for a dew point, found " +
                         format_real(rec[REC_RH]));
  impossible_.check(rec, record, line);
}

void ForcingChecks::report(BasinSink& sink) const {
  for (const std::string& line : impossible_.lines()) sink.console(line);
}
