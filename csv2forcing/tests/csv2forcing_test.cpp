// csv2forcing run on small station files: the forcing text it writes, the
// units it converts, the daily temperature range it fills, and every fault it
// names by line and column.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "csv2forcing_run.hpp"
#include "folder.hpp"
#include "text.hpp"

using testing_support::Folder;
using testing_support::lines_of;
using testing_support::Outcome;
using testing_support::words_of;

namespace {

const char* const HEADER = "timestamp,ta,p,ws,rh\n";

}  // namespace

// Six-hourly rows over two days with every column. Per step of 6 h:
// p 3 mm -> 3 / 1000 / 6 = 0.0005 m/hr, 1.5 mm -> 0.00025, 6 mm -> 0.001;
// rh in percent / 100; W/m2 x 3.6 = kJ/m2/hr (100 -> 360, -50 -> -180,
// 2.5 -> 9, 275 -> 990); numbers in their shortest text, 0.0005 as 5e-04. Ranges: day 1 has maximum
// 10 and minimum 0, day 2 minimum -4: 10 - (0 + -4) / 2 = 12; day 2 is the last day: 6 - (-4) = 10.
TEST(Csv2forcing, WritesTheForcingFileWithUnitsConvertedAndTheRangeFilled) {
  Folder dir;
  const Outcome r =
      convert(dir,
              "timestamp,ta_C,p_mm,ws_m/s,rh_%,sw_in_W/m2,net_radiation_W/m2,qg_W/m2,lw_in_W/m2\n"
              "2010-10-01 00:00,0,3,2.5,85,0,-50,5,250\n"
              "2010-10-01 06:00,4,0,3,80,100,20,5,275\n"
              "2010-10-01 12:00,10,0,1.5,60,500,300,-2.5,300\n"
              "2010-10-01 18:00,2,1.5,2,90,0,-40,0,260\n"
              "2010-10-02 00:00,-4,0,4,95,0,-60,2.5,240\n"
              "2010-10-02 06:00,1,0,3,75,50,0,2.5,250\n"
              "2010-10-02 12:00,6,0,2,50,400,200,0,280\n"
              "2010-10-02 18:00,0,6,1,100,0,-30,-5,270\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.read("out.dat"),
            "10 1 2010 0 6 0 0 0 -9999\n"
            "0 4 1\n"
            "0 5e-04 2.5 0.85 12 0 -180 18 900\n"
            "4 0 3 0.8 12 360 72 18 990\n"
            "10 0 1.5 0.6 12 1800 1080 -9 1080\n"
            "2 0.00025 2 0.9 12 0 -144 0 936\n"
            "-4 0 4 0.95 10 0 -216 9 864\n"
            "1 0 3 0.75 10 180 0 9 900\n"
            "6 0 2 0.5 10 1440 720 0 1008\n"
            "0 0.001 1 1 10 0 -108 -18 972\n");
}

// Header statement 1 from the first timestamp, the step and the initial
// state; header statement 2 from the options.
TEST(Csv2forcing, HeaderFromTheFirstTimestampAndTheOptions) {
  struct Case {
    const char *first, *second, *args, *header1, *header2;
  };
  for (const auto& c : {
           Case{"2010-10-01 00:00", "2010-10-01 01:00", "", "10 1 2010 0 1 0 0 0 -9999", "0 4 1"},
           Case{"2010-10-01T06:30:00", "2010-10-01T07:00:00", "", "10 1 2010 6.5 0.5 0 0 0 -9999",
                "0 4 1"},
           Case{"2004-02-29 23:45", "2004-03-01 00:00", "", "2 29 2004 23.75 0.25 0 0 0 -9999",
                "0 4 1"},
           Case{"2010-10-01 00:00", "2010-10-01 03:00", "--dt 3", "10 1 2010 0 3 0 0 0 -9999",
                "0 4 1"},
           // --stamp end: the first row closes its step, which began one step earlier.
           Case{"2010-10-01 01:00", "2010-10-01 02:00", "--stamp end", "10 1 2010 0 1 0 0 0 -9999",
                "0 4 1"},
           Case{"2011-01-01 00:00", "2011-01-01 03:00", "--stamp=end",
                "12 31 2010 21 3 0 0 0 -9999", "0 4 1"},
           Case{"2010-10-01 00:00", "2010-10-01 01:00",
                "--u0 -500 --w0 0.1 --tausn0 0.5 --ts0 -2 --nskip 1 --condmethod 2 --iqgopt 3",
                "10 1 2010 0 1 -500 0.1 0.5 -2", "1 2 3"},
           Case{"2010-10-01 00:00", "2010-10-01 01:00", "--u0=-500 --iqgopt=2",
                "10 1 2010 0 1 -500 0 0 -9999", "0 4 2"},
       }) {
    Folder dir;
    const Outcome r = convert(
        dir, std::string(HEADER) + c.first + ",1,0,2,50\n" + c.second + ",1,0,2,50\n", c.args);
    ASSERT_EQ(r.status, 0) << c.first << " " << c.args << ": " << r.err;
    const auto lines = lines_of(dir.read("out.dat"));
    ASSERT_EQ(lines.size(), 4u) << c.first;
    EXPECT_EQ(lines[0], c.header1) << c.first << " " << c.args;
    EXPECT_EQ(lines[1], c.header2) << c.first << " " << c.args;
  }
}

