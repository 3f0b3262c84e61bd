#include "forcing_checks.hpp"

#include <limits>

#include "errors.hpp"
#include "real.hpp"
#include "record_writer.hpp"

ForcingChecks::ForcingChecks(const std::string& file, std::span<const int32_t, NBIFLAG> biflag,
                             bool warn_only)
    : file_(file), impossible_(file, warn_only), lapsed_(file, warn_only) {
  using Kind = ImpossibleValues::Kind;
  using namespace limits;
  constexpr real none = std::numeric_limits<real>::infinity();
  const int32_t irad = biflag[BI_IRAD];
  impossible_.watch(REC_TA, tamin_impossible, tamax_impossible, "air temperature",
                    "outside -100..70 C", Kind::IMPOSSIBLE);
  impossible_.watch(REC_TA, tamin, tamax, "air temperature", "outside -90..60 C", Kind::UNUSUAL);
  lapsed_.watch(0, tamin_impossible, tamax_impossible, "air temperature lapsed to the basin",
                "outside -100..70 C", Kind::IMPOSSIBLE);
  impossible_.watch(REC_P, 0, none, "precipitation", "below 0", Kind::IMPOSSIBLE);
  impossible_.watch(REC_P, -none, pmax_impossible, "precipitation", "above 1 m/hr",
                    Kind::IMPOSSIBLE);
  // A negative wind speed is the basin forcing's mark for a missing one (it
  // becomes 2 m/s), and a humidity not above 0 stops the run.
  impossible_.watch(REC_WS, -none, wsmax_impossible, "wind speed", "above 150 m/s",
                    Kind::IMPOSSIBLE);
  impossible_.watch(REC_RH, 0, rhmax_impossible, "relative humidity", "outside 0..1.5",
                    Kind::IMPOSSIBLE);
  impossible_.watch(REC_RH, 0, rhmax, "relative humidity", "outside 0..1.05", Kind::UNUSUAL);
  // The day's temperature range gives the atmospheric transmission of the
  // options below 2 and the diurnal cycle of the sub-steps.
  if (irad < 2 || biflag[BI_NSUB] > 1)
    impossible_.watch(REC_DTR, -dtrmax_impossible, dtrmax_impossible, "daily temperature range",
                      "outside -170..170 C", Kind::IMPOSSIBLE);
  // Measured shortwave is used by the options 1 and below 0, net radiation by 2 and above.
  if (irad != 0 && irad < 2) {
    impossible_.watch(REC_QSIOBS, qinmin_impossible, qsimax_impossible, "measured shortwave",
                      "outside -500..10000 kJ/m2/hr", Kind::IMPOSSIBLE);
    impossible_.watch(REC_QSIOBS, qinmin, none, "measured shortwave", "below -10 kJ/m2/hr",
                      Kind::UNUSUAL);
  }
  if (irad >= 2) {
    impossible_.watch(REC_QNETOB, qnetmin_impossible, qsimax_impossible, "measured net radiation",
                      "outside -3000..10000 kJ/m2/hr", Kind::IMPOSSIBLE);
    impossible_.watch(REC_QNETOB, qnetmin, none, "measured net radiation", "below -1155 kJ/m2/hr",
                      Kind::UNUSUAL);
  }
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

void ForcingChecks::check_lapsed_air(int32_t record, int32_t line, real ta,
                                     std::span<const real> air) {
  if (!(ta >= limits::tamin_impossible && ta <= limits::tamax_impossible)) return;
  for (const real& t : air) lapsed_.check(std::span(&t, 1), record, line);
}
