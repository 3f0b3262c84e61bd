// dtr on bad input and failing outputs, run as a user runs it: the exit
// status, the whole message, the records that reached standard output and
// what "dtr.out" holds. The header's time step and month are refused in
// Dtr.RejectsHeadersItCannotGroupIntoDays.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "folder.hpp"

using testing_support::Folder;
using testing_support::Outcome;

namespace {

const std::string HEADER = "1 1 2003 0 1 0 0.25 0 -9999\n0 1 1\n";
const std::string TITLE = "month  average  no of days\n";
const char* const NO_FILE = "(none)";     // dtr.out must not exist
const char* const ANY = "(not checked)";  // dtr.out may hold anything

std::string record(const std::string& ta) { return ta + " 0.001 2.5 0.7 -1 100 50 3 250\n"; }

std::string days(int count) {
  std::string s;
  for (int i = 0; i < 24 * count; ++i) s += record(std::to_string(i % 24));
  return s;
}

size_t lines(const std::string& s) {
  return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

TEST(DtrBadInput, FailsWithAMessageAndKeepsWhatWasWritten) {
  const std::string ones(1000000, '1');  // a number of a million digits
  const std::string blanks(1000000, ' ');
  const std::string binary = std::string(
      "\x7f"
      "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00",
      16);
  struct Case {
    const char* what;
    std::string input;  // standard input
    std::string run;    // the command line; standard input comes from "in.dat"
    int status;
    std::string err;
    size_t records;  // lines on standard output
    std::string dtrout;
  };
  const std::string dtr = std::string("'") + DTR + "'";
  const std::string plain = dtr + " < in.dat";
  const Case cases[] = {
      {"empty input", "", plain, 1, "dtr: standard input line 1: input ends after 0 of 9 values\n",
       0, NO_FILE},
      {"standard input closed", "", dtr + " <&-", 1,
       "dtr: standard input: read error: Bad file descriptor\n", 0, NO_FILE},
      {"a word for the year", "1 1 year 0 1 0 0.25 0 -9999\n0 1 1\n", plain, 1,
       "dtr: standard input line 1: expected an integer, found \"year\"\n", 0, NO_FILE},
      {"a real for the month", "1.0 1 2003 0 1 0 0.25 0 -9999\n0 1 1\n", plain, 1,
       "dtr: standard input line 1: expected an integer, found \"1.0\"\n", 0, NO_FILE},
      {"a word in header record 2", "1 1 2003 0 1 0 0.25 0 -9999\n0 one 1\n", plain, 1,
       "dtr: standard input line 2: expected an integer, found \"one\"\n", 1, NO_FILE},
      // Day 1 is written once day 2 is whole; day 2 waits for day 3.
      {"a word in a data record", HEADER + days(2) + record("warm"), plain, 1,
       "dtr: standard input line 51: expected a real number, found \"warm\"\n", 2 + 24, TITLE},
      {"input ends inside header record 1", "1 1 2003 0", plain, 1,
       "dtr: standard input line 1: input ends after 4 of 9 values\n", 0, NO_FILE},
      {"input ends before header record 2", "1 1 2003 0 1 0 0.25 0 -9999", plain, 1,
       "dtr: standard input line 2: input ends after 0 of 3 values\n", 1, NO_FILE},
      {"input ends inside header record 2", "1 1 2003 0 1 0 0.25 0 -9999\n0 1", plain, 1,
       "dtr: standard input line 2: input ends after 2 of 3 values\n", 1, NO_FILE},
      // The record the end cuts short is dropped, as the end of the input before it.
      {"input ends inside a data record", HEADER + days(1) + "3 0.001 2.5", plain, 0, "", 2 + 24,
       TITLE},
      {"nan for the time step", "1 1 2003 0 nan 0 0.25 0 -9999\n0 1 1\n", plain, 1,
       "dtr: standard input line 1: expected a real number, found \"nan\"\n", 0, NO_FILE},
      {"inf for a temperature", HEADER + record("inf"), plain, 1,
       "dtr: standard input line 3: expected a real number, found \"inf\"\n", 2, TITLE},
      {"a huge hour", "1 1 2003 1e30 1 0 0.25 0 -9999\n0 1 1\n", plain, 1,
       "dtr: standard input line 1: start hour 1e+30 h gives reading 1e+30 of a day of 24 "
       "readings\n",
       0, NO_FILE},
      {"dtr.out is a folder", HEADER + days(1), "mkdir dtr.out && " + plain, 1,
       "dtr: dtr.out: cannot create: Is a directory\n", 2, ANY},
      {"the working folder is gone", HEADER + days(1),
       "mkdir gone && (cd gone && rmdir ../gone && exec " + dtr + ") < in.dat", 1,
       "dtr: dtr.out: cannot create: No such file or directory\n", 2, NO_FILE},
      // Every record still reaches standard output.
      {"dtr.out on a full disk", HEADER + days(33), "ln -s /dev/full dtr.out && " + plain, 1,
       "dtr: dtr.out: write failed: No space left on device\n", 2 + 33 * 24, ANY},
      // "dtr.out" must not take the closed standard output's place.
      {"standard output closed", HEADER + days(1), plain + " >&-", 1,
       "dtr: standard output: write failed: Bad file descriptor\n", 0, NO_FILE},
      // The rest of a line after a statement's values is never looked at.
      {"a line of a million blanks and more",
       "1 1 2003 0 1 0 0.25 0 -9999" + blanks + "7\n0 1 1\n" + days(1), plain, 0, "", 2 + 24,
       TITLE},
      {"a number of a million digits", HEADER + record(ones), plain, 1,
       "dtr: standard input line 3: real number out of range: \"" + ones.substr(0, 80) + "...\"\n",
       2, TITLE},
      {"a binary file", binary + "\n" + binary, plain, 1,
       "dtr: standard input line 1: expected an integer, found "
       "\"\\x7fELF\\x02\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\"\n",
       0, NO_FILE},
  };
  for (const auto& c : cases) {
    Folder dir;
    dir.write("in.dat", c.input);
    const Outcome r = dir.shell(c.run);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.what;
    EXPECT_EQ(lines(r.out), c.records) << c.what;
    if (c.dtrout == NO_FILE) {
      EXPECT_FALSE(dir.exists("dtr.out")) << c.what;
    } else if (c.dtrout != ANY) {
      EXPECT_EQ(dir.read("dtr.out"), c.dtrout) << c.what;
    }
  }
}

// A full disk under standard output: a clear message and a failed run, never
// a success with a cut-short file. The header records go out first, so the
// run stops before it makes "dtr.out".
TEST(DtrBadInput, StandardOutputOnAFullDisk) {
  Folder dir;
  dir.write("in.dat", HEADER + days(40));
  const Outcome r = dir.shell(std::string("'") + DTR + "' < in.dat > /dev/full");
  EXPECT_EQ(r.status, 1);
  const std::string want = "dtr: standard output: write failed: No space left on device\n";
  EXPECT_EQ(r.err.substr(0, want.size()), want) << r.err;
  EXPECT_FALSE(dir.exists("dtr.out"));
}

}  // namespace
