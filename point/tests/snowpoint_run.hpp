#pragma once
// Runs the built snowpoint in a scratch copy of a fixture folder and reads
// back what a user would look at: exit status, console, error text, output.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "folder.hpp"
#include "real.hpp"

// The 36 columns of a step, in output order.
enum Column : int {
  COL_YEAR,
  COL_MONTH,
  COL_DAY,
  COL_HOUR,
  COL_ATF,
  COL_HRI,
  COL_TA,
  COL_P,
  COL_WS,
  COL_RH,
  COL_QSI,
  COL_QLI,
  COL_COSZEN,
  COL_UB,
  COL_SWE,
  COL_TAUSN,
  COL_PRAIN,
  COL_PSNOW,
  COL_ALBEDO,
  COL_QH,
  COL_QE,
  COL_E,
  COL_MELT,
  COL_QM,
  COL_Q,
  COL_DMDT,
  COL_TAVE,
  COL_TS,
  COL_CUMP,
  COL_CUME,
  COL_CUMMELT,
  COL_NETRAD,
  COL_SMELT,
  COL_REFDEP,
  COL_TOTREFDEP,
  COL_MASSERROR,
  NCOLUMN
};
using Step = std::array<real, NCOLUMN>;  // as the build writes them

using RunResult = testing_support::Outcome;

// A fresh temporary folder (tests/support) holding a copy of a fixture
// folder, and snowpoint or any other program run in it.
class Scratch : public testing_support::Folder {
 public:
  // A copy of fixtures/<fixture> (empty for "").
  explicit Scratch(const std::string& fixture);

  void copy_in(const std::filesystem::path& file, const std::string& subfolder = "") const;
  // Replaces line `line` (1-based) of a file.
  void set_line(const std::string& name, int line, const std::string& text) const;

  // snowpoint with these arguments (shell words), `input` on standard input.
  RunResult run(const std::string& args = "master.txt", const std::string& input = "") const;
  // Any other program, the same way.
  RunResult run_program(const std::string& program, const std::string& args,
                        const std::string& input = "") const;

  // The output file's lines, and its steps of 13 + 22 + 1 values.
  std::vector<std::string> output_lines(const std::string& name = "point.out") const;
  std::vector<Step> steps(const std::string& name = "point.out") const;
};

// Numbers of one line of text.
std::vector<real> numbers(const std::string& line);
