// Every bad input ends the run with a message naming the file (and the line
// and value where there is one) and a non-zero status. A failure before the
// output file is opened leaves no output file; a failure in the middle of the
// run keeps every record already written.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "snowpoint_run.hpp"

namespace {

// The first header statement alone: month, day, year, hour, dt, then the four initial state
// values. The second statement (nskip, condmethod, iqgopt) is left out, so a case that uses HEADER
// appends its own, such as "0 4 1\n" to skip nothing. Without it the first record would be read as
// the second header statement.
const std::string HEADER = "3 23 2003 2 1 -2000 0.2 0 -5\n";
// Nine values in the order of RecordIndex: air at -4 C, no precipitation, wind 2 m/s, humidity
// 0.7, and so on. The newline belongs to the string, so records can be joined directly; code that
// wants more text on the same line has to cut it off first.
const std::string RECORD = "-4 0 2 0.7 10 0 -200 2 800\n";

// Joins n copies of RECORD, one a line, so a line number in a message can be worked out by
// counting from the header.
std::string records(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += RECORD;
  return text;
}

// A number beyond the largest real of the build (of type SNOW_REAL).
const std::string BEYOND_REAL = sizeof(SNOW_REAL) == sizeof(float) ? "1e39" : "1e309";

// The table fills this struct by position, so a case that sets args or input must also spell out
// lines_kept, even when it is the default -1. The spoil function changes a fresh copy of a working
// set of inputs just before the run.
struct Case {
  const char* name;
  std::function<void(const Scratch&)> spoil;
  std::vector<std::string> message;  // parts the message must hold
  int lines_kept = -1;               // -1: no output file; otherwise its line count
  const char* args = "master.txt";
  const char* input = "";  // standard input
};

// Replaces the whole master file with two lines: the names, in the order forcing, output,
// parameter, site, coefficient, and then irad 0. The names are passed as they stand, so one that
// contains a slash needs its own quotes.
void master_names(const Scratch& s, const std::string& names) {
  s.write("master.txt", names + "\n0\n");
}
// Returns a function for the case table instead of changing a file now, because the scratch folder
// does not exist until the loop reaches the case. It captures by value, since line and text are
// gone by then. The other lines of param.dat keep their values.
auto param_line(int line, const std::string& text) {
  return [=](const Scratch& s) { s.set_line("param.dat", line, text); };
}
// Replaces the whole forcing file, so the text must bring both header statements as well as the
// records, unless their absence is what the case is about.
auto forcing(const std::string& text) {
  return [=](const Scratch& s) { s.write("forcing.dat", text); };
}
// Leaves the file in place with no content, so that opening it succeeds and the failure comes from
// reading the first value.
auto empty(const std::string& name) {
  return [=](const Scratch& s) { s.write(name, ""); };
}
// A header with this date (month day year hour), dt 1, and two records.
auto header_date(const std::string& date) {
  return forcing(date + " 1 -2000 0.2 0 -5\n0 4 1\n" + records(2));
}
auto master_irad(int irad) {
  return [=](const Scratch& s) { s.set_line("master.txt", 6, std::to_string(irad)); };
}

TEST(BadInput, EndsWithAMessageAndKeepsWhatWasWritten) {
  const std::vector<Case> cases = {
      // missing files
      {"master", [](const Scratch&) {}, {"absent.txt"}, -1, "absent.txt"},
      {"parameter file",
       [](const Scratch& s) {
         // Just one of the five names is wrong, so the message has to come from opening that file.
         master_names(s, "forcing.dat point.out nothere.dat site.dat coef.dat");
       },
       {"nothere.dat"}},
      {"site file",
       [](const Scratch& s) {
         master_names(s, "forcing.dat point.out param.dat nothere.dat coef.dat");
       },
       {"nothere.dat"}},
      {"coefficient file",
       [](const Scratch& s) {
         master_names(s, "forcing.dat point.out param.dat site.dat nothere.dat");
       },
       {"nothere.dat"}},
      {"forcing file",
       [](const Scratch& s) {
         // The output name is valid here, yet no point.out may appear: the forcing file has to be
         // opened before the output file is created.
         master_names(s, "nothere.dat point.out param.dat site.dat coef.dat");
       },
       {"nothere.dat"}},
      {"no answer at the prompt",
       [](const Scratch&) {},
       {"standard input", "no master file name"},
       -1,
       "",
       ""},
      {"typed name of an empty master",
       empty("master.txt"),
       {"master.txt", "forcing file name"},
       -1,
       "",
       "master.txt\n"},
      {"empty answer at the prompt",
       [](const Scratch&) {},
       {"standard input", "empty"},
       -1,
       "",
       "  \n"},
      // empty files
      {"empty master", empty("master.txt"), {"master.txt", "forcing file name"}},
      {"empty parameter file", empty("param.dat"), {"param.dat", "0 of 22"}},
      {"empty site file", empty("site.dat"), {"site.dat", "0 of 5"}},
      {"empty coefficient file", empty("coef.dat"), {"coef.dat", "0 of 2"}},
      {"empty forcing file", empty("forcing.dat"), {"forcing.dat", "header"}},
      // a binary file where text belongs
      {"binary forcing file",
       forcing(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20)),
       {"forcing.dat", "line 1", "expected an integer"}},
      // names and lines beyond what is read
      {"file name longer than 200 characters",
       [](const Scratch& s) {
         // One character over the limit of 200.
         master_names(s, std::string(201, 'f') + " point.out param.dat site.dat coef.dat");
       },
       {"master.txt", "line 1", "longer than 200"}},
      {"a number of 100000 digits",
       forcing(HEADER + "0 4 1\n" + RECORD + "-4 0 2 0.7 " + std::string(100000, '9') +
               " 0 -200 2 800\n"),
       {"forcing.dat", "line 4", "record 2", "out of range", "999..."},
       3},
      // the master file
      {"unquoted slash in a name",
       [](const Scratch& s) {
         // In list-directed input an unquoted slash ends the statement. The forcing name is
         // therefore read as "data" and the output name is the first one left without a value,
         // which is why the message names it.
         master_names(s, "data/forcing.dat point.out param.dat site.dat coef.dat");
       },
       {"master.txt", "output file name", "quoted"}},
      {"master ends before irad",
       [](const Scratch& s) {
         // All five names are there but the line for irad is not, so the names are accepted and
         // the next read meets the end of the file.
         s.write("master.txt", "forcing.dat point.out param.dat site.dat coef.dat\n");
       },
       {"master.txt", "irad"}},
      {"master ends inside the names",
       [](const Scratch& s) { s.write("master.txt", "forcing.dat point.out param.dat\n"); },
       {"master.txt", "site-variable file name"}},
      // values that cannot be read, files that end too early
      {"word in the parameter file", param_line(7, "dense"), {"param.dat", "line 7", "dense"}},
      {"short parameter file",
       [](const Scratch& s) { s.write("param.dat", "3 -1 0.99 2.09 2 0.01 450 1700 0.05 20\n"); },
       {"param.dat"}},
      {"site file without slope line",
       [](const Scratch& s) { s.write("site.dat", "0 1 80000 2 0.1\n"); },
       {"site.dat"}},
      {"month 13 in the coefficient file",
       [](const Scratch& s) { s.write("coef.dat", "0.75 2\n13 10\n"); },
       {"coef.dat", "13"}},
      {"word in the header",
       forcing("3 23 2003 two 1 -2000 0.2 0 -5\n0 4 1\n" + records(2)),
       {"forcing.dat", "line 1", "two"}},
      {"forcing ends inside the header", forcing("3 23 2003 2 1\n"), {"forcing.dat", "header"}},
      {"forcing ends inside the second header statement",
       forcing(HEADER + "0 4\n"),
       {"forcing.dat", "header"}},
      {"word in a skipped record",
       forcing(HEADER + "3 4 1\n" + RECORD + "1 2 x 4 5 6 7\n" + records(3)),
       {"forcing.dat", "line 4", "record 2", "\"x\""}},
      {"forcing ends during the skip phase",
       forcing(HEADER + "5 4 1\n" + records(3)),
       {"forcing.dat", "skip phase", "record 4 of nskip = 5"}},
      // the time step and the header date
      {"dt 0",
       forcing("3 23 2003 2 0 -2000 0.2 0 -5\n0 4 1\n" + records(2)),
       {"forcing.dat", "line 1", "dt = 0"}},
      {"dt negative",
       forcing("3 23 2003 2 -1 -2000 0.2 0 -5\n0 4 1\n" + records(2)),
       {"forcing.dat", "dt = -1"}},
      {"dt over a day",
       forcing("3 23 2003 2 25 -2000 0.2 0 -5\n0 4 1\n" + records(2)),
       {"forcing.dat", "dt = 25"}},
      // 24 / 1e-30 steps do not make a history (found by fuzzing)
      {"dt too small to count its steps",
       forcing("3 23 2003 2 1e-30 -2000 0.2 0 -5\n0 4 1\n" + records(2)),
       {"forcing.dat", "line 1", "dt = 1e-30", "more than 86400 steps"}},
      // 24 / 0.0002 = 120000 steps of 0.72 s
      {"dt below a second",
       forcing("3 23 2003 2 0.0002 -2000 0.2 0 -5\n0 4 1\n" + records(2)),
       {"forcing.dat", "line 1", "dt = 2e-04",
        "more than 86400 steps in 24 hours (steps shorter than one second)"}},
      {"month 13 in the header",
       header_date("13 23 2003 2"),
       {"forcing.dat", "line 1", "month = 13"}},
      {"month 0 in the header", header_date("0 23 2003 2"), {"forcing.dat", "month = 0"}},
      {"month 0 in the coefficient file",
       [](const Scratch& s) { s.write("coef.dat", "0.75 2\n3 10\n0 12\n"); },
       {"coef.dat", "line 3", "month 0"}},
      // A monthly range that a -9999 turned into 329.8, one below 0; a clear
      // sky that lets through more than all of the sun; a negative exponent.
      {"a monthly range of 329.8",
       [](const Scratch& s) { s.write("coef.dat", "0.75 2\n3 10\n10 329.8\n"); },
       {"coef.dat line 3: the range of month 10 = 329.8: the mean diurnal temperature range of a "
        "month must be within 0 to 60 C"}},
      {"a monthly range of -500",
       [](const Scratch& s) { s.write("coef.dat", "0.75 2\n3 -500\n"); },
       {"coef.dat line 2: the range of month 3 = -500"}},
      {"bca above 1",
       [](const Scratch& s) { s.write("coef.dat", "1.5 2\n3 10\n"); },
       {"coef.dat line 1: bca = 1.5: the clear-sky transmission bca must be within 0 to 1"}},
      {"bcc below 0",
       [](const Scratch& s) { s.write("coef.dat", "0.75 -1\n3 10\n"); },
       {"coef.dat line 1: bcc = -1: the Bristow-Campbell exponent bcc must be within 0 to 10"}},
      {"31 April", header_date("4 31 2003 2"), {"forcing.dat", "line 1", "day = 31", "1 to 30"}},
      {"29 February of a common year",
       header_date("2 29 2003 2"),
       {"forcing.dat", "day = 29", "1 to 28"}},
      {"29 February 1900", header_date("2 29 1900 2"), {"forcing.dat", "day = 29", "1 to 28"}},
      {"day 0", header_date("3 0 2003 2"), {"forcing.dat", "day = 0"}},
      {"hour 24", header_date("3 23 2003 24"), {"forcing.dat", "line 1", "hour = 24"}},
      {"negative hour", header_date("3 23 2003 -0.5"), {"forcing.dat", "hour = -0.5"}},
      // carried day by day, this hour would keep the clock turning for ever
      {"huge hour", header_date("3 23 2003 1e30"), {"forcing.dat", "hour = 1e+30"}},
      {"nan in the header",
       forcing("3 23 2003 2 1 nan 0.2 0 -5\n0 4 1\n" + records(2)),
       {"forcing.dat", "line 1", "nan"}},
      // parameters that leave the physics undefined
      {"train equal to tsnow",
       param_line(1, "-1"),
       {"param.dat", "train (value 1) = -1", "tsnow (value 2) = -1"}},
      {"train below tsnow", param_line(1, "-3"), {"param.dat", "train (value 1) = -3"}},
      {"zo zero", param_line(6, "0"), {"param.dat", "zo (value 6) = 0"}},
      {"z equal to zo", param_line(5, "0.01"), {"param.dat", "z (value 5) = 0.01", "zo (value 6)"}},
      {"rho zero", param_line(7, "0"), {"param.dat", "rho (value 7) = 0"}},
      {"rho negative", param_line(7, "-450"), {"param.dat", "rho (value 7) = -450"}},
      {"de zero with a computed ground flux",
       [](const Scratch& s) {
         // Two files change together: the depth becomes 0 and the header's third option, iqgopt,
         // becomes 3. The message must then mention iqgopt, whereas the next case, which leaves
         // the header alone, expects the general rule on the depth.
         s.set_line("param.dat", 11, "0");
         s.set_line("forcing.dat", 2, "0 4 3");
       },
       {"param.dat", "de (value 11) = 0", "iqgopt"}},
      // a ground layer without depth has no heat capacity: bare ground has no temperature
      {"de zero with the site's ground flux",
       param_line(11, "0.0"),
       {"param.dat", "line 11",
        "de (value 11) = 0: the depth of the ground layer must be above 0 m"}},
      {"bca zero with estimated shortwave and longwave",
       [](const Scratch& s) { s.write("coef.dat", "0 2\n"); },
       {"coef.dat", "bca = 0"}},
      {"bca zero with measured shortwave",
       [](const Scratch& s) {
         s.write("coef.dat", "0 2\n");
         // master_irad only builds the change, so it is applied here at once with (s). With irad 1
         // the shortwave is measured but bca is still needed, so 0 is refused; the last test of
         // the file shows 0 accepted for irad 2 and 3.
         master_irad(1)(s);
       },
       {"coef.dat", "bca = 0", "irad 1"}},
      // forcing values that are no finite number (they would poison every later
      // step): the message names the record, and the records before it stay
      {"nan in the third record",
       forcing(HEADER + "0 4 1\n" + records(2) + "-4 0 nan 0.7 10 0 -200 2 800\n" + records(2)),
       {"forcing.dat", "line 5", "record 3", "nan"},
       6},
      {"inf in the first record",
       forcing(HEADER + "0 4 1\n" + "inf 0 2 0.7 10 0 -200 2 800\n"),
       {"forcing.dat", "line 3", "record 1", "inf"},
       0},
      {"overflow in the second record",
       forcing(HEADER + "0 4 1\n" + RECORD + "-4 0 " + BEYOND_REAL + " 0.7 10 0 -200 2 800\n"),
       {"forcing.dat", "line 4", "record 2", BEYOND_REAL},
       3},
      {"record number counts the skipped records",
       forcing(HEADER + "2 4 1\n" + records(3) + "-4 0 2 -inf 10 0 -200 2 800\n"),
       {"forcing.dat", "line 6", "record 4", "-inf"},
       3},
      {"word in the fourth record",
       forcing(HEADER + "0 4 1\n" + records(3) + "-4 0 windy 0.7 10 0 -200 2 800\n"),
       {"forcing.dat", "line 6", "windy"},
       9},
      // The values a slash or an empty field leaves would be the record before's.
      {"a slash in the second record",
       forcing(HEADER + "0 4 1\n" + RECORD + "-1.0 0.002 /\n" + records(2)),
       {"forcing.dat line 4: record 2: a slash ends the record after 2 of its 9 values: the rest "
        "would be the record before's; give all 9"},
       3},
      {"an empty field in the second record",
       forcing(HEADER + "0 4 1\n" + RECORD + "-4 0 2,,10 0 -200 2 800\n" + records(2)),
       {"forcing.dat line 4: record 2: value 4 of 9 is empty: it would be the record before's"},
       3},
      // the output itself
      {"output in a missing folder",
       [](const Scratch& s) {
         // The quotes make the slash part of the name, so the run gets as far as creating the file
         // and fails there because the folder does not exist.
         master_names(s, "forcing.dat 'nodir/point.out' param.dat site.dat coef.dat");
       },
       {"nodir/point.out", "cannot create"}},
      {"output is a folder",
       [](const Scratch& s) {
         // A folder that already has the output's name makes creating the file fail, although the
         // path itself is valid.
         std::filesystem::create_directory(s.dir() / "runs");
         master_names(s, "forcing.dat runs param.dat site.dat coef.dat");
       },
       {"runs", "cannot create"}},
  };
  // A new Scratch for each case keeps one case's damage out of the next. The checks are EXPECT,
  // not ASSERT, so a failing case does not hide those after it, and c.name in the output tells
  // which one failed.
  for (const Case& c : cases) {
    Scratch s("flat");
    c.spoil(s);
    const RunResult r = s.run(c.args, c.input);
    EXPECT_NE(r.status, 0) << c.name;
    // rfind with position 0 can match only at the start of the string, so this demands that
    // standard error begins with the program's name and that nothing is printed before it.
    EXPECT_EQ(r.err.rfind("snowpoint: ", 0), 0u) << c.name << ": " << r.err;
    for (const std::string& part : c.message)
      EXPECT_NE(r.err.find(part), std::string::npos) << c.name << ": " << r.err;
    // A negative count asks for the file to be absent, which is stricter than empty. A count of 0,
    // as for inf in the first record, means that the run may have opened the output but wrote no
    // line of the refused record.
    if (c.lines_kept < 0)
      EXPECT_FALSE(s.exists("point.out")) << c.name;
    else
      EXPECT_EQ(s.output_lines().size(), static_cast<size_t>(c.lines_kept)) << c.name;
  }
}

