#include "snowlsub.hpp"

#include <algorithm>
#include <string>

#include "basin_arrays.hpp"
#include "calendar.hpp"
#include "compensated_sum.hpp"
#include "finite_values.hpp"
#include "radiation.hpp"
#include "real.hpp"
#include "snowtov2.hpp"

namespace {

using namespace constants;

// Transmission coefficients of the basin's shortwave estimate.
constexpr real bca = 0.8;
constexpr real bcc = 2.4;
// Snowfall that more than triples the pre-snowfall store starts a new accumulation.
constexpr real newaccumulation = 3;
// A basin store this small counts as none.
constexpr real wsmall = 1e-6;

// A step of the basin store: small against the store, so its rounding is
// carried on rather than lost.
void add_to_store(DepletionState& s, real dbaw) { compensated_add(s.baw, s.bawcarry, dbaw); }

real ground_heat_capacity(std::span<const real> param) {
  return param[RHOG] * param[DE] * param[CG];
}

// The state of a fresh snowfall that the step itself never leaves (meltflag 0
// with BAW below Wtgt, or Wtgtmax not above Wtgt, which only a forcing header
// can give) has no defined melt-back: the equivalent water equivalent of the
// fresh snow would divide by Wtgtmax - Wtgt. Such a state is taken as meltflag
// 1, so Afrac follows the curve at BAW/Wmax.
void settle_undefined_snowfall_state(DepletionState& s) {
  if (s.meltflag != 1 && (s.baw < s.wtgt || s.wtgtmax <= s.wtgt)) s.meltflag = 1;
}

// Energy content in kJ/m2 from its normalised form, for the snow-covered
// area's water equivalent w.
real energy_to_kj(real unorm, real w, std::span<const real> param) {
  if (unorm < 0) return unorm * (ground_heat_capacity(param) + rhow * w * cs);
  if (w > 0) return unorm * rhow * w * hf;
  return unorm * ground_heat_capacity(param);
}

// Energy content back to its normalised form, with wprime the snow-covered
// area's water equivalent after the core step. A store that the depletion
// curve exhausted while the core still holds snow, or the reverse, loses its
// liquid-water energy.
real energy_normalised(real u, real wprime, real& baw, std::span<const real> param,
                       BasinSink& sink) {
  if (u <= 0) return u / (ground_heat_capacity(param) + rhow * wprime * cs);
  if (baw > 0 && wprime > 0) return u / (rhow * wprime * hf);
  if (baw > 0) {
    if (baw <= wsmall) {
      baw = 0;
      return u / ground_heat_capacity(param);
    }
    sink.console("Error, BAW > 0, statev(2) <= 0.");
    baw = 0;
    return 0;
  }
  if (wprime <= 0) return u / ground_heat_capacity(param);
  sink.console("Liquid fraction energy content set to 0");
  sink.console("because depletion curve set W to 0");
  return 0;
}

// A step that melts the covered area's snow leaves it none, and the basin's
// store none either: what the store still holds then is the rounding of BAW -
// (BAW / Afrac) Afrac, a trace of the order of the last digit of BAW. Kept, a
// trace of 4e-11 m on 8e-9 of the basin went on for days in the 4-byte build
// where the 8-byte one had none, and the runs then parted by millimetres. It
// counts as none, as a store of at most wsmall does when a wet pack melts out.
void clear_rounding_trace(DepletionState& s, real wprime, BasinFluxes& f) {
  if (!(wprime <= 0 && s.baw > 0 && s.baw <= wsmall)) return;
  s.baw = 0;
  f.afracnew = 0;
}

struct SunAndSky {
  real atf = 0;  // atmospheric transmission; 0 when net radiation is given
  real hri = 0;  // radiation index of the slope
  int32_t iradfl = 0;
};

// Radiation inputs of the core for the step starting at the clock: shortwave
// estimated from the transmission, or from the measured value through the
// transmission of a horizontal surface, with longwave from the cloudiness of
// that transmission; or the measured net radiation. They go to the core's
// places QSI, QLI and COSZEN of forcing, from the measured values in its
// places FORCING_QSIOBS, FORCING_QNETOB and FORCING_DTR.
SunAndSky radiation_inputs(int32_t irad, int32_t year, int32_t month, int32_t day, real hour,
                           real dt, std::span<real> forcing, std::span<const real, 12> dtbar,
                           BasinSink& sink, DaySun& sun) {
  SunAndSky r;
  real coszen = 0;
  hyri_step(sun.slope(year, month, day), hour, dt, r.hri, coszen);
  forcing[COSZEN] = coszen;
  if (irad >= 2) {
    forcing[QSI] = forcing[FORCING_QNETOB];
    forcing[QLI] = forcing[FORCING_QNETOB];
    r.iradfl = 1;
    return r;
  }
  ATF(r.atf, forcing[FORCING_DTR], month, dtbar, bca, bcc);
  if (irad == 0) {
    forcing[QSI] = r.atf * io * r.hri;
  } else {
    real hri0 = 0, coszen0 = 0;
    hyri_step(sun.flat(year, month, day), hour, dt, hri0, coszen0);
    forcing[QSI] =
        slope_shortwave(forcing[FORCING_QSIOBS], r.hri, hri0, year, month, day, hour, sink);
  }
  const real cf = 1 - r.atf / bca;
  QLIF(forcing[QLI], forcing[TA], forcing[RH], tk, sigma, cf);
  r.iradfl = 0;
  return r;
}

// What the reals of record A (from the hour on) and of record C are, for the
// message that stops a run at one that is not a number.
constexpr const char* RECORD_A_NAMES[NRECORD_A - NDATE] = {"the hour",
                                                           "the atmospheric transmission ATF",
                                                           "the radiation index HRI",
                                                           "the air temperature of the sub-step",
                                                           "the precipitation",
                                                           "the wind speed",
                                                           "the relative humidity of the sub-step",
                                                           "the shortwave (or net radiation) Qsi",
                                                           "the incoming longwave Qli",
                                                           "the cosine of the illumination angle"};
constexpr const char* RECORD_C_NAMES[NRECORD_C] = {"the basin water equivalent BAW",
                                                   "the snow-covered fraction Afrac",
                                                   "the melt flag",
                                                   "Wtgt",
                                                   "Wtgtmax",
                                                   "Wmax",
                                                   "Aftgt",
                                                   "the surface water input",
                                                   "the basin sublimation"};

void write_basin_outputs(const DepletionState& s, const BasinFluxes& f, real afracstep,
                         std::span<real> outv) {
  outv[OUT_BAW] = s.baw;
  outv[OUT_AFRAC] = f.afracnew == 1 ? 1.0f : afracstep;
  outv[OUT_MELTFLAG] = static_cast<real>(s.meltflag);
  outv[OUT_WTGT] = s.wtgt;
  outv[OUT_WTGTMAX] = s.wtgtmax;
  outv[OUT_WMAX] = s.wmax;
  outv[OUT_AFTGT] = s.aftgt;
  outv[OUT_BASWIN] = f.baswin;
  outv[OUT_BASUB] = f.basub;
}

}  // namespace

