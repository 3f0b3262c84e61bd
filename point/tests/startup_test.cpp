// Start-up and the end of the run: the prompt, the skip phase and the clock,
// the record layout and the final mass balance line.

#include <gtest/gtest.h>

#include <string>

#include "snowpoint_run.hpp"

namespace {

constexpr const char* RECORD = "-4 0 2 0.7 10 0 -200 2 800\n";

TEST(Startup, PromptsForTheMasterFileOnlyWithoutAnArgument) {
  struct Case {
    const char* args;
    const char* input;
    bool prompt;
  };
  for (auto [args, input, prompt] : {Case{"", "master.txt\n", true}, {"master.txt", "", false}}) {
    Scratch s("flat");
    const RunResult r = s.run(args, input);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("give filename of input files\n", 0) == 0, prompt) << r.out;
    EXPECT_EQ(s.output_lines().size(), 36u);
  }
}

TEST(Startup, FirstRecordIsStampedAfterTheSkippedRecordsAndItsOwnStep) {
  struct Case {
    const char* header;  // month day year hour dt
    int nskip, iqgopt;
    const char* skipped;  // one skipped record
    int year, month, day;
    float hour;  // the first record's stamp: header + (nskip + 1) dt
  };
  const char* seven = "-4 0 2 0.7 10 0 -200\n";    // seven values are all a skipped read takes
  const char* eight = "-4 0 2 0.7 10 0 -200 2\n";  // eight when iqgopt is 2
  for (const Case& c : {Case{"3 23 2003 2 1", 0, 1, seven, 2003, 3, 23, 3},
                        Case{"3 22 2003 2 1", 24, 1, seven, 2003, 3, 23, 3},
                        Case{"3 22 2003 2 1", 24, 2, eight, 2003, 3, 23, 3},
                        Case{"12 31 2004 18 3", 2, 1, seven, 2005, 1, 1, 3},
                        Case{"2 28 2000 0 24", 1, 1, seven, 2000, 3, 1, 0},
                        Case{"2 28 1900 12 6", 1, 1, seven, 1900, 3, 1, 0},
                        Case{"6 30 2003 22.5 0.5", 3, 1, seven, 2003, 7, 1, 0.5f}}) {
    Scratch s("flat");
    std::string forcing = std::string(c.header) + " -2000 0.2 0 -5\n" + std::to_string(c.nskip) +
                          " 4 " + std::to_string(c.iqgopt) + "\n";
    for (int k = 0; k < c.nskip; ++k) forcing += c.skipped;
    forcing += std::string(RECORD) + RECORD;
    s.write("forcing.dat", forcing);
    const RunResult r = s.run();
    ASSERT_EQ(r.status, 0) << c.header << ": " << r.err;
    const auto steps = s.steps();
    ASSERT_EQ(steps.size(), 2u) << c.header;
    EXPECT_EQ(steps[0][COL_YEAR], c.year) << c.header;
    EXPECT_EQ(steps[0][COL_MONTH], c.month) << c.header;
    EXPECT_EQ(steps[0][COL_DAY], c.day) << c.header;
    EXPECT_EQ(steps[0][COL_HOUR], c.hour) << c.header;
  }
}

TEST(Startup, DatesAreWrittenAsIntegers) {
  Scratch s("flat");
  ASSERT_EQ(s.run().status, 0);
  EXPECT_EQ(s.output_lines()[0].rfind("2003 3 23 3 ", 0), 0u) << s.output_lines()[0];
}

TEST(EndOfRun, ReportsTheLastMassBalanceError) {
  Scratch s("flat");
  const RunResult r = s.run();
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = s.output_lines();
  ASSERT_EQ(lines.size(), 36u);
  // The console carries the same shortest form as the last record.
  EXPECT_NE(r.out.find("TOTAL MASS BALANCE ERROR = " + lines.back() + "\n"), std::string::npos)
      << r.out;
  for (const Step& st : s.steps()) {
    // ERRMBAL = W0 + cump - cummr - cume - W, with W0 = 0.2 from the header.
    const real error = real(0.2) + st[COL_CUMP] - st[COL_CUMMELT] - st[COL_CUME] - st[COL_SWE];
    EXPECT_NEAR(st[COL_MASSERROR], error, 1e-6f);
  }
}

TEST(EndOfRun, NoDataRecordGivesAnEmptyOutputAndZero) {
  for (const char* forcing : {"3 23 2003 2 1 -2000 0.2 0 -5\n0 4 1\n",
                              "3 23 2003 2 1 -2000 0.2 0 -5\n2 4 1\n1 2 3 4 5 6 7\n1 2 3 4 5 6 7\n",
                              // a last record with fewer than nine values is not simulated
                              "3 23 2003 2 1 -2000 0.2 0 -5\n0 4 1\n-4 0 2 0.7 10 0 -200\n"}) {
    Scratch s("flat");
    s.write("forcing.dat", forcing);
    const RunResult r = s.run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(s.exists("point.out"));
    EXPECT_EQ(s.read("point.out"), "");
    EXPECT_NE(r.out.find("TOTAL MASS BALANCE ERROR = 0\n"), std::string::npos) << r.out;
  }
}

}  // namespace
