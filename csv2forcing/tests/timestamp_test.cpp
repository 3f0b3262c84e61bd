// Time zones of station timestamps and the clock csv2forcing writes the
// forcing on: the zones ISO 8601 writes, the shift to a UTC offset or to a
// longitude's mean solar time, and the faults of timestamps that cannot be put
// on one clock.

#include "timestamp.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "calendar.hpp"
#include "csv2forcing_run.hpp"
#include "folder.hpp"
#include "text.hpp"

using testing_support::Folder;
using testing_support::lines_of;
using testing_support::Outcome;
using testing_support::words_of;

namespace {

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

#ifdef SNOW_HAVE_DATE

namespace {

// Hourly local times of a logger on Paris time from 28 March 2021 00:00 to 31
// October 2021 05:00, as it writes them: no 02:00 on 28 March (the clocks
// go from 02:00 to 03:00), 02:00 twice on 31 October (from 03:00 back to
// 02:00). Ta is the hour as written, and 2.5 for the second 02:00.
std::string paris_summer() {
  std::string csv = "timestamp,ta,p,ws,rh\n";
  const int64_t first = days_from_civil(2021, 3, 28), last = days_from_civil(2021, 10, 31);
  for (int64_t day = first; day <= last; ++day) {
    int64_t y = 0, m = 0, d = 0;
    civil_from_days(day, y, m, d);
    for (int hour = 0; hour < 24 && !(day == last && hour > 5); ++hour) {
      if (day == first && hour == 2) continue;
      char row[80];
      for (int pass = 0; pass < (day == last && hour == 2 ? 2 : 1); ++pass) {
        std::snprintf(row, sizeof row, "%02d/%02d/%04d %02d:00,%g,0,2,50\n", static_cast<int>(d),
                      static_cast<int>(m), static_cast<int>(y), hour, hour + 0.5 * pass);
        csv += row;
      }
    }
  }
  return csv;
}

}  // namespace

// Across both changes of 2021, on the zone's standard time (UTC+1): as many
// records as hours passed, 217 days and 5 h from 28 March 00:00 CET to 31
// October 05:00 CET, 5214 records. Summer rows come an hour earlier on
// standard time than written: standard 02:00 on 28 March is 03:00 CEST, 12:00
// on 1 July (95 days and 12 h after the start, record 2292) is 13:00 CEST;
// on 31 October (record 217 x 24 = 5208) standard 00:00 and 01:00 are
// 01:00 and the first 02:00 CEST, 02:00 is the second 02:00, CET.
TEST(LocalTime, ALoggerOnParisTimeAcrossBothChanges) {
  Folder dir;
  const Outcome r = convert(dir, paris_summer(),
                            "--timezone Europe/Paris --time-format \"%d/%m/%Y %H:%M\"");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "out.dat: 5214 steps of 1 h from 2021-03-28 00:00 to 2021-10-31 06:00; radiation: irad "
            "0 (estimated); time: UTC+01:00, the standard time of Europe/Paris (--timezone "
            "Europe/Paris), not shifted to solar time\n");
  const auto lines = lines_of(dir.read("out.dat"));
  ASSERT_EQ(lines.size(), 2u + 5214u);
  EXPECT_EQ(lines[0], "3 28 2021 0 1 0 0 0 -9999");
  struct Case {
    size_t record;
    const char* ta;
  };
  for (const auto& c : {Case{0, "0"}, Case{1, "1"}, Case{2, "3"}, Case{3, "4"}, Case{2292, "13"},
                        Case{5208, "1"}, Case{5209, "2"}, Case{5210, "2.5"}, Case{5211, "3"},
                        Case{5213, "5"}})
    EXPECT_EQ(words_of(lines[2 + c.record])[0], c.ta) << "record " << c.record;
}

