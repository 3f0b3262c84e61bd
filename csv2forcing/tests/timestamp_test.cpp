// Time zones of station timestamps and the clock csv2forcing writes the
// forcing on: the zones ISO 8601 writes, the shift to a UTC offset or to a
// longitude's mean solar time, and the faults of timestamps that cannot be put
// on one clock.

#include "timestamp.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "folder.hpp"

using testing_support::Folder;
using testing_support::Outcome;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

Outcome convert(const Folder& dir, const std::string& csv, const std::string& args = "") {
  dir.write("in.csv", csv);
  return dir.run(CSV2FORCING, args + " in.csv out.dat");
}

// Hourly rows of 1 degree, no precipitation, 2 m/s, 50 %.
std::string rows(std::initializer_list<const char*> stamps) {
  std::string csv = "timestamp,ta,p,ws,rh\n";
  for (const char* s : stamps) csv += std::string(s) + ",1,0,2,50\n";
  return csv;
}

}  // namespace

// Every zone names the same instant, midnight UTC on 1 October 2020, on the
// clock it is written on: the instant is the same, the hour as written is not.
TEST(Timestamp, ZonesNameTheSameInstant) {
  const auto utc = parse_timestamp("2020-10-01T00:00:00Z");
  ASSERT_TRUE(utc);
  EXPECT_TRUE(utc->zoned);
  EXPECT_EQ(utc->utc_offset, 0);
  struct Case {
    const char* text;
    int32_t hour, minute, offset;  // as written; offset in seconds ahead of UTC
  };
  for (const auto& c : {
           Case{"2020-10-01T01:00:00+01:00", 1, 0, 3600},
           Case{"2020-10-01T01:00+0100", 1, 0, 3600},
           Case{"2020-10-01 01:00+01", 1, 0, 3600},
           Case{"2020-10-01T05:45+05:45", 5, 45, 5 * 3600 + 45 * 60},      // Nepal
           Case{"2020-09-30T20:30-03:30", 20, 30, -(3 * 3600 + 30 * 60)},  // 20:30 + 3:30 = 24:00
           Case{"2020-10-01T00:00z", 0, 0, 0},
           Case{"2020-10-01T00:00-00:00", 0, 0, 0},
           Case{"2020-10-01T18:00+18:00", 18, 0, 18 * 3600},
       }) {
    const auto t = parse_timestamp(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_TRUE(t->zoned) << c.text;
    EXPECT_EQ(t->seconds, utc->seconds) << c.text;
    EXPECT_EQ(t->hour, c.hour) << c.text;
    EXPECT_EQ(t->minute, c.minute) << c.text;
    EXPECT_EQ(t->utc_offset, c.offset) << c.text;
  }
  // Without a zone the clock is the written one, and midnight is midnight.
  const auto local = parse_timestamp("2020-10-01 00:00");
  ASSERT_TRUE(local);
  EXPECT_FALSE(local->zoned);
  EXPECT_EQ(local->seconds, utc->seconds);
}

TEST(Timestamp, RejectsWhatIsNoZone) {
  for (const char* text :
       {"2020-10-01T01:00+1", "2020-10-01T01:00+01:0", "2020-10-01T01:00+0100Z",
        "2020-10-01T01:00 +01:00", "2020-10-01T01:00+19:00", "2020-10-01T01:00+01:60",
        "2020-10-01T01:00UTC", "2020-10-01T01:00:00.000Z", "2020-10-01T01:00Zx",
        "2020-10-01T01:00+", "2020-10-01T01:00:5Z", "2020-10-01T24:00Z"})
    EXPECT_FALSE(parse_timestamp(text)) << text;
}

// Messages quote a zoned timestamp with its zone.
TEST(Timestamp, MessagesQuoteTheZone) {
  struct Case {
    const char *text, *want;
  };
  for (const auto& c : {Case{"2020-10-01T01:00:00+01:00", "2020-10-01 01:00+01:00"},
                        Case{"2020-10-01T01:00:30-0330", "2020-10-01 01:00:30-03:30"},
                        Case{"2020-10-01T01:00:00Z", "2020-10-01 01:00Z"},
                        Case{"2020-10-01T01:00:00", "2020-10-01 01:00"}})
    EXPECT_EQ(format_timestamp(*parse_timestamp(c.text)), c.want) << c.text;
}

// The forcing header's date and hour on the clock asked for. Working:
//   --longitude 7.5: 7.5 / 15 = 0.5 h ahead of UTC;
//   01:00+02:00 on 25 October is 23:00 UTC on the 24th; --longitude -100 is
//     -100 / 15 = -6 h 40 min: 16:20 on the 24th, 16.333 h;
//   00:20+01:00 on 1 January 2011 is 23:20 UTC on 31 December 2010, and
//     21:50 at UTC-1:30;
//   --stamp end: the step of the first row began at 05:00Z, at UTC+1 06:00;
//   --longitude 5.77: 5.77 / 15 h = 1384.8 s, rounded to 1385 s.
TEST(Csv2forcing, HeaderOnTheClockAskedFor) {
  struct Case {
    const char *first, *second, *args, *date;
    double hour;
  };
  for (const auto& c : {
           Case{"2010-10-01T00:00Z", "2010-10-01T01:00Z", "", "10 1 2010", 0},
           Case{"2010-10-01T00:00+01:00", "2010-10-01T01:00+01:00", "", "10 1 2010", 0},
           Case{"2010-10-01T00:00Z", "2010-10-01T01:00Z", "--longitude 7.5", "10 1 2010", 0.5},
           Case{"2020-10-25T01:00+02:00", "2020-10-25T02:00+02:00", "--longitude -100",
                "10 24 2020", 16 + 20 / 60.0},
           Case{"2011-01-01T00:20+01:00", "2011-01-01T01:20+01:00", "--utc-offset 0", "12 31 2010",
                23 + 20 / 60.0},
           Case{"2011-01-01T00:20+01:00", "2011-01-01T01:20+01:00", "--utc-offset=-1.5",
                "12 31 2010", 21 + 50 / 60.0},
           Case{"2010-10-01T06:00Z", "2010-10-01T07:00Z", "--stamp end --utc-offset 1", "10 1 2010",
                6},
           Case{"2005-10-01T00:00Z", "2005-10-01T01:00Z", "--longitude 5.77", "10 1 2005",
                1385 / 3600.0},
       }) {
    Folder dir;
    const Outcome r = convert(dir, rows({c.first, c.second}), c.args);
    ASSERT_EQ(r.status, 0) << c.first << " " << c.args << ": " << r.err;
    const auto header = words_of(lines_of(dir.read("out.dat"))[0]);
    ASSERT_EQ(header.size(), 9u);
    EXPECT_EQ(header[0] + " " + header[1] + " " + header[2], c.date) << c.first << " " << c.args;
    EXPECT_NEAR(std::stod(header[3]), c.hour, 1e-5) << c.first << " " << c.args;
    EXPECT_EQ(header[4], "1") << c.first << " " << c.args;
  }
}

// The summary line says which clock the forcing is on, and its period is on
// that clock: UTC-03:30 puts 00:00Z at 20:30 of the day before, mean solar
// time at 5.77 E at 00:23:05.
TEST(Csv2forcing, SaysWhichClockItWrote) {
  struct Case {
    const char *first, *second, *args, *period, *time;
  };
  for (const auto& c : {
           Case{"2010-10-01 00:00", "2010-10-01 01:00", "", "2010-10-01 00:00 to 2010-10-01 02:00",
                ""},
           Case{"2010-10-01T00:00Z", "2010-10-01T01:00Z", "",
                "2010-10-01 00:00 to 2010-10-01 02:00",
                "; time: UTC as written (the first row's zone), not shifted to solar time"},
           Case{"2010-10-01T00:00+01:00", "2010-10-01T01:00+01:00", "",
                "2010-10-01 00:00 to 2010-10-01 02:00",
                "; time: UTC+01:00 as written (the first row's zone), not shifted to solar time"},
           Case{"2010-10-01T00:00Z", "2010-10-01T01:00Z", "--utc-offset -3.5",
                "2010-09-30 20:30 to 2010-09-30 22:30", "; time: UTC-03:30 (--utc-offset -3.5)"},
           Case{"2010-10-01T00:00Z", "2010-10-01T01:00Z", "--longitude 5.77",
                "2010-10-01 00:23:05 to 2010-10-01 02:23:05",
                "; time: mean solar time at longitude 5.77, UTC+00:23:05 (--longitude 5.77)"},
       }) {
    Folder dir;
    const Outcome r = convert(dir, rows({c.first, c.second}), c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("out.dat: 2 steps of 1 h from ") + c.period +
                         "; radiation: irad 0 (estimated)" + c.time + "\n");
  }
}

// Rows keep their step across a change of offset (the end of summer time:
// 02:00+02:00 and 02:00+01:00 are an hour apart), and a gap shows in UTC.
TEST(Csv2forcing, StepsAreCountedInUtc) {
  Folder dir;
  Outcome r = convert(dir, rows({"2020-10-25T01:00+02:00", "2020-10-25T02:00+02:00",
                                 "2020-10-25T02:00+01:00", "2020-10-25T03:00+01:00"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(dir.read("out.dat"));
  ASSERT_EQ(lines.size(), 2u + 4u);
  EXPECT_EQ(lines[0], "10 25 2020 1 1 0 0 0 -9999");

  r = convert(dir,
              rows({"2020-10-25T01:00+02:00", "2020-10-25T02:00+02:00", "2020-10-25T03:00+01:00"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "csv2forcing: in.csv line 4: column 1 \"timestamp\": 2020-10-25 03:00+01:00 comes 2 h after "
      "2020-10-25 02:00+02:00 of line 3, the step is 1 h: a gap in time\n");
}

// The days of the daily temperature range are days of the forcing's clock.
// 26 hourly rows from 00:00Z, written at UTC-1: the first row is 23:00 on 30
// September, rows 2 to 25 are 1 October, row 26 is 00:00 on 2 October.
//   30 September: maximum 10, minimum 10, next minimum -2: 10 - (10 + -2) / 2 = 6
//   1 October: maximum 8 (row 14), minimum -2 (row 2), next minimum -4:
//     8 - (-2 + -4) / 2 = 11
//   2 October, the last and partial day: -4 - (-4) = 0
TEST(Csv2forcing, TheDailyRangeFollowsTheShiftedClock) {
  std::string csv = "timestamp,ta,p,ws,rh\n";
  for (int i = 1; i <= 26; ++i) {
    const int utc = i - 1;  // hours after 2005-10-01 00:00Z
    const double ta = i == 1 ? 10 : i == 2 ? -2 : i == 14 ? 8 : i == 26 ? -4 : 0;
    char row[80];
    std::snprintf(row, sizeof row, "2005-10-%02dT%02d:00Z,%g,0,2,50\n", 1 + utc / 24, utc % 24, ta);
    csv += row;
  }
  Folder dir;
  const Outcome r = convert(dir, csv, "--utc-offset -1");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(dir.read("out.dat"));
  ASSERT_EQ(lines.size(), 2u + 26u);
  EXPECT_EQ(lines[0], "9 30 2005 23 1 0 0 0 -9999");
  for (size_t i = 2; i < lines.size(); ++i) {
    const size_t row = i - 1;
    const char* want = row == 1 ? "6" : row <= 25 ? "11" : "0";
    EXPECT_EQ(words_of(lines[i])[4], want) << "row " << row;
  }
}

TEST(Csv2forcing, TimestampsThatCannotBePutOnOneClock) {
  struct Case {
    std::string csv, args, message;
  };
  const std::string usage = " (csv2forcing --help shows the usage)";
  const Case cases[] = {
      {rows({"2010-10-01 00:00", "2010-10-01 01:00"}), "--longitude 5.77",
       "in.csv line 2: column 1 \"timestamp\": 2010-10-01 00:00 has no time zone: give the "
       "timestamps with Z (UTC) "
       "or their offset from UTC for --longitude to shift them to solar time"},
      {rows({"2010-10-01 00:00", "2010-10-01 01:00"}), "--utc-offset 1",
       "in.csv line 2: column 1 \"timestamp\": 2010-10-01 00:00 has no time zone: give the "
       "timestamps with Z (UTC) "
       "or their offset from UTC for --utc-offset"},
      {rows({"2010-10-01T00:00Z", "2010-10-01 01:00"}), "",
       "in.csv line 3: column 1 \"timestamp\": 2010-10-01 01:00 has no time zone and the first "
       "row's has one: give "
       "every timestamp with Z or an offset from UTC, or none"},
      {rows({"2010-10-01 00:00", "2010-10-01 01:00", "2010-10-01T02:00+01:00"}), "",
       "in.csv line 4: column 1 \"timestamp\": 2010-10-01 02:00+01:00 has a time zone and the "
       "first row's has none: "
       "give every timestamp with Z or an offset from UTC, or none"},
      {rows({"2010-10-01T00:00+1", "2010-10-01T01:00+1"}), "",
       "in.csv line 2: column 1 \"timestamp\": \"2010-10-01T00:00+1\" is not a timestamp "
       "YYYY-MM-DD HH:MM[:SS][Z|+HH:MM]"},
      {rows({"2010-10-01T00:00Z", "2010-10-01T01:00Z"}), "--longitude 181",
       "command line: --longitude takes degrees from -180 to 180" + usage},
      {rows({"2010-10-01T00:00Z", "2010-10-01T01:00Z"}), "--longitude east",
       "command line: --longitude takes a number, found \"east\"" + usage},
      {rows({"2010-10-01T00:00Z", "2010-10-01T01:00Z"}), "--utc-offset 19",
       "command line: --utc-offset takes hours from -18 to 18" + usage},
      {rows({"2010-10-01T00:00Z", "2010-10-01T01:00Z"}), "--utc-offset 1 --longitude 15",
       "command line: --utc-offset and --longitude both set the forcing's clock: give one of them" +
           usage},
  };
  for (const Case& c : cases) {
    Folder dir;
    const Outcome r = convert(dir, c.csv, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "csv2forcing: " + c.message + "\n");
    EXPECT_EQ(r.out, "") << c.message;
  }
}

TEST(Csv2forcing, HelpNamesTheClockOptions) {
  Folder dir;
  const Outcome help = dir.run(CSV2FORCING, "--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--utc-offset H", "--longitude DEG"})
    EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
  EXPECT_NE(help.out.find("local solar time"), std::string::npos) << help.out;
}
