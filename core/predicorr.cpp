#include "predicorr.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "arrays.hpp"
#include "format_real.hpp"
#include "real.hpp"
#include "tavg.hpp"

using namespace constants;

namespace {

// Holds the warnings of an integration until it stands: those of an attempt
// that is given up belong to trial states no step ends in.
class HeldWarnings : public CoreSink {
 public:
  explicit HeldWarnings(CoreSink& to) : to_(to) {}
  void record(int32_t unit, std::span<const real> values) override { to_.record(unit, values); }
  void console(std::string_view line) override { lines_.emplace_back(line); }
  void release() {
    if (!lines_.empty()) forward();
  }

 private:
  void forward() {
    for (const std::string& line : lines_) to_.console(line);
    lines_.clear();
  }
  CoreSink& to_;
  std::vector<std::string> lines_;
};

// The water equivalent may not go negative: when the update overshoots, the
// fluxes are rescaled to land on zero.
void keep_nonnegative(double& Wnew, double W, double dt, Fluxes& f, double FMref, double fac,
                      const StepInputs& in) {
  if (Wnew < 0) {
    Wnew = 0;
    PREHELP(Wnew, W, dt, f.FM, FMref, fac, in.Psnow, in.Prain, f.E, rhow, hf, f.Q, f.Qm, f.Mr, f.Qe,
            hs);
  }
}

// Trapezoidal corrector against the start-of-step fluxes f0.
void correct(double U, double W, double dt, const Fluxes& f0, Fluxes& f, const StepInputs& in,
             double& U2, double& W2) {
  W2 = W + dt / 2 * (f0.FM + f.FM);
  keep_nonnegative(W2, W, dt, f, f0.FM, 2, in);
  U2 = U + dt / 2 * (f0.Q + f.Q);
}

// The means of two evaluations' fluxes (the two ends of a step, or its two
// halves); FM and Tave are those of the second, the later one.
Fluxes mean_fluxes(const Fluxes& a, const Fluxes& b) {
  Fluxes m = b;
  m.Qh = (a.Qh + b.Qh) / 2;
  m.Qe = (a.Qe + b.Qe) / 2;
  m.E = (a.E + b.E) / 2;
  m.Mr = (a.Mr + b.Mr) / 2;
  m.Qm = (a.Qm + b.Qm) / 2;
  m.Ts = (a.Ts + b.Ts) / 2;
  m.Qnet = (a.Qnet + b.Qnet) / 2;
  m.Q = (a.Q + b.Q) / 2;
  m.Smelt = (a.Smelt + b.Smelt) / 2;
  return m;
}

// The temperature of a trial or end state that lies beyond what any pack
// and ground layer can hold: colder than absolute zero. Such a state comes
// from a step too long for the pack's heat capacity (a ground layer of 2 cm
// takes 71 kJ/m2 per kelvin, so the corrector's 2000 kJ/m2 are 28 K) or from
// forcing beyond any weather. A value that is no number is left to the
// check of the step's end, which names it.
PartResult beyond_bounds(double Tave, double Ts) {
  const auto below = [](double T) { return std::isfinite(T) && T < absolute_zero; };
  if (below(Tave)) return {PartOutcome::BEYOND, "the average snow temperature Tave", Tave};
  if (below(Ts)) return {PartOutcome::BEYOND, "the surface temperature Ts", Ts};
  return {};
}

PartResult beyond_bounds(const Fluxes& f) { return beyond_bounds(f.Tave, f.Ts); }

double end_temperature(double U, double W, const StepInputs& in) {
  const auto& p = in.param;
  return TAVG(U, W, rhow, cs, T0, p[RHOG], p[DE], p[CG], hf);
}

// The end of a part that cooled the frozen pack, warmed from below, to far
// below the colder of its surface (the coldest trial Ts) and the air: a ground
// layer too thin for what the surface draws from it (0.02 m under air at
// -40 C swung to -104 C).
PartResult colder_than_its_surroundings(double Tend, double Tave0, double Tsmin,
                                        const StepInputs& in) {
  if (in.sitev[QG] < 0) return {};  // drawn colder from below
  // Only a frozen pack under freezing air is asked: above 0 C the model's own
  // rules hold the ground colder than the air (the warm-ground limit at 10 C,
  // the latent heat of rain evaporating from bare ground).
  if (!(Tend < T0 && in.Ta < T0)) return {};
  const double coldest = std::min(Tsmin, in.Ta);
  if (!(Tend < Tave0 && Tend < coldest - coldest_margin)) return {};
  return {PartOutcome::BEYOND, "the average snow temperature Tave", Tend,
          "more than 20 K below both the air and the surface"};
}

}  // namespace

