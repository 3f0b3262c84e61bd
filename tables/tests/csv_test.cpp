// The converters' CSV tables (--csv), run as a user runs them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "folder.hpp"
#include "point_fixture.hpp"
#include "real.hpp"
#include "text.hpp"

using testing_support::Folder;
using testing_support::lines_of;
using testing_support::words_of;

namespace {

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

struct Program {
  const char* path;
  int values;
  const char* first_labels;  // the header's start after "time,"
  const char* last_label;
};
const Program PROGRAMS[] = {
    {POINTTABLE, 36, "Year,Month,Day,Hour,ATF-BC,HRI,Ta(C),P(m/hr)", "MassError(m)"},
    {BASINTABLE, 29, "Year,Month,Day,Hour,surfacewaterinput,snowevaporation", "qnetob(kj/m2/hr)"},
    {BASINFULLTABLE, 44, "Year,Month,Day,Hour,ATF-BC,HRI,Ta(C),P(m/hr)", "BaSub"},
};

// k / 10 with one decimal: "0.5", "1.0".
std::string tenth(int k) {
  std::string t = std::to_string(k / 10);
  t += '.';
  t += std::to_string(k % 10);
  return t;
}

// A record of n values stamped 2011-01-15 at `hour`, the others k = 5..n
// written as k / 10 with one decimal, wrapped over lines of seven.
std::string record(int n, const std::string& hour) {
  std::string r = "2011 1\n15 " + hour;
  for (int k = 5; k <= n; ++k) {
    r += k % 7 ? ' ' : '\n';
    r += tenth(k);
  }
  return r + "\n";
}

TEST(CsvTables, HeaderIsTimeAndTheLabelsThenOneRowPerRecord) {
  for (const auto& p : PROGRAMS) {
    Folder dir;
    dir.write("in.txt", record(p.values, "1") + record(p.values, "1.5"));
    const auto r = dir.run(p.path, "--csv in.txt out.csv");
    ASSERT_EQ(r.status, 0) << p.path << r.err;
    const std::vector<std::string> rows = lines_of(dir.read("out.csv"));
    ASSERT_EQ(rows.size(), 3u) << p.path;
    const std::vector<std::string> labels = split(rows[0], ',');
    ASSERT_EQ(labels.size(), size_t(p.values) + 1) << rows[0];
    EXPECT_EQ(rows[0].rfind(std::string("time,") + p.first_labels, 0), 0u) << rows[0];
    EXPECT_EQ(labels.back(), p.last_label);
    // The values in their shortest text: 0.5, 0.6, ..., 0.9, 1, 1.1, ...
    std::string values;
    for (int k = 5; k <= p.values; ++k) {
      values += ',';
      values += k % 10 ? tenth(k) : std::to_string(k / 10);
    }
    EXPECT_EQ(rows[1], "2011-01-15T01:00:00,2011,1,15,1" + values);
    EXPECT_EQ(rows[2], "2011-01-15T01:30:00,2011,1,15,1.5" + values);
  }
}

TEST(CsvTables, EmptyInputGivesTheHeaderAlone) {
  Folder dir;
  dir.write("in.txt", "");
  ASSERT_EQ(dir.run(BASINTABLE, "in.txt --csv out.csv").status, 0);
  EXPECT_EQ(lines_of(dir.read("out.csv")).size(), 1u);
  EXPECT_EQ(dir.read("out.csv").back(), '\n');
}

// Values go out as the shortest text that reads back as the same 4-byte real
// (not the six digits of the plain table): the model's own text.
TEST(CsvTables, ValuesAreTheShortestTextOfTheReal) {
  struct Case {
    const char* token;
    const char* want;
  };
  // 3.14159265 is no 4-byte real: the nearest one is written 3.1415927; 1e-50
  // lies below the smallest one and reads as 0. An 8-byte build keeps both.
  constexpr bool wide = sizeof(real) == 8;
  for (const auto& [token, want] : {Case{"0.1", "0.1"},
                                    {"3.14159265", wide ? "3.14159265" : "3.1415927"},
                                    {"123456.7", "123456.7"},
                                    {"1e-05", "1e-05"},
                                    {"-0", "-0"},
                                    {"2.5E+3", "2500"},
                                    {"1e-50", wide ? "1e-50" : "0"}}) {
    Folder dir;
    std::string input = "2011 1 15 1";
    for (int k = 5; k <= 29; ++k) input += std::string(" ") + token;
    dir.write("in.txt", input + "\n");
    ASSERT_EQ(dir.run(BASINTABLE, "--csv in.txt out.csv").status, 0) << token;
    const std::vector<std::string> row = split(lines_of(dir.read("out.csv"))[1], ',');
    ASSERT_EQ(row.size(), 30u);
    EXPECT_EQ(row[5], want) << token;
    EXPECT_EQ(row[29], want) << token;
  }
}

TEST(CsvTables, TimeZoneOptions) {
  struct Case {
    const char* options;
    const char* time;
  };
  for (const auto& [options, time] : {Case{"--csv", "2011-01-15T01:30:00"},
                                      {"--csv --utc-offset 1", "2011-01-15T01:30:00+01:00"},
                                      {"--utc-offset=-05:00 --csv", "2011-01-15T01:30:00-05:00"},
                                      {"--csv --longitude 7.5", "2011-01-15T01:00:00Z"}}) {
    Folder dir;
    dir.write("in.txt", record(36, "1.5"));
    const auto r = dir.run(POINTTABLE, std::string(options) + " in.txt out.csv");
    ASSERT_EQ(r.status, 0) << options << r.err;
    EXPECT_EQ(lines_of(dir.read("out.csv"))[1].substr(0, std::string(time).size() + 1),
              std::string(time) + ",")
        << options;
  }
}

// A cut-short last record makes no row: the whole records are written, and
// the message says how many values the last one holds.
TEST(CsvTables, FaultsStopWithAMessageAndKeepTheWholeRecords) {
  // A record is six lines: its 29th value is on line 6, and a second one's on line 11.
  struct Case {
    std::string input, args, message;
    size_t rows;
  };
  const std::string one = record(29, "1"), two = record(29, "2");
  for (const auto& [input, args, message, rows] : {
           Case{one + two + "2011 1 15 3 4 5\n", "--csv in.txt out.csv",
                "basintable: in.txt: the last record is cut short after 6 of its 29 values (an "
                "interrupted model run? a full disk?); the table ends with the 2 whole records "
                "before it",
                2},
           {one + "2011 13 15 3" + one.substr(11), "--csv in.txt out.csv",
            "basintable: in.txt line 11: record 2: Year 2011, Month 13, Day 15, Hour 3 is no date "
            "and time: the file is no output of the model this program converts",
            1},
           {one + "2011 1 15 windy\n", "--csv in.txt out.csv",
            "basintable: in.txt line 7: expected a real number, found \"windy\" (not a number)", 1},
           {one, "--utc-offset 1 in.txt out.csv",
            "basintable: command line: --utc-offset and --longitude give the time zone of the "
            "--csv time column",
            0},
           {one, "--csv --utc-offset 1 --longitude 7 in.txt out.csv",
            "basintable: command line: give --utc-offset or --longitude, not both", 0},
           {one, "--csv in.txt out.csv --longitude",
            "basintable: command line: --longitude needs a longitude in degrees after it", 0},
       }) {
    Folder dir;
    dir.write("in.txt", input);
    const auto r = dir.run(BASINTABLE, args);
    EXPECT_EQ(r.status, 1) << message;
    EXPECT_EQ(r.err, message + "\n");
    if (rows > 0) {
      EXPECT_EQ(lines_of(dir.read("out.csv")).size(), rows + 1) << message;
    }
  }
}

// The input is a named pipe, and the signal comes before its first value:
// the conversion ends after its first whole record, which the table holds.
TEST(CsvTables, ASignalEndsTheConversionAfterAWholeRow) {
  Folder dir;
  std::string records;
  for (int k = 0; k < 100; ++k)  // hours 1, 1.2, 1.4, ... 20.8
    records += record(29, std::to_string(1 + k / 5) + "." + std::to_string(2 * (k % 5)));
  dir.write("records.txt", records);
  EXPECT_EQ(dir.signal_before_input("'" BASINTABLE "' --csv x.out x.csv 2> err.txt", "x.out",
                                    "TERM", "records.txt"),
            143);
  EXPECT_EQ(dir.read("err.txt"),
            "basintable: interrupted by SIGTERM after record 1 of x.out: x.csv holds the rows up "
            "to it, whole\n");
  const std::vector<std::string> rows = lines_of(dir.read("x.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].substr(0, 20), "2011-01-15T01:00:00,");
}

#ifdef SNOWPOINT
// snowpoint's own output: one row per step, the values the very text the
// model wrote, the time its stamp.
TEST(CsvTables, PointOutputKeepsTheModelsNumbers) {
  Folder dir;
  // Five hourly steps from 23 March 2003, 21 h: stamped 22 h, 23 h, then 0,
  // 1 and 2 h of 24 March.
  ASSERT_EQ(testing_support::run_five_point_steps(dir, SNOWPOINT, POINT_FIXTURE).status, 0);
  ASSERT_EQ(dir.run(POINTTABLE, "--csv point.out point.csv").status, 0);
  const std::vector<std::string> model = words_of(dir.read("point.out"));
  const std::vector<std::string> rows = lines_of(dir.read("point.csv"));
  ASSERT_EQ(model.size(), 5u * 36);
  ASSERT_EQ(rows.size(), 6u);
  const char* times[] = {"2003-03-23T22:00:00", "2003-03-23T23:00:00", "2003-03-24T00:00:00",
                         "2003-03-24T01:00:00", "2003-03-24T02:00:00"};
  for (size_t step = 0; step < 5; ++step) {
    const std::vector<std::string> row = split(rows[step + 1], ',');
    ASSERT_EQ(row.size(), 37u);
    EXPECT_EQ(row[0], times[step]);
    for (size_t k = 0; k < 36; ++k) EXPECT_EQ(row[k + 1], model[step * 36 + k]) << step << " " << k;
  }
}
#endif

}  // namespace
