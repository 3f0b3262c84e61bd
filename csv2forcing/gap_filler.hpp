#pragma once
// Gaps in a station's records filled as the records stream past: a run of
// missing values of a quantity (NaN in the records, from missing values or
// from missing rows) no longer than its maximum gap is filled by linear
// interpolation between the values on either side, or, for precipitation,
// with 0 when the user takes a missing precipitation as none. A longer run,
// and a run at the start or the end of the file with no value on one side,
// is an error naming the period. Records leave in order once complete, so
// that no more than the longest gap is held.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "columns.hpp"
#include "station_record.hpp"
#include "timestamp.hpp"

struct FillRule {
  bool fill = false;       // the column is present and its gaps may be filled
  int64_t max_steps = 0;   // the longest run of missing values filled
  bool with_zero = false;  // filled with 0 (precipitation taken as none)
  std::string max_text;    // the limit, for messages: "3 h (--max-gap ta=HOURS)"
};

// Where a filled value lies and what it became, for the list of filled values.
struct FilledValue {
  Timestamp t;
  int32_t line = 0;  // 0: the row itself was missing
  int column = 0;    // its StationRecordIndex
  real value = 0;
  bool zero = false;
};

class GapFiller {
 public:
  using Sink = std::function<void(const StationRecord&)>;
  using List = std::function<void(const FilledValue&)>;

  // `rules` and `columns` by StationRecordIndex (the column of each present
  // quantity); `sink` receives the records in order, `list` every value
  // filled.
  GapFiller(std::array<FillRule, NSREC> rules, std::array<const Column*, NSREC> columns,
            std::string file, int64_t step_seconds, Sink sink, List list);

  // The next record, read from `line` (0 for a row missing from the file)
  // with the timestamp `t`.
  void push(const StationRecord& rec, int32_t line, const Timestamp& t);
  // `count` rows missing from the file, the last at `last`, after the ones
  // pushed: whole once every gap they open is past its limit (a gap of
  // centuries is said without a step for each of its rows).
  void push_missing(const StationRecord& missing, int64_t count, const Timestamp& last,
                    const std::function<Timestamp(int64_t)>& time_of);
  // Ends the records: a gap still open is filled or said.
  void finish();

  // How many values of each column were filled.
  const std::array<int64_t, NSREC>& filled() const { return filled_; }

 private:
  enum How : uint8_t { READ, FILLED_LINEAR, FILLED_ZERO };
  struct Pending {
    StationRecord rec;
    std::array<How, NSREC> how;
    int32_t line;
    Timestamp t;
  };
  struct Gap {
    bool open = false;
    int64_t length = 0;      // missing values in the run
    int64_t first = 0;       // index (in pushed records) of its first value
    Timestamp from, to;      // its first and last missing step
    bool has_before = false;  // a value came before it
    real before = 0;
  };

  void close_gap(int j, real after, int32_t line);
  [[noreturn]] void too_long(int j, int32_t line, const std::string& why) const;
  void release();

  std::array<FillRule, NSREC> rules_;
  std::array<const Column*, NSREC> columns_;
  std::string file_;
  int64_t step_;
  Sink sink_;
  List list_;
  std::deque<Pending> pending_;
  int64_t pushed_ = 0;    // records pushed so far
  int64_t released_ = 0;  // records given to the sink
  int32_t last_line_ = 0;
  bool failing_ = false;  // a gap is too long: the conversion ends once its end is known
  std::array<Gap, NSREC> gaps_{};
  std::array<int64_t, NSREC> filled_{};
};
