// dtr run as a user runs it: a forcing file on standard input, the filled
// file on standard output, the monthly means in "dtr.out".

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "folder.hpp"

using testing_support::Folder;
using testing_support::Outcome;

namespace {

// The values of a data record besides the air temperature and the range slot:
// precipitation, wind, humidity, (range), shortwave, net radiation, ground
// heat flux, longwave.
const char* const REST_BEFORE = " 0.001 2.5 0.7 ";
const char* const REST_AFTER = " 100 50 3 250\n";

std::string header(int month, int day, int year, float hour, float dt) {
  std::ostringstream s;
  s << month << " " << day << " " << year << " " << hour << " " << dt << " 0 0.25 0 -9999\n0 1 1\n";
  return s.str();
}

// One day of readings first..n: the mean of the extremes everywhere except
// the minimum at the day's first reading and the maximum at its last.
std::string day_records(int first, int n, float tmin, float tmax) {
  std::string s;
  for (int i = first; i <= n; ++i) {
    const float ta = i == first ? tmin : i == n ? tmax : (tmin + tmax) / 2;
    std::ostringstream r;
    r << ta << REST_BEFORE << "-1" << REST_AFTER;
    s += r.str();
  }
  return s;
}

std::vector<std::vector<float>> records(const std::string& text) {
  std::vector<std::vector<float>> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<float> rec;
    std::istringstream values(line);
    for (std::string v; values >> v;) {
      float f = 0;
      std::from_chars(v.data(), v.data() + v.size(), f);
      rec.push_back(f);
    }
    out.push_back(rec);
  }
  return out;
}

// The fifth value of each data record (after the two header records), run
// together: {12, 12, ..., 9, ...}.
std::vector<float> ranges(const Outcome& r) {
  std::vector<float> got;
  const auto recs = records(r.out);
  for (size_t i = 2; i < recs.size(); ++i) got.push_back(recs[i].size() == 9 ? recs[i][4] : -12345);
  return got;
}

std::vector<float> repeated(std::initializer_list<std::pair<int, float>> runs) {
  std::vector<float> v;
  for (auto [count, value] : runs) v.insert(v.end(), count, value);
  return v;
}

Outcome run_dtr(Folder& dir, const std::string& input) {
  dir.write("forcing.dat", input);
  return dir.run(DTR, "", "forcing.dat");
}

TEST(Dtr, GroupsReadingsIntoDaysAndFillsEachDaysRange) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<float> want;
  };
  const Case cases[] = {
      // Day 1: max 10, min 0; day 2: max 6, min -4; day 3: max 8, min -2.
      // 10 - (0 + -4)/2 = 12; 6 - (-4 + -2)/2 = 9; the last day 8 - -2 = 10.
      {"hourly from hour 0",
       header(3, 1, 2003, 0, 1) + day_records(1, 24, 0, 10) + day_records(1, 24, -4, 6) +
           day_records(1, 24, -2, 8),
       repeated({{24, 12}, {24, 9}, {24, 10}})},
      // From hour 6 the first day is 18 records: 10 - (0 + -4)/2 = 12; the
      // second day's -4 (its first reading) and 20 would change that range if
      // the first day took 24 records. The last day: 20 - -4 = 24.
      {"hourly from hour 6",
       header(3, 1, 2003, 6, 1) + day_records(7, 24, 0, 10) + day_records(1, 24, -4, 20),
       repeated({{18, 12}, {24, 24}})},
      // Three-hourly from hour 9: n = 8, s = 3, a first day of 5 readings.
      {"3-hourly from hour 9",
       header(3, 1, 2003, 9, 3) + day_records(4, 8, 0, 10) + day_records(1, 8, -4, 6),
       repeated({{5, 12}, {8, 10}})},
      // Two-hourly from hour 1: s = NINT(0.5) = 1, a half rounded away from
      // zero, so the first day is readings 2 to 12, eleven records (rounding
      // the half to even would give twelve, taking in the -4 of day 2).
      {"2-hourly from hour 1",
       header(3, 1, 2003, 1, 2) + day_records(2, 12, 0, 10) + day_records(1, 12, -4, 6),
       repeated({{11, 12}, {12, 10}})},
      // The most a day buffer holds: 96 readings of a quarter hour.
      {"quarter-hourly",
       header(3, 1, 2003, 0, 0.25f) + day_records(1, 96, 0, 10) + day_records(1, 96, -4, 6),
       repeated({{96, 12}, {96, 10}})},
      {"ends after a whole day", header(3, 1, 2003, 0, 1) + day_records(1, 24, 0, 10),
       repeated({{24, 10}})},
      // The five readings: min -4, max 2: the day before uses -4, they get 6.
      {"ends five readings into a day",
       header(3, 1, 2003, 0, 1) + day_records(1, 24, 0, 10) + day_records(1, 5, -4, 2),
       repeated({{24, 12}, {5, 6}})},
      // A record cut short by the end of the input is dropped.
      {"ends inside a record",
       header(3, 1, 2003, 0, 1) + day_records(1, 24, 0, 10) + "-30 0.001 2\n",
       repeated({{24, 10}})},
      {"ends inside the first day", header(3, 1, 2003, 0, 1) + day_records(1, 10, -1, 4),
       repeated({{10, 5}})},
      {"no data records", header(3, 1, 2003, 0, 1), {}},
  };
  for (const auto& c : cases) {
    Folder dir;
    const Outcome r = run_dtr(dir, c.input);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(ranges(r), c.want) << c.what;
  }
}