// The forcing's clock is the zone's standard time whatever the season of the
// first row: 12:00 on 1 July in Paris is 11:00 on UTC+1, 12:00 in New York
// (EDT, UTC-4) is 11:00 on EST, UTC-5, 12:00 in Dublin (IST, UTC+1) 11:00
// GMT; 12:00 on 1 July in Sydney is winter, AEST, UTC+10, as written; and
// --utc-offset still chooses another clock: 12:00 CEST is 10:00 UTC.
TEST(LocalTime, TheForcingIsOnStandardTimeWhateverTheSeason) {
  struct Case {
    const char *args, *header, *note;
  };
  for (const auto& c : {
           Case{"--timezone Europe/Paris", "7 1 2021 11 1 0 0 0 -9999",
                "time: UTC+01:00, the standard time of Europe/Paris"},
           Case{"--timezone America/New_York", "7 1 2021 11 1 0 0 0 -9999",
                "time: UTC-05:00, the standard time of America/New_York"},
           Case{"--timezone Europe/Dublin", "7 1 2021 11 1 0 0 0 -9999",
                "time: UTC, the standard time of Europe/Dublin"},
           Case{"--timezone Australia/Sydney", "7 1 2021 12 1 0 0 0 -9999",
                "time: UTC+10:00, the standard time of Australia/Sydney"},
           Case{"--timezone Europe/Paris --utc-offset 0", "7 1 2021 10 1 0 0 0 -9999",
                "time: UTC (--utc-offset 0)"},
       }) {
    Folder dir;
    const Outcome r = convert(dir, rows({"2021-07-01 12:00", "2021-07-01 13:00"}), c.args);
    ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_EQ(lines_of(dir.read("out.dat"))[0], c.header) << c.args;
    EXPECT_NE(r.out.find(c.note), std::string::npos) << r.out;
  }
}

TEST(LocalTime, ZoneRulesAndTheirFaults) {
  const std::string usage = " (csv2forcing --help shows the usage)";
  struct Case {
    std::string csv, args, message;
  };
  const Case cases[] = {
      {rows({"2021-03-28 01:00", "2021-03-28 02:00", "2021-03-28 03:00"}),
       "--timezone Europe/Paris",
       "in.csv line 3: column 1 \"timestamp\": 2021-03-28 02:00 is no time in Europe/Paris: its "
       "clocks went from 02:00 to 03:00 that day (a daylight-saving change)"},
      {rows({"2021-03-28 01:00", "2021-03-28 03:30"}), "--timezone Europe/Paris --dt 0.5",
       "in.csv line 3: column 1 \"timestamp\": 2021-03-28 03:30+02:00 comes 1.5 h after "
       "2021-03-28 01:00+01:00 of line 2, the step is 0.5 h: a gap in time"},
      // The repeated hour three times: the third is no instant after the second.
      {rows({"2021-10-31 02:00", "2021-10-31 02:00", "2021-10-31 02:00"}),
       "--timezone Europe/Paris",
       "in.csv line 4: column 1 \"timestamp\": 2021-10-31 02:00+01:00 repeats the timestamp of "
       "line 3"},
      {rows({"2021-10-31T01:00Z", "2021-10-31T02:00Z"}), "--timezone Europe/Paris",
       "in.csv line 2: column 1 \"timestamp\": 2021-10-31 01:00Z carries its zone, and --timezone "
       "Europe/Paris gives one too: give the timestamps without a zone, or drop --timezone"},
      {rows({"2021-10-31 01:00", "2021-10-31 02:00"}), "--timezone Europe/Pariss",
       "command line: --timezone \"Europe/Pariss\" names no zone of the system's zone database "
       "(/usr/share/zoneinfo): give an IANA name such as Europe/Paris"},
      {rows({"31/10/2021 01:00", "31/10/2021 02:00"}), "--time-format \"%d/%m/%Y\"",
       "in.csv line 2: column 1 \"timestamp\": \"31/10/2021 01:00\" is not a timestamp of "
       "--time-format \"%d/%m/%Y\""},
      {rows({"31/02/2021 01:00", "31/02/2021 02:00"}), "--time-format \"%d/%m/%Y %H:%M\"",
       "in.csv line 2: column 1 \"timestamp\": \"31/02/2021 01:00\" is not a timestamp of "
       "--time-format \"%d/%m/%Y %H:%M\""},
      // Seconds that are no number: refused, and never rounded from an unset value.
      {rows({"31/10/2021 01:00:xx", "31/10/2021 02:00:00"}), "--time-format \"%d/%m/%Y %T\"",
       "in.csv line 2: column 1 \"timestamp\": \"31/10/2021 01:00:xx\" is not a timestamp of "
       "--time-format \"%d/%m/%Y %T\""},
      {rows({"31/10/2021 01:00", "31/10/2021 02:00"}), "--time-format \"%d/%m/%Y %X\"",
       "command line: --time-format: \"%X\" is no field of a date and time (known: %Y %y %m %d "
       "%e %j %b %B %h %H %I %p %M %S %T %R %F %z %Ez %%)" +
           usage},
      {rows({"31/10/2021 01:00", "31/10/2021 02:00"}), "--time-format \"%d/%m/%Y %H:%\"",
       "command line: --time-format: \"%\" is no field of a date and time (known: %Y %y %m %d "
       "%e %j %b %B %h %H %I %p %M %S %T %R %F %z %Ez %%)" +
           usage},
      {rows({"31/10/2021 01:00", "31/10/2021 02:00"}), "--time-format dd/mm/yyyy",
       "command line: --time-format takes a layout of strftime fields such as \"%d/%m/%Y "
       "%H:%M\", found \"dd/mm/yyyy\"" +
           usage},
  };
  for (const Case& c : cases) {
    Folder dir;
    const Outcome r = convert(dir, c.csv, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "csv2forcing: " + c.message + "\n");
  }
}

