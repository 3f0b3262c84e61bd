/*
 * Steps the basin through its forcing, one record at a time. A record is checked, unpacked into
 * the basin forcing with its humidity turned into a dew point, and given to the depletion step
 * with the state kept in BasinInputs. The clock then moves to the end of the step, the run totals
 * grow, and a main record is built and tested for values that are not finite. During a step an
 * adapter collects the three detailed records of a sub-step into one group for the caller's sink;
 * if the physics stops the run, a part-filled group is handed on before the error leaves.
 */
#include "basin_loop.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>

#include "basin_sink.hpp"
#include "calendar.hpp"
#include "compensated_sum.hpp"
#include "errors.hpp"
#include "finite_values.hpp"
#include "forcing_checks.hpp"
#include "real.hpp"
#include "record_lengths.hpp"
#include "snowtov.hpp"
#include "startup.hpp"

namespace {

void set_main_record(snowsuite::BasinRecord& r, const BasinInputs& in, const BasinStep& step,
                     const MassBalance& mb, std::span<const real> bforcing) {
  r.year = in.year;
  r.month = in.month;
  r.day = in.day;
  r.hour = in.hour;
  // The order is that of MAIN_NAMES after the hour: a value added or moved here needs its name
  // moved too.
  r.step = {step.surfacewaterinput, step.snowevaporation, step.areafractionsnow, mb.cump.sum,
            mb.cume.sum,            mb.cummr.sum,         mb.errmbal};
  // The copy is as long as the record's own array, the first NBASINSTATE values, so BAWCARRY
  // behind them stays out of the record.
  std::memcpy(r.state.data(), in.statev.data(), sizeof r.state);
  std::memcpy(r.forcing.data(), bforcing.data(), sizeof r.forcing);
}

// What the reals of the main record are, from the hour on, for the message
// that stops a run at one that is not a number.
constexpr const char* MAIN_NAMES[NMAIN - NDATE] = {"the hour",
                                                   "the surface water input",
                                                   "the snow evaporation",
                                                   "the snow-covered fraction",
                                                   "the cumulative precipitation",
                                                   "the cumulative sublimation",
                                                   "the cumulative surface water input",
                                                   "the mass balance error",
                                                   "the energy content U",
                                                   "the basin water equivalent BAW",
                                                   "the surface age tausn",
                                                   "the refreezing depth refDep",
                                                   "the total refreezing depth totRefDep",
                                                   "Wmax",
                                                   "the snow-covered fraction Afrac",
                                                   "the melt flag",
                                                   "Wtgt",
                                                   "Wtgtmax",
                                                   "Aftgt",
                                                   "the air temperature",
                                                   "the precipitation",
                                                   "the wind speed",
                                                   "the dew point",
                                                   "the daily temperature range",
                                                   "the measured shortwave",
                                                   "the measured net radiation"};

// The main record's reals are finite numbers; throws NonFiniteState.
void check_main_record(const snowsuite::BasinRecord& r) {
  // Laid out as MAIN_NAMES is, so that a value's place finds its name: the hour, 7 step values, 11
  // of the state and 7 of the forcing make 26.
  std::array<real, NMAIN - NDATE> v{};
  v[0] = r.hour;
  auto it = std::copy(r.step.begin(), r.step.end(), v.begin() + 1);
  it = std::copy(r.state.begin(), r.state.end(), it);
  std::copy(r.forcing.begin(), r.forcing.end(), it);
  require_finite(v, MAIN_NAMES);
}

// The detailed group of a sub-step, gathered from the records the depletion
// step and the core write (record A, the core's record B, record C), goes to
// the caller's sink whole; warnings go to its console.
class GroupSink final : public BasinSink {
 public:
  explicit GroupSink(snowsuite::RecordSink& to) : to_(to) {}
  void dated_record(int32_t unit, int32_t year, int32_t month, int32_t day,
                    std::span<const real> values) override {
    expect(unit, values, NRECORD_A - NDATE);
    records_ = 1;
    sub_.year = year;
    sub_.month = month;
    sub_.day = day;
    sub_.hour = values[0];
    sub_.atf = values[1];
    sub_.hri = values[2];
    // Of fixed lengths, the copies are a few moves (std::copy would call memmove).
    std::memcpy(sub_.forcing.data(), values.data() + 3, sizeof sub_.forcing);
  }
  void record(int32_t unit, std::span<const real> values) override {
    // The length alone tells the core's record B from record C, so the two lengths must stay
    // different.
    if (values.size() == sub_.detail.size()) {
      std::memcpy(sub_.detail.data(), values.data(), sizeof sub_.detail);
      records_ = 2;
      return;
    }
    expect(unit, values, NRECORD_C);
    std::memcpy(sub_.basin.data(), values.data(), sizeof sub_.basin);
    // Reset before the group is handed on, so that a later stop in the same step does not send
    // this group again as a partial one.
    records_ = 0;
    to_.basin_substep(sub_);
  }
  void console(std::string_view line) override { to_.console(line); }
  void integrated(const StepIntegration& how) override {
    to_.step_integrated(how.halvings, how.melt_closure);
  }
  // The physics stopped the run: the caller gets what the sub-step wrote.
  void step_failed() {
    // 1 means record A alone, 2 means A and B; at 0 the last group went out whole and nothing is
    // left to send.
    if (records_ > 0) to_.basin_substep_failed(sub_, records_);
    records_ = 0;
  }

