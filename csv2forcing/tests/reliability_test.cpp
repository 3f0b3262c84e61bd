// csv2forcing on what once ran with status 0 and a wrong forcing file, left a
// partial file behind, flooded the terminal or took three tries: a logger's
// -9999 and other missing-value codes, a gap late in the file, a huge token
// with control bytes, headers written out in words, a logger's record number
// column, old Mac line ends; the summary of a good conversion, and a
// conversion stopped by a signal.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "csv2forcing_run.hpp"
#include "folder.hpp"

using testing_support::Folder;
using testing_support::Outcome;

namespace {

const std::string HEADER = "timestamp,ta,p,ws,rh\n";
const std::string R2 = "2010-12-01 00:00,1,0,2,50\n", R3 = "2010-12-01 01:00,2,0,2,50\n";

TEST(Csv2forcingReliability, FaultsLeaveNoForcingFileAndQuoteAtMost40Characters) {
  const std::string junk =
      "\x1b[2J" + std::string(100000, 'x');  // a terminal's clear-screen, then 100 kB
  struct Case {
    const char* what;
    std::string csv, args, err;  // err: the whole message after "csv2forcing: "
  };
  const Case cases[] = {
      {"a logger's -9999", HEADER + R2 + "2010-12-01 01:00,-9999,0,2,50\n", "",
       "in.csv line 3: column 2 \"ta\": missing value \"-9999\""},
      {"-9999 written as a real", HEADER + R2 + "2010-12-01 01:00,1,0,-9999.0,50\n", "",
       "in.csv line 3: column 4 \"ws\": missing value \"-9999.0\""},
      {"a code of --missing", HEADER + R2 + "2010-12-01 01:00,1,-999,2,50\n", "--missing -999,NULL",
       "in.csv line 3: column 3 \"p\": missing value \"-999\""},
      {"a code of --missing in other case", HEADER + R2 + "2010-12-01 01:00,1,0,2,null\n",
       "--missing=-999,NULL", "in.csv line 3: column 5 \"rh\": missing value \"null\""},
      {"the same code as another number", HEADER + R2 + "2010-12-01 01:00,1,-999.0,2,50\n",
       "--missing -999", "in.csv line 3: column 3 \"p\": missing value \"-999.0\""},
      // a missing hour after hours of good rows: nothing of them is left behind
      {"a gap at line 6",
       HEADER + R2 + R3 +
           "2010-12-01 02:00,1,0,2,50\n2010-12-01 03:00,1,0,2,50\n"
           "2010-12-01 05:00,1,0,2,50\n",
       "",
       "in.csv line 6: column 1 \"timestamp\": 2010-12-01 05:00 comes 2 h after 2010-12-01 03:00 "
       "of line 5, the step "
       "is 1 h: a gap in time"},
      {"a huge token with control bytes", HEADER + R2 + "2010-12-01 01:00," + junk + ",0,2,50\n",
       "",
       "in.csv line 3: column 2 \"ta\": expected a number, found \"\\x1b[2J" +
           std::string(36, 'x') + "...\""},
      {"a huge header name", "timestamp,ta,p,ws,rh," + junk + "\n" + R2 + R3, "",
       "in.csv line 1: column 6 \"\\x1b[2J" + std::string(36, 'x') +
           "...\": unknown column (name it with --columns \"\\x1b[2J" + std::string(36, 'x') +
           "...=QUANTITY\" or leave it out with --ignore \"\\x1b[2J" + std::string(36, 'x') +
           "...\")"},
      {"a huge option value", HEADER + R2 + R3, "--dt " + std::string(100, '9') + "x",
       "command line: --dt takes a number, found \"" + std::string(40, '9') +
           "...\" (csv2forcing --help shows the usage)"},
      {"a logger's record number", "TIMESTAMP,RECORD,ta,p,ws,rh\n2010-12-01 00:00,1,1,0,2,50\n", "",
       "in.csv line 1: column 2 \"RECORD\": unknown column (name it with --columns "
       "\"RECORD=QUANTITY\" or leave it "
       "out with --ignore \"RECORD\")"},
      {"--ignore naming no column", HEADER + R2 + R3, "--ignore RECORD",
       "in.csv line 1: unknown column \"RECORD\" in --ignore: the header has none"},
  };
  for (const Case& c : cases) {
    Folder dir;
    dir.write("in.csv", c.csv);
    const Outcome r = dir.run(CSV2FORCING, c.args + " in.csv out.dat");
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "csv2forcing: " + c.err + "\n") << c.what;
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"in.csv"}) << c.what;
  }
}

