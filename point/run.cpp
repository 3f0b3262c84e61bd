#include "run.hpp"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "calendar.hpp"
#include "errors.hpp"
#include "finite_values.hpp"
#include "interrupt.hpp"
#include "radiation.hpp"
#include "real.hpp"
#include "snowtov2.hpp"

namespace {

// The identifier the core receives for the point program's one output file.
constexpr int32_t OUTPUT_UNIT = 1;

// The core's detailed record becomes part of the step's record; its warnings
// go to the console.
class PointSink final : public CoreSink {
 public:
  PointSink(snowsuite::RecordSink& to, snowsuite::PointRecord& rec) : to_(to), rec_(rec) {}
  void record(int32_t unit, std::span<const real> values) override {
    if (unit != OUTPUT_UNIT || values.size() != rec_.detail.size())
      throw std::logic_error("snowpoint has no output unit " + std::to_string(unit) + " of " +
                             std::to_string(values.size()) + " values");
    // Of a fixed length, the copy is a few moves (std::copy would call memmove).
    std::memcpy(rec_.detail.data(), values.data(), sizeof rec_.detail);
    detailed_ = true;
  }
  void console(std::string_view line) override { to_.console(line); }
  void integrated(const StepIntegration& how) override {
    to_.step_integrated(how.halvings, how.melt_closure);
  }
  // A new step: no detailed record yet.
  void start_step() { detailed_ = false; }
  // The records of the step made before it failed.
  int32_t records() const { return detailed_ ? 2 : 1; }

 private:
  bool detailed_ = false;
  snowsuite::RecordSink& to_;
  snowsuite::PointRecord& rec_;
};

// Shortwave, longwave (or net radiation) and the radiation flag of the step,
// by the radiation option irad. atf keeps its value when irad >= 3.
void set_radiation(std::span<const real, NRECORD> v, const Clock& c, real dt, real hri,
                   const PointInputs& in, DaySun& sun, real& atf, std::span<real, NFORCING> forcing,
                   int32_t& iradfl, CoreSink& sink) {
  using namespace constants;
  if (in.irad >= 3) {
    iradfl = 1;
    forcing[QSI] = v[REC_QNET];
    return;
  }
  ATF(atf, v[REC_DTR], c.month, in.dtbar, in.bca, in.bcc);
  if (in.irad == 0) {
    forcing[QSI] = atf * io * hri;
  } else {
    // The measured value, from the transmission of a horizontal surface.
    real hri0 = 0, coszen0 = 0;
    hyri_step(sun.flat(c.year, c.month, c.day), c.hour, dt, hri0, coszen0);
    forcing[QSI] = slope_shortwave(v[REC_QSI], hri, hri0, c.year, c.month, c.day, c.hour, sink);
  }
  if (in.irad < 2) {
    const real cf = 1 - atf / in.bca;
    QLIF(forcing[QLI], v[REC_TA], v[REC_RH], tk, sigma, cf);
  } else {
    forcing[QLI] = v[REC_QLI];
  }
  iradfl = 0;
}

// What the reals of the input record are, from ATF-BC on, for the message
// that stops a run at one that is not a number.
constexpr const char* INPUT_NAMES[2 + NFORCING] = {"the atmospheric transmission ATF-BC",
                                                   "the radiation index HRI",
                                                   "the air temperature Ta",
                                                   "the precipitation P",
                                                   "the wind speed Ws",
                                                   "the relative humidity RH",
                                                   "the shortwave (or net radiation) Qsi",
                                                   "the incoming longwave Qli",
                                                   "the cosine of the illumination angle"};
constexpr const char* MASS_ERROR_NAME[1] = {"the mass balance error"};

// The reals of the input record, as stored, are finite numbers: forcing
// beyond any weather, run on with --warn-only, can make the radiation
// estimates overflow (the longwave of air at 1e30 C). Throws NonFiniteState.
void check_input_record(real atf, real hri, std::span<const real, NFORCING> forcing) {
  std::array<real, 2 + NFORCING> values{};
  values[0] = atf;
  values[1] = hri;
  std::copy(forcing.begin(), forcing.end(), values.begin() + 2);
  require_finite(values, INPUT_NAMES);
}

// Year, month, day, hour (end of the step), ATF-BC, HRI, forcing(1..7).
void set_input_record(snowsuite::PointRecord& rec, const Clock& c, real atf, real hri,
                      std::span<const real, NFORCING> forcing) {
  rec.year = c.year;
  rec.month = c.month;
  rec.day = c.day;
  rec.hour = c.hour;
  rec.atf = atf;
  rec.hri = hri;
  std::memcpy(rec.forcing.data(), forcing.data(), sizeof rec.forcing);
}

}  // namespace