// One column per case, named and valued as a station might, in an hourly
// file; `at` is its position in the forcing record.
TEST(Csv2forcing, RecognisesColumnsAndConvertsTheirUnits) {
  struct Case {
    const char *replaces, *header, *value;
    int at;
    const char* want;
  };
  for (const auto& c : {
           Case{"ta", "ta_C", "1.5", 0, "1.5"},
           Case{"ta",
                "Air_Temperature (\xC2\xB0"
                "C)",
                "-3.25", 0, "-3.25"},
           Case{"ta", "TA [degC]", "2", 0, "2"},
           Case{"ta", "tair_K", "274.65", 0, "1.5"},  // 274.65 - 273.15
           Case{"ta", "temperature", "-12.5", 0, "-12.5"},
           Case{"p", "p_mm", "2.5", 1, "0.0025"},  // 2.5 mm in a 1 h step: 2.5 / 1000 / 1 m/hr
           Case{"p", "Precipitation", "2.5", 1, "0.0025"},
           Case{"p", "prcp_m", "0.002", 1, "0.002"},
           Case{"p", "precip_mm/h", "1.2", 1, "0.0012"},
           Case{"ws", "wind_speed_m/s", "3.5", 2, "3.5"},
           Case{"ws", "Wind (km/h)", "36", 2, "10"},  // 36000 m / 3600 s
           Case{"rh", "rh_%", "85", 3, "0.85"},
           Case{"rh", "humidity (fraction)", "0.85", 3, "0.85"},
           Case{"rh", "RH", "85", 3, "0.85"},                   // unlabelled, above 1.5: percent
           Case{"rh", "relative_humidity", "0.85", 3, "0.85"},  // unlabelled, at most 1.5: fraction
           Case{"timestamp", "DateTime", "2010-10-01 00:00", 0, "1"},
           Case{"", "sw_in", "100", 5, "360"},  // 100 W/m2 = 100 J/m2/s x 3600 s/hr / 1000
           Case{"", "Shortwave_W/m2", "250", 5, "900"},
           Case{"", "qsi_kJ/m2/hr", "900", 5, "900"},
           Case{"", "net_radiation", "-50", 6, "-180"},
           Case{"", "qg (W/m^2)", "2.5", 7, "9"},
           Case{"", "LW_IN_Wm-2", "300", 8, "1080"},
       }) {
    std::vector<std::pair<std::string, std::string>> cols = {
        {"timestamp", "2010-10-01 00:00"}, {"ta", "1"}, {"p", "0"}, {"ws", "2"}, {"rh", "0.5"}};
    bool replaced = false;
    for (auto& [h, v] : cols)
      if (h == c.replaces) {
        h = c.header;
        v = c.value;
        replaced = true;
      }
    if (!replaced) cols.emplace_back(c.header, c.value);
    std::string header, row1, row2;
    for (const auto& [h, v] : cols) {
      const bool stamp = h == cols[0].first;
      header += (header.empty() ? "" : ",") + h;
      row1 += (row1.empty() ? "" : ",") + v;
      row2 += (row2.empty() ? "" : ",") + (stamp ? std::string("2010-10-01 01:00") : v);
    }
    Folder dir;
    const Outcome r = convert(dir, header + "\n" + row1 + "\n" + row2 + "\n");
    ASSERT_EQ(r.status, 0) << c.header << ": " << r.err;
    const auto lines = lines_of(dir.read("out.dat"));
    ASSERT_EQ(lines.size(), 4u) << c.header;
    const auto rec = words_of(lines[2]);
    ASSERT_EQ(rec.size(), 9u) << c.header;
    EXPECT_EQ(rec[c.at], c.want) << c.header;
  }
}

