// The three converters on bad input and failing outputs, run as a user runs
// them: the exit status, the whole message and what the output file holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "folder.hpp"

using testing_support::Folder;
using testing_support::Outcome;

namespace {

struct Program {
  const char* path;
  int values;  // per record
  const char* header_start;
};
const Program PROGRAMS[] = {{POINTTABLE, 36, "Year Month Day Hour ATF-BC "},
                            {BASINTABLE, 29, "Year Month Day Hour surfacewaterinput "},
                            {BASINFULLTABLE, 44, "Year Month Day Hour ATF-BC "}};

const char* const NO_FILE = "(none)";  // the output file must not exist

// "first first+1 ... last ": values whose records' times (their first
// values) go forward whatever the length of a record.
std::string numbers(int first, int last) {
  std::string s;
  for (int v = first; v <= last; ++v) s += std::to_string(v) + " ";
  return s;
}

// The table of the numbers 1 to `count` after the header line: full lines of
// n values, then the line of what remains.
std::string table_body(int count, int n) {
  std::string s;
  for (int i = 0; i < count / n; ++i) s += numbers(i * n + 1, i * n + n) + "\n";
  return s + numbers(count / n * n + 1, count) + "\n";
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
  return s;
}

TEST(TablesBadInput, FailWithAMessageAndKeepWhatWasConverted) {
  const std::string ones(1000000, '1');   // a number of a million digits
  const std::string words(2100000, 'x');  // a word longer than a read block
  const std::string long_line = numbers(1, 200000);  // 1.3 million bytes on one line
  const std::string binary = std::string(
      "\x7f"
      "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00",
      16);
  const std::string name240(240, 'n');  // a long name a folder may hold
  const std::string name300(300, 'n');  // longer than a name may be
  const std::string deep = std::string(120, 'a') + "/" + std::string(120, 'b');  // a long path
  // A record cut short after `count` values; N stands for the values of a record.
  const auto cut = [](int count, const std::string& input = "in.txt") {
    return "PROG: " + input + ": the last record is cut short after " + std::to_string(count) +
           " of its N values (an interrupted model run? a full disk?); the table ends with them on "
           "a shorter line\n";
  };
  // 200000 values: REST of them after the last whole record.
  const std::string cut_of_long_line = replaced(cut(0), " 0 of", " REST of");
  struct Case {
    const char* what;
    std::string setup;  // shell commands run first in the folder
    std::string input;  // text of "in.txt"
    std::string args;   // after the program's name; PROG in a message is its name
    int status;
    std::string err;
    std::string output;  // of "out.txt" after the header line, or NO_FILE
  };
  const Case cases[] = {
      {"missing input", "", "", "missing.txt out.txt", 1,
       "PROG: missing.txt: cannot open: No such file or directory\n", NO_FILE},
      {"a folder as input", "mkdir in.d", "", "in.d out.txt", 1,
       "PROG: in.d: cannot open: Is a directory\n", NO_FILE},
      {"empty input", "", "", "in.txt out.txt", 0, "", "\n"},
      {"a word for a number", "", "1 2\n3 windy 5\n", "in.txt out.txt", 1,
       "PROG: in.txt line 2: expected a real number, found \"windy\" (not a number)\n", "1 2 3 \n"},
      // a model output cut short: the table as for whole records, then the error
      {"input ends inside a record", "", "1 2 3", "in.txt out.txt", 1, cut(3), "1 2 3 \n"},
      // A model writes finite numbers only: a "nan" or "inf" is a damaged file.
      {"nan", "", "1 2\n3 nan 5\n", "in.txt out.txt", 1,
       "PROG: in.txt line 2: expected a real number, found \"nan\" (a model output holds finite "
       "numbers only)\n",
       "1 2 3 \n"},
      {"-inf", "", "1 -inf\n", "in.txt out.txt", 1,
       "PROG: in.txt line 1: expected a real number, found \"-inf\" (a model output holds finite "
       "numbers only)\n",
       "1 \n"},
      {"beyond a 4-byte real", "", "1 3.4e38 4e38\n", "in.txt out.txt", 1,
       "PROG: in.txt line 1: expected a real number, found \"4e38\" (beyond the range of a 4-byte "
       "real)\n",
       "1 3.4e+38 \n"},
      {"beyond an 8-byte real", "", "1 1.7e308 2e308\n", "in.txt out.txt", 1,
       "PROG: in.txt line 1: expected a real number, found \"2e308\" (beyond the range of an "
       "8-byte real)\n",
       "1 1.7e+308 \n"},
      {"output is a folder", "mkdir out.d", "1\n", "in.txt out.d", 1,
       "PROG: out.d: Error opening output file (Is a directory)\n", NO_FILE},
      {"output in a missing folder", "", "1\n", "in.txt nofolder/out.txt", 1,
       "PROG: nofolder/out.txt: Error opening output file (No such file or directory)\n", NO_FILE},
      {"output on a full disk", "", "1 2 3\n", "in.txt /dev/full", 1,
       "PROG: /dev/full: write error: No space left on device\n", NO_FILE},
      {"a line of a million bytes", "", long_line + "\n", "in.txt out.txt", 1, cut_of_long_line,
       ""},
      {"a table larger than the write buffer on a full disk", "",
       long_line + "\n" + numbers(200001, 400000) + "\n", "in.txt /dev/full", 1,
       "PROG: /dev/full: write error: No space left on device\n", NO_FILE},
      {"a number of a million digits", "", "1 " + ones + "\n", "in.txt out.txt", 1,
       "PROG: in.txt line 1: expected a real number, found \"" + ones.substr(0, 60) +
           "...\" (beyond the range of a 4-byte real)\n",
       "1 \n"},
      {"a word of two million letters", "", "1\n2 " + words, "in.txt out.txt", 1,
       "PROG: in.txt line 2: expected a real number, found \"" + words.substr(0, 60) +
           "...\" (not a number)\n",
       "1 2 \n"},
      {"a binary file", "", binary + "\n", "in.txt out.txt", 1,
       "PROG: in.txt line 1: expected a real number, found "
       "\"\\x7fELF\\x02\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\" (not a number)\n",
       "\n"},
      {"names of 240 characters", "cp in.txt " + name240, "1 2\n", name240 + " " + name240 + ".out",
       1, cut(2, name240), NO_FILE},
      {"a path of 241 characters", "mkdir -p " + deep + " && cp in.txt " + deep + "/in.txt",
       "1 2\n", deep + "/in.txt out.txt", 1, cut(2, deep + "/in.txt"), "1 2 \n"},
      {"an input name of 300 characters", "", "1\n", name300 + " out.txt", 1,
       "PROG: " + name300 + ": cannot open: File name too long\n", NO_FILE},
      {"an output name of 300 characters", "", "1\n", "in.txt " + name300, 1,
       "PROG: " + name300 + ": Error opening output file (File name too long)\n", NO_FILE},
  };
  for (const auto& p : PROGRAMS) {
    const std::string name = std::filesystem::path(p.path).filename().string();
    for (const auto& c : cases) {
      // The converters read reals of the build's type SNOW_REAL: each build
      // has its own range.
      const bool four = sizeof(SNOW_REAL) == sizeof(float);
      if (c.err.find(four ? "8-byte real" : "4-byte real") != std::string::npos) continue;
      Folder dir;
      dir.write("in.txt", c.input);
      const Outcome r =
          dir.shell((c.setup.empty() ? "" : c.setup + " && ") + "'" + p.path + "' " + c.args);
      EXPECT_EQ(r.status, c.status) << name << ": " << c.what;
      std::string err = replaced(c.err, "PROG", name);
      err = replaced(err, "of its N", "of its " + std::to_string(p.values));
      err = replaced(err, "REST", std::to_string(200000 % p.values));
      EXPECT_EQ(r.err, err) << name << ": " << c.what;
      if (c.output == NO_FILE) {
        EXPECT_FALSE(dir.exists("out.txt")) << name << ": " << c.what;
        continue;
      }
      const std::string out = dir.read("out.txt");
      const size_t header_end = out.find('\n');
      ASSERT_NE(header_end, std::string::npos) << name << ": " << c.what;
      EXPECT_EQ(out.substr(0, std::string(p.header_start).size()), p.header_start) << name;
      const std::string want =
          c.input == long_line + "\n" ? table_body(200000, p.values) : c.output;
      EXPECT_EQ(out.substr(header_end + 1), want) << name << ": " << c.what;
    }
  }
}

// The 240-character names of the case above: the table is there under the
// long output name.
TEST(TablesBadInput, LongNamesAreOrdinaryNames) {
  const std::string name240(240, 'n');
  Folder dir;
  dir.write(name240, "1 2\n");
  const Outcome r = dir.run(BASINTABLE, name240 + " " + name240 + ".out");
  ASSERT_EQ(r.status, 1) << r.err;  // "1 2" is a record cut short
  const std::string out = dir.read(name240 + ".out");
  EXPECT_EQ(out.substr(out.find('\n') + 1), "1 2 \n");
}

}  // namespace
