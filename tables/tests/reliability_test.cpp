// The converters on what once gave a wrong table with status 0 or destroyed a
// file: an output that is the input (by name, by another spelling, through a
// link), a model output whose last record a killed run cut short, and a
// conversion stopped by a signal.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folder.hpp"

using testing_support::Folder;
using testing_support::Outcome;

namespace {

// Two whole records of pointtable's 36 values, "1 2 ... 72".
std::string two_records() {
  std::string s;
  for (int v = 1; v <= 72; ++v) s += std::to_string(v) + (v % 36 ? " " : "\n");
  return s;
}

TEST(TablesReliability, AnOutputThatIsTheInputIsRefusedAndTheInputKept) {
  struct Case {
    const char* what;
    const char* setup;  // shell commands run first
    const char* args;
    std::string err;
  };
  const std::string refused = ": nothing was written; give it a name of its own\n";
  for (const auto& c : {
           Case{"the same name", "", "x.out x.out",
                "pointtable: command line: the output file x.out is the same file as the input "
                "file x.out" +
                    refused},
           Case{"another spelling", "", "x.out ./x.out",
                "pointtable: command line: the output file ./x.out is the same file as the input "
                "file x.out" +
                    refused},
           Case{"a link to the input", "ln -s x.out link.table", "x.out link.table",
                "pointtable: command line: the output file link.table is the same file as the "
                "input file x.out" +
                    refused},
       }) {
    Folder dir;
    dir.write("x.out", two_records());
    const Outcome r =
        dir.shell(std::string(c.setup) + (*c.setup ? " && " : "") + "'" POINTTABLE "' " + c.args);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(dir.read("x.out"), two_records()) << c.what;
  }
}

// A model output cut inside its last record: the table shows the cut record
// as the shorter line it is, and the converter fails with a message.
TEST(TablesReliability, AModelOutputCutInsideARecordIsReported) {
  Folder dir;
  const std::string text = two_records();
  dir.write("x.out",
            text.substr(0, text.find("46 ")));  // 36 values, then 37 to 45: 9 of the second record
  const Outcome r = dir.run(POINTTABLE, "x.out x.table");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "pointtable: x.out: the last record is cut short after 9 of its 36 values (an "
            "interrupted model "
            "run? a full disk?); the table ends with them on a shorter line\n");
  const std::string table = dir.read("x.table");
  EXPECT_EQ(table.substr(table.find('\n') + 1),
            text.substr(0, text.find("36\n") + 2) + " \n37 38 39 40 41 42 43 44 45 \n");
}

// The input is a named pipe, and the signal comes before its first value: the
// conversion ends after its first whole record, which the table holds.
TEST(TablesReliability, ASignalEndsTheConversionAfterAWholeRecord) {
  Folder dir;
  std::string records;
  for (int k = 0; k < 100; ++k) records += two_records();
  dir.write("records.txt", records);
  EXPECT_EQ(dir.signal_before_input("'" POINTTABLE "' x.out x.table 2> err.txt", "x.out", "HUP",
                                    "records.txt"),
            129);
  EXPECT_EQ(dir.read("err.txt"),
            "pointtable: interrupted by SIGHUP after record 1 of x.out: x.table holds the records "
            "up to it, whole\n");
  const std::string table = dir.read("x.table");
  std::string first;
  for (int v = 1; v <= 36; ++v) first += std::to_string(v) + " ";
  EXPECT_EQ(table.substr(table.find('\n') + 1), first + "\n");
}

// The same stop onto a full disk: the header and the first record fit in the
// stream's buffer, so the write fails only when the table is closed after the
// signal. That is a write error, reported as one (it once crashed the
// converter, which closed the table a second time).
TEST(TablesReliability, ASignalOnAFullDiskReportsTheWriteError) {
  for (const char* csv : {"", "--csv "}) {
    Folder dir;
    std::string records;
    for (int k = 0; k < 100; ++k) records += two_records();
    dir.write("records.txt", records);
    EXPECT_EQ(dir.signal_before_input(
                  std::string("'" POINTTABLE "' ") + csv + "x.out /dev/full 2> err.txt", "x.out",
                  "TERM", "records.txt"),
              1)
        << csv;
    EXPECT_EQ(dir.read("err.txt"), "pointtable: /dev/full: write error: No space left on device\n")
        << csv;
  }
}

}  // namespace

