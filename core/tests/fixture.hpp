#pragma once
// A plausible mountain snowpack for the tests: parameters, site, and the
// forcing of one step as the flux routines receive it.

#include <array>
#include <cstdint>

#include "arrays.hpp"
#include "real.hpp"
#include "step_context.hpp"

struct Snowpack {
  std::array<real, NPARAM> param{};
  std::array<real, NSITE> sitev{};
  std::array<real, NTIME> mtime{2026, 3, 14, 13.5, 2};

  Snowpack() {
    param[TRAIN] = 3;
    param[TSNOW] = -1;
    param[ES] = 0.99;
    param[CG] = 2.09;
    param[Z] = 2;
    param[ZO] = 0.01;
    param[RHO] = 450;
    param[RHOG] = 1700;
    param[LC] = 0.05;
    param[KSAT] = 20;
    param[DE] = 0.1;
    param[ABG] = 0.25;
    param[AVO] = 0.95;
    param[ANIR0] = 0.65;
    param[KSNOW] = 1;
    param[KGROUND] = 4;
    param[WLOW] = 0.0654;
    param[DDFAC] = 1;
    param[FSTAB] = 0.5;
    param[TG] = 0;
    param[DNEWSNOW] = 0.002;
    param[FSMELT] = 0.5;
    sitev[FC] = 0;
    sitev[DF] = 1;
    sitev[APR] = 74000;
    sitev[QG] = 0;
    sitev[AEP] = 0.1;
  }

  // A dry winter hour: -5 C, some sun, light wind.
  StepInputs step(int32_t condmethod = 2) const {
    StepInputs in{};
    in.dt = 1;
    in.A = 0.8;
    in.Ta = -5;
    in.Ws = 2;
    in.RH = 0.7;
    in.Qsi = 200;
    in.Qli = 700;
    in.iradfl = 0;
    in.kneutral = 10;
    in.porevol = 1000.0 / 450 - 1000.0 / 917;
    in.param = param;
    in.sitev = sitev;
    in.condmethod = condmethod;
    in.mtime = mtime;
    return in;
  }
};

// Previous steps at -5 C.
inline StepContext steady_context() { return {268.15, 268.15, 268.15, 268.15}; }
