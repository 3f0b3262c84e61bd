#include "snowtov2.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "albedo.hpp"
#include "daily_ave.hpp"
#include "format_real.hpp"
#include "predicorr.hpp"
#include "tavg.hpp"

using namespace constants;

namespace {

// A temperature below absolute zero cannot be used; the step goes on at 0 C.
void check_temperature(float& TK, const char* text, CoreSink& sink) {
  if (TK < 0) {
    sink.console(text + format_real(TK) + " set to 273 K");
    TK = tk;
  }
}

StepContext shared_temperatures(std::span<const float> tsprevday,
                                std::span<const float> taveprevday, int32_t nstepday,
                                CoreSink& sink) {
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

// The histories move one step on: the oldest value drops out, the step just
// completed becomes the last element.
void append_history(std::span<float> history, int32_t nstepday, float value) {
  std::copy(history.begin() + 1, history.begin() + nstepday, history.begin());
  history[nstepday - 1] = value;
}

}  // namespace

void SNOWTOV2(float dt, int32_t nt, std::span<const float> forcing, std::span<const float> sitev,
              std::span<float> statev, std::span<float> tsprevday, std::span<float> taveprevday,
              int32_t nstepday, std::span<const float> param, std::span<const int32_t> iflag,
              float& cump, float& cume, float& cummr, std::span<float> outv,
              std::span<const float> mtime, CoreSink& sink) {
  float U = statev[UB];
  float W = statev[SWE];
  // Refreezing depths mean nothing in a pack without liquid water.
  float refDep = U > 0 ? statev[REFDEPTH] : 0.0f;
  float totRefDep = U > 0 ? statev[TOTREFDEPTH] : 0.0f;
  const float Uold = U;

  const float fc = sitev[FC];
  const float lnz = std::log(param[Z] / param[ZO]);
  const float windfn = (1 - 0.8f * fc) * vk * vk * 3600 / (lnz * lnz);
  const float porevol = 1 / (param[RHO] / rhow) - 1 / (rhoi / rhow);
  const float rho = param[RHO];
  const float rhog = param[RHOG];
  const float de = param[DE];
  const float cg = param[CG];

  StepInputs in{};
  in.dt = dt;
  in.iradfl = iflag[IRADFL];
  in.porevol = porevol;
  in.param = param;
  in.sitev = sitev;
  in.condmethod = iflag[CONDMETHOD];
  in.mtime = mtime;

  Fluxes f{};
  float Prain = 0;
  float Psnow = 0;
  float A = 0;
  float Tave = 0;
  for (int32_t i = 0; i < nt; ++i) {
    const auto col = forcing.subspan(static_cast<size_t>(i) * NFORCING, NFORCING);
    const float Ta = col[TA];
    const float P = col[PREC];
    const float Ws = col[WS];
    float Qsi = 0;
    float Qli = 0;
    float Qnetob = 0;
    if (in.iradfl == 0) {
      Qsi = col[QSI];
      Qli = col[QLI];
    } else {
      Qnetob = col[QSI];
    }

    const StepContext ctx = shared_temperatures(tsprevday, taveprevday, nstepday, sink);

    // The snowfall multiplier applies to snow only.
    Psnow = PARTSNOW(P, Ta, param[TRAIN], param[TSNOW]);
    Prain = P - Psnow;
    Psnow = Psnow * sitev[DF];

    if (iflag[IALBEDO] == 1)
      A = ALBEDO(statev[TAUSN], col[COSZEN], W / (rho / rhow), sitev[AEP], param[ABG], param[AVO],
                 param[ANIR0]);
    else
      A = statev[TAUSN];

    // The canopy shades the snow.
    Qsi = Qsi * (1 - fc);
    Qli = Qli * (1 - fc);
    Qnetob = Qnetob * (1 - fc);

    in.A = A;
    in.Ta = Ta;
    in.Prain = Prain;
    in.Psnow = Psnow;
    in.Ws = Ws;
    in.RH = col[RH];
    in.Qsi = Qsi;
    in.Qli = Qli;
    in.kneutral = windfn * Ws;
    in.Qnetob = Qnetob;
    in.totRefDep = totRefDep;
    f = PREDICORR(in, ctx, U, W, refDep, sink);

    Tave = TAVG(U, W, rhow, cs, T0, rhog, de, cg, hf);
    if (Tave > 0) {
      // Melt-out: the energy content exceeds what melts the remaining snow, so
      // the remaining snow leaves within the step and its latent heat is
      // taken from the energy content.
      f.Mr = f.Mr + W / dt;
      f.Qm = f.Qm + W / dt * rhow * hf;
      f.Q = f.Q - W / dt * rhow * hf;
      U = U - W * rhow * hf;
      W = 0;
    }
    if (Tave > 10) U = rhog * de * cg * 10;  // snow-free ground does not warm beyond 10 C

    if (iflag[IALBEDO] == 1) AGESN(statev[TAUSN], dt, Psnow, f.Ts, tk, param[DNEWSNOW]);

    cump = cump + (Psnow + Prain) * dt;
    cume = cume + f.E * dt;
    cummr = cummr + f.Mr * dt;

    Tave = TAVG(U, W, rhow, cs, T0, rhog, de, cg, hf);

    // Total refreezing depth: carried while a front exists, reset by melt
    // outflow or by a gain of energy in wet snow.
    const bool wetting = f.Mr > 0 || (U > 0 && U > Uold);
    if (param[LC] > 0) {
      if (refDep > 0)
        totRefDep = refDep;
      else if (wetting)
        totRefDep = 0;
    } else if (wetting) {
      totRefDep = 0;
    }
    if (totRefDep < 0) totRefDep = 0;

    append_history(tsprevday, nstepday, f.Ts);
    append_history(taveprevday, nstepday, Tave);

    if (iflag[IDETAIL] == 1) {
      const std::array<float, NDETAIL> detail{U,     W,     statev[TAUSN], Prain, Psnow,   A,
                                              f.Qh,  f.Qe,  f.E,           f.Mr,  f.Qm,    f.Q,
                                              f.FM,  Tave,  f.Ts,          cump,  cume,    cummr,
                                              f.Qnet, f.Smelt, refDep,     totRefDep};
      sink.record(iflag[IOUTUNIT], detail);
    }
  }

  statev[UB] = U;
  statev[SWE] = W;
  statev[REFDEPTH] = refDep;
  statev[TOTREFDEPTH] = totRefDep;
  outv[OUT_PRAIN] = Prain;
  outv[OUT_PSNOW] = Psnow;
  outv[OUT_ALBEDO] = A;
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
