// The basin model's runs, its input files and its state files.

#include <array>

#include "basin/basin_arrays.hpp"
#include "basin/basin_loop.hpp"
#include "errors.hpp"
#include "basin/forcing_checks.hpp"
#include "forcing_sources.hpp"
#include "basin/restart.hpp"
#include "run_support.hpp"
#include "snowsuite/model.hpp"
#include "basin/startup.hpp"

namespace snowsuite {

// The order matters: start_up builds the inputs, a start state is applied to them, and only then
// is the sink told that the run begins. An error from either therefore reaches the caller before
// run_started.
BasinState run_basin(const BasinSettings& s, ForcingSource& forcing, const BasinState* start,
                     RecordSink& sink) {
  ConsoleOf console(sink);
  BasinInputs in = start_up(s, forcing, console);
  MassBalance mb;
  mb.w0 = in.statev[SWE];
  if (start) restart_basin(forcing, *start, in, mb);
  ForcingChecks checks(in_memory(forcing) ? MEMORY_FORCING : in.forcing_file, in.biflag,
                       s.warn_only);
  sink.run_started();
  // run_ended sits inside the callable, so an exception from a step passes over it, and one that
  // it throws itself leaves by the same way as a step's.
  steps_then_report(
      [&] {
        run_basin_steps(forcing, in, mb, checks, sink);
        sink.run_ended();
      },
      checks, forcing, sink);
  return public_state(in, mb);
}

// Columns and names are paired by position, in the order of the forcing record. The 4 makes ta,
// prec, ws and rh required; dtr, qsi and qnet may be empty and then read as zeros.
std::unique_ptr<ForcingSource> basin_forcing_source(const BasinForcing& f,
                                                    const BasinSettings& s) {
  return std::make_unique<MemorySource>(
      std::vector<const std::vector<real>*>{&f.ta, &f.prec, &f.ws, &f.rh, &f.dtr, &f.qsi,
                                            &f.qnet},
      std::vector<const char*>{"ta", "prec", "ws", "rh", "dtr", "qsi", "qnet"}, 4, s.start, s.dt);
}

BasinState run_basin(const BasinSettings& s, const BasinForcing& forcing, const BasinState* start,
                     RecordSink& sink) {
  const std::unique_ptr<ForcingSource> source = basin_forcing_source(forcing, s);
  return run_basin(s, *source, start, sink);
}

BasinInput read_basin_input(const std::string& master, bool forcing_header) {
  BasinInput out;
  read_basin_files(master, out, out.notes);
  // Only the header's effect on the settings is wanted: the source is dropped at once, and the
  // records have to be read through a new one.
  if (forcing_header) basin_forcing_file(out.files.forcing, &out.settings);
  return out;
}

std::unique_ptr<ForcingSource> basin_forcing_file(const std::string& path, BasinSettings* header) {
  auto source = std::make_unique<FileSource>(path);
  BasinSettings read;
  // Without a caller's settings the header goes into a throwaway, since it must still be read to
  // bring the reader to the first record.
  BasinSettings& s = header ? *header : read;
  s.sources.forcing = path;
  read_forcing_header(source->reader(), s);
  return source;
}

BasinForcing read_basin_forcing(const std::string& path, int32_t layout) {
  const std::unique_ptr<ForcingSource> source = basin_forcing_file(path);
  BasinForcing f;
  std::vector<real>* columns[] = {&f.ta, &f.prec, &f.ws, &f.rh, &f.dtr, &f.qsi, &f.qnet};
  std::array<real, 8> v{};
  // Layout 2 reads eight values per record; the eighth lands in v[7] and is not copied, as the
  // columns take indexes 0 to 6.
  const std::span<real> record = std::span(v).first(layout == 2 ? 8 : 7);
  for (int32_t k = 1; source->next(record, k); ++k)
    for (int32_t i = 0; i < 7; ++i) columns[i]->push_back(v[i]);
  return f;
}

BasinState read_basin_state(const std::string& path) { return load_basin_state(path); }

void write_basin_state(const std::string& path, const BasinState& s, const std::string& forcing) {
  save_basin_state(path, s, forcing);
}

}  // namespace snowsuite