TEST(Dtr, CopiesHeadersAndEveryOtherValue) {
  Folder dir;
  // The first header record over two lines, as a free-format read allows.
  const Outcome r =
      run_dtr(dir, "1 15 2004 0 1 -2.50 0.1\n 1e-05 -9999\n0, 1, 2\n" + day_records(1, 24, 0, 10));
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string h1, h2, d1;
  std::getline(lines, h1);
  std::getline(lines, h2);
  std::getline(lines, d1);
  EXPECT_EQ(h1, "1 15 2004 0 1 -2.5 0.1 1e-05 -9999");
  EXPECT_EQ(h2, "0 1 2");
  EXPECT_EQ(d1, "0 0.001 2.5 0.7 10 100 50 3 250");
  EXPECT_EQ(records(r.out).size(), 2u + 24u);
}

// Header record 1 is copied with as many values as its line holds: eight in
// the older layout, nine (the initial surface temperature too) in the layout
// snowpoint reads; spread over lines it is one statement of nine.
TEST(Dtr, CopiesHeaderRecord1AsItsLineHoldsIt) {
  struct Case {
    const char* header;
    const char* want;
  };
  for (auto [header, want] :
       {Case{"1 15 2004 0 1 -2.50 0.1 1e-05\n0 1 2\n", "1 15 2004 0 1 -2.5 0.1 1e-05"},
        {"1 15 2004 0 1 -2.50 0.1 1e-05 -9999\n0 1 2\n", "1 15 2004 0 1 -2.5 0.1 1e-05 -9999"},
        {"1 15 2004 0 1 -2.50 0.1 1e-05 -9999 77 comment\n0 1 2\n",
         "1 15 2004 0 1 -2.5 0.1 1e-05 -9999"},
        {"1 15 2004 0 1 -2.50 0.1 1e-05,\n0 1 2\n", "1 15 2004 0 1 -2.5 0.1 1e-05"},
        {"1 15 2004\n0 1 -2.50 0.1 1e-05\n-9999\n0 1 2\n", "1 15 2004 0 1 -2.5 0.1 1e-05 -9999"}}) {
    Folder dir;
    const Outcome r = run_dtr(dir, header + day_records(1, 24, 0, 10));
    ASSERT_EQ(r.status, 0) << header << r.err;
    std::istringstream lines(r.out);
    std::string h1, h2;
    std::getline(lines, h1);
    std::getline(lines, h2);
    EXPECT_EQ(h1, want) << header;
    EXPECT_EQ(h2, "0 1 2") << header;
    EXPECT_EQ(records(r.out).size(), 2u + 24u) << header;
  }
}

// Every day d of the run has max d and min 0, so its range is d
// (d - (0 + 0)/2, and d - 0 on the last day).
std::string numbered_days(int month, int year, float hour, int days) {
  std::string s = header(month, 1, year, hour, 1);
  for (int d = 1; d <= days; ++d) s += day_records(d == 1 ? int(hour) + 1 : 1, 24, 0, float(d));
  return s;
}