// --columns names the columns a header spells its own way and leaves out
// the rest; a skipped column is never read.
TEST(Csv2forcing, ColumnsOptionNamesAndSkipsColumns) {
  Folder dir;
  const Outcome r = convert(
      dir,
      "Time,Tair,Rain,Wind,Hum,Battery\n"
      "2010-10-01 00:00,274.65,2.5,3,85,low\n"
      "2010-10-01 01:00,275.15,0,3,85,\n",
      "--columns \"time=timestamp,Tair=ta_K,Rain=p_mm\" --columns Wind=ws,Hum=rh_%,battery=skip");
  ASSERT_EQ(r.status, 0) << r.err;
  // Ta 274.65 K and 275.15 K are 1.5 and 2 C: a range of 0.5 over the only day.
  EXPECT_EQ(dir.read("out.dat"),
            "10 1 2010 0 1 0 0 0 -9999\n0 4 1\n"
            "1.5 0.0025 3 0.85 0.5 0 0 0 0\n"
            "2 0 3 0.85 0.5 0 0 0 0\n");
}

// Hourly rows from 18:00: the first day holds its last six readings, then a
// whole day, then three readings of a third. Day 1: maximum 5, minimum 0;
// day 2: minimum -2 at 05:00, maximum 8 at 14:00; day 3: 3, -1, 2.
//   day 1: 5 - (0 + -2) / 2 = 6
//   day 2: 8 - (-2 + -1) / 2 = 9.5 (the partial day's minimum)
//   day 3: its own maximum less minimum, 3 - (-1) = 4
TEST(Csv2forcing, FillsTheDailyRangeAsDtrDoes) {
  std::string csv = HEADER;
  auto row = [&](const char* date, int hour, float ta) {
    char text[80];
    std::snprintf(text, sizeof text, "%s %02d:00,%g,0,2,50\n", date, hour, ta);
    csv += text;
  };
  const float day1[] = {5, 4, 3, 2, 1, 0};
  for (int h = 18; h < 24; ++h) row("2010-10-01", h, day1[h - 18]);
  for (int h = 0; h < 24; ++h) row("2010-10-02", h, h == 5 ? -2.0f : h == 14 ? 8.0f : 1.0f);
  const float day3[] = {3, -1, 2};
  for (int h = 0; h < 3; ++h) row("2010-10-03", h, day3[h]);

  Folder dir;
  const Outcome r = convert(dir, csv);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(dir.read("out.dat"));
  ASSERT_EQ(lines.size(), 2u + 33u);
  EXPECT_EQ(lines[0], "10 1 2010 18 1 0 0 0 -9999");
  for (size_t i = 2; i < lines.size(); ++i) {
    const size_t reading = i - 2;
    const char* want = reading < 6 ? "6" : reading < 30 ? "9.5" : "4";
    EXPECT_EQ(words_of(lines[i])[4], want) << "record " << reading + 1;
  }
}

