/*
 * Turns one split row of a station file into a timestamp and a record in forcing units. For each
 * row timestamp() has to come before record(), because it checks the number of fields and record()
 * indexes them unchecked. Both go through is_missing() before parsing and report faults through
 * fail(). record() also changes the layout: an undecided humidity unit is settled by the first
 * value read and holds for later rows, so rows must be given in file order.
 */
#include "station_record.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "csv_reader.hpp"
#include "errors.hpp"
#include "real.hpp"

namespace {

std::string lower(std::string_view text) {
  std::string t;
  for (char c : text) t += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return t;
}

// The number a whole text holds ("-9999.0", "+2.5"), if it holds one.
std::optional<double> number_in(std::string_view text) {
  const char* b = text.data();
  const char* e = b + text.size();
  // The plus sign is dropped only when no second sign follows: "+2.5" reads as 2.5, while "+-1" is
  // refused. Infinities and NaN can pass here, so number() tests for them.
  if (e - b > 1 && *b == '+' && b[1] != '+' && b[1] != '-') ++b;
  double v = 0;
  const auto [end, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || end != e || b == e) return std::nullopt;
  return v;
}

// A logger's mark for a value it did not record: -9999 (also written
// -9999.0), besides an empty field, NA, N/A and NaN.
constexpr double MISSING_MARK = -9999;

std::string missing_value(const std::string& text) {
  return text.empty() ? "missing value (empty)" : "missing value " + shown_text(text);
}

}  // namespace

// No quantity maps to SREC_RANGE. record() uses the result as an index without a check, so the
// layout's values must not hold a timestamp or skipped column.
int record_index(Quantity q) {
  switch (q) {
    case Quantity::TA:
      return SREC_TA;
    case Quantity::PREC:
      return SREC_PREC;
    case Quantity::WS:
      return SREC_WS;
    case Quantity::RH:
      return SREC_RH;
    case Quantity::QSI:
      return SREC_QSI;
    case Quantity::QNET:
      return SREC_QNET;
    case Quantity::QG:
      return SREC_QG;
    case Quantity::QLI:
      return SREC_QLI;
    case Quantity::TIMESTAMP:
    case Quantity::SKIP:
      break;
  }
  return -1;
}

RecordConverter::RecordConverter(ColumnLayout layout, std::string file,
                                 TimestampReader timestamps, RecordOptions options)
    : layout_(std::move(layout)),
      file_(std::move(file)),
      timestamps_(std::move(timestamps)),
      options_(std::move(options)) {}

// Compares as text first and then as numbers, so a code "-999" also matches "-999.00", while a
// code that is a word matches by its letters in any case.
bool RecordConverter::is_missing(const std::string& text) const {
  const std::string t = lower(text);
  if (t.empty() || t == "na" || t == "nan" || t == "n/a") return true;
  const std::optional<double> v = number_in(t);
  if (v && *v == MISSING_MARK) return true;
  for (const std::string& code : options_.missing) {
    if (t == lower(code)) return true;
    const std::optional<double> c = number_in(code);
    if (v && c && *v == *c) return true;
  }
  return false;
}

void RecordConverter::fail(const Column& c, int32_t line, const std::string& what) const {
  throw InputError(file_, line, column_label(c) + ": " + what);
}

Timestamp RecordConverter::timestamp(const std::vector<std::string>& fields, int32_t line,
                                     std::optional<int64_t> previous) const {
  // Guards the field indexes used here and in record().
  if (static_cast<int32_t>(fields.size()) != layout_.nfields)
    throw InputError(file_, line,
                     "the row has " + std::to_string(fields.size()) + " columns, the header " +
                         std::to_string(layout_.nfields));
  const std::string& text = fields[layout_.timestamp.field];
  if (is_missing(text)) fail(layout_.timestamp, line, missing_value(text));
  try {
    return timestamps_.read(text, previous);
  } catch (const std::invalid_argument& e) {
    // The timestamp reader's exception does not carry the line or column, so it is turned into an
    // InputError that names both.
    fail(layout_.timestamp, line, e.what());
  }
}

std::optional<double> RecordConverter::number(const Column& c, const std::string& text,
                                              int32_t line) const {
  // Tested before parsing, because -9999 is a valid number and would pass for data. An empty
  // result means a gap to be filled later; for quantities that are not fillable the row is an
  // error.
  if (is_missing(text)) {
    if (std::find(options_.fillable.begin(), options_.fillable.end(), c.quantity) !=
        options_.fillable.end())
      return std::nullopt;
    fail(c, line, missing_value(text) + options_.fill_hint);
  }
  const std::optional<double> v = number_in(text);
  // The last test catches a value that is finite as a double but too large for real, such as 1e39
  // where real is a float.
  if (!v || !std::isfinite(*v) || !std::isfinite(static_cast<real>(*v)))
    fail(c, line, "expected a number, found " + shown_text(text));
  return *v;
}

StationRecord RecordConverter::record(const std::vector<std::string>& fields, int32_t line,
                                      real dt) {
  // Starts at zero, which is what absent columns and the daily range slot keep.
  StationRecord rec{};
  // Taken by reference, so that a unit decided below stays decided for the following rows.
  for (Column& c : layout_.values) {
    const std::optional<double> read = number(c, fields[c.field], line);
    if (!read) {
      // A gap skips the rest of the loop, so it cannot decide an undecided humidity unit.
      rec[record_index(c.quantity)] = std::numeric_limits<real>::quiet_NaN();
      continue;
    }
    // The file's own scaling comes first; the column's unit then applies to the scaled value.
    const double v = *read * c.raw_mul + c.raw_offset;
    if (c.unit.undecided) {
      // A first value of 85 makes the column percent and gives 0.85; a first value of 0.9 makes it
      // a fraction, and a later 50 then fails the check below.
      c.unit.div = v > RH_FRACTION_LIMIT ? 100 : 1;
      c.unit.undecided = false;
    }
    if (c.quantity == Quantity::RH && c.unit.div == 1 && v > RH_FRACTION_LIMIT)
      fail(c, line,
           "relative humidity " + shown_text(fields[c.field], false) +
               " read as a fraction is above 1.5: the column holds percent (give --rh percent or "
               "name the column rh_%)");
    // The offset is added before scaling. With an offset of -273.15, 274.65 K becomes 1.5 C. An
    // amount per step is also divided by the hours: 3 mm over 6 h is 3 / 1000 / 6 = 0.0005 m/hr.
    double converted = (v + c.unit.offset) * c.unit.mul / c.unit.div;
    if (c.unit.per_step) converted /= dt;
    if (c.quantity == Quantity::WS) converted *= options_.wind_factor;
    // Checked again because scaling can push a value that was in range beyond what real holds.
    if (!std::isfinite(static_cast<real>(converted)))
      fail(c, line, shown_text(fields[c.field]) + " is beyond the range of a real once converted");
    rec[record_index(c.quantity)] = static_cast<real>(converted);
  }
  return rec;
}
