// Inputs that once ran to the end with status 0 and a wrong answer, or
// destroyed a file: a stray or misplaced quote, an output that is an input,
// a year at the end of its integer, parameters and site values that cannot be
// physical, a logger's -9999 or a corrupted 1e38 among the forcing values, a
// byte-order mark, old Mac line ends, and a run stopped by a signal.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "snowpoint_run.hpp"

namespace {

namespace fs = std::filesystem;

// The flat fixture: the forcing header on lines 1-2, twelve records on lines
// 3-14 (record k on line k + 2), one parameter per line of param.dat.
constexpr int NSTEP = 12;

struct Case {
  const char* name;
  std::function<void(const Scratch&)> spoil;
  int status;
  std::vector<std::string> err;  // parts of standard error ("" alone: it is empty)
  int steps = -1;                // steps in the output; -1: no output file
  std::string out = "";          // a part of standard output
  const char* args = "master.txt";
};

auto line_of(const std::string& file, int line, const std::string& text) {
  return [=](const Scratch& s) { s.set_line(file, line, text); };
}
auto master(const std::string& names) {
  return [=](const Scratch& s) { s.write("master.txt", names + "\n0\n"); };
}
// Record k of the forcing file with value `at` (1-based) set to `value`.
auto record_value(int k, int at, const std::string& value) {
  return [=](const Scratch& s) {
    std::vector<std::string> v = {"-4", "0", "2", "0.7", "10", "0", "-200", "2", "800"};
    v[at - 1] = value;
    std::string text;
    for (const std::string& x : v) text += x + " ";
    s.set_line("forcing.dat", k + 2, text);
  };
}
// The whole file with its line ends replaced.
auto line_ends(const std::string& file, const std::string& eol) {
  return [=](const Scratch& s) {
    std::string text = s.read(file), out;
    for (char c : text) out += c == '\n' ? eol : std::string(1, c);
    s.write(file, out);
  };
}
auto byte_order_mark(const std::string& file) {
  return [=](const Scratch& s) { s.write(file, "\xEF\xBB\xBF" + s.read(file)); };
}

TEST(Reliability, BadInputsStopWithTheirMessageAndNoFileIsLost) {
  const std::string forcing = "forcing.dat";
  const std::vector<Case> cases = {
      // a stray quote would swallow the rest of the file as one value
      {"quote before a forcing value",
       line_of(forcing, 5, "'-4 0 2 0.7 10 0 -200 2 800"),
       1,
       {"forcing.dat line 5: record 3: a quote starts the value \"'-4 0 2 0.7 10 0 -200 2 800...\" "
        "and the file "
        "ends before it closes"},
       2},
      {"quote before a parameter",
       line_of("param.dat", 5, "'2"),
       1,
       {"param.dat line 5: a quote starts the value \"'2...\""}},
      {"quote before a month's range",
       [](const Scratch& s) { s.write("coef.dat", "0.75 2\n3 10\n4 '12\n5 14\n"); },
       1,
       {"coef.dat line 3: a quote starts the value \"'12...\""}},
      // a quoted name with letters straight after it is no name
      {"letters after a quoted name",
       master("'forcing'.dat point.out param.dat site.dat coef.dat"),
       1,
       {"master.txt line 1: text follows the closing quote of \"'forcing'\": \".dat\""}},
      // an output that is an input: refused before anything is opened
      {"output named as the forcing file",
       master("forcing.dat forcing.dat param.dat site.dat coef.dat"),
       1,
       {"master.txt: the output file forcing.dat is the same file as the forcing file forcing.dat: "
        "nothing was "
        "written"}},
      {"output named as the master file",
       master("forcing.dat master.txt param.dat site.dat coef.dat"),
       1,
       {"the output file master.txt is the same file as the master file master.txt"}},
      {"output a link to the forcing file",
       [](const Scratch& s) {
         fs::create_symlink("forcing.dat", s.dir() / "link.out");
         master("forcing.dat link.out param.dat site.dat coef.dat")(s);
       },
       1,
       {"the output file link.out is the same file as the forcing file forcing.dat"}},
      {"output a second name of the parameter file",
       [](const Scratch& s) {
         fs::create_hard_link(s.dir() / "param.dat", s.dir() / "p.out");
         master("forcing.dat p.out param.dat site.dat coef.dat")(s);
       },
       1,
       {"the output file p.out is the same file as the parameter file param.dat"}},
      // the clock's year would overflow
      {"year at the end of its integer",
       line_of(forcing, 1, "3 23 2147483647 2 1 -2000 0.2 0 -5"),
       1,
       {"forcing.dat line 1: year = 2147483647 must be within -200000 to 200000"}},
      // parameters and site values that cannot be physical
      {"cg 0",
       line_of("param.dat", 4, "0"),
       1,
       {"param.dat line 4: cg (value 4) = 0: the specific heat of the ground layer must be above 0 "
        "kJ/kg/K"}},
      {"rhog 0",
       line_of("param.dat", 8, "0"),
       1,
       {"param.dat line 8: rhog (value 8) = 0: the density of the ground layer must be above 0 "
        "kg/m3"}},
      {"emissivity 1.5",
       line_of("param.dat", 3, "1.5"),
       1,
       {"param.dat line 3: es (value 3) = 1.5: the emissivity of snow must be above 0 and at most "
        "1"}},
      {"albedo above 1",
       line_of("param.dat", 13, "1.2"),
       1,
       {"param.dat line 13: avo (value 13) = 1.2: the visible albedo of new snow must be within 0 "
        "to 1"}},
      {"snow as dense as ice",
       line_of("param.dat", 7, "917"),
       1,
       {"rho (value 7) = 917: the snow density must be above 0 and below 917 kg/m3"}},
      {"negative snowfall multiplier",
       line_of("site.dat", 1, "0 -1 80000 2 0.1"),
       1,
       {"site.dat line 1: df (value 2) = -1: the snowfall multiplier must be at least 0"}},
      {"forest cover 2",
       line_of("site.dat", 1, "2 1 80000 2 0.1"),
       1,
       {"site.dat line 1: fc (value 1) = 2: the forest cover fraction must be within 0 to 1"}},
      {"pressure in hPa",
       line_of("site.dat", 1, "0 1 747 2 0.1"),
       1,
       {"site.dat line 1: apr (value 3) = 747: the air pressure must be within 20000 to 110000 "
        "Pa"}},
      {"latitude 140.6",
       line_of("site.dat", 2, "0 0 140.6"),
       1,
       {"site.dat line 2: lat = 140.6: the latitude must be within -90 to 90 degrees"}},
      // a vertical wall: the radiation index divides by cos(slope), which is 0
      // there (and -4e-8 in single precision, a shortwave of -8e10 kJ/m2/hr)
      {"slope 90",
       line_of("site.dat", 2, "90 90 45"),
       1,
       {"site.dat line 2: slope = 90: the slope must be within 0 to 60 degrees"}},
      // near a wall the radiation index, 1 / cos(slope), gave 18.9 million kJ/m2/hr
      {"slope 89.99",
       line_of("site.dat", 2, "89.99 90 45"),
       1,
       {"site.dat line 2: slope = 89.99: the slope must be within 0 to 60 degrees"}},
      {"ground heat flux 1e30",
       line_of("site.dat", 1, "0 1 80000 1e30 0.1"),
       1,
       {"site.dat line 1: qg (value 4) = 1e+30: the ground heat flux must be within -3000 to 3000 "
        "kJ/m2/hr"}},
      {"initial water equivalent -1",
       line_of(forcing, 1, "3 23 2003 2 1 -2000 -1 0 -5"),
       1,
       {"forcing.dat line 1: W (header value 7) = -1: the initial water equivalent must be at "
        "least 0 m"}},
      // U = -1e6 kJ/m2 over 0.2 m of snow and the ground layer: Tave = -1e6 / (1000 * 0.2 * 2.09 +
      // 1700 * 0.1 * 2.09) = -1e6 / 773.3 = -1293 C
      {"initial energy below absolute zero",
       line_of(forcing, 1, "3 23 2003 2 1 -1e6 0.2 0 -5"),
       1,
       {"forcing.dat line 1: U (header value 6) = -1e+06 with W = 0.2 gives Tave = -1293.",
        "must be within -273.15 to 100 C"}},
      // U 1e9 with W 1 m: (1e9 - 1 * 1000 * 333.5) / (1000 * 1 * 2.09 + 355.3) = 408811 C,
      // the energy that melts the snow 3000 times over
      {"initial energy that melts the snow 3000 times",
       line_of(forcing, 1, "3 23 2003 2 1 1e9 1 0 -5"),
       1,
       {"forcing.dat line 1: U (header value 6) = 1e+09 with W = 1 gives Tave = 40881",
        "must be within -273.15 to 100 C"}},
      // U 1e6 on bare ground: 1e6 / 355.3 = 2814.5 C
      {"initial ground at 2814 C",
       line_of(forcing, 1, "3 23 2003 2 1 1e6 0 0 -5"),
       1,
       {"forcing.dat line 1: U (header value 6) = 1e+06 with W = 0 gives Tave = 2814.",
        "must be within -273.15 to 100 C"}},
      {"initial surface temperature 1e30",
       line_of(forcing, 1, "3 23 2003 2 1 -2000 0.2 0 1e30"),
       1,
       {"forcing.dat line 1: ts0 (header value 9) = 1e+30: the initial surface temperature must "
        "be within -273.15 to 100 C"}},
      {"initial surface age 1e30",
       line_of(forcing, 1, "3 23 2003 2 1 -2000 0.2 1e30 -5"),
       1,
       {"forcing.dat line 1: tausn (header value 8) = 1e+30: the initial age of the snow surface "
        "must be within 0 to 1e+06"}},
      // forcing values that no weather gives stop the run at their record
      {"a logger's -9999 for one hour of air temperature",
       record_value(3, 1, "-9999"),
       1,
       {"forcing.dat line 5: record 3: air temperature -9999 is outside -100..70 C, which no "
        "weather gives"},
       2},
      {"-9999 for relative humidity",
       record_value(4, 4, "-9999"),
       1,
       {"forcing.dat line 6: record 4: relative humidity -9999 is outside 0..1.5"},
       3},
      {"air temperature 70.5",
       record_value(2, 1, "70.5"),
       1,
       {"forcing.dat line 4: record 2: air temperature 70.5 is outside -100..70 C"},
       1},
      {"humidity in per cent",
       record_value(1, 4, "85"),
       1,
       {"record 1: relative humidity 85 is outside 0..1.5"},
       0},
      {"precipitation 1e38",
       record_value(5, 2, "1e38"),
       1,
       {"forcing.dat line 7: record 5: precipitation 1e+38 is above 1 m/hr"},
       4},
      {"wind 3e38",
       record_value(2, 3, "3e38"),
       1,
       {"forcing.dat line 4: record 2: wind speed 3e+38 is above 150 m/s"},
       1},
      // ... unless the run is to warn only
      {"-9999 with --warn-only",
       record_value(3, 1, "-9999"),
       0,
       {""},
       NSTEP,
       "Warning ! forcing.dat: air temperature outside -90..60 C in record 3 (line 5), value "
       "-9999, and in 0 later "
       "records; the run used the values as given",
       "--warn-only master.txt"},
      // a byte-order mark and old Mac line ends are read as an editor shows them
      {"byte-order mark in the master file", byte_order_mark("master.txt"), 0, {""}, NSTEP},
      {"byte-order mark in the forcing file", byte_order_mark(forcing), 0, {""}, NSTEP},
      {"CR line ends in the forcing file", line_ends(forcing, "\r"), 0, {""}, NSTEP},
      // (the site file has two statements: the second must find its own line)
      {"CR line ends in the site file", line_ends("site.dat", "\r"), 0, {""}, NSTEP},
      // an unusual value is one warning line, and the run goes on
      {"dense snow",
       line_of("param.dat", 7, "800"),
       0,
       {""},
       NSTEP,
       "Warning ! param.dat line 7: rho (value 7) = 800 is unusual for the snow density (usually "
       "50 to 700 "
       "kg/m3); the run uses it\n"},
  };
  for (const Case& c : cases) {
    Scratch s("flat");
    c.spoil(s);
    const std::vector<std::string> inputs = {"master.txt", "forcing.dat", "param.dat", "site.dat",
                                             "coef.dat"};
    std::vector<std::string> before;
    for (const std::string& f : inputs) before.push_back(s.read(f));
    const RunResult r = s.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    if (c.err == std::vector<std::string>{""}) {
      EXPECT_EQ(r.err, "") << c.name;
    }
    for (const std::string& part : c.err)
      EXPECT_NE(r.err.find(part), std::string::npos) << c.name << ": " << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.err.rfind("snowpoint: ", 0), 0u) << c.name << ": " << r.err;
    }
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.name << ": " << r.out;
    for (size_t k = 0; k < inputs.size(); ++k)
      EXPECT_EQ(s.read(inputs[k]), before[k]) << c.name << ": " << inputs[k];
    if (c.steps < 0)
      EXPECT_FALSE(s.exists("point.out")) << c.name;
    else
      EXPECT_EQ(s.steps().size(), static_cast<size_t>(c.steps)) << c.name;
  }
}

