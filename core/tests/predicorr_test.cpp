#include "predicorr.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "recording_sink.hpp"

TEST(Prehelp, LandsOnZeroTakingOutflowFirstThenSublimation) {
  struct Case {
    const char* what;
    double W, dt, FM, FMref, fac, Psnow, Prain, E, Q, Qm, Mr, Qe;
    double wantFM, wantMr, wantE, wantQm, wantQe, wantQ;
  };
  const Case cases[] = {
      // FM = -0.01 lands on 0; the outflow shrinks from 0.019 to 0.009, E stays;
      // Qrest = 100 + 6336.5 + 2834 = 9270.5, Q = 9270.5 - 3001.5 - 2834
      {"outflow absorbs the excess", 0.01, 1, -0.02, 0, 1, 0, 0, 0.001, 100, 6336.5, 0.019, -2834,
       -0.01, 0.009, 0.001, 3001.5, -2834, 3435},
      // FM = -0.0005: the outflow would be -0.0005, floored at 0, so sublimation
      // falls to 0.0005; Qrest = 10 + 333.5 + 2834 = 3177.5, Q = 3177.5 - 1417
      {"sublimation takes the rest", 0.0005, 1, -0.002, 0, 1, 0, 0, 0.001, 10, 333.5, 0.001, -2834,
       -0.0005, 0, 0.0005, 0, -1417, 1760.5},
      // corrector over 2 hours: FM = (-0.01 / 2) 2 + 0.004, so that
      // 0.01 + (-0.004 + FM) = 0; Mr = 0.003 + 0.006 - 0.0005
      {"trapezoidal corrector", 0.01, 2, -0.02, -0.004, 2, 0.001, 0.002, 0.0005, 0, 0, 0.0185,
       -1417, -0.006, 0.0085, 0.0005, 2834.75, -1417, -2834.75},
  };
  for (const auto& c : cases) {
    double FM = c.FM, E = c.E, Q = c.Q, Qm = c.Qm, Mr = c.Mr, Qe = c.Qe;
    PREHELP(0, c.W, c.dt, FM, c.FMref, c.fac, c.Psnow, c.Prain, E, 1000, 333.5, Q, Qm, Mr, Qe,
            2834);
    EXPECT_NEAR(FM, c.wantFM, 1e-8) << c.what;
    EXPECT_NEAR(Mr, c.wantMr, 1e-8) << c.what;
    EXPECT_NEAR(E, c.wantE, 1e-8) << c.what;
    EXPECT_NEAR(Qm, c.wantQm, 2e-3) << c.what;
    EXPECT_NEAR(Qe, c.wantQe, 2e-3) << c.what;
    EXPECT_NEAR(Q, c.wantQ, 2e-3) << c.what;
  }
}