TEST(Dtr, WritesTheMeanRangeOfEachCompletedMonth) {
  struct Case {
    const char* what;
    std::string input;
    const char* want;
  };
  const Case cases[] = {
      // (1 + ... + 31) / 31 = 16, written when 1 February is accumulated.
      {"January from hour 0", numbered_days(1, 2003, 0, 32), "1 16 31\n"},
      // A later start hour still counts 31 January with January.
      {"January from hour 1", numbered_days(1, 2003, 1, 32), "1 16 31\n"},
      {"January from hour 12", numbered_days(1, 2003, 12, 32), "1 16 31\n"},
      {"December into the next year", numbered_days(12, 2003, 0, 32), "12 16 31\n"},
      // January after December is month 1: (32 + ... + 62) / 31 = 47.
      {"December and January", numbered_days(12, 2003, 0, 63), "12 16 31\n1 47 31\n"},
      // February of 1900 has 29 days in dtr's calendar: (1 + ... + 29) / 29 = 15.
      {"February 1900", numbered_days(2, 1900, 0, 30), "2 15 29\n"},
      {"February 2003", numbered_days(2, 2003, 5, 29), "2 14.5 28\n"},
      // The month in progress gets no record.
      {"45 days from 1 January", numbered_days(1, 2003, 0, 45), "1 16 31\n"},
      {"31 days", numbered_days(1, 2003, 0, 31), ""},
  };
  for (const auto& c : cases) {
    Folder dir;
    const Outcome r = run_dtr(dir, c.input);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(dir.read("dtr.out"), std::string("month  average  no of days\n") + c.want) << c.what;
  }
}

TEST(Dtr, RejectsHeadersItCannotGroupIntoDays) {
  struct Case {
    std::string header;
    const char* message;
  };
  const Case cases[] = {
      {header(1, 1, 2003, 0, 0), "time step 0 h is not above 0"},
      {header(1, 1, 2003, 0, -1), "time step -1 h is not above 0"},
      {header(1, 1, 2003, 0, 0.2f),
       "time step 0.2 h gives 120 readings per day; dtr takes 1 to 96"},
      {header(1, 1, 2003, 0, 60), "time step 60 h gives 0 readings per day; dtr takes 1 to 96"},
      {header(1, 1, 2003, 24, 1), "start hour 24 h gives reading 25 of a day of 24 readings"},
      {header(1, 1, 2003, 23.6f, 1), "start hour 23.6 h gives reading 25 of a day of 24 readings"},
      {header(1, 1, 2003, 21, 3),
       "start hour 21 h gives reading 8 of a day of 8 readings"},  // still fine
      {header(1, 1, 2003, 24, 3), "start hour 24 h gives reading 9 of a day of 8 readings"},
      {header(1, 1, 2003, -1, 1), "start hour -1 h gives reading 0 of a day of 24 readings"},
      {header(13, 1, 2003, 0, 1), "month 13 is not 1 to 12"},
      {header(0, 1, 2003, 0, 1), "month 0 is not 1 to 12"},
      {header(2, 29, 2003, 0, 1), "day 29 is not 1 to 28 in month 2 of 2003"},
      {header(4, 0, 2003, 0, 1), "day 0 is not 1 to 30 in month 4 of 2003"},
      {header(12, 32, 2003, 0, 1), "day 32 is not 1 to 31 in month 12 of 2003"},
  };
  for (const auto& c : cases) {
    Folder dir;
    const Outcome r = run_dtr(dir, c.header + day_records(1, 24, 0, 10));
    if (std::string(c.message).find("reading 8 of a day of 8") != std::string::npos) {
      EXPECT_EQ(r.status, 0) << r.err;  // the last reading of the day is a valid start
      continue;
    }
    EXPECT_NE(r.status, 0) << c.message;
    EXPECT_EQ(r.err, std::string("dtr: standard input line 1: ") + c.message + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(dir.exists("dtr.out"));
  }
}

TEST(Dtr, ReportsBadInputAndKeepsWhatWasWritten) {
  struct Case {
    std::string input;
    const char* message;
    size_t records_out;
  };
  const Case cases[] = {
      {"1 1 2003 0\n", "standard input line 1: input ends after 4 of 9 values", 0},
      {"1 1 2003 0 1 0 0.25 0 -9999\n", "standard input line 2: input ends after 0 of 3 values", 1},
      // Day 1 goes out once day 2 is read; day 2 waits for day 3, whose first
      // record (line 51) is bad.
      {header(1, 1, 2003, 0, 1) + day_records(1, 24, 0, 10) + day_records(1, 24, 0, 10) +
           "warm 1 1 1 1 1 1 1 1\n",
       "standard input line 51: expected a real number", 2 + 24},
  };
  for (const auto& c : cases) {
    Folder dir;
    const Outcome r = run_dtr(dir, c.input);
    EXPECT_NE(r.status, 0) << c.message;
    EXPECT_NE(r.err.find(std::string("dtr: ") + c.message), std::string::npos) << r.err;
    EXPECT_EQ(records(r.out).size(), c.records_out) << c.message;
  }
}

}  // namespace