 private:
  static void expect(int32_t unit, std::span<const real> values, size_t n) {
    if (unit != DETAIL_UNIT || values.size() != n)
      throw std::logic_error("no detailed record of " + std::to_string(values.size()) +
                             " values on channel " + std::to_string(unit));
  }
  snowsuite::RecordSink& to_;
  snowsuite::BasinSubRecord sub_;
  int32_t records_ = 0;  // records of the sub-step's group received so far
};

}  // namespace

// 7 March 2004 becomes 20040000 + 300 + 7 = 20040307.
int32_t pack_date(int32_t year, int32_t month, int32_t day) {
  return year * 10000 + month * 100 + day;
}

// Hour 6.2578125 gives hh 6, mm 15 (from 15.46875) and ss 28 (22528.125 - 21600 - 900 = 28.125),
// packed as 61528.
int32_t pack_time(real hour) {
  const int32_t hh = static_cast<int32_t>(hour);
  const int32_t mm = static_cast<int32_t>((hour - hh) * 60);
  const int32_t ss = static_cast<int32_t>(hour * 3600 - hh * 3600 - mm * 60);
  return hh * 10000 + mm * 100 + ss;
}

// Solves the Magnus formula for the dew point: the inner sum equals td / (td + 237.3), which is
// then turned round for td. At 20 C and rh 0.5 the sum is -0.0401 + 0.0777 = 0.0376, giving about
// 9.3 C; at rh 1 the logarithm is 0 and ta comes back.
real dew_point(real ta, real rh) {
  return real(237.3) / (1 / (std::log(rh) / real(17.27) + ta / (ta + real(237.3))) - 1);
}

void run_basin_steps(snowsuite::ForcingSource& forcing, BasinInputs& in, MassBalance& mb,
                     ForcingChecks& checks, snowsuite::RecordSink& to) {
  GroupSink sink(to);
  std::array<real, 8> rec{};
  // A view of the first nvalues elements of rec: the forcing fills only these, and values that the
  // records do not carry stay 0.
  const std::span<real> values = std::span(rec).first(in.nvalues);
  std::array<real, NBFORCING> bforcing{};
  DaySun sun(in.bsitev[BS_SLOPE], in.bsitev[BS_AZI], in.bsitev[BS_LAT]);
  snowsuite::BasinRecord main;
  // A signal ends the run between two forcing records (see interrupt.hpp).
  while (!to.stop_requested() && forcing.next(values, in.records + 1)) {
    // The count goes up before the check, so an error names this record. The check must come
    // before dew_point, which takes the logarithm of the humidity.
    checks.check(++in.records, forcing.line(), values);
    // The packed clock is the start of the step; in's clock moves on only after SNOWTOV returns.
    in.biflag[BI_DATE] = pack_date(in.year, in.month, in.day);
    in.biflag[BI_TIME] = pack_time(in.hour);
    bforcing[BF_TA] = rec[REC_TA];
    bforcing[BF_P] = rec[REC_P];
    bforcing[BF_WS] = rec[REC_WS];
    bforcing[BF_TD] = dew_point(rec[REC_TA], rec[REC_RH]);
    bforcing[BF_DTR] = rec[REC_DTR];
    bforcing[BF_QSIOBS] = rec[REC_QSIOBS];
    bforcing[BF_QNETOB] = rec[REC_QNETOB];
    checks.check_lapsed_air(in.records, forcing.line(), bforcing[BF_TA],
                            lapsed_air(in.bsitev, in.biflag, bforcing, in.dt));

    BasinStep step;
    try {
      step = SNOWTOV(in.bsitev, in.statev, in.param, in.dc, in.biflag, in.dtbar, bforcing,
                     in.tsprevday, in.taveprevday, in.dt, in.nstepday, sink, sun);
    } catch (const NonFiniteState& e) {  // the outputs keep every step before this one
      sink.step_failed();
      // Copies, so that stamping the message with the step's end leaves the clock in `in` where it
      // was.
      int32_t year = in.year, month = in.month, day = in.day;
      real hour = in.hour;
      UPDATETIME(year, month, day, hour, in.dt);  // the end of the step, as the records are stamped
      throw StepError(forcing.file(), forcing.line(), in.records, year, month, day, hour,
                      e.what());
    } catch (const PhysicsStop&) {
      sink.step_failed();
      throw;
    }
    UPDATETIME(in.year, in.month, in.day, in.hour, in.dt);

    // Precipitation is added as it comes, an amount for the step; the other two are rates per hour
    // and need the factor dt.
    mb.cump.add(step.precipitation);
    mb.cume.add(step.snowevaporation * in.dt);
    mb.cummr.add(step.surfacewaterinput * in.dt);
    // Water at the start plus what fell, less what left and what is still there: 0.100 + 0.020 -
    // 0.005 - 0.001 - 0.114 = 0 m. It is worked out afresh from the totals at each step, in
    // double, because a small difference of larger sums would drown in the rounding of real.
    mb.errmbal = static_cast<real>(static_cast<double>(mb.w0) + mb.cump.sum - mb.cummr.sum -
                                   mb.cume.sum - in.statev[SWE]);
    set_main_record(main, in, step, mb, bforcing);
    try {
      // Tested even when the output switch is off, and before the sink sees the record. The clock
      // already stands at the step's end, so the error below takes it as it is.
      check_main_record(main);
    } catch (const NonFiniteState& e) {
      throw StepError(forcing.file(), forcing.line(), in.records, in.year, in.month, in.day,
                      in.hour, e.what());
    }
    if (in.biflag[BI_OUTPUT] == 1) to.basin_step(main);
  }
}