// Start-of-step fluxes Q0 = 2000, Qm0 = 500, E0 = 0.001 and latest Q = 3000,
// Qm = 1500, E = 0.003 over one hour: SM = (2000 + 3000 + 500 + 1500) / 2 = 3500,
// mean sublimation 0.002; W = 0.05 m needs 16675 kJ/m2 to melt.
TEST(MeltClosure, EnergyInputDecidesTheMelt) {
  struct Case {
    const char* what;
    double U, Psnow, Prain;
    double wantU, wantW, wantMr, wantQm, wantQ;
  };
  const Case cases[] = {
      // R = (3500 + 15000) / 16675 >= 1: Mr = 0.05 + 0.004 - 0.002 = 0.052
      {"whole pack melts", 15000, 0, 0.004, 1158, 0, 0.052, 17342, -13842},
      // R = 0.81; W/U = 5e-6 is kept: Win = 0.052,
      // U2 = (333500 * 0.052 - 3500 - 10000) / (333500 * 5e-6 - 1) = 5755.805
      {"partial melt keeps W/U", 10000, 0, 0.004, 5755.805, 0.02877903, 0.02322097, 7744.195,
       -4244.195},
      // heavy snowfall: Win = 0.068, U2 = 13749.8, W2 = 0.06875, and
      // (W - W2) - 0.002 + 0.02 = -0.00075 < 0, so no outflow;
      // W2 = 0.05 + 0.02 - 0.002 and U2 = SM + U
      {"snowfall outweighs the melt", 10000, 0.02, 0, 13500, 0.068, 0, 0, 3500},
  };
  for (const auto& c : cases) {
    Fluxes f0{};
    f0.Q = 2000;
    f0.Qm = 500;
    f0.E = 0.001;
    Fluxes f{};
    f.Q = 3000;
    f.Qm = 1500;
    f.E = 0.003;
    double U2 = -1, W2 = -1;
    melt_closure(c.U, 0.05, 1, c.Psnow, c.Prain, f0, f, U2, W2);
    EXPECT_NEAR(U2, c.wantU, 0.02) << c.what;
    EXPECT_NEAR(W2, c.wantW, 1e-7) << c.what;
    EXPECT_NEAR(f.Mr, c.wantMr, 1e-7) << c.what;
    EXPECT_NEAR(f.Qm, c.wantQm, 0.02) << c.what;
    EXPECT_NEAR(f.Q, c.wantQ, 0.02) << c.what;
    // both ends carry the closed values, so the step average returns them
    EXPECT_EQ(f0.Mr, f.Mr) << c.what;
    EXPECT_EQ(f0.Qm, f.Qm) << c.what;
    EXPECT_EQ(f0.Q, f.Q) << c.what;
  }
}

TEST(MeltClosure, LeavesTheStateWithoutEnergyGainOrWetSnow) {
  struct Case {
    const char* what;
    double U, W, Q0, Q;
  };
  const Case cases[] = {
      {"energy loss over the step", 10000, 0.05, -3000, -1000},
      {"cold pack", -100, 0.05, 2000, 3000},
      {"no snow", 10000, 0, 2000, 3000},
  };
  for (const auto& c : cases) {
    Fluxes f0{};
    f0.Q = c.Q0;
    Fluxes f{};
    f.Q = c.Q;
    f.Mr = 0.001;
    double U2 = 123, W2 = 0.04;
    melt_closure(c.U, c.W, 1, 0, 0, f0, f, U2, W2);
    EXPECT_EQ(U2, 123) << c.what;
    EXPECT_EQ(W2, 0.04) << c.what;
    EXPECT_EQ(f.Q, c.Q) << c.what;
    EXPECT_EQ(f.Mr, 0.001) << c.what;
  }
}

