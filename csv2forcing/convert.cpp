#include "convert.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "csv_reader.hpp"
#include "daily_range.hpp"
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

// The header row read into the layout of the columns.
ColumnLayout read_columns(CsvReader& in, const Options& opt) {
  std::vector<std::string> fields;
  if (!in.next_row(fields)) throw InputError(in.name(), "empty: no header row");
  if (fields.size() == 1 && fields[0].find_first_of(";\t") != std::string::npos)
    throw InputError(in.name(), in.line(),
                     "the header row holds no comma: the columns must be separated by commas");
  return recognise_columns(fields, opt.columns, opt.ignore, opt.rh, in.name(), in.line());
}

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

}  // namespace

void convert_station_csv(const Options& opt) {
  const InterruptWatch interrupts;
  CsvReader in(opt.input);
  std::error_code ec;
  if (std::filesystem::equivalent(opt.input, opt.output, ec))
    throw InputError("command line", "the output " + opt.output + " is the input file");
  const std::string& file = in.name();
  const ColumnLayout layout = read_columns(in, opt);
  const Column& stamp = layout.timestamp;
  RecordConverter convert(layout, file, opt.missing);
  Row first, second;
  auto next_row = [&](Row& row) {
    if (!in.next_row(row.fields)) return false;
    row.line = in.line();
    row.t = convert.timestamp(row.fields, row.line);
    if (&row != &first)
      if (const auto why = zone_mismatch(first.t, row.t))
        throw InputError(file, row.line, column_label(stamp) + ": " + *why);
    return true;
  };

  if (!next_row(first)) throw InputError(file, "no data rows after the header");
  OutputClock clock;
  try {
    clock = output_clock(opt.clock, first.t);
  } catch (const std::invalid_argument& e) {
    throw InputError(file, first.line, column_label(stamp) + ": " + e.what());
  }
  const bool have_second = next_row(second);
  const int64_t step = first_step(opt, file, stamp, first, have_second ? &second : nullptr);
  const real dt = opt.dt > 0 ? opt.dt : static_cast<real>(step / 3600.0);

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
    check_step(file, stamp, second.line, second.t, first.line, first.t, step);
    second_record = convert.record(second.fields, second.line, dt);
  }

  OutputFile output(opt.output);
  RecordWriter& out = output.writer();
  write_header(out, start, dt, opt);
  dtr::DailyRangeFilter filter(start.month, start.day, start.year, start.hour_of_day(), dt, out);
  filter.push(first_record);
  int64_t records = 1;
  if (have_second) {
    filter.push(second_record);
    ++records;
    Row prev = std::move(second), row;
    while (next_row(row)) {
      // A signal ends the conversion between two rows, leaving no output.
      if (interruption()) {
        output.discard();
        end_interrupted("csv2forcing", "at line " + std::to_string(row.line) + " of " + file +
                                           ": nothing written, " + opt.output + " is as it was");
      }
      check_step(file, stamp, row.line, row.t, prev.line, prev.t, step);
      filter.push(convert.record(row.fields, row.line, dt));
      ++records;
      std::swap(prev, row);
    }
  }
  filter.finish();
  output.commit();

  ConversionSummary summary{opt.output, records, step, start, {}, clock.note};
  for (const Column& c : layout.values) summary.quantities.push_back(c.quantity);
  std::printf("%s\n", summary_line(summary).c_str());
}
