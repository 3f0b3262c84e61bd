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

#include <string>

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

// The run's state as the library hands it out, and back.
snowsuite::PointState public_state(const PointState& st);

// Reads and writes state files.
snowsuite::PointState load_point_state(const std::string& state_file);
void save_point_state(const std::string& state_file, const snowsuite::PointState& st,
                      const std::string& forcing_file);
