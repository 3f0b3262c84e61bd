#include "snowtov2.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "albedo.hpp"
#include "daily_ave.hpp"
#include "finite_values.hpp"
#include "format_real.hpp"
#include "partsnow.hpp"
#include "predicorr.hpp"
#include "real.hpp"
#include "tavg.hpp"

using namespace constants;

namespace {

// A temperature below absolute zero cannot be used; the step goes on at 0 C.
void check_temperature(double& TK, const char* text, CoreSink& sink) {
  if (TK < 0) {
    sink.console(text + format_real(static_cast<real>(TK)) + " set to 273 K");
    TK = tk;
  }
}

StepContext shared_temperatures(std::span<const real> tsprevday, std::span<const real> taveprevday,
                                int32_t nstepday, CoreSink& sink) {
  StepContext ctx{};
  ctx.TsAveK = DAILY_AVE(tsprevday, nstepday, -100) + tk;
  ctx.TaveAveK = DAILY_AVE(taveprevday, nstepday, -100) + tk;
  ctx.TsPrevK = tsprevday[nstepday - 1] + tk;
  ctx.TavePrevK = taveprevday[nstepday - 1] + tk;
  check_temperature(ctx.TsPrevK, "Invalid previous time step surface temperature ", sink);
  check_temperature(ctx.TavePrevK, "Invalid previous time step average temperature ", sink);
  check_temperature(ctx.TsAveK, "Invalid last 24 hr average surface temperature ", sink);
  check_temperature(ctx.TaveAveK, "Invalid last 24 hr average temperature ", sink);
  return ctx;
}

// What the values of the detailed record are, in its order, for the message
// that stops a run at one that is not a number.
constexpr const char* DETAIL_NAMES[NDETAIL] = {"the energy content U",
                                               "the water equivalent W",
                                               "the surface age tausn",
                                               "the rain rate Prain",
                                               "the snowfall rate Psnow",
                                               "the albedo",
                                               "the sensible heat flux Qh",
                                               "the latent heat flux Qe",
                                               "the sublimation E",
                                               "the melt outflow",
                                               "the heat of the outflow Qm",
                                               "the net energy flux Q",
                                               "the rate of change dM/dt",
                                               "the average snow temperature Tave",
                                               "the surface temperature Ts",
                                               "the cumulative precipitation CumP",
                                               "the cumulative sublimation CumE",
                                               "the cumulative melt CumMelt",
                                               "the net radiation",
                                               "the surface melt Smelt",
                                               "the refreezing depth refDep",
                                               "the total refreezing depth totRefDep"};

// The histories move one step on: the oldest value drops out, the step just
// completed becomes the last element.
void append_history(std::span<real> history, int32_t nstepday, double value) {
  std::copy(history.begin() + 1, history.begin() + nstepday, history.begin());
  history[nstepday - 1] = value;
}

// The forcing of one step as the integration sees it: precipitation split
// into rain and snow, the albedo, the turbulent conductance, and the
// radiation under the canopy. Sets everything of `in` that changes per step.
void step_forcing(std::span<const real> col, std::span<const real> statev, double W, double windfn,
                  double totRefDep, std::span<const int32_t> iflag, StepInputs& in) {
  const auto& param = in.param;
  const auto& sitev = in.sitev;
  const double fc = sitev[FC];
  in.Ta = col[TA];
  in.Ws = col[WS];
  in.RH = col[RH];
  in.Qsi = in.Qli = in.Qnetob = 0;
  if (in.iradfl == 0) {
    in.Qsi = col[QSI];
    in.Qli = col[QLI];
  } else {
    in.Qnetob = col[QSI];
  }

  // The snowfall multiplier applies to snow only.
  const double P = col[PREC];
  in.Psnow = PARTSNOW(P, in.Ta, param[TRAIN], param[TSNOW]);
  in.Prain = P - in.Psnow;
  in.Psnow = in.Psnow * sitev[DF];

  if (iflag[IALBEDO] == 1)
    in.A = ALBEDO(statev[TAUSN], col[COSZEN], W / (param[RHO] / rhow), sitev[AEP], param[ABG],
                  param[AVO], param[ANIR0]);
  else
    in.A = statev[TAUSN];

  in.kneutral = windfn * in.Ws;

  // The canopy shades the snow.
  in.Qsi = in.Qsi * (1 - fc);
  in.Qli = in.Qli * (1 - fc);
  in.Qnetob = in.Qnetob * (1 - fc);
  in.totRefDep = totRefDep;
}

// The energy content exceeds what melts the remaining snow: that snow leaves
// as melt within the step, and the energy that melts it comes off U.
void melt_out(double dt, double& U, double& W, Fluxes& f) {
  f.Mr = f.Mr + W / dt;
  f.Qm = f.Qm + W / dt * rhow * hf;
  f.Q = f.Q - W / dt * rhow * hf;
  U = U - W * rhow * hf;
  W = 0;
}

// The total refreezing depth follows the front while one exists, and starts
// again once meltwater flows or wet snow gains energy.
double total_refreezing_depth(double totRefDep, double refDep, double lc, double Mr, double U,
                              double Uold) {
  const bool wetting = Mr > 0 || (U > 0 && U > Uold);
  if (lc > 0) {
    if (refDep > 0)
      totRefDep = refDep;
    else if (wetting)
      totRefDep = 0;
  } else if (wetting) {
    totRefDep = 0;
  }
  return totRefDep < 0 ? 0.0 : totRefDep;
}

}  // namespace

