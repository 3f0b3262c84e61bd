// A point run split in two (--save-state at the end of the first part,
// --restart at the start of the second) is the run in one piece: the two
// outputs one after the other are its output byte for byte, the console ends
// with its mass balance, and the state left at the end is its state.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "snowpoint_run.hpp"
#include "text.hpp"

namespace {

using testing_support::line_of;
using testing_support::without_comments;

// The example season's inputs, forcing.dat of `days` days from 1 October
// 2010 with its second header line replaced, and a master file per part.
class SplitRun {
 public:
  SplitRun(int days, const std::string& options_line) : s_("") {
    for (const char* file : {"param.dat", "site.dat", "coef.dat"})
      s_.copy_in(std::filesystem::path(EXAMPLE) / file);
    EXPECT_EQ(s_.run_program(MAKE_POINT_FORCING, "forcing.dat " + std::to_string(days)).status, 0);
    s_.set_line("forcing.dat", 2, options_line);
    std::istringstream in(s_.read("forcing.dat"));
    std::string line;
    for (int k = 0; std::getline(in, line); ++k) (k < 2 ? header_ : records_).push_back(line);
    master("whole", "forcing.dat");
    whole_ = s_.run("--save-state whole.state whole.txt");
    EXPECT_EQ(whole_.status, 0) << whole_.err;
  }

  size_t records() const { return records_.size(); }
  const Scratch& scratch() const { return s_; }

  // The master file `name`.txt: forcing `forcing`, output `name`.out, irad 0.
  void master(const std::string& name, const std::string& forcing) const {
    s_.write(name + ".txt", forcing + "\n" + name + ".out\nparam.dat\nsite.dat\ncoef.dat\n0\n");
  }

  // The forcing file `name` with the header and records [from, to).
  void forcing(const std::string& name, const std::vector<std::string>& header, size_t from,
               size_t to) const {
    s_.write(name, testing_support::forcing_text(header, records_, from, to));
  }

  // Splits after `split` records. The second part reads the whole forcing
  // file again, or (`fresh_file`) a file that starts at the split, whose
  // header gives the state's clock and a bare initial state the restart replaces.
  void check_split(size_t split, bool fresh_file) const {
    const std::string where =
        "split after " + std::to_string(split) + " records, " +
        (fresh_file ? "a forcing file from the split" : "the same forcing file");
    forcing("first.dat", header_, 0, split);
    master("first", "first.dat");
    const RunResult first = s_.run("--save-state first.state first.txt");
    ASSERT_EQ(first.status, 0) << where << ": " << first.err;

    std::string second_forcing = "forcing.dat";
    if (fresh_file) {
      // clock Y M D H  ->  "M D Y H dt U W tausn ts0"
      std::istringstream clock(line_of(s_.read("first.state"), "clock"));
      std::string word, y, m, d, h;
      clock >> word >> y >> m >> d >> h;
      // nskip 0: the file starts at the split.
      const std::string options = "0" + header_[1].substr(header_[1].find(' '));
      forcing("second.dat", {m + " " + d + " " + y + " " + h + " 1 0 0 0 -9999", options}, split,
              records_.size());
      second_forcing = "second.dat";
    }
    master("second", second_forcing);
    const RunResult second = s_.run("--restart first.state --save-state second.state second.txt");
    ASSERT_EQ(second.status, 0) << where << ": " << second.err;

    EXPECT_TRUE(s_.read("first.out") + s_.read("second.out") == s_.read("whole.out")) << where;
    EXPECT_EQ(line_of(second.out, "TOTAL"), line_of(whole_.out, "TOTAL")) << where;
    // The states without their comments, which name the forcing file.
    EXPECT_EQ(without_comments(s_.read("second.state")), without_comments(s_.read("whole.state")))
        << where;
  }

