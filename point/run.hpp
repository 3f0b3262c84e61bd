#pragma once
// The simulation loop of the point program: one model step per forcing record,
// 36 numbers per step in three records (inputs, the core's detailed record,
// the mass balance error).

#include "forcing_warnings.hpp"
#include "real.hpp"
#include "snowsuite/model.hpp"
#include "startup.hpp"

// Runs every remaining forcing record through the model, handing each step's
// record to `sink`, until the forcing ends or the sink asks to stop; returns
// the final mass balance error ERRMBAL (st.errmbal, 0 at a start, when there
// is no record). Every record goes past `warnings` before it is used.
real run_point_steps(snowsuite::ForcingSource& forcing, const PointInputs& in, PointState& st,
                     ImpossibleValues& warnings, snowsuite::RecordSink& sink);
