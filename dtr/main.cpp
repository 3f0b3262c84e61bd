// dtr: reads a point forcing file on standard input and writes it to standard
// output with each record's fifth value replaced by its day's temperature
// range; writes the mean daily range of each completed month to "dtr.out".
//
// Records are grouped into days by counting: n = NINT(24 / dt) readings a day,
// the first record being reading s + 1 of its day, s = NINT(hour / dt). A
// day's range is its maximum less the mean of its own minimum and the next
// day's minimum; the last day of the input, and a partial last day, use their
// own maximum less minimum.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "day.hpp"
#include "errors.hpp"
#include "freeformat.hpp"
#include "program.hpp"
#include "record_writer.hpp"
#include "rngave.hpp"

namespace {

using namespace dtr;

const char* const DTR_OUT = "dtr.out";

// The first header record, as snowpoint reads it: the date and time of the
// first record, the time step, and the initial U, W, tausn and ts0, which dtr
// copies without using them.
struct Header1 {
  int32_t month = 0, day = 0, year = 0;
  float hour = 0, dt = 0;
  float u = 0, w = 0, tausn = 0, ts0 = 0;
};

Header1 read_header1(ListReader& in) {
  Header1 h;
  if (in.read({h.month, h.day, h.year, h.hour, h.dt, h.u, h.w, h.tausn, h.ts0}) == ListReader::Status::End)
    in.throw_cut_short();
  return h;
}

void write_header1(RecordWriter& out, const Header1& h) {
  out.put(h.month);
  out.put(h.day);
  out.put(h.year);
  for (float v : {h.hour, h.dt, h.u, h.w, h.tausn, h.ts0}) out.put(v);
  out.end_record();
}

// Readings per day n and readings missing before the first record s, after
// checking that the day buffers can hold a day and that the first record is a
// reading of its day.
std::pair<int32_t, int32_t> day_layout(const Header1& h, const std::string& file, int32_t line) {
  if (h.month < 1 || h.month > 12)
    throw InputError(file, line, "month " + std::to_string(h.month) + " is not 1 to 12");
  if (!(h.dt > 0)) throw InputError(file, line, "time step " + format_real(h.dt) + " h is not above 0");
  const float nreal = std::round(24 / h.dt);  // NINT: halves away from zero
  if (!(nreal >= 1 && nreal <= MAX_READINGS))
    throw InputError(file, line, "time step " + format_real(h.dt) + " h gives " + format_real(nreal) +
                                     " readings per day; dtr takes 1 to 96");
  const int32_t n = static_cast<int32_t>(nreal);
  const float sreal = std::round(h.hour / h.dt);
  if (!(h.hour >= 0 && sreal < n))
    throw InputError(file, line, "start hour " + format_real(h.hour) + " h gives reading " +
                                     format_real(sreal + 1) + " of a day of " + std::to_string(n) + " readings");
  return {n, static_cast<int32_t>(sreal)};
}

// The second header record: three integers, copied.
void copy_header2(ListReader& in, RecordWriter& out) {
  int32_t h2[3];
  if (in.read_ints(h2) == ListReader::Status::End) in.throw_cut_short();
  for (int32_t v : h2) out.put(v);
  out.end_record();
}

// Steps 4 to 7 of the filter: the days of the data records, each written with
// its range and accumulated into its month.
void filter_days(ListReader& in, RecordWriter& out, RecordWriter& dtrout, const Header1& h, int32_t n, int32_t s) {
  int32_t year = h.year, month = h.month, day = h.day;
  float hour = h.hour;
  int32_t mon = h.month;  // month being accumulated
  float sum = 0;
  int32_t count = 0;

  DayBuffer cur, next;
  bool ended = false;
  float curmax, curmin, nextmax, nextmin;
  int32_t first_less_one = s;
  int32_t last = n;
  READDAY(in, cur, ended, last, first_less_one, curmax, curmin);
  if (ended) {
    // The input ends inside its first day: the readings read are the whole day.
    if (last > first_less_one) {
      WRIDAY(out, cur, last, first_less_one, curmax - curmin);
      RNGAVE(dtrout, sum, count, year, month, mon, day, hour, curmax - curmin);
    }
    return;
  }
  for (;;) {
    int32_t k = n;
    READDAY(in, next, ended, k, 0, nextmax, nextmin);
    const float range = k > 0 ? curmax - (curmin + nextmin) / 2 : curmax - curmin;
    WRIDAY(out, cur, n, first_less_one, range);
    RNGAVE(dtrout, sum, count, year, month, mon, day, hour, range);
    if (ended) {
      if (k > 0) {  // the partial last day gets its own range
        WRIDAY(out, next, k, 0, nextmax - nextmin);
        RNGAVE(dtrout, sum, count, year, month, mon, day, hour, nextmax - nextmin);
      }
      return;  // the month in progress gets no record
    }
    std::swap(cur, next);
    curmax = nextmax;
    curmin = nextmin;
    first_less_one = 0;
  }
}

int run_dtr() {
  ListReader in(stdin, "standard input");
  RecordWriter out(stdout, "standard output");

  const Header1 h = read_header1(in);
  const auto [n, s] = day_layout(h, in.name(), in.line());
  write_header1(out, h);
  copy_header2(in, out);

  // "dtr.out": its title line, then the records of dtrout.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> dtrfile(std::fopen(DTR_OUT, "wb"), std::fclose);
  if (!dtrfile) throw OutputError(DTR_OUT, std::string("cannot create: ") + std::strerror(errno));
  std::fputs("month  average  no of days\n", dtrfile.get());
  {
    RecordWriter dtrout(dtrfile.get(), DTR_OUT);
    filter_days(in, out, dtrout, h, n, s);
    dtrout.flush();
  }
  out.flush();
  if (std::fclose(dtrfile.release()) != 0)
    throw OutputError(DTR_OUT, std::string("write failed: ") + std::strerror(errno));
  return 0;
}

}  // namespace

int main() { return run_program("dtr", run_dtr); }
