#include "convert.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "csv_reader.hpp"
#include "daily_range.hpp"
#include "gap_filler.hpp"
#include "station_header.hpp"
#include "errors.hpp"
#include "interrupt.hpp"
#include "output_file.hpp"
#include "real.hpp"
#include "record_writer.hpp"
#include "station_record.hpp"
#include "summary.hpp"
#include "timestamp.hpp"

namespace {

static_assert(int{NSREC} == int{dtr::NDTR_RECORD} && int{SREC_TA} == int{dtr::DTR_TA} &&
                  int{SREC_RANGE} == int{dtr::DTR_RANGE},
              "a station record is a forcing record as the range filter reads it");

constexpr int64_t SECONDS_PER_HOUR = 3600;

std::string hours(int64_t seconds) {
  return format_real(static_cast<real>(seconds / 3600.0)) + " h";
}

// The step of --dt in whole seconds, the unit rows are compared in.
int64_t step_seconds(real dt) {
  const double exact = static_cast<double>(dt) * SECONDS_PER_HOUR;
  const int64_t step = std::llround(exact);
  if (std::fabs(exact - static_cast<double>(step)) > 1e-3)  // a millisecond: real rounding of dt
    throw InputError("command line",
                     "--dt " + format_real(dt) + " h is not a whole number of seconds");
  return step;
}

// A row's timestamp follows the previous row's by exactly one step.
void check_step(const std::string& file, const Column& stamp, int32_t line, const Timestamp& t,
                int32_t prev_line, const Timestamp& prev, int64_t step) {
  const int64_t diff = t.seconds - prev.seconds;
  if (diff == step) return;
  const std::string here = column_label(stamp) + ": " + format_timestamp(t);
  const std::string there = format_timestamp(prev) + " of line " + std::to_string(prev_line);
  if (diff == 0)
    throw InputError(file, line,
                     here + " repeats the timestamp of line " + std::to_string(prev_line));
  if (diff < 0)
    throw InputError(file, line, here + " comes before " + there + ": rows out of order");
  throw InputError(file, line,
                   here + " comes " + hours(diff) + " after " + there + ", the step is " +
                       hours(step) + (diff > step ? ": a gap in time" : ": an irregular step"));
}

void write_header(RecordWriter& out, const Timestamp& start, real dt, const Options& opt) {
  out.put(start.month);
  out.put(start.day);
  out.put(start.year);
  for (real v : {start.hour_of_day(), dt, opt.u0, opt.w0, opt.tausn0, opt.ts0}) out.put(v);
  out.end_record();
  for (int32_t v : {opt.nskip, opt.condmethod, opt.iqgopt}) out.put(v);
  out.end_record();
}

struct Row {
  std::vector<std::string> fields;
  int32_t line = 0;
  Timestamp t;
};

// The step in seconds: --dt, or the one between the first two rows.
int64_t first_step(const Options& opt, const std::string& file, const Column& stamp,
                   const Row& first, const Row* second) {
  if (opt.dt > 0) return step_seconds(opt.dt);
  if (!second) throw InputError(file, first.line, "a single data row: give its step with --dt");
  const int64_t step = second->t.seconds - first.t.seconds;
  if (step <= 0)  // no step at all: said as rows out of order or a repeated timestamp
    check_step(file, stamp, second->line, second->t, first.line, first.t, 1);
  if (step > 24 * SECONDS_PER_HOUR)
    throw InputError(file, second->line,
                     column_label(stamp) + ": the first two rows are " + hours(step) +
                         " apart; the step must be at most 24 h");
  return step;
}

// A header name as a CSV field: quoted when it holds a comma or a quote.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The index in a record of each column read, and the column.
std::array<const Column*, NSREC> columns_by_index(const ColumnLayout& layout) {
  std::array<const Column*, NSREC> by_index{};
  for (const Column& c : layout.values) by_index[record_index(c.quantity)] = &c;
  return by_index;
}

// How --fill fills each column's gaps.
std::array<FillRule, NSREC> fill_rules(const Options& opt, const ColumnLayout& layout,
                                       int64_t step) {
  std::array<FillRule, NSREC> rules{};
  if (!opt.fill) return rules;
  for (const Column& c : layout.values) {
    double hours = opt.default_max_gap;
    for (const auto& [q, h] : opt.max_gap)
      if (q == c.quantity) hours = h;
    FillRule& r = rules[record_index(c.quantity)];
    r.with_zero = c.quantity == Quantity::PREC;
    r.fill = !r.with_zero || opt.fill_precipitation_zero;
    // A whole step fits in the limit, with a millisecond's allowance for
    // the rounding of the hours given; a limit beyond any file is no limit.
    r.max_steps = static_cast<int64_t>(
        std::min(std::floor((hours * SECONDS_PER_HOUR + 1e-3) / step), 1e15));
    r.max_text = format_real(static_cast<real>(hours)) + " h (--max-gap " + short_name(c.quantity) +
                 "=HOURS)";
  }
  return rules;
}

// What a converter does besides converting: the missing codes, the
// quantities whose gaps --fill fills, the wind carried to another height.
RecordOptions record_options(const Options& opt, const StationHeader& header,
                             const ColumnLayout& layout) {
  RecordOptions ro;
  ro.missing = opt.missing;
  for (const std::string& code : header.missing) ro.missing.push_back(code);
  if (opt.fill)
    for (const Column& c : layout.values)
      if (c.quantity != Quantity::PREC || opt.fill_precipitation_zero)
        ro.fillable.push_back(c.quantity);
  if (opt.fill && !opt.fill_precipitation_zero)
    ro.fill_hint = ": --fill leaves missing precipitation an error unless told to take it as none "
                   "(--fill-precipitation zero)";
  if (opt.wind_height)
    ro.wind_factor = wind_height_factor(*opt.wind_height, *opt.temperature_height, *opt.roughness);
  return ro;
}

TimestampReader timestamp_reader(const Options& opt, const StationHeader& header,
                                 const std::string& file) {
  if (!opt.timezone.empty() && header.utc_offset)
    throw InputError(file, "--timezone and the SMET file's tz both give the timestamps' zone: "
                           "give one of them");
  try {
    return TimestampReader(opt.time_format, opt.timezone, header.utc_offset);
  } catch (const std::invalid_argument& e) {
    throw InputError("command line", e.what());
  }
}

// "wind: carried from 10 m to 1.5 m by the logarithmic profile over zo 0.01 m,
// x 0.72536 (the model's z is 1.5 m)"
std::string wind_note(const Options& opt) {
  const auto m = [](double v) { return format_real(static_cast<real>(v)) + " m"; };
  const double f = wind_height_factor(*opt.wind_height, *opt.temperature_height, *opt.roughness);
  return "wind: carried from " + m(*opt.wind_height) + " to " + m(*opt.temperature_height) +
         " by the logarithmic profile over zo " + m(*opt.roughness) + ", x " +
         format_real(static_cast<real>(f)) + " (the model's z is " + m(*opt.temperature_height) +
         ")";
}

// "filled: ta 3, p 2 with 0; listed in out.dat.filled"
std::string fill_note(const std::array<int64_t, NSREC>& filled,
                      const std::array<const Column*, NSREC>& columns,
                      const std::string& list_name) {
  std::string text;
  for (int j = 0; j < NSREC; ++j) {
    if (filled[j] == 0) continue;
    text += (text.empty() ? "" : ", ") + columns[j]->header + " " + std::to_string(filled[j]) +
            (j == SREC_PREC ? " with 0" : "");
  }
  return "filled: " + (text.empty() ? std::string("none") : text) + "; listed in " + list_name;
}

// A station time `k` steps after `t`, on the clock `t` is written on.
Timestamp steps_after(const Timestamp& t, int64_t k, int64_t step) {
  Timestamp later = timestamp_at(t.seconds + k * step + t.utc_offset);
  later.zoned = t.zoned;
  later.utc_offset = t.utc_offset;
  later.seconds = t.seconds + k * step;
  return later;
}

// The clock the forcing is written on. Local times of a zone's rules go on
// its standard time unless an option chooses: a zone's summer time is no
// clock for a season.
OutputClock forcing_clock(const Options& opt, const TimestampReader& timestamps,
                          const Timestamp& first) {
  if (timestamps.zone().empty() || opt.clock.utc_offset || opt.clock.longitude)
    return output_clock(opt.clock, first);
  const int32_t standard = timestamps.standard_offset(first.seconds);
  return {standard, "time: " + utc_clock(standard) + ", the standard time of " + opt.timezone +
                        " (--timezone " + opt.timezone + "), not shifted to solar time"};
}

// The list of the values --fill filled, a CSV file next to the forcing file,
// written under a temporary name as the forcing file is.
class FilledList {
 public:
  FilledList(const std::string& path, const std::array<const Column*, NSREC>& columns)
      : file_(path), columns_(columns) {
    std::fputs("timestamp,line,column,value,how\n", file_.stream());
  }
  void add(const FilledValue& v) {
    const std::string text = format_timestamp(v.t) + "," +
                             (v.line > 0 ? std::to_string(v.line) : std::string()) + "," +
                             csv_field(columns_[v.column]->header) + "," + format_real(v.value) +
                             "," + (v.zero ? "zero" : "interpolated") + "\n";
    std::fputs(text.c_str(), file_.stream());
  }
  void commit() { file_.commit(); }
  void discard() { file_.discard(); }

