// Forcing values that no weather gives, in a run with --warn-only, get one
// console line per quantity at the end of the run; the run goes on with the
// values as given.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "snowpoint_run.hpp"

namespace {

constexpr int NSTEP = 12;

// The flat fixture's forcing with value `column` (1-based) of records 2, 5
// and 6 set to `bad`: the first of them starts on line 4 (after the two
// header lines), and two more records follow it.
std::string forcing_with(int column, const std::string& bad) {
  std::string text = "3 23 2003 2 1 -2000 0.2 0 -5\n0 4 1\n";
  for (int k = 1; k <= NSTEP; ++k) {
    std::vector<std::string> v = {"-4", "0", "2", "0.7", "10", "0", "-200", "2", "800"};
    if (k == 2 || k == 5 || k == 6) v[column - 1] = bad;
    for (const std::string& x : v) text += x + " ";
    text += "\n";
  }
  return text;
}

std::vector<std::string> warning_lines(const std::string& console) {
  std::istringstream in(console);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (l.rfind("Warning ! forcing.dat: ", 0) == 0) lines.push_back(l);
  return lines;
}

TEST(ForcingWarnings, NameTheFileTheFirstRecordTheValueAndTheCountOfLaterOnes) {
  struct Case {
    int column;
    const char* bad;
    int irad;
    const char* want;  // the middle of the line; "" for no warning
  };
  for (auto [column, bad, irad, want] : {
           // humidity in per cent instead of a fraction
           Case{4, "85", 0, "relative humidity outside 0..1.05 in record 2 (line 4), value 85"},
           {4, "1.06", 0, "relative humidity outside 0..1.05 in record 2 (line 4), value 1.06"},
           // with measured net radiation: estimated longwave takes a power of the
           // vapour pressure, which a negative humidity leaves no number, and the
           // run would stop at once
           {4, "-0.01", 3, "relative humidity outside 0..1.05 in record 2 (line 4), value -0.01"},
           {4, "1.05", 0, ""},
           {2, "-0.001", 0, "precipitation below 0 in record 2 (line 4), value -0.001"},
           {3, "-1", 0, "wind speed below 0 in record 2 (line 4), value -1"},
           // a sensor's missing-value mark left in place
           {1, "-9999", 0, "air temperature outside -90..60 C in record 2 (line 4), value -9999"},
           {1, "60.5", 0, "air temperature outside -90..60 C in record 2 (line 4), value 60.5"},
           {1, "-90", 0, ""},
           // measured radiation only where the run uses it
           {6, "-50", 1, "measured shortwave below -10 kJ/m2/hr in record 2 (line 4), value -50"},
           {6, "-50", 2, "measured shortwave below -10 kJ/m2/hr in record 2 (line 4), value -50"},
           {6, "-10", 1, ""},
           {6, "-50", 0, ""},
           {6, "-50", 3, ""},
           {9, "-9999", 2,
            "measured longwave below -10 kJ/m2/hr in record 2 (line 4), value -9999"},
           {9, "-9999", 1, ""},
           // net radiation takes either sign but cannot take more than snow at
           // 0 C emits (sigma * 273.15^4 = 1155); the ground heat flux has no limit
           {7, "-9999", 3,
            "measured net radiation below -1155 kJ/m2/hr in record 2 (line 4), value -9999"},
           {7, "-1155", 3, ""},
           {7, "-9999", 2, ""},
           {8, "-9999", 3, ""},
       }) {
    Scratch s("flat");
    s.write("forcing.dat", forcing_with(column, bad));
    s.set_line("master.txt", 6, std::to_string(irad));
    const RunResult r = s.run("--warn-only master.txt");
    const std::string label =
        "value " + std::to_string(column) + " = " + bad + ", irad " + std::to_string(irad);
    ASSERT_EQ(r.status, 0) << label << ": " << r.err;
    EXPECT_EQ(s.steps().size(), static_cast<size_t>(NSTEP)) << label;  // every step is run
    const std::vector<std::string> lines = warning_lines(r.out);
    if (*want == 0) {
      EXPECT_TRUE(lines.empty()) << label << ": " << r.out;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << label << ": " << r.out;
    EXPECT_EQ(lines[0], std::string("Warning ! forcing.dat: ") + want +
                            ", and in 2 later records; the run used the values as given")
        << label;
    // Written at the end of the run, just before the mass balance line.
    EXPECT_NE(r.out.find(lines[0] + "\nTOTAL MASS BALANCE ERROR = "), std::string::npos) << r.out;
  }
}

TEST(ForcingWarnings, OneLinePerQuantityAndRecordsCountedFromTheFirstDataRecord) {
  // One skipped record, then humidity 70 in the first simulated record (record 2,
  // line 4) only, and negative precipitation in the last (record 13, line 15).
  Scratch s("flat");
  std::string text = "3 23 2003 1 1 -2000 0.2 0 -5\n1 4 1\n-4 0 2 70 10 0 -200\n";
  for (int k = 1; k <= NSTEP; ++k)
    text += std::string("-4 ") + (k == NSTEP ? "-0.002" : "0") + " 2 " + (k == 1 ? "70" : "0.7") +
            " 10 0 -200 2 800\n";
  s.write("forcing.dat", text);
  const RunResult r = s.run("--warn-only master.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = warning_lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_NE(lines[0].find("precipitation below 0 in record 13 (line 15), value -0.002, and in 0 "
                          "later records"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("relative humidity outside 0..1.05 in record 2 (line 4), value 70, "
                          "and in 0 later records"),
            std::string::npos)
      << lines[1];
}

TEST(ForcingWarnings, AreWrittenWhenTheRunStopsOnABadRecordLater) {
  // Humidity 85 in record 2, then a word in record 4: the warning still comes.
  Scratch s("flat");
  s.write("forcing.dat",
          "3 23 2003 2 1 -2000 0.2 0 -5\n0 4 1\n-4 0 2 0.7 10 0 -200 2 800\n"
          "-4 0 2 85 10 0 -200 2 800\n-4 0 2 0.7 10 0 -200 2 800\n"
          "-4 0 2 0.7 ten 0 -200 2 800\n");
  const RunResult r = s.run("--warn-only master.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("forcing.dat line 6: record 4"), std::string::npos) << r.err;
  ASSERT_EQ(warning_lines(r.out).size(), 1u) << r.out;
  EXPECT_NE(warning_lines(r.out)[0].find("relative humidity"), std::string::npos);
  EXPECT_EQ(s.output_lines().size(), 9u);
}

}  // namespace