void SNOWTOV2(real dt, int32_t nt, std::span<const real> forcing, std::span<const real> sitev,
              std::span<real> statev, std::span<real> tsprevday, std::span<real> taveprevday,
              int32_t nstepday, std::span<const real> param, std::span<const int32_t> iflag,
              RunTotal& cump, RunTotal& cume, RunTotal& cummr, std::span<real> outv,
              std::span<const real> mtime, CoreSink& sink) {
  double U = statev[UB];
  double W = statev[SWE];
  // Refreezing depths mean nothing in a pack without liquid water.
  double refDep = U > 0 ? statev[REFDEPTH] : 0.0;
  double totRefDep = U > 0 ? statev[TOTREFDEPTH] : 0.0;
  const double Uold = U;

  const double lnz = std::log(static_cast<double>(param[Z]) / param[ZO]);
  const double windfn = (1 - 0.8 * sitev[FC]) * vk * vk * 3600 / (lnz * lnz);
  const double porevol = 1 / (param[RHO] / rhow) - 1 / (rhoi / rhow);
  const double rhog = param[RHOG];
  const double de = param[DE];
  const double cg = param[CG];

  StepInputs in{};
  in.dt = dt;
  in.iradfl = iflag[IRADFL];
  in.porevol = porevol;
  in.param = param;
  in.sitev = sitev;
  in.condmethod = iflag[CONDMETHOD];
  in.mtime = mtime;

  Fluxes f{};
  double Tave = 0;
  for (int32_t i = 0; i < nt; ++i) {
    const StepContext ctx = shared_temperatures(tsprevday, taveprevday, nstepday, sink);
    step_forcing(forcing.subspan(static_cast<size_t>(i) * NFORCING, NFORCING), statev, W, windfn,
                 totRefDep, iflag, in);
    f = PREDICORR(in, ctx, U, W, refDep, sink);

    Tave = TAVG(U, W, rhow, cs, T0, rhog, de, cg, hf);
    if (Tave > 0) melt_out(dt, U, W, f);
    if (Tave > 10) U = rhog * de * cg * 10;  // snow-free ground does not warm beyond 10 C

    if (iflag[IALBEDO] == 1) {
      double tausn = statev[TAUSN];
      AGESN(tausn, dt, in.Psnow, f.Ts, tk, param[DNEWSNOW]);
      statev[TAUSN] = tausn;
    }

    cump.add((in.Psnow + in.Prain) * dt);
    cume.add(f.E * dt);
    cummr.add(f.Mr * dt);

    Tave = TAVG(U, W, rhow, cs, T0, rhog, de, cg, hf);
    totRefDep = total_refreezing_depth(totRefDep, refDep, param[LC], f.Mr, U, Uold);

    const double values[NDETAIL] = {U,      W,       statev[TAUSN], in.Prain, in.Psnow, in.A,
                                    f.Qh,   f.Qe,    f.E,           f.Mr,     f.Qm,     f.Q,
                                    f.FM,   Tave,    f.Ts,          cump.sum, cume.sum, cummr.sum,
                                    f.Qnet, f.Smelt, refDep,        totRefDep};
    real detail[NDETAIL];
    std::copy(std::begin(values), std::end(values), detail);  // stored as real
    // A value that is no longer a number, as stored, stops the run before the
    // histories take it in and before its record is written.
    require_finite(detail, DETAIL_NAMES);
    append_history(tsprevday, nstepday, f.Ts);
    append_history(taveprevday, nstepday, Tave);
    if (iflag[IDETAIL] == 1) sink.record(iflag[IOUTUNIT], detail);
    // The state goes on to the next step as it is stored, so that nt steps in
    // one call give what nt calls give.
    U = static_cast<real>(U);
    W = static_cast<real>(W);
    refDep = static_cast<real>(refDep);
    totRefDep = static_cast<real>(totRefDep);
  }

  statev[UB] = U;
  statev[SWE] = W;
  statev[REFDEPTH] = refDep;
  statev[TOTREFDEPTH] = totRefDep;
  outv[OUT_PRAIN] = in.Prain;
  outv[OUT_PSNOW] = in.Psnow;
  outv[OUT_ALBEDO] = in.A;
  outv[OUT_QH] = f.Qh;
  outv[OUT_QE] = f.Qe;
  outv[OUT_E] = f.E;
  outv[OUT_MR] = f.Mr;
  outv[OUT_QM] = f.Qm;
  outv[OUT_Q] = f.Q;
  outv[OUT_FM] = f.FM;
  outv[OUT_TAVE] = Tave;
  outv[OUT_TS] = f.Ts;
  outv[OUT_QNET] = f.Qnet;
  outv[OUT_SMELT] = f.Smelt;
}