// Every fault names the line and the column, and leaves no forcing file (nor
// its temporary file), wherever it is met.
TEST(Csv2forcing, FaultsNameTheLineAndTheColumn) {
  const std::string h = HEADER;
  const std::string r0 = "2010-10-01 00:00,1,0,2,50\n", r1 = "2010-10-01 01:00,1,0,2,50\n";
  // A step of 1/6 h as the build's reals (of type SNOW_REAL) write it.
  const std::string ten_minutes =
      sizeof(SNOW_REAL) == sizeof(float) ? "0.16666667" : "0.16666666666666666";
  struct Case {
    std::string csv, args, message;
  };
  const Case cases[] = {
      {h + r1 + r0, "",
       "in.csv line 3: column 1 \"timestamp\": 2010-10-01 00:00 comes before 2010-10-01 01:00 of "
       "line 2: rows out of order"},
      {h + r0 + r1 + r0, "",
       "in.csv line 4: column 1 \"timestamp\": 2010-10-01 00:00 comes before 2010-10-01 01:00 of "
       "line 3: rows out of order"},
      {h + r0 + r1 + r1, "",
       "in.csv line 4: column 1 \"timestamp\": 2010-10-01 01:00 repeats the timestamp of line 3"},
      {h + r0 + r1 + "2010-10-01 03:00,1,0,2,50\n", "",
       "in.csv line 4: column 1 \"timestamp\": 2010-10-01 03:00 comes 2 h after 2010-10-01 01:00 "
       "of line 3, the step is 1 h: a gap in time"},
      {h + r0 + r1, "--dt 2",
       "in.csv line 3: column 1 \"timestamp\": 2010-10-01 01:00 comes 1 h after 2010-10-01 00:00 "
       "of line 2, the step is 2 h: an irregular step"},
      {h + r0 + "2010-10-01 01:00,1,,2,50\n", "",
       "in.csv line 3: column 3 \"p\": missing value (empty)"},
      {h + r0 + r1 + "2010-10-01 02:00,1,0,NA,50\n", "",
       "in.csv line 4: column 4 \"ws\": missing value \"NA\""},
      {h + "2010-10-01 00:00,NaN,0,2,50\n" + r1, "",
       "in.csv line 2: column 2 \"ta\": missing value \"NaN\""},
      {h + r0 + "2010-10-01 01:00,1,0,windy,50\n", "",
       "in.csv line 3: column 4 \"ws\": expected a number, found \"windy\""},
      {h + r0 + "2010-10-01 01:00,+-1,0,2,50\n", "",
       "in.csv line 3: column 2 \"ta\": expected a number, found \"+-1\""},
      {h + r0 + ",1,0,2,50\n", "", "in.csv line 3: column 1 \"timestamp\": missing value (empty)"},
      {h + "2010/10/01 00:00,1,0,2,50\n", "",
       "in.csv line 2: column 1 \"timestamp\": \"2010/10/01 00:00\" is not a timestamp YYYY-MM-DD "
       "HH:MM[:SS][Z|+HH:MM]"},
      {h + r0 + "2010-02-30 00:00,1,0,2,50\n", "",
       "in.csv line 3: column 1 \"timestamp\": \"2010-02-30 00:00\" is not a timestamp YYYY-MM-DD "
       "HH:MM[:SS][Z|+HH:MM]"},
      {h + r0 + "2010-10-01 01:00,1,0,2\n", "",
       "in.csv line 3: the row has 4 columns, the header 5"},
      {"timestamp,ta,p_inch,ws,rh\n" + r0 + r1, "",
       "in.csv line 1: column 3 \"p_inch\": unknown unit \"inch\" of precipitation (known: mm, m, "
       "mm/h, mm/hr)"},
      {"timestamp,ta_F,p,ws,rh\n" + r0 + r1, "",
       "in.csv line 1: column 2 \"ta_F\": unknown unit \"F\" of air temperature (known: C, degC, "
       "deg_C, \xC2\xB0"
       "C, celsius, Deg C, K, kelvin)"},
      {"timestamp,ta,p,ws,rh,snow_depth\n", "",
       "in.csv line 1: column 6 \"snow_depth\": unknown column (name it with --columns "
       "\"snow_depth=QUANTITY\" or leave it out with --ignore \"snow_depth\")"},
      {"timestamp;ta;p;ws;rh\n", "",
       "in.csv line 1: the header row holds no comma: the columns must be separated by commas"},
      {"timestamp,ta,p,ws,rh,\n", "", "in.csv line 1: column 6 has no name (a comma too many?)"},
      {"timestamp,ta,p,ws,rh\n", "--columns Tair=ta",
       "in.csv line 1: unknown column \"Tair\" in --columns: the header has none"},
      {"timestamp,ta,p,ws,Hum\n", "--columns Hum=moisture",
       "in.csv line 1: column 5 \"Hum\" (\"moisture\" in --columns): unknown quantity"},
      {"timestamp,ta,p,rh\n", "",
       "in.csv line 1: no wind speed column (ws, wind, wind_speed, windspeed, ws_ms)"},
      {"timestamp,ta,p,ws,rh,temperature\n", "",
       "in.csv line 1: column 6 \"temperature\": a second air temperature column (the first is "
       "column 2 \"ta\")"},
      {"time_utc,ta,p,ws,rh\n", "",
       "in.csv line 1: column 1 \"time_utc\": a timestamp column takes no unit, found \"utc\""},
      {"timestamp,ta,p,ws,rh_%\n", "--rh fraction",
       "in.csv line 1: column 5 \"rh_%\": the header says percent, --rh says fraction"},
      {h + r0 + r1, "--rh fraction",
       "in.csv line 2: column 5 \"rh\": relative humidity 50 read as a fraction is above 1.5: the "
       "column holds percent (give --rh percent or name the column rh_%)"},
      // Unlabelled and decided by its first value, 0.9: a fraction, which 50 cannot be.
      {h + "2010-10-01 00:00,1,0,2,0.9\n" + r1, "",
       "in.csv line 3: column 5 \"rh\": relative humidity 50 read as a fraction is above 1.5: the "
       "column holds percent (give --rh percent or name the column rh_%)"},
      {"", "", "in.csv: empty: no header row"},
      {h, "", "in.csv: no data rows after the header"},
      {h + r0, "", "in.csv line 2: a single data row: give its step with --dt"},
      {h + r0 + "2010-10-03 00:00,1,0,2,50\n", "",
       "in.csv line 3: column 1 \"timestamp\": the first two rows are 48 h apart; the step must be "
       "at most 24 h"},
      {h + r0 + "2010-10-01 00:10,1,0,2,50\n", "",
       "in.csv line 2: column 1 \"timestamp\": the daily temperature range cannot be filled: time "
       "step " +
           ten_minutes + " h gives 144 readings per day; dtr takes 1 to 96"},
      {h + "2010-10-01 00:00,1,0,2,50\n2010-10-01 00:00\"x\",1,0,2,50\n", "",
       "in.csv line 3: column 1 \"timestamp\": \"2010-10-01 00:00\"x\"\" is not a timestamp "
       "YYYY-MM-DD HH:MM[:SS][Z|+HH:MM]"},
      {h + "\"2010-10-01 00:00,1,0,2,50\n", "",
       "in.csv line 2: column 1: a quote opened and not closed on its line"},
      {h + r0 + r1, "--foo",
       "command line: unknown option --foo (csv2forcing --help shows the usage)"},
      {h + r0 + r1, "--dt one",
       "command line: --dt takes a number, found \"one\" (csv2forcing --help shows the usage)"},
      {h + r0 + r1, "--u0 +-1",
       "command line: --u0 takes a number, found \"+-1\" (csv2forcing --help shows the usage)"},
      {h + r0 + r1, "--dt 25",
       "command line: --dt takes a step above 0 and at most 24 hours (csv2forcing --help shows the "
       "usage)"},
      {h + r0 + r1, "--nskip 1.5",
       "command line: --nskip takes an integer, found \"1.5\" (csv2forcing --help shows the "
       "usage)"},
      {h + r0 + r1, "--rh maybe",
       "command line: --rh takes percent, fraction or auto, found \"maybe\" (csv2forcing --help "
       "shows the usage)"},
      {h + r0 + r1, "--columns Tair",
       "command line: --columns takes HEADER=QUANTITY[_UNIT] pairs separated by commas, found "
       "\"Tair\" (csv2forcing --help shows the usage)"},
  };
  for (const Case& c : cases) {
    Folder dir;
    const Outcome r = convert(dir, c.csv, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "csv2forcing: " + c.message + "\n");
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"in.csv"}) << c.message;
  }
}

