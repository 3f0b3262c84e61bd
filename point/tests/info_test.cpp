// --help and --version answer on standard output and exit 0 without reading
// any file; any other first argument is the master file name.

#include <gtest/gtest.h>

#include <string>

#include "snowpoint_run.hpp"

namespace {

TEST(InfoOptions, HelpAndVersionAnswerAndExitZero) {
  struct Case {
    const char* args;
    std::vector<std::string> parts;  // what the answer holds
  };
  for (const auto& [args, parts] :
       {Case{"--help",
             {"usage: snowpoint [--warn-only] [--night-warnings N] [--restart STATE] [--save-state "
              "STATE] [--netcdf FILE [--no-text] [--station-name NAME] [--longitude DEG] "
              "[--altitude M] [--utc-offset H] [--deflate N]] [masterfile]\n",
              "--save-state STATE writes the state at the end of the run", "master file",
              "docs/snowpoint.md"}},
        Case{"--version", {"snowpoint "}}}) {
    Scratch s("");  // no input files at all
    const RunResult r = s.run(args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_EQ(r.err, "") << args;
    for (const std::string& part : parts)
      EXPECT_NE(r.out.find(part), std::string::npos) << args << ": " << r.out;
    EXPECT_EQ(r.out.find("give filename"), std::string::npos) << args;
  }
}

#if !SNOW_NETCDF
// A build without the NetCDF library says so of its NetCDF options, before
// it reads or writes anything.
TEST(InfoOptions, NetcdfOptionsOfABuildWithoutNetcdf) {
  Scratch s("");
  const RunResult r = s.run("--netcdf run.nc master.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "snowpoint: command line: --netcdf: not built in: this snowpoint was built without "
            "the NetCDF C library (Debian libnetcdf-dev)\n");
}
#endif

TEST(InfoOptions, AnswerThatCannotBeWrittenFails) {
  Scratch s("");
  const RunResult r = s.run_program("sh", "-c \"'" SNOWPOINT "' --help > /dev/full\"");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("snowpoint: standard output: write failed"), std::string::npos) << r.err;
}

TEST(InfoOptions, AnyOtherArgumentIsTheMasterFileName) {
  Scratch s("");
  const RunResult r = s.run("--helpme");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("snowpoint: --helpme"), std::string::npos) << r.err;
}

}  // namespace
