/*
 * Builds the list of range checks for one run's forcing columns, each pairing a column with two
 * bounds, a message text and a severity. Temperature, precipitation, wind and humidity are watched
 * in every run; the radiation options add the columns they use. The texts spell out the limits by
 * hand, so a changed constant needs its text changed too.
 */
#include "forcing_warnings.hpp"

#include <limits>

#include "real.hpp"
#include "startup.hpp"

ImpossibleValues point_forcing_warnings(const std::string& file, int32_t irad, int32_t iqgopt,
                                        bool warn_only) {
  using Kind = ImpossibleValues::Kind;
  using namespace limits;
  // An infinite bound leaves that side open, as no finite value lies beyond it.
  constexpr real none = std::numeric_limits<real>::infinity();
  ImpossibleValues w(file, warn_only);
  w.watch(REC_TA, tamin_impossible, tamax_impossible, "air temperature", "outside -100..70 C",
          Kind::IMPOSSIBLE);
  w.watch(REC_TA, tamin, tamax, "air temperature", "outside -90..60 C", Kind::UNUSUAL);
  // Split into two one-sided watches so that the message tells which bound was crossed.
  w.watch(REC_PREC, 0, none, "precipitation", "below 0", Kind::IMPOSSIBLE);
  w.watch(REC_PREC, -none, pmax_impossible, "precipitation", "above 1 m/hr", Kind::IMPOSSIBLE);
  w.watch(REC_WS, 0, none, "wind speed", "below 0", Kind::IMPOSSIBLE);
  w.watch(REC_WS, -none, wsmax_impossible, "wind speed", "above 150 m/s", Kind::IMPOSSIBLE);
  w.watch(REC_RH, 0, rhmax_impossible, "relative humidity", "outside 0..1.5", Kind::IMPOSSIBLE);
  // A humidity of 1.2 passes the 1.5 limit above but is unusual here.
  w.watch(REC_RH, 0, rhmax, "relative humidity", "outside 0..1.05", Kind::UNUSUAL);
  // irad 0, 1, negative and 2 estimate the atmospheric transmission from the
  // day's temperature range; 1, negative and 2 carry the measured shortwave
  // onto the slope; 2 takes the measured longwave; 3 and above the measured
  // net radiation.
  if (irad < 3)
    w.watch(REC_DTR, -dtrmax_impossible, dtrmax_impossible, "daily temperature range",
            "outside -170..170 C", Kind::IMPOSSIBLE);
  // With irad 0 neither this block nor the next two radiation blocks applies; -1 enters only this
  // one.
  if (irad != 0 && irad < 3) {
    w.watch(REC_QSI, qinmin_impossible, qsimax_impossible, "measured shortwave",
            "outside -500..10000 kJ/m2/hr", Kind::IMPOSSIBLE);
    w.watch(REC_QSI, qinmin, none, "measured shortwave", "below -10 kJ/m2/hr", Kind::UNUSUAL);
  }
  if (irad >= 3) {
    // The upper limit is shared with shortwave, so changing it moves both checks.
    w.watch(REC_QNET, qnetmin_impossible, qsimax_impossible, "measured net radiation",
            "outside -3000..10000 kJ/m2/hr", Kind::IMPOSSIBLE);
    w.watch(REC_QNET, qnetmin, none, "measured net radiation", "below -1155 kJ/m2/hr",
            Kind::UNUSUAL);
  }
  // Independent of irad: 3 with iqgopt 2 watches net radiation and ground heat flux.
  if (iqgopt == 2)
    w.watch(REC_QG, -qgmax_impossible, qgmax_impossible, "measured ground heat flux",
            "outside -3000..3000 kJ/m2/hr", Kind::IMPOSSIBLE);
  if (irad == 2) {
    w.watch(REC_QLI, qinmin_impossible, qlimax_impossible, "measured longwave",
            "outside -500..3000 kJ/m2/hr", Kind::IMPOSSIBLE);
    w.watch(REC_QLI, qinmin, none, "measured longwave", "below -10 kJ/m2/hr", Kind::UNUSUAL);
  }
  return w;
}
