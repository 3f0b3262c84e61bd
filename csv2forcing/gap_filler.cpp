/*
 * Holds records back until each fillable column in them has a value, then passes them on in order.
 * On a NaN, push opens or lengthens that column's gap; on the next value, close_gap writes the
 * filled values into the held records and release lets complete ones go from the front. finish has
 * to follow the last push, since records inside a gap still open stay queued until then.
 */
#include "gap_filler.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"
#include "record_writer.hpp"

namespace {

std::string hours(int64_t seconds) {
  return format_real(static_cast<real>(seconds / 3600.0)) + " h";
}

}  // namespace

GapFiller::GapFiller(std::array<FillRule, NSREC> rules, std::array<const Column*, NSREC> columns,
                     std::string file, int64_t step_seconds, Sink sink, List list)
    : rules_(std::move(rules)),
      columns_(columns),
      file_(std::move(file)),
      step_(step_seconds),
      sink_(std::move(sink)),
      list_(std::move(list)) {}

void GapFiller::push(const StationRecord& rec, int32_t line, const Timestamp& t) {
  if (line > 0) last_line_ = line;
  for (int j = 0; j < NSREC; ++j) {
    if (!rules_[j].fill) continue;
    Gap& g = gaps_[j];
    if (std::isnan(rec[j])) {
      if (!g.open) {
        g.open = true;
        g.length = 0;
        // pushed_ is raised only at the end of push, so here it is still the index of this very
        // record.
        g.first = pushed_;
        g.from = t;
      }
      ++g.length;
      g.to = t;
      // Past its limit the gap is an error once its end is known; what is
      // held is no longer needed.
      if (g.length > rules_[j].max_steps) {
        failing_ = true;
        pending_.clear();
      }
      continue;
    }
    // Closed before g.before is overwritten, because the interpolation needs the value from the
    // left side of the gap.
    if (g.open) close_gap(j, rec[j], line > 0 ? line : last_line_);
    g.has_before = true;
    g.before = rec[j];
  }
  if (!failing_) pending_.push_back(Pending{rec, {}, line, t});
  ++pushed_;
  release();
}

void GapFiller::push_missing(const StationRecord& missing, int64_t count, const Timestamp& last,
                             const std::function<Timestamp(int64_t)>& time_of) {
  int64_t k = 1;
  // Stops once a push sets failing_. With a limit of 3 steps, no gap open before and 1000 missing
  // rows, four are pushed and the other 996 are added in one go below.
  for (; k <= count && !failing_; ++k) push(missing, 0, time_of(k));
  if (k > count) return;
  // Past the limit nothing more is held: the rest of the gap only lengthens it.
  const int64_t rest = count - k + 1;
  for (int j = 0; j < NSREC; ++j) {
    if (!rules_[j].fill || !gaps_[j].open) continue;
    gaps_[j].length += rest;
    gaps_[j].to = last;
  }
  pushed_ += rest;
}

void GapFiller::close_gap(int j, real after, int32_t line) {
  Gap& g = gaps_[j];
  const FillRule& rule = rules_[j];
  g.open = false;
  if (g.length > rule.max_steps)
    too_long(j, line, "longer than the longest gap --fill fills, " + rule.max_text);
  if (!g.has_before && !rule.with_zero)
    too_long(j, line, "the file starts in the gap: no value before it to interpolate from");
  if (failing_) return;  // another column's gap ends the conversion
  for (int64_t k = 0; k < g.length; ++k) {
    // Subtracting released_ turns an index over all pushed records into a place in the queue. The
    // gap's records are still there, as their NaN stops release.
    Pending& p = pending_[static_cast<size_t>(g.first + k - released_)];
    // With 2 before, 8 after and two values missing, the shares are 1/3 and 2/3 and the filled
    // values 4 and 6.
    const double share = static_cast<double>(k + 1) / static_cast<double>(g.length + 1);
    p.rec[j] = rule.with_zero ? real(0) : static_cast<real>(g.before + (after - g.before) * share);
    p.how[j] = rule.with_zero ? FILLED_ZERO : FILLED_LINEAR;
  }
}

void GapFiller::too_long(int j, int32_t line, const std::string& why) const {
  const Gap& g = gaps_[j];
  const bool one = g.length == 1;
  std::string period = one ? "at " + format_timestamp(g.from)
                           : "from " + format_timestamp(g.from) + " to " + format_timestamp(g.to);
  throw InputError(file_, line,
                   column_label(*columns_[j]) + ": " + std::to_string(g.length) + " missing value" +
                       (one ? " " : "s ") + period + " (" + hours(g.length * step_) + "): " + why);
}

void GapFiller::release() {
  while (!pending_.empty()) {
    const Pending& p = pending_.front();
    // A NaN in a column whose rule has no fill does not hold the record back; it goes to the sink
    // as it is.
    for (int j = 0; j < NSREC; ++j)
      if (rules_[j].fill && std::isnan(p.rec[j])) return;
    for (int j = 0; j < NSREC; ++j)
      if (p.how[j] != READ) {
        ++filled_[j];
        list_(FilledValue{p.t, p.line, j, p.rec[j], p.how[j] == FILLED_ZERO});
      }
    sink_(p.rec);
    pending_.pop_front();
    ++released_;
  }
}

void GapFiller::finish() {
  for (int j = 0; j < NSREC; ++j) {
    Gap& g = gaps_[j];
    if (!g.open) continue;
    if (g.length > rules_[j].max_steps || !rules_[j].with_zero)
      too_long(j, last_line_,
               g.length > rules_[j].max_steps
                   ? "longer than the longest gap --fill fills, " + rules_[j].max_text
                   : "the file ends in the gap: no value after it to interpolate to");
    // Only a with_zero gap within its limit gets here, so the 0 given as the value after it is not
    // used for interpolation.
    close_gap(j, 0, last_line_);
  }
  release();
}