PartResult predictor_corrector(const StepInputs& in, const StepContext& ctx, double& U, double& W,
                               double& refDep, double share, bool shortest, CoreSink& sink,
                               Fluxes& avg) {
  const double dt = in.dt;
  const StepConstants k = step_constants(in);
  Fluxes f = QFM(U, W, in, k, ctx, refDep, sink);
  PartResult r = beyond_bounds(f);
  if (r.outcome != PartOutcome::SETTLED) return r;
  const double Tave0 = f.Tave;
  double Tsmin = f.Ts;

  // Predictor (Euler)
  double W1 = W + dt * f.FM;
  keep_nonnegative(W1, W, dt, f, 0, 1, in);
  double U1 = U + dt * f.Q;
  Fluxes f0 = f;  // start-of-step fluxes, after any rescaling

  // First corrector
  f = QFM(U1, W1, in, k, ctx, refDep, sink);
  if ((r = beyond_bounds(f)).outcome != PartOutcome::SETTLED) return r;
  Tsmin = std::min(Tsmin, f.Ts);
  double U2 = 0;
  double W2 = 0;
  correct(U, W, dt, f0, f, in, U2, W2);

  // At most four more passes; a pass that moves the state by no more than the
  // tolerances ends the iteration. After the fourth no test is made.
  bool settled = false;
  for (int pass = 1; pass <= MAXPASSES; ++pass) {
    settled = corrector_settled(U1, W1, U2, W2, share);
    if (settled) break;
    U1 = U2;
    W1 = W2;
    f = QFM(U1, W1, in, k, ctx, refDep, sink);
    if ((r = beyond_bounds(f)).outcome != PartOutcome::SETTLED) return r;
    Tsmin = std::min(Tsmin, f.Ts);
    correct(U, W, dt, f0, f, in, U2, W2);
  }
  if (!settled) {
    if (!shortest) return {PartOutcome::UNSETTLED};
    if (melt_closure(U, W, dt, in.Psnow, in.Prain, f0, f, U2, W2)) r.outcome = PartOutcome::CLOSED;
  }
  const double Tend = end_temperature(U2, W2, in);
  PartResult end = beyond_bounds(Tend, 0);
  if (end.outcome == PartOutcome::SETTLED)
    end = colder_than_its_surroundings(Tend, Tave0, Tsmin, in);
  if (end.outcome != PartOutcome::SETTLED) return end;

  U = U2;
  W = W2;
  avg = mean_fluxes(f0, f);
  avg.Smelt = avg.Smelt / (hf * rhow);  // energy to a water rate
  return r;
}

namespace {

Fluxes integrate_or_divide(const PartIntegrator& integrate, const StepInputs& in,
                           const StepContext& ctx, double& U, double& W, double& refDep, int depth,
                           double share, CoreSink& sink, StepIntegration& how);

// The step as two halves, each integrated (and divided again) on its own; the
// second starts from the state and the surface temperature the first left.
// Their fluxes are means over the step, so the step's energy and water change
// is theirs; FM and Tave are those of the last evaluation.
Fluxes halves(const PartIntegrator& integrate, const StepInputs& in, const StepContext& ctx,
              double& U, double& W, double& refDep, int depth, double share, CoreSink& sink,
              StepIntegration& how) {
  StepInputs half = in;
  half.dt = in.dt / 2;
  StepContext c = ctx;
  const Fluxes a = integrate_or_divide(integrate, half, c, U, W, refDep, depth, share, sink, how);
  c.TsPrevK = a.Ts + tk;
  const Fluxes b = integrate_or_divide(integrate, half, c, U, W, refDep, depth, share, sink, how);
  return mean_fluxes(a, b);
}

std::string beyond_message(const PartResult& r) {
  return std::string(r.quantity) + " falls " + r.bound + " (" +
         format_real(static_cast<real>(r.value)) + " C) even in 1/" +
         std::to_string(1 << MAXHALVINGS) + " of the step";
}

// A step whose corrector does not settle is too long for its stiffness:
// trial states far from the pack's (a cold pack predicted wet, whose outflow
// then drains in the model more latent heat than the pack ever held) swing
// the corrector from pass to pass. Such a step is integrated as halves, and a
// half that does not settle as halves again, down to 1/2^MAXHALVINGS of the
// step, where the melt closure ends it if it still does not settle. A part
// has its share of the step's tolerances (a half half of them), so that the
// parts together settle as closely as a whole step. A part whose state goes
// beyond the bounds is divided the same way; a shortest one stops the run. A
// step that settles within the bounds is integrated exactly as it always was.
Fluxes integrate_or_divide(const PartIntegrator& integrate, const StepInputs& in,
                           const StepContext& ctx, double& U, double& W, double& refDep, int depth,
                           double share, CoreSink& sink, StepIntegration& how) {
  const double U0 = U, W0 = W, refDep0 = refDep;
  how.halvings = std::max(how.halvings, depth);
  const bool shortest = depth == MAXHALVINGS;
  Fluxes f{};
  HeldWarnings held(sink);
  PartResult r;
  try {
    r = integrate(in, ctx, U, W, refDep, share, shortest, held, f);
  } catch (const PhysicsStop&) {
    held.release();  // the line that says why the run stops
    throw;
  }
  if (r.outcome == PartOutcome::SETTLED || r.outcome == PartOutcome::CLOSED) {
    held.release();
    if (r.outcome == PartOutcome::CLOSED) how.melt_closure = true;
    return f;
  }
  if (shortest) {  // only a state beyond the bounds gets here
    held.release();
    throw StateBeyondBounds(beyond_message(r));
  }
  U = U0;
  W = W0;
  refDep = refDep0;
  return halves(integrate, in, ctx, U, W, refDep, depth + 1, share / 2, sink, how);
}

}  // namespace

