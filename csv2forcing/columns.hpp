#pragma once
// The columns of a station CSV: which quantity each holds, recognised from the
// header by name (a few common spellings, any case) with an optional unit
// after the name ("ta_C", "p_mm", "rh_%", "sw_in (W/m2)"), and how its numbers
// become the units of a forcing record.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
};

struct ColumnLayout {
  int32_t nfields = 0;
  Column timestamp;
  std::vector<Column> values;  // the columns read into a record, in header order
};

// A column named explicitly: header text (any case) and the quantity it holds,
// written as a header would be ("ta_K", "p_mm", "rh") or "skip".
using ColumnMapping = std::pair<std::string, std::string>;

// The layout the header row describes; the columns `ignore` names (any case)
// are left out. Unknown names and units, a quantity given twice, a required
// quantity (timestamp, air temperature, precipitation, wind, relative
// humidity) missing and a mapping or ignored name naming no column of the
// header throw InputError naming the file, the line and the column.
ColumnLayout recognise_columns(const std::vector<std::string>& header,
                               const std::vector<ColumnMapping>& mappings,
                               const std::vector<std::string>& ignore, RhScale rh,
                               const std::string& file, int32_t line);

// How a message names a column: column 3 "p_mm".
std::string column_label(const Column& c);

// The help text's table of quantities: their names in a header and their
// units, the first being an unlabelled column's.
std::string column_help();

// The name a message gives a quantity: "air temperature".
const char* quantity_name(Quantity q);