 private:
  Scratch s_;
  std::vector<std::string> header_, records_;
  RunResult whole_;
};

// The example season, 6552 hourly steps: splits on bare ground, in the first
// day (histories not yet full), at the end of the first day, in the winter
// pack, in the melt season, and at both ends (a part without steps).
TEST(Restart, ASeasonSplitAnywhereIsTheSeasonInOnePiece) {
  const SplitRun run(273, "0 4 1");
  ASSERT_EQ(run.records(), 6552u);
  struct Case {
    size_t split;
    bool fresh_file;
  };
  for (const auto [split, fresh] : {Case{0, false},
                                    {1, true},
                                    {7, false},
                                    {24, true},
                                    {25, false},
                                    {2000, true},
                                    {3337, false},
                                    {5000, true},
                                    {5555, false},
                                    {6551, true},
                                    {6552, false}})
    run.check_split(split, fresh);
}

// Every split of two days of winter forcing, with the ground heat flux
// computed from the last step (iqgopt 3) and a skipped first record: the
// carried ground flux and the skip phase of the header.
TEST(Restart, EverySplitOfTwoDaysWithTheGroundFluxOfTheLastStep) {
  SplitRun run(2, "1 4 3");
  ASSERT_EQ(run.records(), 48u);
  for (size_t split = 1; split <= 48; ++split) run.check_split(split, split % 2 == 0);
}

// A daily operational cycle: the state file read at the start is the one
// written at the end, and the forcing file grows by a day between the runs.
TEST(Restart, ContinuesDayByDayFromOneStateFile) {
  const SplitRun run(3, "0 4 1");
  const Scratch& s = run.scratch();
  run.forcing("first.dat", {"10 1 2010 0 1 0 0 0 -9999", "0 4 1"}, 0, 24);
  run.master("day1", "first.dat");
  ASSERT_EQ(s.run("--save-state state.txt day1.txt").status, 0);
  std::string out = s.read("day1.out");
  for (size_t day = 2; day <= 3; ++day) {
    run.forcing("first.dat", {"10 1 2010 0 1 0 0 0 -9999", "0 4 1"}, 0, day * 24);
    run.master("day", "first.dat");
    const RunResult r = s.run("--restart state.txt --save-state state.txt day.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    out += s.read("day.out");
  }
  EXPECT_TRUE(out == s.read("whole.out"));
  EXPECT_FALSE(s.exists("state.txt.tmp"));
}

// What a restart refuses: each message names the file and what is wrong, and
// no output file is made.
TEST(Restart, RefusesAStateThatDoesNotContinueTheRun) {
  const SplitRun run(2, "0 4 1");
  const Scratch& s = run.scratch();
  run.forcing("first.dat", {"10 1 2010 0 1 0 0 0 -9999", "0 4 1"}, 0, 10);
  run.master("first", "first.dat");
  ASSERT_EQ(s.run("--save-state first.state first.txt").status, 0);
  const std::string state = s.read("first.state");
  const bool is_float = state.find("\nreal float\n") != std::string::npos;
  const std::string built = is_float ? "float" : "double", other = is_float ? "double" : "float";
  // The state continues at 1 October 2010, 10 h.
  const auto edited = [&](const std::string& from, const std::string& to) {
    std::string t = state;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    std::string state, forcing_header, message;
  };
  const Case cases[] = {
      {state, "10 1 2010 0 2 0 0 0 -9999",
       "forcing.dat: the time step dt = 2 hours is not the state's dt = 1 (bad.state)"},
      {state, "10 1 2010 11 1 0 0 0 -9999",
       "forcing.dat: record 1 starts at 2010-10-01 hour 11, and the state bad.state continues at "
       "2010-10-01 hour 10: the records from the state's clock on are missing"},
      {state, "10 1 2010 0.5 1 0 0 0 -9999",
       "forcing.dat: record 11 starts at 2010-10-01 hour 10.5, and the state bad.state continues "
       "at 2010-10-01 hour 10: the records are not on the state's steps"},
      {state, "9 29 2010 0 1 0 0 0 -9999",
       "forcing.dat: the file ends at 2010-10-01 hour 0, before the clock of the state "
       "bad.state, 2010-10-01 hour 10: it holds no record to continue with"},
      {edited("snowpoint-state", "snowbasin-state"), "",
       "bad.state line 1: not a snowpoint state file: it starts with \"snowbasin-state\", not "
       "\"snowpoint-state\""},
      {edited("snowpoint-state 1", "snowpoint-state 2"), "",
       "bad.state line 1: state layout 2 is not layout 1, which this snowpoint reads"},
      {edited("real " + built, "real " + other), "",
       "bad.state line 2: the state holds " + other + " reals, and this snowpoint is built with " +
           built + " reals (SNOW_REAL): continue the run with the build that began it"},
      {edited("\nqg ", "\nqq "), "", "bad.state: no line \"qg\": the state is incomplete"},
      {state + "extra 1\n", "", "\"extra\" is no quantity of this state"},
      {edited("\nqg ", "\nW0 "), "", "\"W0\" is given twice"},
      {edited("\ncume ", "\n# cume "), "", "bad.state: no line \"cume\": the state is incomplete"},
      {edited("tsprevday -9999 ", "tsprevday "), "", "tsprevday holds 23 values, not 24"},
      {edited("clock 2010 10 1 10", "clock 2010 10 32 10"), "",
       "clock 2010-10-32 hour 10 is no date and hour of the day"},
      {edited("\ndt 1", "\ndt one"), "", "dt value 1: expected a real number, found \"one\""},
      {edited("\nnstepday 24", "\nnstepday 24.0"), "",
       "nstepday value 1: expected an integer, found \"24.0\""},
      // A NaN in a history or a run total would pass every step unseen: the
      // histories' averages skip what is not above -100, and the mass balance
      // error would be NaN at the end of the run.
      {edited("tsprevday -9999", "tsprevday nan"), "",
       "tsprevday value 1 = nan is not a finite number"},
      {edited("\nW0 ", "\nW0 nan\n# "), "", "W0 value 1 = nan is not a finite number"},
      {edited("\ncump ", "\ncump 0 inf\n# "), "", "cump value 2 = inf is not a finite number"},
  };
  for (const Case& c : cases) {
    s.write("bad.state", c.state);
    // 48 records of the two days after a header; the header's start as the case says.
    run.forcing(
        "forcing.dat",
        {c.forcing_header.empty() ? "10 1 2010 0 1 0 0 0 -9999" : c.forcing_header, "0 4 1"}, 0,
        48);
    std::filesystem::remove(s.dir() / "bad.out");
    run.master("bad", "forcing.dat");
    const RunResult r = s.run("--restart bad.state bad.txt");
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err.rfind("snowpoint: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos)
        << "want: " << c.message << "\ngot:  " << r.err;
    EXPECT_FALSE(s.exists("bad.out")) << c.message;
  }
}

TEST(Restart, TheStateFileIsNoneOfTheRunsFilesAndNeedsAName) {
  const SplitRun run(1, "0 4 1");
  const Scratch& s = run.scratch();
  struct Case {
    std::string args, message;
  };
  for (const auto& [args, message] : {
           Case{"--save-state whole.out whole.txt",
                "snowpoint: whole.out: --save-state would overwrite the output file of the run"},
           {"--save-state ./forcing.dat whole.txt",
            "snowpoint: ./forcing.dat: --save-state would overwrite the forcing file of the run"},
           {"--save-state whole.txt whole.txt",
            "snowpoint: whole.txt: --save-state would overwrite the master file of the run"},
           {"whole.txt --restart", "snowpoint: command line: --restart needs a file name after it"},
           {"--save-state=a --save-state b whole.txt",
            "snowpoint: command line: --save-state is given twice"},
           {"--restart missing.state whole.txt", "snowpoint: missing.state: cannot open: "},
       }) {
    const std::string before = s.read("forcing.dat"), master = s.read("whole.txt");
    const RunResult r = s.run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_NE(r.err.find(message), std::string::npos) << "want: " << message << "\ngot:  " << r.err;
    EXPECT_EQ(s.read("forcing.dat"), before) << args;
    EXPECT_EQ(s.read("whole.txt"), master) << args;
  }
  // A master file whose output is the state to continue from: the output,
  // emptied once the state is read, would take the state with it.
  s.write("clash.out", s.read("whole.state"));
  run.master("clash", "forcing.dat");
  const RunResult r = s.run("--restart clash.out clash.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("snowpoint: clash.txt: the output file clash.out is the same file as the "
                       "state file clash.out"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(s.read("clash.out"), s.read("whole.state"));
}

// A run that fails leaves the state file it would have replaced as it was.
TEST(Restart, AFailedRunWritesNoState) {
  const SplitRun run(1, "0 4 1");
  const Scratch& s = run.scratch();
  s.write("old.state", "kept\n");
  run.forcing("bad.dat", {"10 1 2010 0 1 0 0 0 -9999", "0 4 1"}, 0, 5);
  s.write("bad.dat", s.read("bad.dat") + "1 2 3 windy 5 6 7 8 9\n");
  run.master("bad", "bad.dat");
  const RunResult r = s.run("--save-state old.state bad.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(s.read("old.state"), "kept\n");
  EXPECT_FALSE(s.exists("old.state.tmp"));
}

// A run that a signal ended has not read its forcing to the end: it writes no
// state, and an earlier state file stays as it was.
TEST(Restart, ARunEndedByASignalWritesNoState) {
  const SplitRun run(1, "0 4 1");
  const Scratch& s = run.scratch();
  s.write("old.state", "kept\n");
  run.forcing("head.dat", {"10 1 2010 0 1 0 0 0 -9999", "0 4 1"}, 0, 24);
  run.master("fifo", "fifo.dat");
  EXPECT_EQ(s.signal_before_input("'" SNOWPOINT
                                  "' --save-state old.state fifo.txt > console.txt 2> err.txt",
                                  "fifo.dat", "TERM", "head.dat"),
            143);
  EXPECT_NE(s.read("err.txt").find("snowpoint: interrupted by SIGTERM"), std::string::npos)
      << s.read("err.txt");
  EXPECT_EQ(s.read("old.state"), "kept\n");
  EXPECT_FALSE(s.exists("old.state.tmp"));
}

}  // namespace