#ifdef SNOWPOINT
// A forcing file with its range slots empty goes through dtr and then runs in
// snowpoint: the first header record keeps its nine values, so snowpoint's
// header read stops where it should.
TEST(DtrThenSnowpoint, FilledForcingFileRunsInThePointModel) {
  Folder dir;
  for (const char* name : {"master.txt", "param.dat", "site.dat", "coef.dat"})
    dir.write(name, testing_support::slurp(std::string(POINT_FIXTURE) + "/" + name));
  dir.write("raw.dat", "3 1 2003 0 1 -2000 0.2 0 -5\n0 4 1\n" + day_records(1, 24, 0, 10) +
                           day_records(1, 24, -4, 6));
  const Outcome filtered = dir.run(DTR, "", "raw.dat");
  ASSERT_EQ(filtered.status, 0) << filtered.err;
  dir.write("forcing.dat", filtered.out);

  const Outcome r = dir.run(SNOWPOINT, "master.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("TOTAL MASS BALANCE ERROR ="), std::string::npos) << r.out;
  std::vector<float> values;
  for (const auto& rec : records(dir.read("point.out")))
    values.insert(values.end(), rec.begin(), rec.end());
  ASSERT_EQ(values.size(), 48u * 36u);  // every record simulated, 36 numbers a step

  // "ATF-BC", value 5 of a step: a (1 - exp(-B r^c)) with a = 0.75, c = 2 and
  // B = 0.036 exp(-0.154 * 0) (no March mean in coef.dat). Day 1's range 12
  // gives 0.75 (1 - exp(-5.184)) = 0.745796; day 2's, 10, gives
  // 0.75 (1 - exp(-3.6)) = 0.729507.
  EXPECT_NEAR(values[4], 0.745796f, 2e-6f);
  EXPECT_NEAR(values[23 * 36 + 4], 0.745796f, 2e-6f);
  EXPECT_NEAR(values[24 * 36 + 4], 0.729507f, 2e-6f);
  EXPECT_NEAR(values[47 * 36 + 4], 0.729507f, 2e-6f);
}
#endif

namespace {

TEST(Dtr, AnswersHelpAndVersion) {
  struct Case {
    const char* args;
    const char* first_line;
  };
  for (auto [args, first_line] :
       {Case{"--help", "usage: dtr [forcingfile] > filledfile"}, {"--version", "dtr "}}) {
    Folder dir;
    dir.write("forcing.dat", header(3, 1, 2003, 0, 1) + day_records(1, 24, 0, 10));
    const Outcome r = dir.run(DTR, args, "forcing.dat");
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.out.substr(0, std::string(first_line).size()), first_line) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(dir.exists("dtr.out")) << args;  // the forcing file is not read
  }
  Folder dir;
  const Outcome help = dir.run(DTR, "--help");
  EXPECT_NE(help.out.find("docs/dtr.md"), std::string::npos) << help.out;
  // The forcing file may be named instead of given on standard input.
  dir.write("forcing.dat", header(3, 1, 2003, 0, 1) + day_records(1, 24, 0, 10));
  const Outcome r = dir.run(DTR, "forcing.dat");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ranges(r), repeated({{24, 10}}));
}

}  // namespace

namespace {

// An empty field between commas in a header gives 0. In a data record it
// would keep the value of the record before, as the rest of a record that a
// slash ends would: the filled file would hand the model another record's
// values, so either stops dtr at its record.
TEST(Dtr, NullValuesInTheHeadersAreZeroAndDataRecordsGiveEveryValue) {
  Folder dir;
  const std::string header = "3 1 2003 0 12,, 0.25 0 -9999\n0,,1\n";
  const Outcome r =
      run_dtr(dir, header + "-2 0 2.5 0.7 -1 100 50 3 250\n4 0.001 2.5 0.7 -1 100 50 3 250\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("\n-2")), "3 1 2003 0 12 0 0.25 0 -9999\n0 0 1");
  // One day of two readings: range 4 - -2 = 6.
  const auto recs = records(r.out);
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[3], (std::vector<float>{4, 0.001f, 2.5f, 0.7f, 6, 100, 50, 3, 250}));
  struct Case {
    const char *record2, *message;
  };
  for (const auto& [record2, message] :
       {Case{"4 0.001,,0.7 -1 100 50 3 250",
             "dtr: standard input line 4: record 2: value 3 of 9 is empty: it would be the record "
             "before's; give all 9\n"},
        {"4 0.001 / wind and the rest as before",
         "dtr: standard input line 4: record 2: a slash ends the record after 2 of its 9 values: "
         "the "
         "rest would be the record before's; give all 9\n"}}) {
    const Outcome bad = run_dtr(dir, header + "-2 0 2.5 0.7 -1 100 50 3 250\n" + record2 + "\n");
    EXPECT_EQ(bad.status, 1) << record2;
    EXPECT_EQ(bad.err, message);
  }
}

}  // namespace
