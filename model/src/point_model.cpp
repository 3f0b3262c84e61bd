// The point model's runs, its input files and its state files.

#include <algorithm>

#include "errors.hpp"
#include "forcing_sources.hpp"
#include "point/forcing_warnings.hpp"
#include "freeformat.hpp"
#include "point/restart.hpp"
#include "point/run.hpp"
#include "run_support.hpp"
#include "snowsuite/model.hpp"
#include "point/startup.hpp"

namespace snowsuite {


// Runs the point model over a forcing source, and turns its files into the settings, columns and
// state that a run takes. A run builds its inputs, starts up, lays a saved state over the fresh
// one if given, sets up the warnings, then steps and reports, and returns the end state. In-memory
// forcing is wrapped as a source and goes through the same run as a file. Both readers of forcing
// files go through point_forcing_file, which takes the header off before a row is read.
PointState run_point(const PointSettings& s, ForcingSource& forcing, const PointState* start,
                     RecordSink& sink) {
  const PointInputs in = point_inputs(s);
  ConsoleOf console(sink);
  ::PointState st = start_run(forcing, in, s, console);
  // Comes after start_run, which builds the state that the saved one is laid over; with a null
  // start the run keeps the start-up state.
  if (start) restart_point(forcing, *start, st);
  ImpossibleValues warnings = point_forcing_warnings(
      in_memory(forcing) ? MEMORY_FORCING : in.files.forcing, in.irad, st.iqgopt, s.warn_only);
  sink.run_started();
  steps_then_report(
      [&] {
        run_point_steps(forcing, in, st, warnings, sink);
        // Called inside the steps, so a run that throws never reports its end, though its warnings
        // still reach the console.
        sink.run_ended();
      },
      warnings, forcing, sink);
  return public_state(st);
}

std::unique_ptr<ForcingSource> point_forcing_source(const PointForcing& f,
                                                    const PointSettings& s) {
  // Column k and name k belong together, so both lists must keep one order.
  return std::make_unique<MemorySource>(
      std::vector<const std::vector<real>*>{&f.ta, &f.prec, &f.ws, &f.rh, &f.dtr, &f.qsi, &f.qnet,
                                            &f.qg, &f.qli},
      std::vector<const char*>{"ta", "prec", "ws", "rh", "dtr", "qsi", "qnet", "qg", "qli"}, 4,
      s.start, s.dt);
}

PointState run_point(const PointSettings& s, const PointForcing& forcing, const PointState* start,
                     RecordSink& sink) {
  const std::unique_ptr<ForcingSource> source = point_forcing_source(forcing, s);
  return run_point(s, *source, start, sink);
}

PointInput read_point_input(const std::string& master, bool forcing_header) {
  const PointInputs in = read_inputs(master);
  PointInput out;
  out.files = {master, in.files.forcing, in.files.output, in.files.param, in.files.site,
               in.files.coef};
  PointSettings& s = out.settings;
  s.irad = in.irad;
  // The copies check no lengths: each array of the settings must hold at least as many values as
  // the one read.
  std::copy(in.param.begin(), in.param.end(), s.param.begin());
  std::copy(in.sitev.begin(), in.sitev.end(), s.site.begin());
  s.slope = in.slope;
  s.azi = in.azi;
  s.lat = in.lat;
  s.dtbar = in.dtbar;
  s.bca = in.bca;
  s.bcc = in.bcc;
  s.sources.param = in.files.param;
  s.sources.site = in.files.site;
  s.sources.coef = in.files.coef;
  s.sources.forcing = in.files.forcing;
  std::copy(in.param_lines.begin(), in.param_lines.end(), s.sources.param_lines.begin());
  std::copy(in.site_lines.begin(), in.site_lines.end(), s.sources.site_lines.begin());
  std::copy(in.geometry_lines.begin(), in.geometry_lines.end(),
            s.sources.geometry_lines.begin());
  // Only the header is wanted here: its items go into the settings and the returned source is
  // dropped at once.
  if (forcing_header) point_forcing_file(in.files.forcing, &s);
  return out;
}

std::unique_ptr<ForcingSource> point_forcing_file(const std::string& path, PointSettings* header) {
  auto source = std::make_unique<FileSource>(path);
  PointSettings read;
  // The header must be read even when nobody asks for it, since the rows follow it; its items then
  // go to a local that is dropped.
  PointSettings& s = header ? *header : read;
  read_header(source->reader(), s);
  return source;
}

PointForcing read_point_forcing(const std::string& path) {
  const std::unique_ptr<ForcingSource> source = point_forcing_file(path);
  PointForcing f;
  // The order is that of the values in a record: v[3] goes to rh, so a swap here would file values
  // under the wrong quantity.
  std::vector<real>* columns[] = {&f.ta, &f.prec, &f.ws,   &f.rh, &f.dtr,
                                  &f.qsi, &f.qnet, &f.qg, &f.qli};
  std::array<real, NRECORD> v{};
  for (int32_t k = 1; source->next(v, k); ++k)
    for (int32_t i = 0; i < NRECORD; ++i) columns[i]->push_back(v[i]);
  return f;
}

PointState read_point_state(const std::string& path) { return load_point_state(path); }

void write_point_state(const std::string& path, const PointState& s, const std::string& forcing) {
  save_point_state(path, s, forcing);
}

}  // namespace snowsuite
