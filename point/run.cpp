#include "run.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "calendar.hpp"
#include "errors.hpp"
#include "interrupt.hpp"
#include "radiation.hpp"
#include "real.hpp"
#include "snowtov2.hpp"

namespace {

// The identifier the core receives for the point program's one output file.
constexpr int32_t OUTPUT_UNIT = 1;

// The core's detailed record becomes a record of the output file; its warnings
// go to the console.
class PointSink final : public CoreSink {
 public:
  explicit PointSink(RecordWriter& out) : out_(out) {}
  void record(int32_t unit, std::span<const real> values) override {
    if (unit != OUTPUT_UNIT)
      throw std::logic_error("snowpoint has no output unit " + std::to_string(unit));
    out_.put(values);
    out_.end_record();
  }
  void console(std::string_view line) override { console_line(line); }

 private:
  RecordWriter& out_;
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

// Year, month, day, hour (end of the step), ATF-BC, HRI, forcing(1..7).
void write_input_record(RecordWriter& out, const Clock& c, real atf, real hri,
                        std::span<const real, NFORCING> forcing) {
  out.put(c.year);
  out.put(c.month);
  out.put(c.day);
  out.put(c.hour);
  out.put(atf);
  out.put(hri);
  out.put(forcing);
  out.end_record();
}

}  // namespace

void console_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

real run_point(ListReader& forcing_file, RecordWriter& out, const PointInputs& in, PointState& st,
               ImpossibleValues& warnings) {
  PointSink sink(out);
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
  while (!interruption() &&
         read_record(forcing_file, v, ++st.nrecord) == ListReader::Status::Done) {
    warnings.check(v, st.nrecord, forcing_file.line());
    if (st.iqgopt == 2) sitev[QG] = v[REC_QG];
    std::copy_n(v.begin(), 4, forcing.begin());  // Ta, P, Ws, RH
    real hri = 0, coszen = 0;
    hyri_step(sun.slope(c.year, c.month, c.day), c.hour, st.dt, hri, coszen);  // HYRI of the step
    forcing[COSZEN] = coszen;
    set_radiation(v, c, st.dt, hri, in, sun, atf, forcing, st.iflag[IRADFL], sink);

    UPDATETIME(c.year, c.month, c.day, c.hour, st.dt);  // from here on: the end of the step
    write_input_record(out, c, atf, hri, forcing);
    mtime = {static_cast<real>(c.year), static_cast<real>(c.month), static_cast<real>(c.day),
             c.hour, 1};
    try {
      SNOWTOV2(st.dt, 1, forcing, sitev, st.statev, st.tsprevday, st.taveprevday, st.nstepday,
               in.param, st.iflag, st.cump, st.cume, st.cummr, outv, mtime, sink);
    } catch (const NonFiniteState& e) {  // the output keeps every step before this one
      throw StepError(in.files.forcing, forcing_file.line(), st.nrecord, c.year, c.month, c.day,
                      c.hour, e.what());
    }
    errmbal = static_cast<real>(static_cast<double>(st.W0) + st.cump.sum - st.cummr.sum -
                                st.cume.sum - st.statev[SWE]);
    out.put(errmbal);
    out.end_record();

    // Conduction between the deep ground at tg and the snow at its new average
    // temperature, through the ground layer de: the next step's ground flux.
    if (st.iqgopt == 3)
      sitev[QG] = (in.param[TG] - outv[OUT_TAVE]) * in.param[KGROUND] / in.param[DE];
  }
  st.qg = sitev[QG];
  st.errmbal = errmbal;
  return errmbal;
}
