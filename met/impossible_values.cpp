/*
 * Tests the values of each record against ranges registered beforehand, and either stops the run
 * or keeps a tally that lines() turns into warnings. Watches on one position must be registered
 * one after another, because check() settles a position as soon as the next watch names a
 * different one.
 */
#include "impossible_values.hpp"

#include "errors.hpp"
#include "real.hpp"
#include "record_writer.hpp"

ImpossibleValues::ImpossibleValues(std::string file, bool warn_only)
    : file_(std::move(file)), warn_only_(warn_only) {}

void ImpossibleValues::watch(int32_t position, real low, real high, std::string name,
                             std::string range, Kind kind) {
  watches_.push_back({position, low, high, std::move(name), std::move(range), kind});
}

// Each value counts against one watch per position, the last registered that it falls outside.
// With [-90, 60] and then [-50, 50] on one position, 55 and 70 both go to the second.
void ImpossibleValues::check(std::span<const real> record, int32_t number, int32_t line) {
  Watch* mildest = nullptr;  // the last watch of the position in hand that the value is outside
  for (size_t k = 0; k < watches_.size(); ++k) {
    Watch& w = watches_[k];
    const real v = record[w.position];
    // Written as a negation so that NaN, for which both comparisons are false, counts as outside.
    if (!(v >= w.low && v <= w.high)) {
      if (w.kind == Kind::IMPOSSIBLE && !warn_only_) stop(w, v, number, line);
      mildest = &w;
    }
    const bool last_of_position =
        k + 1 == watches_.size() || watches_[k + 1].position != w.position;
    if (!last_of_position || !mildest) continue;
    // Record 0 means no hit yet, so callers must number records from 1.
    if (mildest->record == 0) {
      mildest->record = number;
      mildest->line = line;
      mildest->value = record[mildest->position];
    } else {
      ++mildest->later;
    }
    mildest = nullptr;
  }
}

void ImpossibleValues::stop(const Watch& w, real value, int32_t number, int32_t line) const {
  throw InputError(file_, line,
                   "record " + std::to_string(number) + ": " + w.name + " " + format_real(value) +
                       " is " + w.range +
                       ", which no weather gives (a missing-value mark or a wrong unit?): the run "
                       "stops here; with --warn-only it goes on with the values as given");
}

// Gives one line per watch that was hit, in order of registration, and an empty list when none
// was.
std::vector<std::string> ImpossibleValues::lines() const {
  std::vector<std::string> out;
  for (const Watch& w : watches_) {
    if (w.record == 0) continue;
    out.push_back("Warning ! " + file_ + ": " + w.name + " " + w.range + " in record " +
                  std::to_string(w.record) +
                  (w.line > 0 ? " (line " + std::to_string(w.line) + ")" : std::string()) +
                  ", value " +
                  format_real(w.value) + ", and in " + std::to_string(w.later) + " later record" +
                  (w.later == 1 ? "" : "s") + "; the run used the values as given");
  }
  return out;
}