TEST(Csv2forcing, UnopenableFilesAreNamed) {
  Folder dir;
  dir.write("in.csv",
            std::string(HEADER) + "2010-10-01 00:00,1,0,2,50\n2010-10-01 01:00,1,0,2,50\n");
  struct Case {
    const char *args, *message;
  };
  for (const auto& c : {
           Case{"missing.csv out.dat",
                "csv2forcing: missing.csv: cannot open: No such file or directory\n"},
           Case{"in.csv nodir/out.dat",
                "csv2forcing: nodir/out.dat: cannot create: No such file or directory\n"},
           Case{"in.csv ./in.csv",
                "csv2forcing: command line: the output ./in.csv is the input file\n"},
           Case{"in.csv",
                "csv2forcing: command line: expected an input CSV and an output forcing file, "
                "found 1 file "
                "name (csv2forcing --help shows the usage)\n"},
       }) {
    const Outcome r = dir.run(CSV2FORCING, c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, c.message);
  }
  EXPECT_FALSE(dir.exists("out.dat"));
  EXPECT_EQ(dir.read("in.csv"),
            std::string(HEADER) + "2010-10-01 00:00,1,0,2,50\n2010-10-01 01:00,1,0,2,50\n");
}

// A fault after whole days: six-hourly rows, day 1 would go out once day 2 is
// whole, and line 10 (the first row of day 3) is missing its temperature. The
// forcing file of an earlier conversion stays as it was, and no temporary
// file is left.
TEST(Csv2forcing, ALaterFaultLeavesAnEarlierForcingFileAsItWas) {
  std::string csv = HEADER;
  for (int d = 1; d <= 3; ++d)
    for (int h = 0; h < 24; h += 6)
      csv += "2010-10-0" + std::to_string(d) + " " + (h < 10 ? "0" : "") + std::to_string(h) +
             ":00," + (d == 3 ? "" : std::to_string(h / 6)) + ",0,2,50\n";
  Folder dir;
  dir.write("out.dat", "the forcing of an earlier conversion\n");
  const Outcome r = convert(dir, csv);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "csv2forcing: in.csv line 10: column 2 \"ta\": missing value (empty)\n");
  EXPECT_EQ(dir.read("out.dat"), "the forcing of an earlier conversion\n");
  EXPECT_EQ(files_in(dir), (std::vector<std::string>{"in.csv", "out.dat"}));
}

