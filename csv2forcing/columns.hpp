#pragma once
// The columns of a station CSV: which quantity each holds, recognised from the
// header by name (a few common spellings, any case) with an optional unit
// after the name ("ta_C", "p_mm", "rh_%", "sw_in (W/m2)"), and how its numbers
// become the units of a forcing record.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "station_header.hpp"

// What a column holds; SKIP marks a column the user chose to leave out.
enum class Quantity { TIMESTAMP, TA, PREC, WS, RH, QSI, QNET, QG, QLI, SKIP };

// How a column's numbers become forcing units: (value + offset) * mul / div,
// and divided by the step dt for an amount per step (precipitation in mm per
// step becomes m/hr).
struct Unit {
  double offset = 0, mul = 1, div = 1;
  bool per_step = false;
  bool undecided = false;  // relative humidity without a unit under --rh auto
};

// How an unlabelled relative humidity column is read.
enum class RhScale { AUTO, PERCENT, FRACTION };

struct Column {
  Quantity quantity = Quantity::SKIP;
  Unit unit;
  int32_t field = 0;   // 0-based position in a row
  std::string header;  // as the header row writes it
  // A SMET file's scaling to SI, applied before the unit: value * raw_mul + raw_offset.
  double raw_mul = 1, raw_offset = 0;
};

struct ColumnLayout {
  int32_t nfields = 0;
  Column timestamp;
  std::vector<Column> values;  // the columns read into a record, in header order
};

// A column named explicitly: header text (any case) and the quantity it holds,
// written as a header would be ("ta_K", "p_mm", "rh") or "skip".
using ColumnMapping = std::pair<std::string, std::string>;

// The layout the header describes; the columns `ignore` names (any case)
// are left out. Unknown names and units, a quantity given twice, a required
// quantity (timestamp, air temperature, precipitation, wind, relative
// humidity) missing and a mapping or ignored name naming no column of the
// header throw InputError naming the file, the line and the column.
//
// A TOA5 column's unit is its units line's; a name that ends in its
// processing ("AirTC_Avg" of Avg) is read without it; the record number
// (RECORD, unit RN) and columns of other processing than a sample, an
// average or a total (Max, Min, Std, ...) are left out. A SMET field is named
// as MeteoIO names it (TA, RH, VW, PSUM, ISWR, ILWR) and holds SI units; its
// other standard fields (P, DW, HS, TSS, ...) are left out.
ColumnLayout recognise_columns(const StationHeader& header,
                               const std::vector<ColumnMapping>& mappings,
                               const std::vector<std::string>& ignore, RhScale rh,
                               const std::string& file);

// How a message names a column: column 3 "p_mm".
std::string column_label(const Column& c);

// The help text's table of quantities: their names in a header and their
// units, the first being an unlabelled column's.
std::string column_help();

// The quantity a name stands for as a header would name it, without a unit
// ("ta", "Precipitation", "sw_in"); nothing for an unknown name.
std::optional<Quantity> quantity_named(const std::string& name);

// The shortest header name of a quantity: "ta", "p", "qsi".
const char* short_name(Quantity q);

// The name a message gives a quantity: "air temperature".
const char* quantity_name(Quantity q);