// Header names as loggers and spreadsheets write them out, a record number
// column left out, old Mac line ends: the forcing file, and the summary line.
// Two hours of 0.5 mm at -2 and -3 C, wind 2 m/s, 80 %: records
// "-2 5e-04 2 0.8 1 0 0 0 0" and "-3 ..." (0.0005 m/hr in its shortest form), the
// range of their one day 1 C.
TEST(Csv2forcingReliability, HeadersInWordsAndExtraColumnsAreRead) {
  struct Case {
    const char* what;
    std::string csv, args;
  };
  const std::string rows = "2010-12-01 00:00,1,-2,0.5,2,80\n2010-12-01 01:00,2,-3,0.5,2,80\n";
  const Case cases[] = {
      {"names in words with their units",
       "TIMESTAMP,RECORD,Air temperature (\xC2\xB0"
       "C),Precipitation (mm),Wind speed (m/s),Relative humidity (%)\n" +
           rows,
       "--ignore record"},
      {"underscores and brackets",
       "timestamp,record,air_temperature [C],precipitation_mm,wind_speed m/s,rh_%\n" + rows,
       "--ignore RECORD"},
      {"CR line ends",
       "timestamp,record,ta_C,p_mm,ws_m/s,rh_%\r2010-12-01 00:00,1,-2,0.5,2,80\r"
       "2010-12-01 01:00,2,-3,0.5,2,80\r",
       "--ignore RECORD"},
  };
  for (const Case& c : cases) {
    Folder dir;
    dir.write("in.csv", c.csv);
    const Outcome r = dir.run(CSV2FORCING, c.args + " in.csv out.dat");
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(dir.read("out.dat"),
              "12 1 2010 0 1 0 0 0 -9999\n0 4 1\n-2 5e-04 2 0.8 1 0 0 0 0\n"
              "-3 5e-04 2 0.8 1 0 0 0 0\n")
        << c.what;
    EXPECT_EQ(
        r.out,
        "out.dat: 2 steps of 1 h from 2010-12-01 00:00 to 2010-12-01 02:00; radiation: irad 0 "
        "(estimated)\n")
        << c.what;
  }
}

// The summary names the radiation options the columns serve: shortwave gives
// irad 1, with longwave also 2, net radiation 3, a ground flux iqgopt 2.
TEST(Csv2forcingReliability, TheSummarySaysWhichOptionsTheColumnsServe) {
  struct Case {
    const char* extra;  // columns beyond the required ones
    const char* options;
  };
  for (const auto& [extra, options] : {
           Case{"", "radiation: irad 0 (estimated)"},
           {",sw_in", "radiation: irad 0 (estimated), 1 (measured shortwave)"},
           {",sw_in,lw_in",
            "radiation: irad 0 (estimated), 1 and 2 (measured shortwave, and longwave)"},
           {",qnet,qg",
            "radiation: irad 0 (estimated), 3 (measured net radiation); ground heat flux: iqgopt 2 "
            "(measured)"},
       }) {
    const int n =
        static_cast<int>(std::count(extra, extra + std::char_traits<char>::length(extra), ','));
    std::string values;
    for (int k = 0; k < n; ++k) values += ",100";
    Folder dir;
    // Three-hourly rows over a day and a half: 12 steps of 3 h from midnight.
    std::string csv = "timestamp,ta,p,ws,rh" + std::string(extra) + "\n";
    for (int h = 0; h < 36; h += 3)
      csv += "2010-12-0" + std::to_string(1 + h / 24) + " " + (h % 24 < 10 ? "0" : "") +
             std::to_string(h % 24) + ":00,1,0,2,50" + values + "\n";
    dir.write("in.csv", csv);
    const Outcome r = dir.run(CSV2FORCING, "in.csv out.dat");
    ASSERT_EQ(r.status, 0) << extra << ": " << r.err;
    EXPECT_EQ(r.out,
              std::string("out.dat: 12 steps of 3 h from 2010-12-01 00:00 to 2010-12-02 12:00; ") +
                  options + "\n");
  }
}

// A forcing file that a conversion replaces keeps its permissions, and one
// named through a symbolic link is replaced where the link points, the link
// kept (as a redirection of the shell writes through it); the renamed
// temporary file once took the link's place and the default permissions.
TEST(Csv2forcingReliability, AReplacedForcingFileKeepsItsLinkAndPermissions) {
  namespace fs = std::filesystem;
  // Two rows of the first day, 1 and 2 C: the input ends inside the day, which
  // takes its own maximum less minimum, 1, as its range.
  const std::string forcing =
      "12 1 2010 0 1 0 0 0 -9999\n0 4 1\n1 0 2 0.5 1 0 0 0 0\n"
      "2 0 2 0.5 1 0 0 0 0\n";
  Folder dir;
  fs::create_directory(dir.path("data"));
  dir.write("data/site.dat", "an earlier forcing file\n");
  fs::permissions(dir.path("data/site.dat"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("data/site.dat", dir.path("out.dat"));
  const Outcome r = convert(dir, HEADER + R2 + R3);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir.path("out.dat")));
  EXPECT_EQ(dir.read("data/site.dat"), forcing);
  EXPECT_EQ(fs::status(dir.path("data/site.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(files_in(dir), (std::vector<std::string>{"data", "in.csv", "out.dat"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("data")), fs::directory_iterator()), 1);
}

// The CSV is a named pipe, and the signal comes before its first row: the
// conversion stops at its next row and leaves the old forcing file as it was.
TEST(Csv2forcingReliability, ASignalLeavesNoPartialForcingFile) {
  Folder dir;
  std::string csv = HEADER;
  for (int h = 0; h < 24; ++h)
    csv += "2010-12-01 " + std::string(h < 10 ? "0" : "") + std::to_string(h) + ":00,1,0,2,50\n";
  dir.write("rows.csv", csv);
  dir.write("out.dat", "an earlier forcing file\n");
  EXPECT_EQ(dir.signal_before_input("'" CSV2FORCING "' in.csv out.dat > summary.txt 2> err.txt",
                                    "in.csv", "INT", "rows.csv"),
            130);
  EXPECT_EQ(dir.read("err.txt"),
            "csv2forcing: interrupted by SIGINT at line 4 of in.csv: nothing written, out.dat is "
            "as it was\n");
  EXPECT_EQ(dir.read("out.dat"), "an earlier forcing file\n");
  EXPECT_EQ(dir.read("summary.txt"), "");
  EXPECT_EQ(files_in(dir), (std::vector<std::string>{"err.txt", "in.csv", "out.dat", "rows.csv",
                                                     "signal.sh", "status", "summary.txt"}));
}

}  // namespace
