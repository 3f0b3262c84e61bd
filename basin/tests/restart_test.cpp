// A basin run split in two (--save-state at the end of the first part,
// --restart at the start of the second) is the run in one piece: both
// outputs of the two parts one after the other are its outputs byte for
// byte, the console ends with its mass balance, and the state left at the
// end is its state (the carried rounding of BAW and of the run totals among it).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "basin_run.hpp"
#include "text.hpp"

namespace {

using testing_support::line_of;
using testing_support::without_comments;

// The basin example's inputs and `days` days of its forcing in a folder of
// their own, and the run in one piece on them. With a `window`, only the
// records of window.days days from window.first on, under a header of its own.
struct Window {
  size_t first = 0;
  int days = 0;
  std::vector<std::string> header;
};

class BasinSplit {
 public:
  BasinSplit(int days, int nsub, const Window& window = {}) : nsub_(nsub) {
    for (const char* f : {"param.dat", "site.dat", "coef.dat", "curve.dat"})
      fs::copy_file(fs::path(BASIN_EXAMPLE_DIR) / f, dir_.path(f));
    EXPECT_EQ(run(MAKE_BASIN_FORCING_BIN " forcing.dat " + std::to_string(days)).status, 0);
    std::istringstream in(read("forcing.dat"));
    std::string line;
    for (int k = 0; std::getline(in, line); ++k) (k < 3 ? header_ : records_).push_back(line);
    if (window.days > 0) {
      header_ = window.header;
      records_ = std::vector<std::string>(records_.begin() + window.first,
                                          records_.begin() + window.first + window.days * 24);
      forcing("forcing.dat", header_, 0, records_.size());
    }
    master("whole", "forcing.dat");
    whole_ = run(SNOWBASIN_BIN " --save-state whole.state whole.txt");
    EXPECT_EQ(whole_.status, 0) << whole_.err;
    main_ = numbers(dir_.path("whole.main"));
  }

  using Result = testing_support::Outcome;
  Result run(const std::string& command) const { return dir_.shell(command); }
  std::string read(const std::string& f) const { return dir_.read(f); }
  void write(const std::string& f, const std::string& text) const { dir_.write(f, text); }

  // `name`.txt: forcing `forcing`, outputs `name`.main and `name`.detail.
  void master(const std::string& name, const std::string& forcing, int nsub = 0) const {
    write(name + ".txt", forcing + "\n" + name + ".main\n" + name +
                             ".detail\nparam.dat\nsite.dat\ncoef.dat\ncurve.dat\n0\n1\n" +
                             std::to_string(nsub ? nsub : nsub_) + "\n1\n0\n");
  }
  void forcing(const std::string& name, const std::vector<std::string>& header, size_t from,
               size_t to) const {
    write(name, testing_support::forcing_text(header, records_, from, to));
  }

  // Splits after `split` records; the second part reads the whole forcing
  // file again or (`fresh_file`) one that starts at the state's clock.
  void check_split(size_t split, bool fresh_file) const {
    const std::string where =
        "split after " + std::to_string(split) + " records, " +
        (fresh_file ? "a forcing file from the split" : "the same forcing file");
    forcing("first.dat", header_, 0, split);
    master("first", "first.dat");
    const Result first = run(SNOWBASIN_BIN " --save-state first.state first.txt");
    ASSERT_EQ(first.status, 0) << where << ": " << first.err;
    std::string second_forcing = "forcing.dat";
    if (fresh_file) {
      std::istringstream clock(line_of(read("first.state"), "clock"));
      std::string word, y, m, d, h;
      clock >> word >> y >> m >> d >> h;
      // A bare initial state, which the restart replaces; nothing skipped.
      forcing("second.dat", {m + " " + d + " " + y + " " + h + " 1", "0 0 0 0 0 0 0 1 0 0 0", "0"},
              split, records_.size());
      second_forcing = "second.dat";
    }
    master("second", second_forcing);
    const Result second =
        run(SNOWBASIN_BIN " --restart first.state --save-state second.state second.txt");
    ASSERT_EQ(second.status, 0) << where << ": " << second.err;
    EXPECT_TRUE(read("first.main") + read("second.main") == read("whole.main")) << where;
    EXPECT_TRUE(read("first.detail") + read("second.detail") == read("whole.detail")) << where;
    EXPECT_EQ(line_of(second.out, "TOTAL"), line_of(whole_.out, "TOTAL")) << where;
    // The states without their comments, which name the forcing file.
    EXPECT_EQ(without_comments(read("second.state")), without_comments(read("whole.state")))
        << where;
  }

  size_t records() const { return records_.size(); }
  const Table& main() const { return main_; }

