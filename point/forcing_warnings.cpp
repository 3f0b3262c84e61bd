#include "forcing_warnings.hpp"

#include <limits>

#include "real.hpp"
#include "startup.hpp"

ImpossibleValues point_forcing_warnings(const std::string& file, int32_t irad) {
  constexpr real none = std::numeric_limits<real>::infinity();
  ImpossibleValues w(file);
  w.watch(REC_TA, limits::tamin, limits::tamax, "air temperature", "outside -90..60 C");
  w.watch(REC_PREC, 0, none, "precipitation", "below 0");
  w.watch(REC_WS, 0, none, "wind speed", "below 0");
  w.watch(REC_RH, 0, limits::rhmax, "relative humidity", "outside 0..1.05");
  // irad 1, negative and 2 carry the measured shortwave onto the slope; irad 2
  // takes the measured longwave; 3 and above the measured net radiation. The
  // measured ground heat flux takes either sign and has no limit.
  if (irad != 0 && irad < 3)
    w.watch(REC_QSI, limits::qinmin, none, "measured shortwave", "below -10 kJ/m2/hr");
  if (irad == 2)
    w.watch(REC_QLI, limits::qinmin, none, "measured longwave", "below -10 kJ/m2/hr");
  if (irad >= 3)
    w.watch(REC_QNET, limits::qnetmin, none, "measured net radiation", "below -1155 kJ/m2/hr");
  return w;
}
