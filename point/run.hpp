#pragma once
// The simulation loop of the point program: one model step per forcing record,
// 36 numbers per step in three records (inputs, the core's detailed record,
// the mass balance error).

#include <string_view>

#include "freeformat.hpp"
#include "record_writer.hpp"
#include "startup.hpp"

// The nine values of a forcing data record.
enum RecordIndex : int {
  REC_TA,    // air temperature, C
  REC_PREC,  // precipitation, m/hr
  REC_WS,    // wind speed, m/s
  REC_RH,    // relative humidity, fraction
  REC_DTR,   // diurnal temperature range of the day, C
  REC_QSI,   // measured incoming shortwave, kJ/m2/hr
  REC_QNET,  // measured net radiation, kJ/m2/hr
  REC_QG,    // measured ground heat flux, kJ/m2/hr
  REC_QLI,   // measured incoming longwave, kJ/m2/hr
  NRECORD
};

// Runs every remaining forcing record through the model and returns the final
// mass balance error ERRMBAL (0 when there is no record).
float run_point(ListReader& forcing, RecordWriter& out, const PointInputs& in, PointState& st);

// One console line on standard output.
void console_line(std::string_view line);
