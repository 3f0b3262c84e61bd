// A point run split in two (--save-state at the end of the first part,
// --restart at the start of the second) is the run in one piece: the two
// outputs one after the other are its output byte for byte, the console ends
// with its mass balance, and the state left at the end is its state.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "snowpoint_run.hpp"
#include "text.hpp"

namespace {

using testing_support::line_of;
using testing_support::without_comments;

// Files of the folder whose names start with `name` and a dot: the
// temporary files a state written to `name` may leave.
int files_beside(const Scratch& s, const std::string& name) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(s.dir()))
    n += e.path().filename().string().rfind(name + ".", 0) == 0;
  return n;
}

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
  EXPECT_EQ(files_beside(s, "state.txt"), 0);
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

// A saved state gets the start-up checks of the header's initial state and
// checks of its own; each refusal names the state file, the line and the
// quantity. The example's ground layer holds Cg = rhog de cg = 1700 * 0.1 *
// 2.09 = 355.3 kJ/m2/K, so U = -355.3 * 274 on bare ground is Tave = -274 C,
// and a wet pack of W = 1 m holds at most rhow hf W = 333500 kJ/m2.
TEST(Restart, RefusesAStateNoPackCanBeIn) {
  const SplitRun run(2, "0 4 1");
  const Scratch& s = run.scratch();
  run.forcing("first.dat", {"10 1 2010 0 1 0 0 0 -9999", "0 4 1"}, 0, 10);
  run.master("first", "first.dat");
  ASSERT_EQ(s.run("--save-state first.state first.txt").status, 0);
  const std::string state = s.read("first.state");
  // The state with the line that starts with `name ` replaced by `line`;
  // the number of that line.
  const auto with_line = [&](const std::string& name, const std::string& line) {
    std::string t = state;
    const size_t at = t.find("\n" + name + " ") + 1;
    t.replace(at, t.find('\n', at) - at, line);
    return t;
  };
  const auto line_number = [&](const std::string& name) {
    const size_t at = state.find("\n" + name + " ");
    return std::to_string(1 + std::count(state.begin(), state.begin() + at + 1, '\n'));
  };
  struct Case {
    std::string name, line, message;  // message "" : accepted
  };
  const Case cases[] = {
      {"statev", "statev -7117.5854 -0.1 0 0 0",
       "statev value 2 (W) = -0.1: the water equivalent must be at least 0 m"},
      {"statev", "statev 0 1e30 0 0 0",
       "statev value 2 (W) = 1e+30: a water equivalent must be at most 10000 m"},
      {"statev", "statev 0 10000 0 0 0", ""},
      {"statev", "statev -1e30 0.2 0 0 0",
       "the average temperature of the snow and ground layer must be within -273.15 to 100 C"},
      {"statev", "statev -97352.2 0 0 0 0",
       "statev value 1 (U) = -97352.2 with W = 0 gives Tave = -274"},
      {"statev", "statev -96996.9 0 0 0 0", ""},
      // Bare ground at 2814 C: U = 1e6 over Cg = 355.3 kJ/m2/K.
      {"statev", "statev 1e6 0 0 0 0", "statev value 1 (U) = 1e+06 with W = 0 gives Tave = 2814.5"},
      {"statev", "statev 1e9 1 0 0 0",
       "statev value 1 (U) = 1e+09 with W = 1 gives a liquid-water fraction U / (rhow hf W) of "
       "2998.5"},
      {"statev", "statev 333833.5 1 0 0 0", "liquid-water fraction U / (rhow hf W) of 1.001"},
      {"statev", "statev 333000 1 0 0 0", ""},
      {"statev", "statev 0 0.2 -1 0 0", "statev value 3 (tausn) = -1: the age of the snow surface"},
      {"statev", "statev 0 0.2 0 -0.5 0", "statev value 4 (refDep) = -0.5: a refreezing depth"},
      {"statev", "statev 0 0.2 0 0 -0.5", "statev value 5 (totRefDep) = -0.5"},
      {"W0", "W0 -5", "W0 = -5: the water equivalent at the start of the run must be at least 0"},
      {"tsprevday",
       "tsprevday -9999 -500 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 "
       "-9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -2",
       "tsprevday value 2 = -500: a temperature of the pack and its ground must be -9999"},
      {"taveprevday",
       "taveprevday -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 "
       "-9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 -9999 "
       "-9999 100.5",
       "taveprevday value 24 = 100.5"},
      {"cump", "cump 0.5 1e30",
       "cump value 2 = 1e+30: the rounding carried for the sum 0.5 must be at most a few units in "
       "its last place"},
      {"cump", "cump -1 0", "cump value 1 = -1: a total of amounts that are never negative"},
      {"cummr", "cummr 0.25 0.001", "cummr value 2 = 0.001"},
      {"cume", "cume -0.01 0", ""},
  };
  for (const Case& c : cases) {
    s.write("bad.state", with_line(c.name, c.line));
    run.forcing("forcing.dat", {"10 1 2010 0 1 0 0 0 -9999", "0 4 1"}, 0, 48);
    std::filesystem::remove(s.dir() / "bad.out");
    run.master("bad", "forcing.dat");
    const RunResult r = s.run("--restart bad.state bad.txt");
    if (c.message.empty()) {
      EXPECT_EQ(r.status, 0) << c.line << ": " << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.line;
    // The average temperature is checked with the run's ground layer, once
    // the state is read: its message names the state file and the quantity.
    const bool tave = c.message.find("gives Tave") != std::string::npos ||
                      c.message.find("the average temperature") != std::string::npos;
    const std::string want =
        "snowpoint: bad.state" + (tave ? std::string(": ") : " line " + line_number(c.name) + ": ");
    EXPECT_EQ(r.err.rfind(want, 0), 0u) << "want: " << want << "\ngot:  " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos)
        << "want: " << c.message << "\ngot:  " << r.err;
    EXPECT_FALSE(s.exists("bad.out")) << c.line;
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
  EXPECT_EQ(files_beside(s, "old.state"), 0);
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
  EXPECT_EQ(files_beside(s, "old.state"), 0);
}

// --save-state replaces only a regular file: a link is followed to its
// target, which takes the state while the link stays; a FIFO, a device or a
// folder is refused before the run, and stays what it was.
TEST(Restart, TheStateReplacesOnlyARegularFile) {
  const SplitRun run(1, "0 4 1");
  const Scratch& s = run.scratch();
  std::filesystem::create_directory(s.dir() / "states");
  s.write("states/real.state", "old\n");
  namespace fs = std::filesystem;
  fs::permissions(s.dir() / "states/real.state",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("states/real.state", s.dir() / "link.state");
  ASSERT_EQ(s.run("--save-state link.state whole.txt").status, 0);
  EXPECT_TRUE(fs::is_symlink(s.dir() / "link.state"));
  EXPECT_EQ(s.read("states/real.state"), s.read("whole.state"));
  EXPECT_EQ(files_beside(s, "link.state"), 0);
  // The state it replaces keeps its permissions; a new one has those of any
  // file the user creates (not the temporary file's owner-only ones).
  EXPECT_EQ(fs::status(s.dir() / "states/real.state").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(s.shell("touch made.txt").status, 0);
  EXPECT_EQ(fs::status(s.dir() / "whole.state").permissions(),
            fs::status(s.dir() / "made.txt").permissions());
  EXPECT_EQ(s.shell("mkfifo pipe.state").status, 0);
  std::filesystem::create_symlink("pipe.state", s.dir() / "to-pipe.state");
  struct Case {
    std::string target, message;
  };
  for (const auto& [target, message] :
       {Case{"pipe.state",
             "snowpoint: pipe.state: --save-state names a FIFO: only a regular file "
             "is replaced by the state"},
        {"to-pipe.state", "snowpoint: to-pipe.state: --save-state names a FIFO"},
        {"/dev/null", "snowpoint: /dev/null: --save-state names a device"},
        {"states", "snowpoint: states: --save-state names a folder"},
        {"nodir/x.state",
         "snowpoint: nodir/x.state: --save-state: there is no folder nodir to put the state in"}}) {
    std::filesystem::remove(s.dir() / "whole.out");
    const RunResult r = s.run("--save-state " + target + " whole.txt");
    EXPECT_EQ(r.status, 1) << target;
    EXPECT_NE(r.err.find(message), std::string::npos) << "want: " << message << "\ngot:  " << r.err;
    EXPECT_FALSE(s.exists("whole.out")) << target << ": the run went on";
  }
  EXPECT_TRUE(std::filesystem::is_fifo(s.dir() / "pipe.state"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// Twelve runs of different lengths that save one state file at once: every
// run succeeds, and the state left is the whole state of one of them.
TEST(Restart, RunsSavingOneStateAtOnceLeaveOneRunsState) {
  const SplitRun run(1, "0 4 1");
  const Scratch& s = run.scratch();
  std::vector<std::string> alone;
  std::string together;
  for (int k = 1; k <= 12; ++k) {
    const std::string name = "r" + std::to_string(k);
    run.forcing(name + ".dat", {"10 1 2010 0 1 0 0 0 -9999", "0 4 1"}, 0, 2 * k);
    run.master(name, name + ".dat");
    ASSERT_EQ(s.run("--save-state " + name + ".state " + name + ".txt").status, 0);
    alone.push_back(s.read(name + ".state"));
    together += "('" SNOWPOINT "' --save-state shared.state " + name + ".txt > " + name +
                ".log 2>&1; echo $? > " + name + ".status) & ";
  }
  for (int trial = 0; trial < 3; ++trial) {
    ASSERT_EQ(s.shell(together + "wait").status, 0);
    for (int k = 1; k <= 12; ++k) {
      std::string name = "r";  // appended, not "r" + ...: g++ 12 warns falsely of that
      name += std::to_string(k);
      EXPECT_EQ(s.read(name + ".status"), "0\n") << name << ": " << s.read(name + ".log");
    }
    EXPECT_NE(std::find(alone.begin(), alone.end(), s.read("shared.state")), alone.end())
        << s.read("shared.state");
    EXPECT_EQ(files_beside(s, "shared.state"), 0);
  }
}

}  // namespace