real ABLAT(real x, std::span<const DepletionPoint> dc) {
  if (x >= 1) return 1;
  if (x <= 0) return 0;
  // A curve without points gives no depletion (start-up never hands one in).
  if (dc.empty()) return 1;
  real a = dc[0].area;
  for (size_t i = 1; i < dc.size(); ++i) {
    if (dc[i].ratio >= x) {
      const DepletionPoint& lo = dc[i - 1];
      const DepletionPoint& hi = dc[i];
      a = lo.area + (x - lo.ratio) * (hi.area - lo.area) / (hi.ratio - lo.ratio);
      break;
    }
  }
  return std::min<real>(a, 1.0f);
}

DepletionState load_depletion_state(std::span<const real> statev) {
  DepletionState s;
  s.baw = statev[SWE];
  s.afrac = statev[AFRAC];
  s.wmax = statev[WMAX];
  s.meltflag = static_cast<int32_t>(statev[MELTFLAG]);  // truncated toward zero
  s.wtgt = statev[WTGT];
  s.wtgtmax = statev[WTGTMAX];
  s.aftgt = statev[AFTGT];
  s.bawcarry = statev[BAWCARRY];
  return s;
}

void store_depletion_state(const DepletionState& s, std::span<real> statev) {
  statev[SWE] = s.baw;
  statev[WMAX] = s.wmax;
  statev[AFRAC] = s.afrac;
  statev[MELTFLAG] = static_cast<real>(s.meltflag);
  statev[WTGT] = s.wtgt;
  statev[WTGTMAX] = s.wtgtmax;
  statev[AFTGT] = s.aftgt;
  statev[BAWCARRY] = s.bawcarry;
}

