// Inputs that once ran to the end with status 0 and a wrong answer, or
// destroyed a file: a stray quote, outputs that are inputs or each other,
// parameters, site values and initial states that cannot be physical, a
// logger's -9999 or a corrupted 1e38 among the forcing values, a byte-order
// mark, old Mac line ends, and a run stopped by a signal.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "basin_run.hpp"

namespace {

const std::string ok = "10 0 2 0.5 8 0 0";

// `text` with its line `line` (1-based) replaced.
std::string with_line(const std::string& text, int line, const std::string& replacement) {
  std::istringstream in(text);
  std::string out, l;
  for (int k = 1; std::getline(in, l); ++k) out += (k == line ? replacement : l) + "\n";
  return out;
}

struct Case {
  const char* what;
  std::function<void(BasinRun&)> setup;
  int status;
  std::string err;    // a part of standard error; "" for none at all
  int32_t records;    // main records written; -1: no output file
  std::string out{};  // a part of standard output
};

auto param_line(int line, const std::string& text) {
  return [=](BasinRun& r) { r.files["param.dat"] = with_line(r.files["param.dat"], line, text); };
}
auto site_line(int line, const std::string& text) {
  return [=](BasinRun& r) { r.files["site.dat"] = with_line(r.files["site.dat"], line, text); };
}
auto state(const std::string& values) {
  return [=](BasinRun& r) { r.state = values; };
}
auto records(std::vector<std::string> rs) {
  return [=](BasinRun& r) { r.records = rs; };
}
auto master_names(const std::string& main, const std::string& detail) {
  return [=](BasinRun& r) {
    r.files["master.dat"] = "forcing.dat\n" + main + "\n" + detail +
                            "\nparam.dat\nsite.dat\ncoeff.dat\ncurve.dat\n0\n1\n1\n1\n0\n";
  };
}

TEST(BasinReliability, BadInputsStopWithTheirMessageAndNoFileIsLost) {
  const Case cases[] = {
      {"quote before a forcing value", records({ok, "'10 0 2 0.5 8 0 0", ok}), 1,
       "forcing.dat line 5: record 2: a quote starts the value \"'10 0 2 0.5 8 0 0...\" and the "
       "file ends before it "
       "closes",
       1},
      {"main and detailed outputs of one name", master_names("basin.out", "basin.out"), 1,
       "master.dat: the detailed output file basin.out is the same file as the main output file "
       "basin.out: nothing "
       "was written",
       -1},
      {"main output named as the forcing file", master_names("forcing.dat", "detail.out"), 1,
       "master.dat: the main output file forcing.dat is the same file as the forcing file "
       "forcing.dat",
       -1},
      {"detailed output two spellings of the main one", master_names("main.out", "'./main.out'"), 1,
       "master.dat: the detailed output file ./main.out is the same file as the main output file "
       "main.out",
       -1},
      // parameters, site values and initial states that cannot be physical
      {"cg 0", param_line(4, "0"), 1,
       "param.dat line 4: cg (value 4) = 0: the specific heat of the ground layer must be above 0 "
       "kJ/kg/K",
       -1},
      {"train equal to tsnow", param_line(1, "-1"), 1,
       "param.dat line 1: train (value 1) = -1 must be greater than tsnow (value 2) = -1", -1},
      {"negative snowfall multiplier", param_line(23, "-1"), 1,
       "param.dat line 23: df (value 23) = -1: the snowfall multiplier must be at least 0", -1},
      {"latitude 140.6", site_line(3, "140.6"), 1,
       "site.dat line 3: latitude (value 3) = 140.6: the latitude must be within -90 to 90 degrees",
       -1},
      {"slope 89.99", site_line(8, "89.99"), 1,
       "site.dat line 8: slope (value 8) = 89.99: the slope must be within 0 to 60 degrees", -1},
      {"initial surface age 1e30", state("0 0 1e30 0 0 0 0 1 0 0 0"), 1,
       "forcing.dat line 2: tausn (state value 3) = 1e+30: the initial age of the snow surface "
       "must be within 0 to 1e+06",
       -1},
      {"lapse rate in C per km", site_line(7, "6.5"), 1,
       "site.dat line 7: lapse rate (value 7) = 6.5: the lapse rate must be within -1 to 1 C per m",
       -1},
      {"basin elevation in feet beyond any summit", site_line(2, "29000"), 1,
       "site.dat line 2: elevation (value 2) = 29000: the mean elevation of the basin must be "
       "within -1000 to 9000 m",
       -1},
      {"initial water equivalent -1", state("0 -1 0 0 0 0 0 1 0 0 0"), 1,
       "forcing.dat line 2: W (state value 2) = -1: the initial water equivalent must be at least "
       "0 m",
       -1},
      {"initial snow-covered fraction 2", state("0 0.1 0 0 0 0.1 2 1 0 0 0"), 1,
       "forcing.dat line 2: Afrac (state value 7) = 2: a snow-covered fraction must be within 0 to "
       "1",
       -1},
      {"bare ground at 1e6 C", state("1e6 0 0 0 0 0 0 1 0 0 0"), 1,
       "forcing.dat line 2: U (state value 1) = 1e+06: the temperature of the bare ground must be "
       "within 0 to 100 C",
       -1},
      {"liquid fraction above 1", state("1.5 0.1 0 0 0 0.1 1 1 0 0 0"), 1,
       "forcing.dat line 2: U (state value 1) = 1.5: the liquid-water fraction of the snow must be "
       "within 0 to 1",
       -1},
      // forcing values that no weather gives stop the run at their record
      {"a logger's -9999 for air temperature", records({ok, "-9999 0 2 0.5 8 0 0", ok}), 1,
       "forcing.dat line 5: record 2: air temperature -9999 is outside -100..70 C, which no "
       "weather gives",
       1},
      {"air temperature 70.5", records({ok, "70.5 0 2 0.5 8 0 0", ok}), 1,
       "forcing.dat line 5: record 2: air temperature 70.5 is outside -100..70 C", 1},
      {"humidity in per cent", records({ok, ok, "10 0 2 85 8 0 0"}), 1,
       "forcing.dat line 6: record 3: relative humidity 85 is outside 0..1.5", 2},
      {"precipitation 1e38", records({"10 1e38 2 0.5 8 0 0"}), 1,
       "forcing.dat line 4: record 1: precipitation 1e+38 is above 1 m/hr", 0},
      {"wind 3e38", records({ok, "10 0 3e38 0.5 8 0 0"}), 1,
       "forcing.dat line 5: record 2: wind speed 3e+38 is above 150 m/s", 1},
      {"-9999 with --warn-only",
       [](BasinRun& r) {
         r.args = "--warn-only master.dat";
         r.records = {ok, "-9999 0 2 0.5 8 0 0", ok};
       },
       0, "", 3,
       "Warning ! forcing.dat: air temperature outside -90..60 C in record 2 (line 5), value "
       "-9999, and in 0 later "
       "records; the run used the values as given"},
      // a byte-order mark and old Mac line ends
      {"byte-order mark in the master file",
       [](BasinRun& r) { r.files["master.dat"] = "\xEF\xBB\xBF" + r.master(); }, 0, "", 1},
      {"CR line ends in the parameter file",
       [](BasinRun& r) {
         std::string& p = r.files["param.dat"];
         for (char& c : p)
           if (c == '\n') c = '\r';
       },
       0, "", 1},
      // an unusual value: one warning line, and the run goes on
      {"steep lapse rate", site_line(7, "0.02"), 0, "", 1,
       "Warning ! site.dat line 7: lapse rate (value 7) = 0.02 is unusual for the lapse rate "
       "(usually -0.002 to 0.01 "
       "C per m); the run uses it\n"},
  };
  for (const Case& c : cases) {
    BasinRun r;
    r.records = {ok};
    c.setup(r);
    std::map<std::string, std::string> inputs = r.files;
    inputs.try_emplace("forcing.dat", r.forcing());
    r.run();
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    if (c.err.empty())
      EXPECT_EQ(r.err, "") << c.what;
    else
      EXPECT_NE(r.err.find("snowbasin: " + c.err), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.what << ": " << r.out;
    for (const auto& [name, text] : inputs)
      EXPECT_EQ(slurp(r.dir / name), text) << c.what << ": " << name;
    if (c.records < 0) {
      EXPECT_FALSE(r.exists("main.out")) << c.what;
      EXPECT_FALSE(r.exists("detail.out")) << c.what;
    } else {
      EXPECT_EQ(r.main.size(), static_cast<size_t>(c.records)) << c.what;
    }
  }
}

// snowbasin on a forcing file that is a named pipe; the signal comes once the
// run has the first read block (256 KiB) and waits for the rest. Returns the
// exit status as the shell sees it (128 + the signal's number).
int run_signalled(testing_support::Folder& dir, const std::string& signal) {
  BasinRun r;
  for (const auto& [name, text] : r.files) dir.write(name, text);
  dir.write("master.dat", r.master());
  std::string records;
  for (int k = 0; k < 12000; ++k) records += "-4 0.0001 2 0.7 8 0 0\n";
  dir.write("head.txt", r.header + "\n" + r.state + "\n0\n" + records);
  dir.write("tail.txt", records);
  return dir.signal_during_input("'" SNOWBASIN_BIN "' master.dat > console.txt 2> err.txt",
                                 "forcing.dat", signal, "head.txt", "tail.txt");
}

// Every forcing record of the run has its main record, whole, and the
// detailed file as many groups of 44 values (one sub-step each).
TEST(BasinReliability, ASignalEndsTheRunAfterAWholeRecord) {
  testing_support::Folder dir;
  EXPECT_EQ(run_signalled(dir, "INT"), 130);
  const std::string err = dir.read("err.txt");
  const std::string start = "snowbasin: interrupted by SIGINT after record ";
  ASSERT_EQ(err.rfind(start, 0), 0u) << err;
  const int last = std::stoi(err.substr(start.size()));
  EXPECT_GT(last, 0);
  EXPECT_LT(last, 24000);
  EXPECT_NE(
      err.find(": the output files hold the " + std::to_string(last) + " steps up to it, whole\n"),
      std::string::npos)
      << err;
  const Table main = numbers(dir.path("main.out"));
  ASSERT_EQ(main.size(), static_cast<size_t>(last));
  for (const auto& row : main) ASSERT_EQ(row.size(), 29u);
  const Table detail = numbers(dir.path("detail.out"));
  ASSERT_EQ(detail.size(), 3u * last);  // lines of 13, 22 and 9 values, one sub-step per record
  EXPECT_EQ(detail.back().size(), 9u);
}

}  // namespace
