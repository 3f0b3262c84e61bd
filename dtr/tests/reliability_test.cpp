// dtr on inputs that once ran to the end with status 0 and a wrong answer, or
// destroyed a file: a stray quote, "dtr.out" or standard output being the
// input, a year at the end of its integer, a byte-order mark, old Mac line
// ends; and a run stopped by a signal.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "folder.hpp"

using testing_support::Folder;
using testing_support::Outcome;

namespace {

const std::string HEADER = "1 1 2003 0 1 0 0.25 0 -9999\n0 1 1\n";

std::string record(int ta) { return std::to_string(ta) + " 0.001 2.5 0.7 -1 100 50 3 250\n"; }

// Hourly records of `count` days whose air temperature runs 0 to 23 each day.
std::string days(int count) {
  std::string s;
  for (int i = 0; i < 24 * count; ++i) s += record(i % 24);
  return s;
}

size_t lines(const std::string& s) {
  return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

TEST(DtrReliability, BadInputsStopWithTheirMessageAndNoFileIsLost) {
  const std::string dtr = std::string("'") + DTR + "'";
  struct Case {
    const char* what;
    std::string input;  // "in.dat"
    std::string run;    // the command line
    int status;
    std::string err;  // the whole of standard error
    size_t records;   // lines of "out.dat" (standard output)
  };
  const std::string two_days = HEADER + days(2);
  const Case cases[] = {
      // record 30 (line 32) starts with a quote that never closes
      {"quote before a value", HEADER + days(1) + record(0) + "'" + record(1) + days(1),
       dtr + " < in.dat > out.dat", 1,
       "dtr: standard input line 28: a quote starts the value \"'1 0.001 2.5 0.7 -1 100 50 3 "
       "250...\" and the file "
       "ends before it closes\n",
       2},
      {"a year at the end of its integer", "1 1 2147483647 0 1 0 0.25 0 -9999\n0 1 1\n" + days(2),
       dtr + " < in.dat > out.dat", 1,
       "dtr: standard input line 1: year 2147483647 is not within -200000 to 200000\n", 0},
      // "dtr.out" would be emptied while it is read, or while it is written to
      {"dtr.out as the input", two_days, "cp in.dat dtr.out && " + dtr + " < dtr.out > out.dat", 1,
       "dtr: command line: the monthly means file dtr.out is the same file as the standard input "
       "/dev/stdin: "
       "nothing was written; give it a name of its own\n",
       0},
      {"dtr.out as the output", two_days, dtr + " < in.dat > dtr.out", 1,
       "dtr: command line: the monthly means file dtr.out is the same file as the standard output "
       "/dev/stdout: "
       "nothing was written; give it a name of its own\n",
       0},
      // appending to the input would have dtr read its own records for ever
      {"output appended to the input", two_days,
       "cp in.dat out.dat && " + dtr + " < out.dat >> out.dat", 1,
       "dtr: command line: the standard output /dev/stdout is the same file as the standard input "
       "/dev/stdin: "
       "nothing was written; give it a name of its own\n",
       lines(two_days)},
      // The air temperature is the one value dtr reads: a missing mark or a
      // value beyond any air stops the run at its record, before its day is
      // written (here only the two header records are out).
      {"a missing air temperature", HEADER + days(1) + record(-9999) + days(1),
       dtr + " < in.dat > out.dat", 1,
       "dtr: standard input line 27: record 25: air temperature -9999 is outside -100..70 C, which "
       "no air gives (-9999 marks a missing value): the day's range cannot be formed; fill or "
       "remove the record\n",
       2},
      {"an air temperature in kelvin", HEADER + days(1) + record(0) + record(71) + days(1),
       dtr + " in.dat > out.dat", 1,
       "dtr: in.dat line 28: record 26: air temperature 71 is outside -100..70 C, which no air "
       "gives (a value of another unit?): the day's range cannot be formed; fill or remove the "
       "record\n",
       2},
      {"the coldest and the hottest air", HEADER + record(-100) + record(70) + days(1),
       dtr + " in.dat > out.dat", 0, "", lines(HEADER) + 26},
      // The forcing file named on the command line; "-" is standard input.
      {"a named forcing file", two_days, dtr + " in.dat > out.dat", 0, "", lines(two_days)},
      {"- for standard input", two_days, dtr + " - < in.dat > out.dat", 0, "", lines(two_days)},
      {"two forcing files", two_days, dtr + " in.dat in.dat > out.dat", 1,
       "dtr: command line: dtr reads one forcing file, and 2 arguments are given\n", 0},
      {"a missing forcing file", two_days, dtr + " nodtr.dat > out.dat", 1,
       "dtr: nodtr.dat: cannot open: No such file or directory\n", 0},
      {"dtr.out as the named input", two_days, "cp in.dat dtr.out && " + dtr + " dtr.out > out.dat",
       1,
       "dtr: command line: the monthly means file dtr.out is the same file as the forcing file "
       "dtr.out: nothing was written; give it a name of its own\n",
       0},
      {"a byte-order mark", "\xEF\xBB\xBF" + two_days, dtr + " < in.dat > out.dat", 0, "",
       lines(two_days)},
      {"CR line ends",
       [&] {
         std::string t = two_days;
         std::replace(t.begin(), t.end(), '\n', '\r');
         return t;
       }(),
       dtr + " < in.dat > out.dat", 0, "", lines(two_days)},
  };
  for (const Case& c : cases) {
    Folder dir;
    dir.write("in.dat", c.input);
    const Outcome r = dir.shell(c.run);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(lines(dir.read("out.dat")), c.records) << c.what;
  }
}

// dtr reading a named pipe: the signal comes once it has the first read block
// (256 KiB) and waits for the rest. Standard output then holds whole records
// of the days written, "dtr.out" the months completed, and the status is that
// of a process the signal ended.
TEST(DtrReliability, ASignalEndsTheRunBetweenTwoRecords) {
  Folder dir;
  std::string head = HEADER, tail;
  for (int k = 0; k < 500; ++k) head += days(1);  // 12000 records, 500 days of January 2003 on
  for (int k = 0; k < 10; ++k) tail += days(1);
  dir.write("head.txt", head);
  dir.write("tail.txt", tail);
  EXPECT_EQ(dir.signal_during_input("'" DTR "' < in.dat > out.dat 2> err.txt", "in.dat", "TERM",
                                    "head.txt", "tail.txt"),
            143);
  const std::string err = dir.read("err.txt");
  const std::string start = "dtr: interrupted by SIGTERM after data record ";
  ASSERT_EQ(err.rfind(start, 0), 0u) << err;
  const int pushed = std::stoi(err.substr(start.size()));
  // Whole days went out, each record of nine values on its line, the last
  // two days (the one in hand and the one after it) not yet.
  const std::string out = dir.read("out.dat");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  const size_t written = lines(out) - 2;
  EXPECT_EQ(written % 24, 0u);
  EXPECT_GE(written, static_cast<size_t>(pushed) - 48);
  EXPECT_LT(written, static_cast<size_t>(pushed));
  const std::string monthly = dir.read("dtr.out");
  EXPECT_EQ(monthly.rfind("month  average  no of days\n1 ", 0), 0u) << monthly;
}

}  // namespace