real covered_water_equivalent(DepletionState& s) {
  if (s.afrac <= 0 || s.baw <= 0) {
    s.afrac = 0;
    s.baw = 0;
    s.wmax = wsmall;
    s.wtgtmax = 0;
    s.meltflag = 1;
    s.bawcarry = 0;
    return 0;
  }
  if (s.baw <= s.wtgt || s.afrac <= s.aftgt || s.meltflag != 0 || s.aftgt <= 0)
    return s.baw / s.afrac;
  // Fresh snow on an older pack: the mass-weighted mean of the fresh snow's
  // depth over the newly covered area and the older pack's depth.
  const real fresh = s.baw - s.wtgt;
  return (fresh * fresh / (s.afrac - s.aftgt) + s.wtgt * s.wtgt / s.aftgt) / s.baw;
}

BasinFluxes basin_update(DepletionState& s, real dW, real psnow, real cump, real& cume, real& cummr,
                         real& u, std::span<const DepletionPoint> dc) {
  BasinFluxes f;
  if (dW > 0 && psnow > 0) {
    // A: fresh snow that covers the whole basin.
    if (s.meltflag == 1) {
      s.meltflag = 0;
      s.wtgt = s.baw;
      s.aftgt = s.afrac;
      s.wtgtmax = s.wtgt;
    }
    add_to_store(s, dW);
    s.wtgtmax = std::max(s.wtgtmax, s.baw);
    if (s.baw > s.wmax || s.baw > newaccumulation * s.wtgt) {
      s.wmax = s.baw;
      s.meltflag = 1;
    }
    f.afracnew = 1;
    f.baswin = cummr;
    f.basub = cume;
    return f;
  }

  if (dW > 0) {
    // B: rain or condensation held by the snow-covered area.
    add_to_store(s, dW * s.afrac);
    s.wtgtmax = std::max(s.wtgtmax, s.baw);
    if (s.baw > s.wmax) {
      s.wmax = s.baw;
      s.meltflag = 1;
    }
    f.afracnew = s.afrac;
    f.baswin = s.afrac * cummr + (1 - s.afrac) * cump;
    f.basub = s.afrac * cume;
    return f;
  }

  // C: a loss from the snow-covered area; the bare part passes its
  // precipitation straight on.
  add_to_store(s, dW * s.afrac);
  if (s.baw < 0) {
    // The loss exceeded the store: outflow and sublimation shrink to the
    // share of them that the store, with the step's precipitation on the
    // snow-covered area, could supply. (Measured against the net change dW
    // instead, the precipitation would count as never having fallen, and the
    // basin would lose it from its books.)
    const real losses = cume + cummr;  // above the precipitation, since dW < -BAW/Afrac
    const real supplied = 1 - s.baw / (-s.afrac * losses);
    s.baw = 0;
    cummr *= supplied;
    cume *= supplied;
    if (u >= 0) u = 0;
  }
  f.baswin = s.afrac * cummr + (1 - s.afrac) * cump;
  f.basub = s.afrac * cume;
  if (s.baw < s.wtgt) s.meltflag = 1;
  real x = s.baw / s.wmax;
  if (s.meltflag != 1) {
    // Fresh snow melting back from Wtgtmax toward Wtgt: the curve is read at an
    // equivalent water equivalent between Wmax and Wtgt.
    const real weq = s.wmax - (s.wmax - s.wtgt) * (s.wtgtmax - s.baw) / (s.wtgtmax - s.wtgt);
    x = weq / s.wmax;
  }
  f.afracnew = std::min(s.afrac, ABLAT(x, dc));
  return f;
}