 private:
  OutputFile file_;
  std::array<const Column*, NSREC> columns_;
};

}  // namespace

real wind_height_factor(double wind_height, double temperature_height, double roughness) {
  return static_cast<real>(std::log(temperature_height / roughness) /
                           std::log(wind_height / roughness));
}

void convert_station_csv(const Options& opt) {
  const InterruptWatch interrupts;
  CsvReader in(opt.input);
  std::error_code ec;
  if (std::filesystem::equivalent(opt.input, opt.output, ec))
    throw InputError("command line", "the output " + opt.output + " is the input file");
  const std::string& file = in.name();
  const StationHeader header = read_station_header(in);
  const ColumnLayout layout = recognise_columns(header, opt.columns, opt.ignore, opt.rh, file);
  const Column& stamp = layout.timestamp;
  RecordConverter convert(layout, file, timestamp_reader(opt, header, file),
                          record_options(opt, header, layout));
  Row first, second;
  auto next_row = [&](Row& row, const Row* previous) {
    if (!in.next_row(row.fields)) return false;
    row.line = in.line();
    row.t = convert.timestamp(row.fields, row.line,
                              previous ? std::optional<int64_t>(previous->t.seconds) : std::nullopt);
    if (&row != &first)
      if (const auto why = zone_mismatch(first.t, row.t))
        throw InputError(file, row.line, column_label(stamp) + ": " + *why);
    return true;
  };

  if (!next_row(first, nullptr)) throw InputError(file, "no data rows after the header");
  OutputClock clock;
  try {
    clock = forcing_clock(opt, convert.timestamps(), first.t);
  } catch (const std::invalid_argument& e) {
    throw InputError(file, first.line, column_label(stamp) + ": " + e.what());
  }
  const bool have_second = next_row(second, &first);
  const int64_t step = first_step(opt, file, stamp, first, have_second ? &second : nullptr);
  const real dt = opt.dt > 0 ? opt.dt : static_cast<real>(step / 3600.0);
  const std::array<FillRule, NSREC> rules = fill_rules(opt, layout, step);

  // The first row's timestamp opens its step, or closes it under --stamp end;
  // the header gives it on the forcing's clock.
  const Timestamp start =
      timestamp_at(first.t.seconds + clock.shift - (opt.stamp == StampAt::END ? step : 0));
  try {
    dtr::DailyRangeFilter::check_start(start.month, start.hour_of_day(), dt);
  } catch (const std::invalid_argument& e) {
    throw InputError(
        file, first.line,
        column_label(stamp) + ": the daily temperature range cannot be filled: " + e.what());
  }

  // The first rows are read whole before the output is created.
  const StationRecord first_record = convert.record(first.fields, first.line, dt);
  StationRecord second_record{};
  if (have_second) {
    if (!opt.fill) check_step(file, stamp, second.line, second.t, first.line, first.t, step);
    second_record = convert.record(second.fields, second.line, dt);
  }

  OutputFile output(opt.output);
  RecordWriter& out = output.writer();
  write_header(out, start, dt, opt);
  dtr::DailyRangeFilter filter(start.month, start.day, start.year, start.hour_of_day(), dt, out);
  int64_t records = 0;
  const auto to_filter = [&](const StationRecord& r) {
    filter.push(r);
    ++records;
  };

  // Under --fill, records pass through the gap filler, and every value it
  // fills is listed in a file next to the forcing.
  const std::string list_name = opt.output + ".filled";
  const std::array<const Column*, NSREC> columns = columns_by_index(layout);
  std::optional<FilledList> list;
  std::optional<GapFiller> filler;
  if (opt.fill) {
    list.emplace(list_name, columns);
    filler.emplace(rules, columns, file, step, to_filter,
                   [&](const FilledValue& v) { list->add(v); });
  }
  const auto push = [&](const StationRecord& r, const Row& row) {
    if (filler)
      filler->push(r, row.line, row.t);
    else
      to_filter(r);
  };
  // Rows missing between two rows: under --fill, records of missing values.
  const StationRecord missing_row = [&] {
    StationRecord r{};
    for (const Column& c : layout.values) r[record_index(c.quantity)] = std::nanf("");
    return r;
  }();
  const auto follow = [&](const Row& row, const Row& prev) {
    const int64_t diff = row.t.seconds - prev.t.seconds;
    if (!opt.fill || diff <= step)
      return check_step(file, stamp, row.line, row.t, prev.line, prev.t, step);
    const char* const why = diff % step != 0 ? "; --fill fills missing rows of whole steps only"
                            : !rules[SREC_PREC].fill
                                ? "; --fill fills missing rows only when their precipitation may "
                                  "be taken as none (--fill-precipitation zero)"
                                : nullptr;
    if (why) try {
        check_step(file, stamp, row.line, row.t, prev.line, prev.t, step);
      } catch (const InputError& e) {
        throw InputError(file, row.line, e.reason + why);
      }
    const int64_t count = diff / step - 1;
    filler->push_missing(missing_row, count, steps_after(prev.t, count, step),
                         [&](int64_t k) { return steps_after(prev.t, k, step); });
  };

  push(first_record, first);
  if (have_second) {
    follow(second, first);
    push(second_record, second);
    Row prev = std::move(second), row;
    while (next_row(row, &prev)) {
      // A signal ends the conversion between two rows, leaving no output.
      if (interruption()) {
        output.discard();
        if (list) list->discard();
        end_interrupted("csv2forcing", "at line " + std::to_string(row.line) + " of " + file +
                                           ": nothing written, " + opt.output + " is as it was");
      }
      follow(row, prev);
      push(convert.record(row.fields, row.line, dt), row);
      std::swap(prev, row);
    }
  }
  if (filler) filler->finish();
  filter.finish();
  output.commit();
  if (list) list->commit();

  ConversionSummary summary{opt.output, records, step, start, {}, clock.note, {}};
  for (const Column& c : layout.values) summary.quantities.push_back(c.quantity);
  if (opt.wind_height) summary.notes.push_back(wind_note(opt));
  if (filler) summary.notes.push_back(fill_note(filler->filled(), columns, list_name));
  std::printf("%s\n", summary_line(summary).c_str());
}