 private:
  testing_support::Folder dir_;
  int nsub_;
  std::vector<std::string> header_, records_;
  Result whole_;
  Table main_;
};

// The first record (counting from 0) after which the main output satisfies `test`.
template <class Test>
size_t first_step(const Table& main, Test test) {
  for (size_t k = 0; k < main.size(); ++k)
    if (test(main[k])) return k + 1;
  return 0;
}

// The example season with four sub-steps per hour: splits on a bare basin,
// in the first day of sub-step histories, with the first snow, while fresh
// snow lies on an older pack (meltflag 0), while the cover shrinks along the
// curve, and at both ends.
TEST(BasinRestart, ASeasonSplitAnywhereIsTheSeasonInOnePiece) {
  const BasinSplit run(273, 4);
  ASSERT_EQ(run.records(), 6552u);
  const Table& main = run.main();
  const size_t first_snow = first_step(main, [](const auto& r) { return r[M_BAW] > 0; });
  const size_t fresh =
      first_step(main, [](const auto& r) { return r[M_MELTFLAG] == 0 && r[M_BAW] > 0.05; });
  const size_t shrinking =
      first_step(main, [](const auto& r) { return r[M_AFRAC] > 0 && r[M_AFRAC] < 0.5; });
  ASSERT_GT(first_snow, 0u);
  ASSERT_GT(fresh, 0u);
  ASSERT_GT(shrinking, 0u);
  struct Case {
    size_t split;
    bool fresh_file;
  };
  for (const auto [split, fresh_file] : {Case{0, true},
                                         {1, false},
                                         {23, true},
                                         {24, false},
                                         {first_snow, true},
                                         {first_snow + 1, false},
                                         {fresh, false},
                                         {fresh + 1, true},
                                         {shrinking, false},
                                         {shrinking + 5, true},
                                         {6551, false},
                                         {6552, true}})
    run.check_split(split, fresh_file);
}

// Every split of two days of April snowfall, 10 and 11 April 2025 (191 days
// after 1 October 2024), with one sub-step per hour, on a pack that covers
// 0.8 of the basin: fresh snow on the older pack (meltflag 0) most of the time.
TEST(BasinRestart, EverySplitOfTwoDaysOfSpringStorms) {
  const BasinSplit run(273, 1,
                       {191 * 24, 2, {"4 10 2025 0 1", "-2 0.3 0 0 0 0.5 0.8 1 0 0 0", "0"}});
  ASSERT_EQ(run.records(), 48u);
  const Table& main = run.main();
  ASSERT_GT(first_step(main, [](const auto& r) { return r[M_MELTFLAG] == 0; }), 0u);
  for (size_t split = 0; split <= 48; ++split) run.check_split(split, split % 2 == 1);
}

TEST(BasinRestart, RefusesAStateOfAnotherRun) {
  const BasinSplit run(2, 4);
  run.forcing("first.dat", {"10 1 2024 0 1", "0 0 0 0 0 0 0 1 0 0 0", "0"}, 0, 10);
  run.master("first", "first.dat");
  ASSERT_EQ(run.run(SNOWBASIN_BIN " --save-state first.state first.txt").status, 0);
  struct Case {
    std::string header, message;
    int nsub;
  };
  for (const auto& [header, message, nsub] : {
           Case{"10 1 2024 0 2",
                "snowbasin: forcing.dat: the time step dt = 2 hours is not the state's dt = 1 "
                "(first.state)",
                4},
           {"10 1 2024 0 1",
            "snowbasin: first.state: the state holds the histories of nsub = 4 sub-steps per "
            "forcing step, and the master file sets nsub = 2",
            2},
           {"10 1 2024 12 1",
            "snowbasin: forcing.dat: record 1 starts at 2024-10-01 hour 12, and the state "
            "first.state continues at 2024-10-01 hour 10: the records from the state's clock on "
            "are missing",
            4},
       }) {
    run.forcing("forcing.dat", {header, "0 0 0 0 0 0 0 1 0 0 0", "0"}, 0, 48);
    run.master("bad", "forcing.dat", nsub);
    const BasinSplit::Result r = run.run(SNOWBASIN_BIN " --restart first.state bad.txt");
    EXPECT_EQ(r.status, 1) << message;
    EXPECT_NE(r.err.find(message), std::string::npos) << "want: " << message << "\ngot:  " << r.err;
  }
  // A point state is no basin state; the save-state file is none of the run's files.
  run.write("point.state", "snowpoint-state 1\nreal float\n");
  for (const auto& [args, message] : std::vector<std::pair<std::string, std::string>>{
           {"--restart point.state first.txt",
            "snowbasin: point.state line 1: not a snowbasin state file: it starts with "
            "\"snowpoint-state\", not \"snowbasin-state\""},
           {"--save-state curve.dat first.txt",
            "snowbasin: curve.dat: --save-state would overwrite the depletion-curve file of the "
            "run"},
           {"--save-state first.detail first.txt",
            "snowbasin: first.detail: --save-state would overwrite the detailed output file of the "
            "run"},
           {"--save-state first.txt first.txt",
            "snowbasin: first.txt: --save-state would overwrite the master file of the run"},
       }) {
    const BasinSplit::Result r = run.run(SNOWBASIN_BIN " " + args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_NE(r.err.find(message), std::string::npos) << "want: " << message << "\ngot:  " << r.err;
  }
  EXPECT_EQ(run.read("first.txt").rfind("first.dat\n", 0), 0u);  // the master file as it was
  // A state to continue from that is also an output of the run: the output,
  // emptied once the state is read, would take the state with it.
  const std::string state = run.read("first.state");
  run.forcing("forcing.dat", {"10 1 2024 0 1", "0 0 0 0 0 0 0 1 0 0 0", "0"}, 0, 48);
  for (const char* output : {"clash.main", "clash.detail"}) {
    run.write(output, state);
    run.master("clash", "forcing.dat");
    const BasinSplit::Result r =
        run.run(SNOWBASIN_BIN " --restart " + std::string(output) + " clash.txt");
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_NE(r.err.find("snowbasin: clash.txt: the "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("output file " + std::string(output) +
                         " is the same file as the state "
                         "file " +
                         output),
              std::string::npos)
        << r.err;
    EXPECT_EQ(run.read(output), state) << output;
  }
}

}  // namespace