// snowpoint on a forcing file that is a named pipe the test writes into, so
// that the signal comes while the run waits for more records (or, with
// `before_data`, before the first of them). Returns the exit status as the
// shell sees it (128 + the signal's number for a process the signal ended).
int run_signalled(const Scratch& s, const std::string& signal, bool before_data) {
  std::string header = "3 23 2003 2 1 -2000 0.2 0 -5\n0 4 1\n", records;
  // More than one read block of the reader (256 KiB): the run gets through
  // the first block and waits for the rest.
  for (int k = 0; k < 12000; ++k) records += "-4 0 2 0.7 10 0 -200 2 800\n";
  std::filesystem::remove(s.dir() / "forcing.dat");
  const std::string line = "'" SNOWPOINT "' master.txt > console.txt 2> err.txt";
  if (before_data) {
    s.write("forcing.txt", header + records + records);
    return s.signal_before_input(line, "forcing.dat", signal, "forcing.txt");
  }
  s.write("head.txt", header + records);
  s.write("tail.txt", records);
  return s.signal_during_input(line, "forcing.dat", signal, "head.txt", "tail.txt");
}

// A signal ends the run after the step in hand: every step in the output is
// whole, the message says which record was the last, and the status is that
// of a process the signal ended.
TEST(Reliability, ASignalEndsTheRunAfterAWholeStep) {
  struct Case {
    const char* signal;
    int status;  // 128 + its number
  };
  for (auto [signal, status] : {Case{"TERM", 143}, {"INT", 130}, {"HUP", 129}}) {
    Scratch s("flat");
    EXPECT_EQ(run_signalled(s, signal, false), status) << signal;
    const std::string err = s.read("err.txt");
    const std::string start =
        std::string("snowpoint: interrupted by SIG") + signal + " after record ";
    ASSERT_EQ(err.rfind(start, 0), 0u) << err;
    const int last = std::stoi(err.substr(start.size()));
    EXPECT_GT(last, 0);
    EXPECT_LT(last, 24000);
    EXPECT_NE(err.find(" of forcing.dat, the step ending 20"), std::string::npos) << err;
    EXPECT_NE(
        err.find(": point.out holds the " + std::to_string(last) + " steps up to it, whole\n"),
        std::string::npos)
        << err;
    EXPECT_EQ(s.steps().size(), static_cast<size_t>(last)) << signal;  // steps() refuses a cut step
    EXPECT_EQ(s.read("console.txt").find("TOTAL MASS BALANCE ERROR"), std::string::npos);
    // and the converter takes the output as whole records
    EXPECT_EQ(s.run_program(POINTTABLE, "point.out point.table").status, 0) << signal;
  }
}

