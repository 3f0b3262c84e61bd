// dtr: reads a point forcing file (named, or on standard input) and writes it to standard
// output with each record's fifth value replaced by its day's temperature
// range; writes the mean daily range of each completed month to "dtr.out".
//
// The days and their ranges are DailyRangeFilter's (daily_range.hpp); this
// main reads and copies the two header records and feeds it the data records.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "daily_range.hpp"
#include "distinct_files.hpp"
#include "errors.hpp"
#include "freeformat.hpp"
#include "impossible_values.hpp"
#include "interrupt.hpp"
#include "program.hpp"
#include "real.hpp"
#include "record_writer.hpp"
#include "updatetime.hpp"

namespace {

using namespace dtr;

const char* const DTR_OUT = "dtr.out";

// The first header record, as snowpoint reads it: the date and time of the
// first record, the time step, and the initial U, W, tausn and ts0, which dtr
// copies without using them. A forcing file of the older layout has only the
// first eight on its line.
struct Header1 {
  int32_t month = 0, day = 0, year = 0;
  real hour = 0, dt = 0;
  real u = 0, w = 0, tausn = 0, ts0 = 0;
  int32_t values = 9;  // how many dtr copies: eight when the line holds eight
};

Header1 read_header1(ListReader& in) {
  Header1 h;
  if (in.read_until_line_end({h.month, h.day, h.year, h.hour, h.dt, h.u, h.w, h.tausn, h.ts0}, 8) ==
      ListReader::Status::End)
    in.throw_cut_short();
  if (in.values_read() == 8) h.values = 8;
  return h;
}

void write_header1(RecordWriter& out, const Header1& h) {
  out.put(h.month);
  out.put(h.day);
  out.put(h.year);
  for (real v : {h.hour, h.dt, h.u, h.w, h.tausn}) out.put(v);
  if (h.values == 9) out.put(h.ts0);
  out.end_record();
}

// The second header record: three integers, copied.
void copy_header2(ListReader& in, RecordWriter& out) {
  int32_t h2[3] = {};  // a null value gives 0
  if (in.read_ints(h2) == ListReader::Status::End) in.throw_cut_short();
  for (int32_t v : h2) out.put(v);
  out.end_record();
}

// The data records, each pushed through the filter; a record that the end of
// the input cuts short is dropped. A signal stops the pushing between two
// records and leaves the days not yet written unwritten: their ranges need
// the days after them. Returns the number of records pushed.
// The air temperature is the one value dtr reads. One that no air has (a
// logger's -9999 for a missing reading, a temperature in kelvin) would become
// a range of thousands of degrees and a monthly mean to match: it stops the
// run, as the models stop at it, before its day is written.
void check_air_temperature(const ListReader& in, const Reading& r, int32_t number) {
  const real ta = r[DTR_TA];
  if (ta >= limits::tamin_impossible && ta <= limits::tamax_impossible) return;
  throw InputError(in.name(), in.first_value_line(),
                   "record " + std::to_string(number) + ": air temperature " + format_real(ta) +
                       " is outside -100..70 C, which no air gives (" +
                       (ta == -9999 ? "-9999 marks a missing value" : "a value of another unit?") +
                       "): the day's range cannot be formed; fill or remove the record");
}

int32_t filter_records(ListReader& in, DailyRangeFilter& filter) {
  Reading r{};
  int32_t pushed = 0;
  while (!interruption() && in.read_reals(r) == ListReader::Status::Done) {
    // A record that a slash ends early or that holds an empty field would
    // take values of the record before: the model would run on them unseen.
    check_whole_record(in, r.size(), pushed + 1);
    check_air_temperature(in, r, pushed + 1);
    filter.push(r);
    ++pushed;
  }
  if (!interruption()) filter.finish();
  return pushed;
}

// The header's start checked as the filter will check it, its complaints
// given as the header's own, before anything is written.
void check_start(const Header1& h, const ListReader& in, int32_t line) {
  try {
    DailyRangeFilter::check_start(h.month, h.hour, h.dt);
  } catch (const std::invalid_argument& e) {
    throw InputError(in.name(), line, e.what());
  }
  // dtr's clock adds a year at most once a day.
  if (h.year < -limits::maxyear || h.year > limits::maxyear)
    throw InputError(in.name(), line,
                     "year " + std::to_string(h.year) + " is not within -" +
                         std::to_string(limits::maxyear) + " to " +
                         std::to_string(limits::maxyear));
  const int32_t ndays = days_in_month(h.year, h.month);  // dtr's own calendar
  if (h.day < 1 || h.day > ndays)
    throw InputError(in.name(), line,
                     "day " + std::to_string(h.day) + " is not 1 to " + std::to_string(ndays) +
                         " in month " + std::to_string(h.month) + " of " + std::to_string(h.year));
}

// The forcing file: the one argument, or standard input without one (or "-").
std::unique_ptr<ListReader> open_input(int argc, char* argv[]) {
  if (argc > 2)
    throw InputError("command line", "dtr reads one forcing file, and " + std::to_string(argc - 1) +
                                         " arguments are given");
  const std::string path = argc == 2 ? argv[1] : "-";
  const bool standard_input = path == "-";
  // "dtr.out" must not be the file that the input or standard output is, nor
  // may standard output be the input (an appending redirection of it).
  check_distinct_files(
      "command line",
      {{standard_input ? "standard input" : "forcing file", standard_input ? "/dev/stdin" : path}},
      {{"standard output", "/dev/stdout"}, {"monthly means file", DTR_OUT}});
  if (standard_input) return std::make_unique<ListReader>(stdin, "standard input");
  return std::make_unique<ListReader>(path);
}

int run_dtr(int argc, char* argv[]) {
  const InterruptWatch interrupts;
  const std::unique_ptr<ListReader> input = open_input(argc, argv);
  ListReader& in = *input;
  RecordWriter out(stdout, "standard output");

  const Header1 h = read_header1(in);
  check_start(h, in, in.line());
  write_header1(out, h);
  copy_header2(in, out);
  // The header records go out before "dtr.out" is made: a standard output that
  // cannot be written fails the run here, and when it is closed, "dtr.out"
  // cannot take its place and receive the records.
  out.flush();

  // "dtr.out": its title line, then the records of dtrout.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> dtrfile(std::fopen(DTR_OUT, "wb"), std::fclose);
  if (!dtrfile) throw OutputError(DTR_OUT, std::string("cannot create: ") + std::strerror(errno));
  std::fputs("month  average  no of days\n", dtrfile.get());
  int32_t pushed = 0;
  {
    RecordWriter dtrout(dtrfile.get(), DTR_OUT);
    DailyRangeFilter filter(h.month, h.day, h.year, h.hour, h.dt, out, &dtrout);
    pushed = filter_records(in, filter);
    dtrout.flush();
  }
  out.flush();
  if (std::fclose(dtrfile.release()) != 0)
    throw OutputError(DTR_OUT, std::string("write failed: ") + std::strerror(errno));
  if (interruption())
    end_interrupted("dtr", "after data record " + std::to_string(pushed) +
                               ": standard output holds the whole days before the last two, "
                               "dtr.out the months completed");
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  static const ProgramInfo INFO{
      "dtr", "[forcingfile] > filledfile",
      "Fills the daily temperature range (value 5) of every record of a point forcing "
      "file, read from the file named or else from standard input (also for \"-\"); "
      "writes the mean range of each month to dtr.out."};
  return run_program("dtr",
                     [&] { return info_option(argc, argv, INFO) ? 0 : run_dtr(argc, argv); });
}