real run_point_steps(snowsuite::ForcingSource& forcing_file, const PointInputs& in,
                     PointState& st, ImpossibleValues& warnings, snowsuite::RecordSink& to) {
  snowsuite::PointRecord rec;
  PointSink sink(to, rec);
  DaySun sun(in.slope, in.azi, in.lat);
  std::array<real, NRECORD> v{};
  std::array<real, NFORCING> forcing{};
  std::array<real, NOUT> outv{};
  std::array<real, NTIME> mtime{};
  std::array<real, NSITE> sitev = in.sitev;
  sitev[QG] = st.qg;  // the site file's, or where a continued run left it
  st.iflag[IDETAIL] = 1;
  st.iflag[IOUTUNIT] = OUTPUT_UNIT;
  st.iflag[IALBEDO] = 1;
  Clock& c = st.clock;
  real atf = 0, errmbal = st.errmbal;
  // A signal ends the run between two steps (see interrupt.hpp).
  while (!to.stop_requested() && forcing_file.next(v, ++st.nrecord)) {
    warnings.check(v, st.nrecord, forcing_file.line());
    if (st.iqgopt == 2) sitev[QG] = v[REC_QG];
    std::copy_n(v.begin(), 4, forcing.begin());  // Ta, P, Ws, RH
    real hri = 0, coszen = 0;
    hyri_step(sun.slope(c.year, c.month, c.day), c.hour, st.dt, hri, coszen);  // HYRI of the step
    forcing[COSZEN] = coszen;
    set_radiation(v, c, st.dt, hri, in, sun, atf, forcing, st.iflag[IRADFL], sink);

    UPDATETIME(c.year, c.month, c.day, c.hour, st.dt);  // from here on: the end of the step
    set_input_record(rec, c, atf, hri, forcing);
    mtime = {static_cast<real>(c.year), static_cast<real>(c.month), static_cast<real>(c.day),
             c.hour, 1};
    sink.start_step();
    try {
      check_input_record(atf, hri, forcing);
    } catch (const NonFiniteState& e) {  // the output keeps every step before this one
      throw StepError(forcing_file.file(), forcing_file.line(), st.nrecord, c.year, c.month,
                      c.day, c.hour, e.what());
    }
    try {
      SNOWTOV2(st.dt, 1, forcing, sitev, st.statev, st.tsprevday, st.taveprevday, st.nstepday,
               in.param, st.iflag, st.cump, st.cume, st.cummr, outv, mtime, sink);
      errmbal = static_cast<real>(static_cast<double>(st.W0) + st.cump.sum - st.cummr.sum -
                                  st.cume.sum - st.statev[SWE]);
      require_finite(std::span(&errmbal, 1), MASS_ERROR_NAME);
    } catch (const NonFiniteState& e) {  // the output keeps every step before this one
      to.point_step_failed(rec, sink.records());
      throw StepError(forcing_file.file(), forcing_file.line(), st.nrecord, c.year, c.month,
                      c.day, c.hour, e.what());
    } catch (const PhysicsStop&) {
      to.point_step_failed(rec, sink.records());
      throw;
    }
    rec.errmbal = errmbal;
    to.point_step(rec);

    // Conduction between the deep ground at tg and the snow at its new average
    // temperature, through the ground layer de: the next step's ground flux.
    if (st.iqgopt == 3)
      sitev[QG] = (in.param[TG] - outv[OUT_TAVE]) * in.param[KGROUND] / in.param[DE];
  }
  st.qg = sitev[QG];
  st.errmbal = errmbal;
  return errmbal;
}