void SNOWLSUB(int32_t& year, int32_t& month, int32_t& day, real& hour, real dt, int32_t nrep,
              std::span<real> forcing, std::span<const real> sitev, std::span<real> statev,
              std::span<const real> param, std::span<int32_t> iflag,
              std::span<const real, 12> dtbar, int32_t nstepday, real& cump, real& cume,
              real& cummr, std::span<real> outv, std::span<real> tsprevday,
              std::span<real> taveprevday, std::span<const DepletionPoint> dc, int32_t elem,
              BasinSink& sink, DaySun& day_sun) {
  DepletionState s = load_depletion_state(statev);
  const int32_t irad = iflag[IRADFL];

  for (int32_t rep = 0; rep < nrep; ++rep) {
    settle_undefined_snowfall_state(s);
    const real w = covered_water_equivalent(s);
    statev[SWE] = w;
    statev[UB] = energy_to_kj(statev[UB], w, param);

    const SunAndSky sun =
        radiation_inputs(irad, year, month, day, hour, dt, forcing, dtbar, sink, day_sun);
    iflag[IRADFL] = sun.iradfl;

    UPDATETIME(year, month, day, hour, dt);
    if (iflag[IDETAIL] == 1) {
      // Record A after its date: the hour, atf, HRI and the core's forcing.
      const real a[NRECORD_A - NDATE] = {hour,          sun.atf,        sun.hri,     forcing[TA],
                                         forcing[PREC], forcing[WS],    forcing[RH], forcing[QSI],
                                         forcing[QLI],  forcing[COSZEN]};
      static_assert(NRECORD_A - NDATE == 3 + NFORCING);
      require_finite(a, RECORD_A_NAMES);
      sink.dated_record(iflag[IOUTUNIT], year, month, day, a);
    }

    const real mtime[NTIME] = {static_cast<real>(year), static_cast<real>(month),
                               static_cast<real>(day), hour, static_cast<real>(elem)};
    RunTotal stepp, stepe, stepmr;  // the sub-step's own amounts
    SNOWTOV2(dt, 1, forcing, sitev, statev, tsprevday, taveprevday, nstepday, param, iflag, stepp,
             stepe, stepmr, outv, mtime, sink);
    cump = stepp.sum;
    cume = stepe.sum;
    cummr = stepmr.sum;

    const real dW = statev[SWE] - w;
    const real afracstep = s.afrac;
    BasinFluxes f = basin_update(s, dW, outv[OUT_PSNOW], cump, cume, cummr, statev[UB], dc);
    clear_rounding_trace(s, statev[SWE], f);
    statev[UB] = energy_normalised(statev[UB], statev[SWE], s.baw, param, sink);
    if (s.baw <= 0) s.bawcarry = 0;  // no store, nothing to carry

    write_basin_outputs(s, f, afracstep, outv);
    require_finite(outv.subspan(NOUT, NRECORD_C), RECORD_C_NAMES);
    s.afrac = f.afracnew;
    if (iflag[IDETAIL] == 1) sink.record(iflag[IOUTUNIT], outv.subspan(NOUT, NRECORD_C));
  }

  iflag[IRADFL] = irad;
  store_depletion_state(s, statev);
}
