/*
 * Composes the closing line of a conversion from a finished ConversionSummary, which it reads and
 * does not change. The period and step come first, then the options that the columns read make
 * possible, then the notes.
 */
#include "summary.hpp"

#include <algorithm>

#include "real.hpp"
#include "record_writer.hpp"

namespace {

bool has(const ConversionSummary& s, Quantity q) {
  return std::find(s.quantities.begin(), s.quantities.end(), q) != s.quantities.end();
}

// irad 0 needs only the four required quantities and the range filled in; 1
// needs measured shortwave, 2 shortwave and longwave, 3 net radiation.
std::string radiation_options(const ConversionSummary& s) {
  std::string text = "radiation: irad 0 (estimated)";
  const bool qsi = has(s, Quantity::QSI), qli = has(s, Quantity::QLI),
             qnet = has(s, Quantity::QNET);
  // Longwave without shortwave adds nothing to the list, since irad 2 needs both.
  if (qsi && qli)
    text += ", 1 and 2 (measured shortwave, and longwave)";
  else if (qsi)
    text += ", 1 (measured shortwave)";
  if (qnet) text += ", 3 (measured net radiation)";
  if (has(s, Quantity::QG)) text += "; ground heat flux: iqgopt 2 (measured)";
  return text;
}

}  // namespace

std::string summary_line(const ConversionSummary& s) {
  // The end of the last step, not its start: 96 steps of 3600 s from 2010-12-01 00:00 end at
  // 2010-12-05 00:00.
  const int64_t end = s.start.seconds + s.records * s.step_seconds;
  // Dividing by 3600.0 keeps fractions of an hour, so 1800 s is 0.5 h.
  std::string line = s.output + ": " + std::to_string(s.records) + " step" +
                     (s.records == 1 ? "" : "s") + " of " +
                     format_real(static_cast<real>(s.step_seconds / 3600.0)) + " h from " +
                     format_timestamp(s.start) + " to " + format_timestamp(timestamp_at(end)) +
                     "; " + radiation_options(s);
  if (!s.time_note.empty()) line += "; " + s.time_note;
  for (const std::string& note : s.notes) line += "; " + note;
  return line;
}
