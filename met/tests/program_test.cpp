/*
 * Checks how a program starts and ends: where it gets its master file name, how an option is taken
 * out of its arguments, and how a thrown error becomes a message and an exit status. The tests run
 * in the same process as the code they call, so standard input is swapped for a file and put back,
 * and standard output and standard error are captured around each call. Errors expected from the
 * name and option readers are turned into "error: ..." strings, which lets one table hold both
 * good and failing cases.
 */
#include "program.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "errors.hpp"
#include "fixtures.hpp"
#include "sink.hpp"

namespace {

// Runs master_file_name without arguments on `typed` as standard input;
// returns the name (or "error: <message>") and what went to standard output.
std::pair<std::string, std::string> typed_master_name(const std::string& typed) {
  Folder dir;
  // A duplicate keeps the original input open, because freopen closes the descriptor behind stdin.
  const int saved = dup(0);
  EXPECT_TRUE(std::freopen(dir.file("stdin", typed).c_str(), "r", stdin));
  char prog[] = "snowpoint";
  char* argv[] = {prog, nullptr};
  testing::internal::CaptureStdout();
  std::string name;
  try {
    name = master_file_name(1, argv);
  } catch (const InputError& e) {
    name = std::string("error: ") + e.what();
  }
  const std::string out = testing::internal::GetCapturedStdout();
  dup2(saved, 0);
  close(saved);
  // Input that ends without a newline leaves the end-of-file flag set on stdin; cleared here, it
  // can't make the next case's read fail.
  std::clearerr(stdin);
  return {name, out};
}

TEST(MasterFileName, TakesTheFirstArgumentWithoutPrompting) {
  char prog[] = "snowpoint", first[] = "run/master.txt", second[] = "ignored";
  char* argv[] = {prog, first, second, nullptr};
  testing::internal::CaptureStdout();
  EXPECT_EQ(master_file_name(3, argv), "run/master.txt");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(MasterFileName, PromptsAndReadsOneLine) {
  const std::string longest(200, 'm');
  struct Case {
    std::string typed, want;
  };
  // Blanks and the carriage return at the end go, blanks inside stay, and a name stops at 200
  // characters. A blank line and no input at all give different messages.
  for (const auto& [typed, want] : {
           Case{"master.txt\n", "master.txt"},
           {"my master.txt   \r\nnext line\n", "my master.txt"},
           {"last line without end", "last line without end"},
           {longest + "cut off\n", longest},
           {"   \n", "error: standard input: the master file name is empty"},
           {"", "error: standard input: no master file name given"},
       }) {
    const auto [name, out] = typed_master_name(typed);
    EXPECT_EQ(name, want) << typed;
    EXPECT_EQ(out, "give filename of input files\n");
  }
}

TEST(RunProgram, TurnsErrorsIntoAMessageAndAStatus) {
  struct Case {
    std::function<int()> body;
    int status;
    std::string err;
  };
  // A returned status passes through unchanged. Input, output and other runtime errors give 1 and
  // a line that starts with the program name; PhysicsStop gives 2 and writes nothing to standard
  // error.
  for (const auto& [body, status, err] : {
           Case{[] { return 0; }, 0, ""},
           {[] { return 3; }, 3, ""},
           {[]() -> int {
              throw InputError("param.dat", 3, "expected a real number, found \"abc\"");
            },
            1, "snowpoint: param.dat line 3: expected a real number, found \"abc\"\n"},
           {[]() -> int { throw OutputError("out.dat", "write failed: No space left on device"); },
            1, "snowpoint: out.dat: write failed: No space left on device\n"},
           {[]() -> int { throw std::runtime_error("dt must be above 0"); }, 1,
            "snowpoint: dt must be above 0\n"},
           {[]() -> int { throw PhysicsStop("FMELT is NEGATIVE!"); }, 2, ""},
       }) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_program("snowpoint", body), status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), err);
  }
}

// The option and its value leave the arguments; the others keep their order.
TEST(TakeOption, RemovesTheOptionAndItsValueWherever) {
  struct Case {
    std::vector<std::string> args;
    std::string value, rest;
  };
  for (const auto& [args, value, rest] : {
           Case{{"master.txt"}, "(none)", "master.txt"},
           {{"--restart", "s.txt", "master.txt"}, "s.txt", "master.txt"},
           {{"master.txt", "--restart", "s.txt"}, "s.txt", "master.txt"},
           {{"--restart=s.txt", "master.txt", "x"}, "s.txt", "master.txt x"},
           {{"--restart-all", "master.txt"}, "(none)", "--restart-all master.txt"},
           {{"master.txt", "--restart"},
            "error: command line: --restart needs a file name after it",
            ""},
           {{"--restart="}, "error: command line: --restart needs a file name after it", ""},
           {{"--restart", "a", "--restart=b"}, "error: command line: --restart is given twice", ""},
       }) {
    std::vector<std::string> storage = {"snowpoint"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once storage is complete: growing the vector later could move the
    // strings and leave argv dangling.
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The closing null is not counted. take_option lowers this count: "--restart s.txt master.txt"
    // goes from 4 to 2.
    int argc = static_cast<int>(storage.size());
    std::string got;
    try {
      const std::optional<std::string> v = take_option(argc, argv.data(), "--restart");
      got = v ? *v : "(none)";
    } catch (const InputError& e) {
      got = std::string("error: ") + e.what();
    }
    EXPECT_EQ(got, value);
    // After an error only the message is compared, not the arguments left.
    if (got.rfind("error", 0) == 0) continue;
    std::string left;
    for (int k = 1; k < argc; ++k) {
      if (k > 1) left += ' ';
      left += argv[k];
    }
    EXPECT_EQ(left, rest);
    // The closing null must move down with the arguments.
    EXPECT_EQ(argv[argc], nullptr);
  }
}

}  // namespace