// A record's values after its time stamp: n - 4 of them, "0.5" each.
std::string after_stamp(int n) {
  std::string s;
  for (int k = 4; k < n; ++k) s += " 0.5";
  return s + "\n";
}

// Records whose time stamps repeat or go back (files pasted together, a run
// restarted into the same output) stop every converter, plain and --csv, at
// the record that does, naming its line and both times; stamps that go
// forward across a day, a month and a year, or with the detailed output's
// hours beyond 0 to 24, are converted.
TEST(TablesReliability, TimesThatDoNotGoForwardAreRefused) {
  struct Program {
    const char* path;
    const char* name;
    int values;
  };
  struct Case {
    const char* what;
    std::vector<const char*> stamps;  // one record each
    std::string err;                  // after "PROG: in.txt line L: "
  };
  const std::string forward = ": the records of a model output go forward in time\n";
  const Case cases[] = {
      {"forward", {"2010 12 31 23", "2011 1 1 0", "2011 1 1 0.25", "2011 2 1 0", "2012 1 1 1"}, ""},
      {"hours beyond 0 to 24", {"2011 1 1 23.6", "2011 1 1 24.1", "2011 1 2 -0.4", "2011 1 2 0.1"},
       ""},
      {"a repeated time",
       {"2011 1 15 3", "2011 1 15 4", "2011 1 15 4"},
       "line 3: record 3 (Year 2011, Month 1, Day 15, Hour 4) repeats the time of record 2" +
           forward},
      {"an earlier hour",
       {"2011 1 15 3", "2011 1 15 2.5"},
       "line 2: record 2 (Year 2011, Month 1, Day 15, Hour 2.5) is earlier than record 1 (Year "
       "2011, Month 1, Day 15, Hour 3)" +
           forward},
      {"an earlier day at a later hour",
       {"2011 1 15 3", "2011 1 14 5"},
       "line 2: record 2 (Year 2011, Month 1, Day 14, Hour 5) is earlier than record 1 (Year "
       "2011, Month 1, Day 15, Hour 3)" +
           forward},
      {"an earlier year",
       {"2011 1 15 3", "2010 12 31 23"},
       "line 2: record 2 (Year 2010, Month 12, Day 31, Hour 23) is earlier than record 1 (Year "
       "2011, Month 1, Day 15, Hour 3)" +
           forward},
  };
  for (const Program& p : {Program{POINTTABLE, "pointtable", 36}, {BASINTABLE, "basintable", 29},
                           {BASINFULLTABLE, "basinfulltable", 44}})
    for (const Case& c : cases)
      for (const char* mode : {"", "--csv "}) {
        std::string input;
        for (const char* stamp : c.stamps) input += stamp + after_stamp(p.values);
        Folder dir;
        dir.write("in.txt", input);
        const Outcome r = dir.run(p.path, std::string(mode) + "in.txt out.txt");
        const std::string where = std::string(p.name) + " " + mode + c.what;
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << where;
        EXPECT_EQ(r.err, c.err.empty() ? "" : std::string(p.name) + ": in.txt " + c.err) << where;
        // The table holds the records before the refused one (plain: with the
        // refused record's date on a last line of its own).
        const size_t whole = c.err.empty() ? c.stamps.size() : c.stamps.size() - 1;
        const std::string out = dir.read("out.txt");
        size_t lines = 0;
        for (char ch : out) lines += ch == '\n';
        const size_t header = 1, last = *mode ? 0 : 1;
        EXPECT_EQ(lines, header + whole + last) << where << "\n" << out;
      }
}
