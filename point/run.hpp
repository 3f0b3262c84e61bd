#pragma once
// The simulation loop of the point program: one model step per forcing record,
// 36 numbers per step in three records (inputs, the core's detailed record,
// the mass balance error).

#include <string_view>

#include "forcing_warnings.hpp"
#include "freeformat.hpp"
#include "real.hpp"
#include "run_output.hpp"
#include "startup.hpp"

// Runs every remaining forcing record through the model and returns the final
// mass balance error ERRMBAL (st.errmbal, 0 at a start, when there is no record). Every record goes
// past `warnings` before it is used.
real run_point(ListReader& forcing, RunOutput& out, const PointInputs& in, PointState& st,
               ImpossibleValues& warnings);

// One console line on standard output.
void console_line(std::string_view line);