TEST(Csv2forcing, HelpAndVersion) {
  Folder dir;
  const Outcome help = dir.run(CSV2FORCING, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: csv2forcing [options] input.csv output.dat\n"))
      << help.out;
  EXPECT_NE(help.out.find("docs/csv2forcing.md"), std::string::npos);
  for (const char* option :
       {"--dt", "--stamp", "--u0", "--w0", "--tausn0", "--ts0", "--nskip", "--condmethod",
        "--iqgopt", "--rh", "--columns", "--ignore", "--missing", "--time-format", "--timezone",
        "--fill", "--max-gap", "--wind-height"})
    EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
  const Outcome version = dir.run(CSV2FORCING, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("csv2forcing ")) << version.out;
}

#ifdef DTR
// dtr reads csv2forcing's output and writes it back unchanged: the ranges are
// the ones dtr fills in.
TEST(Csv2forcing, OutputReadsBackThroughDtrUnchanged) {
  Folder dir;
  dir.write("station.csv", testing_support::slurp(EXAMPLE "/station.csv"));
  ASSERT_EQ(dir.run(CSV2FORCING, "station.csv forcing.dat").status, 0);
  const Outcome r = dir.run(DTR, "", "forcing.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, dir.read("forcing.dat"));
}
#endif

#ifdef SNOWPOINT
// The example station file converted and run through the point model with
// the example's site and measured shortwave and longwave (irad 2).
TEST(Csv2forcing, ExampleStationRunsInThePointModel) {
  Folder dir;
  for (const char* name : {"param.dat", "site.dat", "coef.dat"})
    dir.write(name, testing_support::slurp(std::string(EXAMPLE) + "/" + name));
  dir.write("master.txt", "forcing.dat point.out param.dat site.dat coef.dat\n2\n");
  dir.write("station.csv", testing_support::slurp(EXAMPLE "/station.csv"));
  const Outcome c = dir.run(CSV2FORCING, "station.csv forcing.dat");
  ASSERT_EQ(c.status, 0) << c.err;

  const Outcome r = dir.run(SNOWPOINT, "master.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("TOTAL MASS BALANCE ERROR ="), std::string::npos) << r.out;
  std::vector<float> v;
  for (const auto& w : words_of(dir.read("point.out"))) v.push_back(std::stof(w));
  ASSERT_EQ(v.size(), 96u * 36u);  // four days of hourly rows, 36 numbers a step
  auto at = [&](int step, int value) { return v[step * 36 + value - 1]; };
  // First row: rh 72 % -> "RH" 0.72; lw_in 186 W/m2 -> "Qli(kJ/m2/hr)" 669.6.
  EXPECT_FLOAT_EQ(at(0, 10), 0.72f);
  EXPECT_FLOAT_EQ(at(0, 12), 669.6f);
  // 2 December 10:00, step 35: 2.5 mm in the hour -> "P(m/hr)" 0.0025.
  EXPECT_FLOAT_EQ(at(34, 8), 0.0025f);
  // "CumP(m)" at the end: the 14.5 mm of the file.
  EXPECT_NEAR(at(95, 29), 0.0145f, 1e-6f);
}
#endif
