// The converters on what once gave a wrong table with status 0 or destroyed a
// file: an output that is the input (by name, by another spelling, through a
// link), a model output whose last record a killed run cut short, and a
// conversion stopped by a signal.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
