#include "snowtov.hpp"

#include <algorithm>
#include <cmath>

#include "basin_arrays.hpp"
#include "calendar.hpp"
#include "real.hpp"
#include "vapour.hpp"

namespace {

// The diurnal cycle of the sub-step temperatures: it rises through the
// record's temperature at 9 h and peaks at 15 h.
constexpr real twopi = 6.283185;
constexpr real hourmean = 9;
// Wind speed taken when the record gives a negative one, m/s.
constexpr real wsdefault = 2.0f;

struct SubClock {
  int32_t year, month, day;
  real hour;
};

SubClock unpack_clock(std::span<const int32_t> biflag) {
  SubClock c;
  const int32_t date = biflag[BI_DATE];
  const int32_t time = biflag[BI_TIME];
  c.year = date / 10000;
  c.month = date / 100 - c.year * 100;
  c.day = date - c.year * 10000 - c.month * 100;
  const int32_t hh = time / 10000;
  const int32_t mm = time / 100 - hh * 100;
  const int32_t ss = time - hh * 10000 - mm * 100;
  c.hour = hh + mm / real(60) + ss / real(3600);
  return c;
}

// The station's temperature lapsed to the basin.
real lapsed_station_air(std::span<const real> bsitev, std::span<const real> bforcing) {
  return bforcing[BF_TA] - (bsitev[BS_ELEV] - bsitev[BS_STATION_ELEV]) * bsitev[BS_LAPSE];
}

// The sub-step's air temperature, from the lapsed tb and the day's range dtr,
// at the sub-step that starts at `hour` (solar time) and lasts sdt.
real sub_step_air(real tb, real dtr, real hour, real sdt, int32_t nsub) {
  return nsub > 1 ? tb + 0.5f * dtr * std::sin(twopi * (hour + 0.5f * sdt - hourmean) / 24) : tb;
}

// The clock of the first sub-step, in solar time; the date is not shifted.
SubClock solar_clock(std::span<const real> bsitev, std::span<const int32_t> biflag) {
  SubClock c = unpack_clock(biflag);
  c.hour += (bsitev[BS_LON] - bsitev[BS_LON_REF]) / 15;
  return c;
}

}  // namespace

std::vector<real> lapsed_air(std::span<const real> bsitev, std::span<const int32_t> biflag,
                             std::span<const real> bforcing, real dt) {
  const int32_t nsub = biflag[BI_NSUB];
  const real sdt = dt / nsub;
  const real tb = lapsed_station_air(bsitev, bforcing);
  SubClock c = solar_clock(bsitev, biflag);
  std::vector<real> air(static_cast<size_t>(nsub));
  for (int32_t k = 0; k < nsub; ++k) {
    air[k] = sub_step_air(tb, bforcing[BF_DTR], c.hour, sdt, nsub);
    UPDATETIME(c.year, c.month, c.day, c.hour, sdt);  // as each sub-step advances it
  }
  return air;
}

real basin_pressure(real z) {
  return real(101.3) * std::pow((293 - real(0.0065) * z) / 293, real(5.256)) * 1000;
}

BasinStep SNOWTOV(std::span<const real> bsitev, std::span<real> statev, std::span<const real> param,
                  std::span<const DepletionPoint> dc, std::span<const int32_t> biflag,
                  std::span<const real, 12> dtbar, std::span<const real> bforcing,
                  std::span<real> tsprevday, std::span<real> taveprevday, real dt, int32_t nstepday,
                  BasinSink& sink, DaySun& sun) {
  // The station's vapour pressure, carried to the basin in the ratio of the
  // air pressures.
  const real pbasin = basin_pressure(bsitev[BS_ELEV]);
  const real pstation = basin_pressure(bsitev[BS_STATION_ELEV]);
  const real ea = SVP(bforcing[BF_TD]) * pbasin / pstation;

  // Sun positions are taken in solar time; the date is not shifted with it.
  SubClock c = solar_clock(bsitev, biflag);

  real sitev[NBASINCORESITE];
  sitev[FC] = bsitev[BS_FC];
  sitev[DF] = param[PARAM_DF];
  sitev[APR] = pbasin;
  sitev[QG] = param[PARAM_QG];
  sitev[AEP] = param[PARAM_AEP];
  sitev[SITE_SLOPE] = bsitev[BS_SLOPE];
  sitev[SITE_AZI] = bsitev[BS_AZI];
  sitev[SITE_LAT] = bsitev[BS_LAT];

  int32_t iflag[NFLAG];
  iflag[IRADFL] = biflag[BI_IRAD];
  iflag[IDETAIL] = biflag[BI_OUTPUT];
  iflag[IOUTUNIT] = biflag[BI_UNIT];
  iflag[IALBEDO] = 1;
  iflag[CONDMETHOD] = biflag[BI_CONDMETHOD];

  const int32_t nsub = biflag[BI_NSUB];
  const real sdt = dt / nsub;
  const real tb = lapsed_station_air(bsitev, bforcing);
  const real p = bforcing[BF_P];
  const real dtr = bforcing[BF_DTR];
  BasinStep step;

  real forcing[NBASINCOREFORCING] = {};
  real outv[NBASINOUT] = {};
  for (int32_t k = 0; k < nsub; ++k) {
    const real tsub = sub_step_air(tb, dtr, c.hour, sdt, nsub);
    forcing[TA] = tsub;
    forcing[PREC] = p;
    forcing[WS] = bforcing[BF_WS] < 0 ? wsdefault : bforcing[BF_WS];
    forcing[RH] = std::min<real>(1.0f, ea / SVP(tsub));
    forcing[FORCING_QSIOBS] = bforcing[BF_QSIOBS];
    forcing[FORCING_QNETOB] = bforcing[BF_QNETOB];
    forcing[FORCING_DTR] = dtr;

    if (statev[SWE] > 0 || (p > 0 && tsub <= param[TRAIN])) {
      real cump = 0, cume = 0, cummr = 0;
      SNOWLSUB(c.year, c.month, c.day, c.hour, sdt, 1, forcing, sitev, statev, param, iflag, dtbar,
               nstepday, cump, cume, cummr, outv, tsprevday, taveprevday, dc, 1, sink, sun);
      step.surfacewaterinput += outv[OUT_BASWIN] / dt;
      step.snowevaporation += outv[OUT_BASUB] / dt;
      step.areafractionsnow += outv[OUT_AFRAC] / nsub;
      // The precipitation the core applied, snowfall multiplier included.
      step.precipitation += cump;
    } else {
      // Nothing to melt and nothing that can settle: rain passes straight through.
      step.surfacewaterinput += sdt * p / dt;
      step.precipitation += sdt * p;
      UPDATETIME(c.year, c.month, c.day, c.hour, sdt);
    }
  }
  return step;
}