TEST(Reliability, ASignalBeforeTheFirstStepLeavesAnEmptyOutput) {
  Scratch s("flat");
  EXPECT_EQ(run_signalled(s, "TERM", true), 143);
  EXPECT_EQ(s.read("err.txt"),
            "snowpoint: interrupted by SIGTERM before the first step: point.out is empty\n");
  EXPECT_EQ(s.read("point.out"), "");
}

}  // namespace

namespace {

// A file-size limit met in the middle of a run (its signal ignored, so that
// the write fails with EFBIG as a full disk fails with ENOSPC): the run ends
// with the write error naming the output, and the output holds whole steps
// only, as many as fitted, which the converter takes as whole records.
TEST(Reliability, AFileSizeLimitLeavesTheOutputEndingWithAWholeStep) {
  Scratch s("flat");
  std::string forcing = "3 23 2003 2 1 -2000 0.2 0 -5\n0 4 1\n";
  for (int k = 0; k < 3000; ++k) forcing += "-4 0 2 0.7 10 0 -200 2 800\n";  // 700 kB of output
  s.write("forcing.dat", forcing);
  // 200 blocks of 512 bytes (dash) or of 1024 (bash): beyond the writer's 64 kB buffer.
  const RunResult r = s.run_program(
      "sh", "-c \"trap '' XFSZ; ulimit -f 200; exec '" SNOWPOINT "' master.txt\"");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err, "snowpoint: point.out: write failed: File too large\n");
  const std::string out = s.read("point.out");
  ASSERT_FALSE(out.empty());
  EXPECT_LE(out.size(), 200u * 1024);
  EXPECT_EQ(out.back(), '\n');
  const std::vector<std::string> lines = s.output_lines();
  EXPECT_EQ(lines.size() % 3, 0u) << "a step is three lines";
  EXPECT_EQ(s.steps().size(), lines.size() / 3);
  EXPECT_GT(lines.size() / 3, 200u) << "the steps that fitted are kept";
  EXPECT_EQ(numbers(lines.back()).size(), 1u) << "the last line is a step's mass balance error";
  EXPECT_EQ(s.run_program(POINTTABLE, "point.out point.table").status, 0);
}

}  // namespace
