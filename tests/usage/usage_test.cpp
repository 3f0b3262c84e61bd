// --help of the example generators and of the scripts at the top of the
// source tree: the usage on standard output, status 0, and nothing written
// or built.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "folder.hpp"

using testing_support::Folder;
using testing_support::Outcome;

namespace {

bool folder_is_empty(const Folder& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.dir()))
    if (!entry.path().filename().string().starts_with(".")) return false;
  return true;
}

}  // namespace

TEST(Usage, ForcingGeneratorsPrintTheirUsageAndWriteNothing) {
  struct Case {
    const char *program, *args, *out_starts;
    int status;
  };
  for (const auto& c : {
           Case{MAKE_POINT_FORCING, "--help", "usage: make_point_forcing FILE [NDAYS", 0},
           Case{MAKE_POINT_FORCING, "-h", "usage: make_point_forcing FILE [NDAYS", 0},
           Case{MAKE_BASIN_FORCING, "--help", "usage: make_basin_forcing FILE [DAYS]", 0},
           Case{MAKE_BASIN_FORCING, "-h", "usage: make_basin_forcing FILE [DAYS]", 0},
           // Options it does not know, and a number that is none, are refused.
           Case{MAKE_POINT_FORCING, "--version", "", 2},
           Case{MAKE_POINT_FORCING, "forcing.dat ten", "", 2},
           Case{MAKE_BASIN_FORCING, "forcing.dat --days 3", "", 2},
           Case{MAKE_BASIN_FORCING, "forcing.dat 3x", "", 2},
       }) {
    Folder dir;
    const Outcome r = dir.run(c.program, c.args);
    EXPECT_EQ(r.status, c.status) << c.program << " " << c.args << ": " << r.err;
    EXPECT_TRUE(r.out.starts_with(c.out_starts)) << c.args << ": " << r.out;
    if (c.status != 0) {
      EXPECT_NE(r.err.find("usage: "), std::string::npos) << r.err;
    }
    EXPECT_TRUE(folder_is_empty(dir)) << c.program << " " << c.args;
  }
}

// ./run-tests --help would otherwise configure, build and test: the build
// folder it names must not appear.
TEST(Usage, ScriptsPrintTheirUsage) {
  Folder dir;
  Outcome r = dir.shell("BUILD_DIR='" + dir.path() + "/build' '" SOURCE_DIR "/run-tests' --help");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("usage: ./run-tests\n")) << r.out;
  EXPECT_NE(r.out.find("BUILD_DIR"), std::string::npos) << r.out;
  EXPECT_FALSE(dir.exists("build"));

  r = dir.shell("BUILD_DIR='" + dir.path() + "/build' '" SOURCE_DIR "/run-tests' --bogus");
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(dir.exists("build"));

  r = dir.shell("'" SOURCE_DIR "/run-example' --help");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("usage: ./run-example [NAME")) << r.out;
  EXPECT_NE(r.out.find("\n  point\n"), std::string::npos) << r.out;
}