Fluxes divide_step(const PartIntegrator& integrate, const StepInputs& in, const StepContext& ctx,
                   double& U, double& W, double& refDep, CoreSink& sink, StepIntegration& how) {
  how = StepIntegration{};
  return integrate_or_divide(integrate, in, ctx, U, W, refDep, 0, 1, sink, how);
}

Fluxes PREDICORR(const StepInputs& in, const StepContext& ctx, double& U, double& W, double& refDep,
                 CoreSink& sink) {
  StepIntegration how;
  const Fluxes f = divide_step(predictor_corrector, in, ctx, U, W, refDep, sink, how);
  sink.integrated(how);
  return f;
}

bool corrector_settled(double U1, double W1, double U2, double W2, double share) {
  return std::fabs(U2 - U1) <= share * UTOL && std::fabs(W2 - W1) <= share * WTOL;
}

bool melt_closure(double U, double W, double dt, double Psnow, double Prain, Fluxes& f0, Fluxes& f,
                  double& U2, double& W2) {
  const double SM = dt * (f0.Q + f.Q + f0.Qm + f.Qm) / 2;  // energy input before meltwater losses
  if (!(W > 0 && SM > 0 && U > 0)) return false;
  const double Ebar = (f0.E + f.E) / 2;
  const double R = (SM + U) / (rhow * W * hf);
  double Mr = 0;
  double Qm = 0;
  if (R >= 1) {  // enough energy to melt the whole pack
    Mr = std::max(W / dt + Psnow + Prain - Ebar, 0.0);
    Qm = rhow * Mr * hf;
    W2 = 0;
    U2 = SM + U - Qm * dt;
  } else {  // partial melt: U and W keep their start-of-step ratio
    const double r = W / U;
    const double Win = W + dt * (Psnow + Prain - Ebar);
    U2 = (rhow * hf * Win - SM - U) / (rhow * hf * r - 1);
    W2 = std::max(r * U2, 0.0);
    Mr = (W - W2) / dt - Ebar + Psnow + Prain;
    if (Mr < 0) {
      Mr = 0;
      W2 = std::max(W + dt * (Psnow + Prain - Ebar), 0.0);
    }
    Qm = rhow * Mr * hf;
    U2 = SM + U - Qm * dt;
  }
  const double Q = SM / dt - Qm;
  // Both ends carry the closed values, so the step average returns them.
  f.Qm = f0.Qm = Qm;
  f.Mr = f0.Mr = Mr;
  f.Q = f0.Q = Q;
  return true;
}

void PREHELP(double Wn, double W, double dt, double& FM, double FMref, double fac, double Psnow,
             double Prain, double& E, double rhow, double hf, double& Q, double& Qm, double& Mr,
             double& Qe, double hs) {
  FM = ((Wn - W) / dt) * fac - FMref;  // the rate that lands exactly on Wn
  Mr = std::max(Psnow + Prain - FM - E, 0.0);
  E = Psnow + Prain - FM - Mr;
  const double Qrest = Q + Qm - Qe;  // energy flux without outflow and latent heat
  Qm = Mr * rhow * hf;
  Qe = -E * rhow * hs;
  Q = Qrest - Qm + Qe;
}
