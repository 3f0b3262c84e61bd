#pragma once
// Continuing a basin run: the state at the end of a run (--save-state FILE)
// and a run that starts from one (--restart FILE) in place of the forcing
// header's initial state.
//
// The state holds everything a forcing step carries to the next: the clock,
// the basin state (the depletion-curve state and the part of the last steps
// of BAW that its rounding has not yet put into BAW among it), the two 24-hour
// histories of the core's sub-steps, and the run totals with what their
// rounding has not yet taken in, so that the continued run reports the mass
// balance of the run in one piece.
//
// The continued run reads the forcing file its master file names, whose
// header is read and checked as always (its initial state is then replaced
// by the saved one): the same forcing file, whose records up to the state's
// clock are passed over, or a file that starts at the state's clock. The
// record to continue with must start at the state's clock, and the time step
// and the number of sub-steps must be the state's.

#include <string>

#include "basin_loop.hpp"
#include "snowsuite/model.hpp"
#include "startup.hpp"
#include "state_file.hpp"

// The state file to be written must be none of the run's inputs (the master
// file among them) or outputs; the state file read must be none of the outputs.
void check_state_files(const StateFiles& files, const snowsuite::BasinFiles& in);

// Replaces the start-up state (the forcing header's, after its skipped
// records) and the run totals by the saved ones, and passes over the forcing
// records before the state's clock.
void restart_basin(snowsuite::ForcingSource& forcing, const snowsuite::BasinState& saved,
                   BasinInputs& in, MassBalance& mb);

// The run's state as the library hands it out.
snowsuite::BasinState public_state(const BasinInputs& in, const MassBalance& mb);

// Reads and writes state files.
snowsuite::BasinState load_basin_state(const std::string& state_file);
void save_basin_state(const std::string& state_file, const snowsuite::BasinState& st,
                      const std::string& forcing_file);