// A pass settles the corrector when it moves U by at most 2000 kJ/m2 and W
// by at most 0.025 m, the ends included.
TEST(Predicorr, SettledWithinTheTolerancesOfEnergyAndWater) {
  struct Case {
    const char* what;
    double dU, dW;
    bool settled;
  };
  const Case cases[] = {
      {"no change", 0, 0, true},           {"both at their tolerance", -2000, 0.025, true},
      {"energy beyond", 2000.5, 0, false}, {"energy beyond, downwards", -2000.5, 0.001, false},
      {"water beyond", 10, 0.0251, false}, {"water well beyond, energy steady", 0, -0.1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(corrector_settled(0, 0, c.dU, c.dW), c.settled) << c.what;
    EXPECT_EQ(corrector_settled(c.dU, c.dW, 0, 0), c.settled) << c.what;
  }
  // A part of a step that has a quarter of it has a quarter of the tolerances.
  EXPECT_TRUE(corrector_settled(0, 0, 500, 0.00625, 0.25));
  EXPECT_FALSE(corrector_settled(0, 0, 501, 0, 0.25));
  EXPECT_FALSE(corrector_settled(0, 0, 0, 0.007, 0.25));
}

// A cold dry hour changes U by tens of kJ/m2: the first corrector agrees with
// the predictor, so the step ends after the start-of-step and the predictor
// evaluations, and its fluxes are their means.
TEST(Predicorr, ConvergedAtFirstTestAveragesStartAndPredictor) {
  const Snowpack pack;
  const StepInputs in = pack.step();
  const StepContext ctx = steady_context();
  RecordingSink sink;
  const double U = -2000, W = 0.2;

  double rd = 0;
  const Fluxes f0 = QFM(U, W, in, step_constants(in), ctx, rd, sink);
  const double U1 = U + in.dt * f0.Q;
  const double W1 = W + in.dt * f0.FM;
  const Fluxes f1 = QFM(U1, W1, in, step_constants(in), ctx, rd, sink);
  const double U2 = U + in.dt / 2 * (f0.Q + f1.Q);
  const double W2 = W + in.dt / 2 * (f0.FM + f1.FM);
  // A third evaluation would move the fluxes, so the averages tell how many
  // evaluations there were.
  double rd3 = rd;
  ASSERT_NE(QFM(U2, W2, in, step_constants(in), ctx, rd3, sink).Q, f1.Q);

  double Ustep = U, Wstep = W, refDep = 0;
  const Fluxes avg = PREDICORR(in, ctx, Ustep, Wstep, refDep, sink);
  EXPECT_EQ(Ustep, U2);
  EXPECT_EQ(Wstep, W2);
  EXPECT_EQ(avg.Q, (f0.Q + f1.Q) / 2);
  EXPECT_EQ(avg.Qh, (f0.Qh + f1.Qh) / 2);
  EXPECT_EQ(avg.Qe, (f0.Qe + f1.Qe) / 2);
  EXPECT_EQ(avg.E, (f0.E + f1.E) / 2);
  EXPECT_EQ(avg.Ts, (f0.Ts + f1.Ts) / 2);
  EXPECT_EQ(avg.Qnet, (f0.Qnet + f1.Qnet) / 2);
  EXPECT_EQ(avg.FM, f1.FM);  // the last evaluation's, not averaged
  EXPECT_EQ(avg.Tave, f1.Tave);
  EXPECT_EQ(avg.Mr, 0);  // cold snow holds its water
  EXPECT_TRUE(sink.lines.empty());
}

// Half-wet snow of 0.5 mm would drain at several m/hr: the Euler predictor
// overshoots, so its outflow shrinks to what lands exactly on W = 0 and the
// predictor state holds no water (no outflow there). The step's outflow is the
// mean of the two: (W / dt - E0 + 0) / 2.
TEST(Predicorr, OvershootingPredictorLandsOnZeroWater) {
  const Snowpack pack;
  StepInputs in = pack.step();
  in.Ta = 2;
  in.Qsi = 1500;
  const StepContext ctx = steady_context();
  const double W = 0.0005;
  const double U = 0.5 * W * 1000 * 333.5;
  RecordingSink sink;
  double rd = 0;
  const Fluxes start = QFM(U, W, in, step_constants(in), ctx, rd, sink);
  ASSERT_LT(W + in.dt * start.FM, 0);

  double Ustep = U, Wstep = W, refDep = 0;
  const Fluxes f = PREDICORR(in, ctx, Ustep, Wstep, refDep, sink);
  EXPECT_NEAR(f.Mr, (W / in.dt - start.E) / 2, 1e-9);
  EXPECT_NEAR(Wstep - W, in.dt * (in.Psnow + in.Prain - f.E - f.Mr), 1e-9);
  EXPECT_NEAR(f.Qm, f.Mr * 1000 * 333.5, 1e-3);  // the outflow leaves at 0 C
}

// A wet pack under strong sun over six hours with a stiff outflow: the
// corrector swings between passes, so the step is integrated in parts that
// settle. It comes out as six hours of one-minute steps do, and its water
// and energy change are what its fluxes say.
TEST(Predicorr, UnsettledStepIsIntegratedInParts) {
  const Snowpack pack;
  StepInputs in = pack.step();
  in.dt = 6;
  in.Ta = 5;
  in.Qsi = 2000;
  in.Qli = 1000;
  in.A = 0.6;
  in.Prain = 0.002;
  const StepContext ctx{273.15, 273.15, 273.15, 273.15};
  const double U = 3335, W = 0.1;
  double Ustep = U, Wstep = W, refDep = 0;
  RecordingSink sink;
  const Fluxes f = PREDICORR(in, ctx, Ustep, Wstep, refDep, sink);

  StepInputs minute = in;
  minute.dt = 1.0 / 60;
  double Uref = U, Wref = W, rd = 0, melt = 0;
  for (int k = 0; k < 360; ++k) melt += minute.dt * PREDICORR(minute, ctx, Uref, Wref, rd, sink).Mr;
  // Parts settle within their share of the tolerances: the step ends within
  // half of UTOL of the fine integration, and within the melt that 1000
  // kJ/m2 makes, 1000 / 333500 = 0.003 m (measured: 566 kJ/m2, 0.0017 m).
  EXPECT_NEAR(Ustep, Uref, 1000);
  EXPECT_NEAR(Wstep, Wref, 0.003);
  EXPECT_NEAR(f.Mr, melt / 6, 0.003 / 6);

  EXPECT_GT(Wstep, 0);
  EXPECT_LT(Wstep, W);
  EXPECT_NEAR(Wstep - W, in.dt * (in.Psnow + in.Prain - f.E - f.Mr), 1e-12);
  EXPECT_NEAR(Ustep - U, in.dt * f.Q, 1e-9);
  EXPECT_NEAR(f.Qm, 1000 * f.Mr * 333.5, 0.01);  // wet snow at 0 C drains at 0 C
}

namespace {

// One attempt that divide_step made: the part it was given.
struct Attempt {
  double dt, share;
  bool shortest;
  double U, refDep, TsPrevK;
};

// A stand-in for the integration of a part, which settles parts of at most
// `settles_at` hours and gives up longer ones with `refusal`. A settled part
// gains 10 kJ/m2 and 1 m of refreezing depth per hour (a real one advances
// refDep at every evaluation, settled or not: here a given-up attempt adds
// 100, which must not reach the next); the k-th part to settle has the mean
// surface temperature -k C; every attempt writes one console line.
struct FakeIntegration {
  double settles_at;
  PartOutcome refusal;
  std::vector<Attempt> attempts;
  int settled = 0;

  PartIntegrator integrator() {
    return [this](const StepInputs& in, const StepContext& ctx, double& U, double& /*W*/,
                  double& refDep, double share, bool shortest, CoreSink& sink, Fluxes& avg) {
      attempts.push_back({in.dt, share, shortest, U, refDep, ctx.TsPrevK});
      sink.console("attempt " + std::to_string(attempts.size()));
      if (in.dt > settles_at && !shortest) {
        U += 1000;
        refDep += 100;
        return PartResult{refusal, "the average snow temperature Tave", -300};
      }
      // the shortest part: closed by the melt solution, unless beyond the bounds
      if (in.dt > settles_at && refusal == PartOutcome::BEYOND)
        return PartResult{refusal, "the average snow temperature Tave", -300};
      U += 10 * in.dt;
      refDep += in.dt;
      avg = Fluxes{};
      avg.Ts = -(++settled);
      avg.Q = 10;
      return PartResult{shortest ? PartOutcome::CLOSED : PartOutcome::SETTLED};
    };
  }
};

}  // namespace

// A step of 1 hour whose parts settle from a quarter hour on: the whole step
// and each half are given up and divided, with half the share of the
// tolerances at each division; each part starts from the state its
// predecessor left (the start again after a part given up, refreezing depth
// included), and a second half from the mean surface temperature of the
// first. Worked by hand: the quarters settle with Ts -1, -2, -3, -4 C, so the
// second quarter starts from -1, the second half from (-1 - 2) / 2 and the
// fourth quarter from -3; the step's Ts is -2.5 and U gains 4 x 2.5.
TEST(DivideStep, HalvesWhatDoesNotSettleOrGoesBeyondTheBounds) {
  const double tk = 273.15;
  for (PartOutcome refusal : {PartOutcome::UNSETTLED, PartOutcome::BEYOND}) {
    FakeIntegration fake{0.3, refusal, {}, 0};
    StepInputs in{};
    in.dt = 1;
    const StepContext ctx{tk - 5, tk - 5, tk - 5, tk - 5};
    double U = -2000, W = 0.2, refDep = 0.5;
    RecordingSink sink;
    StepIntegration how;
    const Fluxes f = divide_step(fake.integrator(), in, ctx, U, W, refDep, sink, how);
    const std::vector<Attempt> want = {
        {1, 1, false, -2000, 0.5, tk - 5},          {0.5, 0.5, false, -2000, 0.5, tk - 5},
        {0.25, 0.25, false, -2000, 0.5, tk - 5},    {0.25, 0.25, false, -1997.5, 0.75, tk - 1},
        {0.5, 0.5, false, -1995, 1, tk - 1.5},      {0.25, 0.25, false, -1995, 1, tk - 1.5},
        {0.25, 0.25, false, -1992.5, 1.25, tk - 3},
    };
    ASSERT_EQ(fake.attempts.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      const Attempt& a = fake.attempts[k];
      const Attempt& w = want[k];
      EXPECT_EQ(a.dt, w.dt) << "attempt " << k + 1;
      EXPECT_EQ(a.share, w.share) << "attempt " << k + 1;
      EXPECT_EQ(a.shortest, w.shortest) << "attempt " << k + 1;
      EXPECT_EQ(a.U, w.U) << "attempt " << k + 1;
      EXPECT_EQ(a.refDep, w.refDep) << "attempt " << k + 1;
      EXPECT_NEAR(a.TsPrevK, w.TsPrevK, 1e-12) << "attempt " << k + 1;
    }
    EXPECT_EQ(U, -1990);
    EXPECT_EQ(refDep, 1.5);
    EXPECT_EQ(f.Ts, -2.5);
    EXPECT_EQ(f.Q, 10);
    EXPECT_EQ(how.halvings, 2);
    EXPECT_FALSE(how.melt_closure);
    // only the attempts that stand write their lines
    EXPECT_EQ(sink.lines,
              (std::vector<std::string>{"attempt 3", "attempt 4", "attempt 6", "attempt 7"}));
  }
}

// A step that never settles is divided six times, into 64 parts of 1/64 h,
// each closed by the melt solution: 1 + 2 + ... + 64 = 127 attempts.
TEST(DivideStep, SixHalvingsAtMostThenTheMeltClosure) {
  FakeIntegration fake{0, PartOutcome::UNSETTLED, {}, 0};
  StepInputs in{};
  in.dt = 1;
  double U = 1000, W = 0.1, refDep = 0;
  RecordingSink sink;
  StepIntegration how;
  divide_step(fake.integrator(), in, StepContext{}, U, W, refDep, sink, how);
  ASSERT_EQ(fake.attempts.size(), 127u);
  int shortest = 0;
  for (const Attempt& a : fake.attempts)
    if (a.shortest) {
      ++shortest;
      EXPECT_EQ(a.dt, 1.0 / 64);
      EXPECT_EQ(a.share, 1.0 / 64);
    }
  EXPECT_EQ(shortest, 64);
  EXPECT_EQ(how.halvings, 6);
  EXPECT_TRUE(how.melt_closure);
  EXPECT_NEAR(U, 1010, 1e-9);
}

// Even the shortest part colder than absolute zero: the step stops the run,
// naming the quantity and its value.
TEST(DivideStep, AShortestPartBeyondTheBoundsStopsTheRun) {
  FakeIntegration fake{0, PartOutcome::BEYOND, {}, 0};
  StepInputs in{};
  in.dt = 1;
  double U = -1e5, W = 0, refDep = 0;
  RecordingSink sink;
  StepIntegration how;
  try {
    divide_step(fake.integrator(), in, StepContext{}, U, W, refDep, sink, how);
    ADD_FAILURE() << "no stop";
  } catch (const StateBeyondBounds& e) {
    EXPECT_STREQ(e.what(),
                 "the average snow temperature Tave falls below absolute zero (-300 C) even in "
                 "1/64 of the step");
  }
  EXPECT_EQ(fake.attempts.size(), 7u);  // the whole, a half, ..., the first 1/64
}

// A cold pack (0.2 m at -2.6 C, the surface at -8 C) on a warm day of rain in
// one 24-hour step, with force-restore conduction (methods 3 and 4), whose
// conducted heat follows the change of the surface temperature from the
// previous step: predicted wet, the corrector swings and the step is divided.
// Each part takes the surface temperature the part before it left, as each
// of the 1440 one-minute steps of the reference takes the last one's; so the
// step ends within the tolerance share of its deepest parts, UTOL / 2^k, and
// within the melt that energy makes (a part starting from the surface
// temperature of the step's start for every half ends 8e-4 m off).
TEST(Predicorr, DividedColdPackFollowsItsSurfaceTemperature) {
  const double tk = 273.15;
  for (int condmethod : {3, 4}) {
    Snowpack pack;
    StepInputs in = pack.step(condmethod);
    in.dt = 24;
    in.Ta = 2;
    in.Prain = 0.003;
    in.Qsi = 300;
    in.Qli = 900;
    in.Ws = 6;
    in.kneutral = 40;
    const StepContext ctx{tk - 8, tk - 8, tk - 8, tk - 8};
    const double U = -2000, W = 0.2;
    double Ustep = U, Wstep = W, refDep = 0;
    RecordingSink sink;
    PREDICORR(in, ctx, Ustep, Wstep, refDep, sink);
    ASSERT_EQ(sink.steps.size(), 1u);
    const int halvings = sink.steps[0].halvings;
    ASSERT_GE(halvings, 1) << condmethod;

    double Uref = U, Wref = W, rd = 0, Tsmin = 0;
    StepInputs minute = in;
    minute.dt = 1.0 / 60;
    StepContext c = ctx;
    for (int k = 0; k < 24 * 60; ++k) {
      const Fluxes m = PREDICORR(minute, c, Uref, Wref, rd, sink);
      c.TsPrevK = m.Ts + tk;
      Tsmin = std::min(Tsmin, m.Ts);
    }
    ASSERT_LT(Tsmin, -5) << "the surface starts cold and warms to melting";
    const double share = UTOL / (1 << halvings);
    EXPECT_NEAR(Ustep, Uref, share) << condmethod;
    EXPECT_NEAR(Wstep, Wref, share / (1000 * 333.5)) << condmethod;
  }
}

// States a pack and its ground layer cannot hold stop the step rather than
// hand them on, when even 1/64 of the step ends there:
// - a ground layer of no heat capacity (cg 1e-30: 1.7e-28 kJ/m2/K) that loses
//   heat to a night sky goes colder than absolute zero at once;
// - a ground layer of 2 cm (71 kJ/m2/K) at -48 C under air at -40 C, its
//   surface at -18 C an hour before: the surface draws from it more than it
//   holds, and it would end more than 20 K below both the air and the surface.
TEST(Predicorr, AStateThePackCannotHoldStopsTheStep) {
  struct Case {
    const char* what;
    double cg, de, Ta, U, TsPrev, Tave;
    const char* message;
  };
  const Case cases[] = {
      {"no heat capacity", 1e-30, 0.1, 5, 0, 5, 5, "falls below absolute zero ("},
      {"2 cm under air at -40 C", 2.09, 0.02, -40, -48.45 * 1700 * 0.02 * 2.09, -18, -48,
       "falls more than 20 K below both the air and the surface ("},
  };
  for (const Case& c : cases) {
    Snowpack pack;
    pack.param[CG] = c.cg;
    pack.param[DE] = c.de;
    StepInputs in = pack.step(4);
    in.Ta = c.Ta;
    in.Qsi = 0;
    in.Qli = 150;  // a clear night sky at -40 C emits some 200
    in.Ws = 3;
    const double tk = 273.15;
    const StepContext ctx{tk + c.TsPrev, tk + c.Tave, tk + c.TsPrev, tk + c.Tave};
    double U = c.U, W = 0, refDep = 0;
    RecordingSink sink;
    try {
      PREDICORR(in, ctx, U, W, refDep, sink);
      ADD_FAILURE() << c.what << ": no stop, U " << U;
    } catch (const StateBeyondBounds& e) {
      const std::string want = std::string("the average snow temperature Tave ") + c.message;
      EXPECT_EQ(std::string(e.what()).substr(0, want.size()), want) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(" C) even in 1/64 of the step"), std::string::npos);
    }
  }
}
