#pragma once
// Continuing a point run: the state at the end of a run (--save-state FILE)
// and a run that starts from one (--restart FILE) in place of the forcing
// header's initial state.
//
// The state holds everything a step carries to the next: the clock, the
// state variables, the two 24-hour histories, the ground heat flux of the
// next step (iqgopt 3 computes it from the last one), the start water
// equivalent W0 and the run totals, so that the continued run reports the
// mass balance of the run in one piece.
//
// The continued run reads its forcing from the forcing file its master file
// names, whose header is read and checked as always (its initial state is
// then replaced by the saved one). That file may be the same forcing file
// (its records up to the state's clock are passed over: a file that grows
// day by day can be continued day by day) or a file that starts at the
// state's clock. Either way the record to continue with must start at the
// state's clock, and the time step must be the state's.

#include <span>
#include <string>
#include <vector>

#include "snowsuite/model.hpp"
#include "startup.hpp"
#include "state_file.hpp"

// The state file to be written must be none of the run's inputs (the master
// file among them) and not its output; the state file read must not be the output.
void check_state_files(const StateFiles& files, const std::string& master, const PointFiles& run);

// Replaces the start-up state `st` (the forcing header's, after its skipped
// records) by the saved one, and passes over the forcing records before the
// state's clock.
void restart_point(snowsuite::ForcingSource& forcing, const snowsuite::PointState& saved,
                   PointState& st);

// The checks of a saved state that need only the state file: those of the
// header's initial state (the water equivalent, the surface age) and its own
// (the liquid-water fraction, the refreezing depths, the histories, the
// ground heat flux of the next step, the start water equivalent, the run
// totals and their carries). An impossible value throws InputError naming the
// file, the line and the quantity; the unusual ones are returned as warnings.
// load_point_state applies them.
std::vector<std::string> check_point_state(const StateReader& state, std::span<const real> statev,
                                           std::span<const real> tsprevday,
                                           std::span<const real> taveprevday, real qg, real W0,
                                           const RunTotal& cump, const RunTotal& cume,
                                           const RunTotal& cummr);

// The check that needs the run's parameters: the average temperature U and W
// give with the run's ground layer (rhog, de, cg), as the header's initial
// state is checked; a warning line or "". `line`: of statev in `file` (0: none).
std::string check_state_temperature(const std::string& file, int32_t line,
                                    std::span<const real> statev, const PointInputs& in);

// The run's state as the library hands it out, and back.
snowsuite::PointState public_state(const PointState& st);

// Reads and writes state files.
snowsuite::PointState load_point_state(const std::string& state_file);
void save_point_state(const std::string& state_file, const snowsuite::PointState& st,
                      const std::string& forcing_file);