// Layouts of --time-format, each giving 1 October 2021 06:30 and a step of
// 30 minutes; a %z gives the timestamps their zone (06:30+02:00 on UTC:
// 04:30).
TEST(LocalTime, TimeFormatReadsCommonLayouts) {
  struct Case {
    const char *format, *first, *second, *args, *header;
  };
  for (const auto& c : {
           Case{"%d/%m/%Y %H:%M", "01/10/2021 06:30", "01/10/2021 07:00", "",
                "10 1 2021 6.5 0.5 0 0 0 -9999"},
           Case{"%m/%d/%Y %I:%M %p", "10/01/2021 06:30 AM", "10/01/2021 07:00 AM", "",
                "10 1 2021 6.5 0.5 0 0 0 -9999"},
           Case{"%Y%m%d%H%M", "202110010630", "202110010700", "",
                "10 1 2021 6.5 0.5 0 0 0 -9999"},
           Case{"%d.%m.%Y %H:%M:%S", "01.10.2021 06:30:00", "01.10.2021 07:00:00", "",
                "10 1 2021 6.5 0.5 0 0 0 -9999"},
           // 1 October is day 274 of 2021 (273 days before it: 31 + 28 + 31 + 30 + 31 +
           // 30 + 31 + 31 + 30).
           Case{"%Y %j %T", "2021 274 06:30:00", "2021 274 07:00:00", "",
                "10 1 2021 6.5 0.5 0 0 0 -9999"},
           Case{"%Y-%m-%d %H:%M%z", "2021-10-01 06:30+0200", "2021-10-01 07:00+0200",
                "--utc-offset 0", "10 1 2021 4.5 0.5 0 0 0 -9999"},
       }) {
    Folder dir;
    const Outcome r = convert(dir, rows({c.first, c.second}),
                              std::string("--time-format \"") + c.format + "\" " + c.args);
    ASSERT_EQ(r.status, 0) << c.format << ": " << r.err;
    EXPECT_EQ(lines_of(dir.read("out.dat"))[0], c.header) << c.format;
  }
}

#else

TEST(LocalTime, SaysWhenZonesAreNotBuiltIn) {
  Folder dir;
  const Outcome r = convert(dir, rows({"2021-10-31 01:00", "2021-10-31 02:00"}),
                            "--timezone Europe/Paris");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "csv2forcing: command line: --timezone is not built in: this csv2forcing was built "
            "without the date/tz library (Debian libhowardhinnant-date-dev; ./setup installs it)\n");
}

#endif