// On Linux /dev/full can be opened but refuses writes with "no space left", so the failure comes
// from writing and not from creating the file. This needs its own test because the table looks for
// point.out.
TEST(BadInput, AFullDiskEndsTheRunWithAMessage) {
  Scratch s("flat");
  master_names(s, "forcing.dat '/dev/full' param.dat site.dat coef.dat");
  const RunResult r = s.run();
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("snowpoint: /dev/full: write failed"), std::string::npos) << r.err;
  // The closing mass balance line would suggest a complete run, so it must not follow a failed
  // write.
  EXPECT_EQ(r.out.find("TOTAL MASS BALANCE ERROR"), std::string::npos) << r.out;
}

TEST(BadInput, LongLinesAreReadToTheirEnd) {
  // Blanks before a record and text after its ninth value, 300000 characters each.
  Scratch s("flat");
  s.write("forcing.dat", HEADER + "0 4 1\n" + std::string(300000, ' ') + RECORD +
                             RECORD.substr(0, RECORD.size() - 1) + " " + std::string(300000, 'x') +
                             "\n" + RECORD);
  const RunResult r = s.run();
  EXPECT_EQ(r.status, 0) << r.err;
  // Three records must give three steps: a reader that split a long line would change the count or
  // stop at the x text.
  EXPECT_EQ(s.steps().size(), 3u);
}

// The counterpart of the refusals above: it guards against checks that are too strict. A bca of 0
// matters only when a radiation term is estimated with it, and a dt of 24 is the upper limit
// itself, where 25 is refused.
TEST(BadInput, ValuesThatAreOnlyBadForOtherOptionsAreAccepted) {
  struct Case {
    const char* name;
    std::function<void(const Scratch&)> change;
  };
  const std::vector<Case> cases = {
      {"bca zero with measured longwave",
       [](const Scratch& s) {
         s.write("coef.dat", "0 2\n");
         master_irad(2)(s);
       }},
      {"bca zero with net radiation",
       [](const Scratch& s) {
         s.write("coef.dat", "0 2\n");
         master_irad(3)(s);
       }},
      {"dt of a whole day", forcing("3 23 2003 0 24 -2000 0.2 0 -5\n0 4 1\n" + records(2))},
  };
  for (const Case& c : cases) {
    Scratch s("flat");
    c.change(s);
    const RunResult r = s.run();
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    // Status 0 alone would also fit a run that did nothing, so some output is required too.
    EXPECT_FALSE(s.output_lines().empty()) << c.name;
  }
}

}  // namespace
