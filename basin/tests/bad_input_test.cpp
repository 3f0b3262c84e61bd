// snowbasin on malformed inputs and faults: the exit status, the message
// (the file, and the line and value where there is one) and what is left on
// disk. Start-up reads every input before it creates an output, so a fault
// found there leaves no output file; a fault in the records keeps every
// record written before it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "basin_run.hpp"

namespace {

// Drives snowbasin through BasinRun: a test sets files, header, state, records or arguments, calls
// run(), and then compares the status, both console streams and the files left in the run's
// folder. A table of cases feeds one shared loop, and each case spoils its own fresh run, so no
// case sees the changes of another. Separate tests cover long lines, a full device, the prompt for
// the master file, and the help and version answers. Whatever shapes a run must be set before
// run(), since err, out and main are read as its results.
const std::string good_record = "10 0 2 0.5 8 0 0";
// One character past the limit of 200 that the expected message names. It has to stay above the
// case table: the table's initialisers call substr on it, and objects at namespace scope in one
// source file are initialised in the order they are defined.
const std::string long_name = std::string(201, 'n');

// One row of the table. The message is a std::string because some rows build it by joining pieces
// at start-up, and a pointer into such a temporary would dangle.
struct Case {
  const char* what;
  // Called after the loop has put two good records into the run and before run(), so a row can
  // replace those records as well as the files.
  std::function<void(BasinRun&)> setup;
  std::string message;  // on standard error, after "snowbasin: "
  // 0 and -1 are different outcomes: 0 means the main output was created and holds no record, as
  // when the detailed output fails after it; -1 means that no regular output file exists at all.
  int32_t records;      // main records left; -1: no output file created
};

// Changes the first occurrence alone, so the pattern must be long enough to hit the intended
// place. It must also be present: otherwise find gives npos and replace throws std::out_of_range,
// which fails the test instead of running it on an unchanged file.
void replace_in(std::string& text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
}

// Every input file the master names, missing, empty and holding a word.
const Case start_up_cases[] = {
    {"missing master", [](BasinRun& r) { r.args = "nosuch.dat"; }, "nosuch.dat: cannot open", -1},
    {"missing forcing",
     [](BasinRun& r) { replace_in(r.files["master.dat"] = r.master(), "forcing.dat", "gone.dat"); },
     "gone.dat: cannot open", -1},
    {"missing site", [](BasinRun& r) { r.files.erase("site.dat"); }, "site.dat: cannot open", -1},
    {"missing coefficients", [](BasinRun& r) { r.files.erase("coeff.dat"); },
     "coeff.dat: cannot open", -1},
    {"missing curve", [](BasinRun& r) { r.files.erase("curve.dat"); }, "curve.dat: cannot open",
     -1},
    {"empty master", [](BasinRun& r) { r.files["master.dat"] = ""; },
     "master.dat line 1: the file ends after 0 of the 7 file names", -1},
    {"empty parameters", [](BasinRun& r) { r.files["param.dat"] = ""; },
     "param.dat line 1: the file ends before value 1 of 25", -1},
    {"empty site", [](BasinRun& r) { r.files["site.dat"] = ""; },
     "site.dat line 1: the file ends before value 1 of 9", -1},
    {"empty coefficients", [](BasinRun& r) { r.files["coeff.dat"] = ""; }, "coeff.dat", -1},
    {"empty curve", [](BasinRun& r) { r.files["curve.dat"] = ""; },
     "curve.dat: holds no depletion-curve point", -1},
    {"empty forcing", [](BasinRun& r) { r.files["forcing.dat"] = ""; },
     "forcing.dat line 1: the file ends inside the start date and time step", -1},
    {"word for nsub",
     [](BasinRun& r) {
       replace_in(r.files["master.dat"] = r.master(), "\n1\n1\n0\n", "\nfour\n1\n0\n");
     },
     "master.dat line 10: expected an integer, found \"four\"", -1},
    {"word in the parameters",
     [](BasinRun& r) { replace_in(r.files["param.dat"], "337.0", "dense"); },
     "param.dat line 7: expected a real number, found \"dense\"", -1},
    {"word in the coefficients",
     [](BasinRun& r) { replace_in(r.files["coeff.dat"], "3 10", "3 ten"); },
     "coeff.dat line 4: expected a real number, found \"ten\"", -1},
    {"word in the curve", [](BasinRun& r) { r.files["curve.dat"] = "0 0\nhalf 0.6\n1 1\n"; },
     "curve.dat line 2: expected a real number, found \"half\"", -1},
    {"negative area in the curve",
     [](BasinRun& r) { r.files["curve.dat"] = "0 0\n0.5 -0.1\n1 1\n"; },
     "curve.dat line 2: depletion-curve area fraction -0.1 must be at least 0", -1},
    {"word in the state", [](BasinRun& r) { r.state = "0 0 0 0 0 0 0 melting 0 0 0"; },
     "forcing.dat line 2: expected a real number, found \"melting\"", -1},
    {"word for nskip",
     [](BasinRun& r) {
       r.nskip = 0;
       r.files["forcing.dat"] = r.header + "\n" + r.state + "\nnone\n";
     },
     "forcing.dat line 3: expected an integer, found \"none\"", -1},
    // A file that ends inside a statement.
    {"master ends in the names",
     [](BasinRun& r) { r.files["master.dat"] = "forcing.dat\nmain.out\n"; },
     "master.dat line 1: the file ends after 2 of the 7 file names", -1},
    // An unquoted slash ends the names' statement, here inside the second name
    // ("out", then nothing for names 3 to 7), and a switch line's.
    {"unquoted slash in a name",
     [](BasinRun& r) {
       // The slash completes the read normally, so the status is not End; read_master can tell the
       // short list from a full one by its count of values alone, 2 against 7.
       replace_in(r.files["master.dat"] = r.master(), "main.out", "out/main.out");
     },
     "master.dat line 1: a slash ends the file names after 2 of the 7; a name with a slash, blank "
     "or comma must be quoted ('data/forcing.dat')",
     -1},
    {"slash for a switch",
     [](BasinRun& r) {
       replace_in(r.files["master.dat"] = r.master(), "curve.dat\n0\n", "curve.dat\n/ option\n");
     },
     "master.dat line 8: the radiation option is missing on its line", -1},
    {"master ends in the switches",
     [](BasinRun& r) {
       std::string m = r.master();
       r.files["master.dat"] = m.substr(0, m.size() - 2);
     },
     "master.dat line 12: the file ends before the forcing-record layout", -1},
    {"state cut short", [](BasinRun& r) { r.files["forcing.dat"] = r.header + "\n0 0 0 0 0\n"; },
     "forcing.dat line 2: the file ends inside the 11 initial state values", -1},
    {"no nskip", [](BasinRun& r) { r.files["forcing.dat"] = r.header + "\n" + r.state + "\n"; },
     "forcing.dat line 3: the file ends before the number of records to skip", -1},
    // Numbers that are no numbers, and time steps and dates that are none.
    {"nan parameter", [](BasinRun& r) { replace_in(r.files["param.dat"], "337.0", "nan"); },
     "param.dat line 7: expected a real number, found \"nan\"", -1},
    {"inf time step", [](BasinRun& r) { r.header = "1 15 2025 9 inf"; },
     "forcing.dat line 1: expected a real number, found \"inf\"", -1},
    {"nan in the state", [](BasinRun& r) { r.state = "nan 0 0 0 0 0 0 1 0 0 0"; },
     "forcing.dat line 2: expected a real number, found \"nan\"", -1},
    {"zero time step", [](BasinRun& r) { r.header = "1 15 2025 9 0"; },
     "forcing.dat line 1: time step dt must be above 0, found 0", -1},
    {"negative time step", [](BasinRun& r) { r.header = "1 15 2025 9 -1"; },
     "forcing.dat line 1: time step dt must be above 0, found -1", -1},
    // A step the clock could never carry (found by fuzzing: it hung the skip phase).
    {"time step beyond a year", [](BasinRun& r) { r.header = "1 15 2025 9 8785"; },
     "forcing.dat line 1: time step dt must be at most 8784 hours (a leap year), found 8785", -1},
    {"tiny time step", [](BasinRun& r) { r.header = "1 15 2025 9 1e-9"; },
     "forcing.dat line 1: time step dt = 1e-09 with nsub = 1 gives nstepday = INT(24/dt*nsub) "
     "above 86400",
     -1},
    // 3600 s / 7200 sub-steps, each shorter than a second
    {"sub-steps below a second", [](BasinRun& r) { r.nsub = 7200; },
     "forcing.dat line 1: time step dt = 1 hours with nsub = 7200 gives sub-steps of 0.5 s: a "
     "sub-step must be at least one minute (nsub at most 60 for this time step)",
     -1},
    // every sub-step sums histories of 24 * 1000 sub-steps: this ran for minutes without end
    {"sub-steps of 3.6 s", [](BasinRun& r) { r.nsub = 1000; },
     "forcing.dat line 1: time step dt = 1 hours with nsub = 1000 gives sub-steps of 3.6 s: a "
     "sub-step must be at least one minute (nsub at most 60 for this time step)",
     -1},
    {"month 0", [](BasinRun& r) { r.header = "0 15 2025 9 1"; },
     "forcing.dat line 1: month must be 1 to 12, found 0", -1},
    {"month 13", [](BasinRun& r) { r.header = "13 15 2025 9 1"; },
     "forcing.dat line 1: month must be 1 to 12, found 13", -1},
    {"month 13 in the coefficients",
     [](BasinRun& r) { replace_in(r.files["coeff.dat"], "12 10", "13 10"); },
     "coeff.dat line 13: month 13 outside 1..12", -1},
    {"30 February", [](BasinRun& r) { r.header = "2 30 2024 9 1"; },
     "forcing.dat line 1: day must be 1 to 29 in month 2 of 2024, found 30", -1},
    {"29 February of a common year", [](BasinRun& r) { r.header = "2 29 2025 9 1"; },
     "forcing.dat line 1: day must be 1 to 28 in month 2 of 2025, found 29", -1},
    {"day 0", [](BasinRun& r) { r.header = "4 0 2025 9 1"; },
     "forcing.dat line 1: day must be 1 to 30 in month 4 of 2025, found 0", -1},
    {"hour 24", [](BasinRun& r) { r.header = "1 15 2025 24 1"; },
     "forcing.dat line 1: hour must be at least 0 and below 24, found 24", -1},
    {"a huge hour", [](BasinRun& r) { r.header = "1 15 2025 1e9 1"; },
     "forcing.dat line 1: hour must be at least 0 and below 24, found 1e+09", -1},
    {"a negative hour", [](BasinRun& r) { r.header = "1 15 2025 -1 1"; },
     "forcing.dat line 1: hour must be at least 0 and below 24, found -1", -1},
    {"year beyond the packed date", [](BasinRun& r) { r.header = "1 15 300000 9 1"; },
     "forcing.dat line 1: year must be 0 to 200000, found 300000", -1},
    {"negative year", [](BasinRun& r) { r.header = "1 15 -2025 9 1"; },
     "forcing.dat line 1: year must be 0 to 200000, found -2025", -1},
    {"meltflag 1e10", [](BasinRun& r) { r.state = "0 0 0 0 0 0 0 1e10 0 0 0"; },
     "forcing.dat line 2: meltflag (initial state value 8) must be 1 or 0, found 1e+10", -1},
    // The state over two lines: the line of the value itself.
    {"meltflag 2 on the state's second line",
     [](BasinRun& r) { r.state = "0 0 0 0 0 0 0\n2 0 0 0"; },
     "forcing.dat line 3: meltflag (initial state value 8) must be 1 or 0, found 2", -1},
    {"negative nsub", [](BasinRun& r) { r.nsub = -4; },
     "master.dat line 10: nsub must be at least 1, found -4", -1},
    {"longitude beyond a turn",
     [](BasinRun& r) { replace_in(r.files["site.dat"], "0.0     longitude", "1e10    longitude"); },
     "site.dat line 4: a longitude must be within -360 to 360 degrees, found 1e+10", -1},
    // Outputs that cannot be created: nothing is written, the other output
    // included (the main output is created first and stays empty).
    {"main output a folder", [](BasinRun& r) { r.folders = {"main.out"}; },
     "main.out: cannot create: Is a directory", -1},
    {"main output in a missing folder",
     [](BasinRun& r) {
       // The quotes let the slash through as part of the name. Without them the case would stop at
       // the list of names and not reach the attempt to create the file.
       replace_in(r.files["master.dat"] = r.master(), "main.out", "'nowhere/main.out'");
     },
     "nowhere/main.out: cannot create: No such file or directory", -1},
    {"detailed output a folder", [](BasinRun& r) { r.folders = {"detail.out"}; },
     "detail.out: cannot create: Is a directory", 0},
    // Long lines and long names.
    {"name of 201 characters",
     [](BasinRun& r) { replace_in(r.files["master.dat"] = r.master(), "site.dat", long_name); },
     "master.dat line 5: name longer than 200 characters: \"" + long_name.substr(0, 20), -1},
    {"master name of 250 characters", [](BasinRun& r) { r.args = std::string(250, 'm'); },
     std::string(250, 'm') + ": cannot open: No such file or directory", -1},
    {"a number of 400 digits",
     [](BasinRun& r) { replace_in(r.files["param.dat"], "337.0", std::string(400, '9')); },
     "param.dat line 7: real number out of range", -1},
    // A binary file where the forcing belongs.
    {"binary forcing",
     [](BasinRun& r) {
       // The length is passed because the text holds zero bytes, at which a construction from the
       // bare pointer would stop. The literal is split after its first byte because a hex escape
       // takes in every hex digit that follows, and the E would count as one.
       r.files["forcing.dat"] = std::string(
           "\x7f"
           "ELF\x02\x01\x01\0\0\0\xff\xfe\n",
           14);
     },
     "forcing.dat line 1: expected an integer, found", -1},
    {"binary curve",
     [](BasinRun& r) { r.files["curve.dat"] = std::string("\0\0\x01\x02\xff\n", 6); },
     "curve.dat line 1: expected a real number, found", -1},
    // Faults of the records: the records before stay written.
    {"inf in a record",
     [](BasinRun& r) {
       r.records = {good_record, good_record, "10 0 2 0.5 inf 0 0", good_record};
     },
     "forcing.dat line 6: record 3: expected a real number, found \"inf\"", 2},
    {"word in a record",
     [](BasinRun& r) {
       r.records = {good_record, "10 0 windy 0.5 8 0 0", good_record};
     },
     "forcing.dat line 5: record 2: expected a real number, found \"windy\"", 1},
    {"skipped records cut short",
     [](BasinRun& r) {
       // Two records are there to skip and three are asked for: start_up passes k = 0 and 1 and
       // fails at k = 2, reported as record 3 of 3. This happens while the inputs are still being
       // prepared, hence -1 and not 0.
       r.nskip = 3;
       r.records = {good_record, good_record};
     },
     "the file ends in skipped record 3 of 3", -1},
};

TEST(SnowbasinBadInput, EndsWithAMessageAndLeavesWhatWasWritten) {
  for (const Case& c : start_up_cases) {
    BasinRun r;
    // Default records, set before setup so that a row about records can overwrite them.
    r.records = {good_record, good_record};
    c.setup(r);
    EXPECT_EQ(r.run(), 1) << c.what << ": " << r.err;
    // Searching backwards from position 0 can match at the very start only, so this is a test for
    // the prefix.
    EXPECT_EQ(r.err.rfind("snowbasin: ", 0), 0u) << c.what << ": " << r.err;
    // A substring is enough, which lets a row give just the stable part of a message, such as the
    // file name or the first 20 characters of a long name.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // A run that failed must not print a mass balance total, which would look like the result of a
    // completed one.
    EXPECT_EQ(r.out.find("TOTAL MASS BALANCE ERROR"), std::string::npos) << c.what;
    if (c.records < 0) {
      // Asks for a regular file and not for mere existence, because some rows put a folder under
      // an output's name and that folder is still there after the run.
      EXPECT_FALSE(fs::is_regular_file(r.dir / "main.out")) << c.what;
      EXPECT_FALSE(fs::is_regular_file(r.dir / "detail.out")) << c.what;
    } else {
      EXPECT_EQ(r.main.size(), size_t(c.records)) << c.what;
    }
  }
}

// Very long lines are read like short ones: a comment of 100000 characters
// after a parameter, and a record spread over a line of 100000 blanks.
TEST(SnowbasinBadInput, VeryLongLinesAreReadLikeShortOnes) {
  BasinRun r;
  // The replaced text takes in the old comment, so the long run of letters directly follows the
  // value. It must be passed over as a comment, because one value is read from each parameter
  // line.
  replace_in(r.files["param.dat"], "337.0   rho, kg/m3", "337.0 " + std::string(100000, 'x'));
  // The blanks stand between the third and fourth values, so the record is whole only if the
  // reader carries on across them.
  r.records = {"10 0 2" + std::string(100000, ' ') + "0.5 8 0 0", good_record};
  // ASSERT and not EXPECT: after a failed run there may be no record for main[0] below to refer
  // to.
  ASSERT_EQ(r.run(), 0) << r.err;
  EXPECT_EQ(r.main.size(), 2u);
  // The 2 is the last value before the blanks and the 8 on the next line comes after them, so the
  // two checks together cover both sides of the gap.
  EXPECT_EQ(r.main[0][M_WS], 2);
  EXPECT_EQ(r.main[0][M_DTR], 8);
}

// A full disk: a clear message and a failure status, never a success with a
// truncated file.
TEST(SnowbasinBadInput, AFullDiskEndsTheRunWithAnError) {
  struct Fault {
    const char* what;
    std::function<void(BasinRun&)> setup;
    const char* message;
  };
  // On Linux /dev/full opens normally and refuses each write with "No space left on device". The
  // fault therefore arises while writing, not while creating the output as in the folder cases
  // above.
  const Fault faults[] = {
      {"main output",
       [](BasinRun& r) {
         replace_in(r.files["master.dat"] = r.master(), "main.out", "'/dev/full'");
       },
       "snowbasin: /dev/full: write failed: No space left on device"},
      {"detailed output",
       [](BasinRun& r) {
         replace_in(r.files["master.dat"] = r.master(), "detail.out", "'/dev/full'");
       },
       "snowbasin: /dev/full: write failed: No space left on device"},
      {"console", [](BasinRun& r) { r.console = "/dev/full"; },
       "snowbasin: standard output: write failed"},
  };
  for (const Fault& f : faults) {
    BasinRun r;
    // A valid state with snow: U = -2 is below 0 and so is checked as a temperature, W is 0.2 m,
    // the covered fraction is 1 and meltflag is 1. Start-up accepts it, which leaves the device as
    // the cause of the failure.
    r.state = "-2 0.2 0 0 0 0.2 1 1 0 0 0";
    // Three records make little output, so a buffered write may not fail until the flush or the
    // close; the error has to be reported even that late.
    r.records = repeat("-3 0 2 0.7 10 0 0", 3);
    f.setup(r);
    // Any status but 0 will do here, while the table above demands exactly 1.
    EXPECT_NE(r.run(), 0) << f.what;
    EXPECT_NE(r.err.find(f.message), std::string::npos) << f.what << ": " << r.err;
  }
}

// At the prompt, an empty standard input or an empty line names no master file.
TEST(SnowbasinBadInput, NoMasterFileAtThePrompt) {
  struct Prompt {
    const char* input;
    const char* message;
  };
  // The first element names its type so that the list can be deduced as one of Prompt; the second
  // may then be a plain pair of braces.
  for (auto [input, message] :
       {Prompt{"/dev/null", "snowbasin: standard input: no master file name given"},
        {"blank.txt", "snowbasin: standard input: the master file name is empty"}}) {
    BasinRun r;
    // Blanks and a newline: a line does arrive, but no name is in it. /dev/null ends at once
    // without a line, and the two situations have different messages.
    r.files["blank.txt"] = "   \n";
    // With no argument the program asks for the master file and reads the answer from standard
    // input.
    r.args = "";
    r.input = input;
    EXPECT_EQ(r.run(), 1) << input;
    // Compared as a whole, so standard output may hold the question and nothing more; the error
    // belongs on standard error.
    EXPECT_EQ(r.out, "give filename of input files\n") << input;
    EXPECT_NE(r.err.find(message), std::string::npos) << input << ": " << r.err;
    EXPECT_FALSE(r.exists("main.out")) << input;
  }
}

TEST(SnowbasinBadInput, HelpAndVersionAnswerAndExitZero) {
  BasinRun help;
  help.args = "--help";
  EXPECT_EQ(help.run(), 0) << help.err;
  // The usage line is compared in full at the start of the output, so adding, renaming or
  // reordering an option means changing this text too.
  EXPECT_EQ(
      help.out.rfind(
          "usage: snowbasin [--warn-only] [--night-warnings N] [--restart STATE] [--save-state "
          "STATE] [--netcdf FILE] [--netcdf-detail FILE] [--no-text] [--station-name NAME] "
          "[--longitude DEG] [--altitude M] [--utc-offset H] [--deflate N] [masterfile]\n",
          0),
      0u)
      << help.out;
  EXPECT_NE(help.out.find("docs/snowbasin.md"), std::string::npos) << help.out;
  EXPECT_FALSE(help.exists("main.out"));

  BasinRun version;
  version.args = "--version";
  EXPECT_EQ(version.run(), 0) << version.err;
  EXPECT_EQ(version.out.rfind("snowbasin ", 0), 0u) << version.out;
  // The first newline must be the last character, which makes the answer exactly one line. On
  // empty output both sides would be npos and agree; the prefix check before it is what rules that
  // out.
  EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << version.out;
}

}  // namespace
