// The table converters, run as a user runs them: input file, output file,
// exit status and message.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "folder.hpp"
#include "point_fixture.hpp"

using testing_support::Folder;

namespace {

// The labels, written out piece by piece as the programs must write them.
const std::string POINT_FIRST_FIVE =
    "Year Month Day Hour ATF-BC HRI Ta(C) P(m/hr) Ws(m/s) RH Qsi(kJ/m2/hr) "
    "Qli(kJ/m2/hr) Cos(Zen) Ub(kJ/m2) SWE(m) tausn Prain(m/hr) Psnow(m/hr) "
    "Albedo Qh(kJ/m2/hr) Qe(kJ/m2/hr) E(m) Melt(m/hr) Qm(kJ/m2/hr) Q(kJ/m2/hr) "
    "dM/dt(m/hr) Tave(C) Ts(C) CumP(m) CumE(m) CumMelt(m) NetRad(kJ/m2/hr) Smelt(m/hr) "
    "refDep(m) totRefDep(m) ";
const std::string POINT_HEADER = POINT_FIRST_FIVE + "MassError(m)";
const std::string BASIN_HEADER =
    "Year Month Day Hour "
    "surfacewaterinput snowevaporation areafractionsnow cump cume cummr ERRMBAL "
    "U(kJ/m2)  W(m) tausn refdepth totalrefdepth Wmax areafrac meltflag Wtgt Wtgtmax Aftgt "
    "TA(C) P(m/hr) WS(m/s) Td(C) dtr(C) qsiobs(kj/m2/hr) qnetob(kj/m2/hr) ";
const std::string BASINFULL_HEADER =
    POINT_FIRST_FIVE + "BAW Afrac meltflag Wtgt Wtgtmax Wmax Aftgt BaSwin BaSub ";

struct Program {
  const char* path;
  const std::string& header;
  int values;
};
const Program PROGRAMS[] = {{POINTTABLE, POINT_HEADER, 36},
                            {BASINTABLE, BASIN_HEADER, 29},
                            {BASINFULLTABLE, BASINFULL_HEADER, 44}};

int count_words(const std::string& s) {
  int n = 0;
  bool in_word = false;
  for (char c : s) {
    if (c != ' ' && !in_word) ++n;
    in_word = c != ' ';
  }
  return n;
}

// "first first+1 ... last " as the converters write whole numbers.
std::string run_of_numbers(int first, int last) {
  std::string s;
  for (int v = first; v <= last; ++v) s += std::to_string(v) + " ";
  return s;
}

// The same numbers as a model writes them, `per_line` to a line.
std::string wrapped(int first, int last, int per_line) {
  std::string s;
  for (int v = first; v <= last; ++v)
    s += std::to_string(v) + ((v - first + 1) % per_line ? " " : "\n");
  return s + "\n";
}

TEST(Tables, EachProgramHasOneLabelPerValue) {
  for (const auto& p : PROGRAMS) EXPECT_EQ(count_words(p.header), p.values) << p.path;
}

TEST(Tables, EmptyInputGivesTheHeaderAndOneEmptyLine) {
  for (const auto& p : PROGRAMS) {
    Folder dir;
    dir.write("in.txt", "");
    const auto r = dir.run(p.path, "in.txt out.txt");
    EXPECT_EQ(r.status, 0) << p.path;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("out.txt"), p.header + "\n\n") << p.path;
  }
}

TEST(Tables, WrappedRecordsBecomeOneLineEach) {
  for (const auto& p : PROGRAMS) {
    Folder dir;
    const int n = p.values;
    // Two records, each broken over lines of 5 values, the second one ragged.
    dir.write("in.txt", wrapped(1, n, 5) + wrapped(n + 1, 2 * n, 7));
    const auto r = dir.run(p.path, "in.txt out.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("out.txt"),
              p.header + "\n" + run_of_numbers(1, n) + "\n" + run_of_numbers(n + 1, 2 * n) + "\n\n")
        << p.path;
  }
}

// A model output whose last record is cut short: the table ends with it as a
// shorter line, and the converter says so and fails.
TEST(Tables, CutShortLastRecordIsAShorterLine) {
  Folder dir;
  dir.write("in.txt", wrapped(1, 36 + 5, 10));
  const auto r = dir.run(POINTTABLE, "in.txt out.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "pointtable: in.txt: the last record is cut short after 5 of its 36 values (an "
            "interrupted model "
            "run? a full disk?); the table ends with them on a shorter line\n");
  EXPECT_EQ(dir.read("out.txt"),
            POINT_HEADER + "\n" + run_of_numbers(1, 36) + "\n" + run_of_numbers(37, 41) + "\n");
}

// Most inputs below are shorter than a record: the table is written as for a
// whole one, and the converter then reports the cut record with status 1.
const char* const CUT = "the last record is cut short";

TEST(Tables, LastValueWithoutLineEndIsConverted) {
  struct Case {
    const char* input;
    const char* want;
  };
  for (auto [input, want] : {Case{"1 2 3", "1 2 3 \n"},
                             {"1 2 3\n", "1 2 3 \n"},
                             {"1\r\n2\t3  \n\n", "1 2 3 \n"},
                             {"   ", "\n"}}) {
    Folder dir;
    dir.write("in.txt", input);
    const auto r = dir.run(BASINTABLE, "in.txt out.txt");
    const bool cut = std::string(want) != "\n";
    EXPECT_EQ(r.status, cut ? 1 : 0) << '"' << input << '"';
    EXPECT_EQ(r.err.find(CUT) != std::string::npos, cut) << r.err;
    EXPECT_EQ(dir.read("out.txt"), BASIN_HEADER + "\n" + want) << '"' << input << '"';
  }
}

TEST(Tables, ValuesAreWrittenWithSixSignificantDigits) {
  if (sizeof(SNOW_REAL) != sizeof(float))
    GTEST_SKIP() << "the range of 4-byte reals; this build's are 8-byte";
  // %g: fixed while the decimal exponent lies in -4..5, exponent form beyond,
  // trailing zeros and point removed. 1e-45 reads as the smallest subnormal
  // float, 2^-149 = 1.40129846e-45; below it a value rounds to zero.
  struct Case {
    const char* token;
    const char* want;
  };
  for (auto [token, want] : {Case{"2004", "2004"},
                             {"12.0", "12"},
                             {"0.5", "0.5"},
                             {"-273.15", "-273.15"},
                             {"3.14159265", "3.14159"},
                             {"123456.7", "123457"},
                             {"1234567", "1.23457e+06"},
                             {"0.0001", "0.0001"},
                             {"0.00001", "1e-05"},
                             {"1e-05", "1e-05"},
                             {"-2.5e-3", "-0.0025"},
                             {"1.5E+2", "150"},
                             {"65.4321e3", "65432.1"},
                             {"+3", "3"},
                             {"-0", "-0"},
                             {"1.17549435e-38", "1.17549e-38"},
                             {"1e-45", "1.4013e-45"},
                             {"1e-50", "0"},
                             {"-1e-50", "-0"}}) {
    Folder dir;
    dir.write("in.txt", std::string(token) + "\n");
    const auto r = dir.run(POINTTABLE, "in.txt out.txt");
    ASSERT_EQ(r.status, 1) << token;
    EXPECT_NE(r.err.find(CUT), std::string::npos) << token << r.err;
    EXPECT_EQ(dir.read("out.txt"), POINT_HEADER + "\n" + want + " \n") << token;
  }
}

TEST(Tables, BadTokenStopsWithMessageAndKeepsWhatWasConverted) {
  struct Case {
    const char* input;
    const char* token;
    const char* kept;
  };
  const std::string record = run_of_numbers(1, 29);
  for (auto [input, token, kept] : {Case{"1 2\n3 windy 5\n", "windy", "1 2 3 \n"},
                                    {"1.5x\n", "1.5x", "\n"},
                                    {"7 1,5\n", "1,5", "7 \n"},
                                    {"8 ++2\n", "++2", "8 \n"},
                                    {"9 1e50\n", "1e50", "9 \n"},
                                    {"-5e38\n", "-5e38", "\n"}}) {
    // beyond the range of a 4-byte real, within that of an 8-byte one
    const bool beyond_float = std::string(token) == "1e50" || std::string(token) == "-5e38";
    if (sizeof(SNOW_REAL) != sizeof(float) && beyond_float) continue;
    Folder dir;
    dir.write("in.txt", input);
    const auto r = dir.run(BASINTABLE, "in.txt out.txt");
    EXPECT_NE(r.status, 0) << input;
    EXPECT_NE(r.err.find("basintable: in.txt line "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("\"") + token + "\""), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("out.txt"), BASIN_HEADER + "\n" + kept) << input;
  }
  // After a whole record the line in progress is empty.
  Folder dir;
  dir.write("in.txt",
            wrapped(1, 29, 6) + "\n\nbad\n");  // five lines of values, two empty, then line 8
  const auto r = dir.run(BASINTABLE, "in.txt out.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("in.txt line 8: expected a real number, found \"bad\""), std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("out.txt"), BASIN_HEADER + "\n" + record + "\n\n");
}

TEST(Tables, UnopenableFilesAreReported) {
  Folder dir;
  dir.write("out.txt", "kept");
  auto r = dir.run(BASINFULLTABLE, "missing.txt out.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("basinfulltable: missing.txt: cannot open"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("out.txt"), "kept");  // an input that is not there leaves the output alone

  dir.write("in.txt", "1 2 3\n");
  r = dir.run(BASINFULLTABLE, "in.txt nofolder/out.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(
      r.err,
      "basinfulltable: nofolder/out.txt: Error opening output file (No such file or directory)\n");
}

TEST(Tables, FewerThanTwoNamesGiveUsage) {
  for (const char* args : {"", "in.txt"}) {
    Folder dir;
    dir.write("in.txt", "1\n");
    const auto r = dir.run(POINTTABLE, args);
    EXPECT_NE(r.status, 0) << args;
    EXPECT_EQ(
        r.err,
        "usage: pointtable [--csv [--utc-offset H | --longitude DEG]] inputfile outputfile\n");
    EXPECT_FALSE(dir.exists("out.txt"));
  }
}

TEST(Tables, TokensAcrossReadBlocksAreWhole) {
  // 250000 tokens of five bytes: 5.2 MB is not a multiple of 5 in 1 MiB blocks,
  // so tokens straddle block boundaries. 250000 = 6944 * 36 + 16. Each
  // record's year is one more than the last one's.
  std::string input;
  for (int i = 0; i < 250000; ++i) input += i % 36 ? "12.5 " : std::to_string(1000 + i / 36) + " ";
  Folder dir;
  dir.write("in.txt", input);
  const auto r = dir.run(POINTTABLE, "in.txt out.txt");
  ASSERT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("after 16 of its 36 values"), std::string::npos) << r.err;
  std::string rest;  // of a record, after its year
  for (int i = 1; i < 36; ++i) rest += "12.5 ";
  std::string want = POINT_HEADER + "\n";
  for (int i = 0; i < 6944; ++i) want += std::to_string(1000 + i) + " " + rest + "\n";
  EXPECT_EQ(dir.read("out.txt"), want + "7944 " + rest.substr(0, 15 * 5) + "\n");
}

}  // namespace

#ifdef SNOWPOINT
namespace {

// snowpoint's own output, whatever its line breaks, becomes one line of 36
// values per step.
TEST(Tables, PointOutputBecomesOneLinePerStep) {
  Folder dir;
  // Five hourly steps from 23 March 2003, 21 h; the output is stamped at the
  // end of each step: 22, 23, then 0, 1, 2 h of 24 March.
  const auto model = testing_support::run_five_point_steps(dir, SNOWPOINT, POINT_FIXTURE);
  ASSERT_EQ(model.status, 0) << model.err;

  ASSERT_EQ(dir.run(POINTTABLE, "point.out table.txt").status, 0);
  std::istringstream lines(dir.read("table.txt"));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, POINT_HEADER);
  struct Stamp {
    const char *day, *hour;
  };
  for (auto [day, hour] :
       {Stamp{"23", "22"}, {"23", "23"}, {"24", "0"}, {"24", "1"}, {"24", "2"}}) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(count_words(line), 36) << line;
    std::istringstream words(line);
    std::string year, month, d, h;
    words >> year >> month >> d >> h;
    EXPECT_EQ(year + " " + month + " " + d + " " + h, std::string("2003 3 ") + day + " " + hour);
  }
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(std::getline(lines, line));
}

}  // namespace
#endif

namespace {

TEST(Tables, AnswerHelpAndVersion) {
  for (const auto& p : PROGRAMS) {
    const std::string name = std::filesystem::path(p.path).filename().string();
    Folder dir;
    const auto help = dir.run(p.path, "--help");
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_EQ(
        help.out.substr(0, help.out.find('\n')),
        "usage: " + name + " [--csv [--utc-offset H | --longitude DEG]] inputfile outputfile");
    EXPECT_NE(help.out.find("docs/" + name + ".md"), std::string::npos) << help.out;
    const auto version = dir.run(p.path, "--version");
    EXPECT_EQ(version.status, 0) << name;
    EXPECT_EQ(version.out.substr(0, name.size() + 1), name + " ") << version.out;
    EXPECT_EQ(help.err + version.err, "");
  }
  // Any other first argument is an input file name, as before.
  Folder dir;
  dir.write("-h", "1 2\n");
  const auto r = dir.run(POINTTABLE, "-h out.txt");
  EXPECT_NE(r.err.find("pointtable: -h: the last record is cut short after 2"), std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("out.txt"), POINT_HEADER + "\n1 2 \n");
}

}  // namespace

namespace {

// Beyond the range of a 4-byte real a number is either closer to 0 than the
// smallest (read as 0) or larger than the largest (an error), however many
// digits or exponent digits it has.
TEST(Tables, NumbersBeyondTheRangeAreZeroOrAnError) {
  if (sizeof(SNOW_REAL) != sizeof(float))
    GTEST_SKIP() << "the range of 4-byte reals; this build's are 8-byte";
  struct Case {
    std::string token;
    const char* want;
  };  // want: the value written, or nullptr for the error
  for (const auto& [token, want] : {Case{"1e-50", "0"},
                                    {"-0.000e-99999999999", "-0"},
                                    {"0.0000001e-40", "0"},
                                    {"1e39", nullptr},
                                    {"0.001e42", nullptr},
                                    {"-1e99999999999999", nullptr},
                                    {"1" + std::string(50, '0'), nullptr},
                                    {"0." + std::string(60, '0') + "1", "0"},
                                    {"100000e-60", "0"}}) {
    Folder dir;
    dir.write("in.txt", token + "\n");
    const auto r = dir.run(POINTTABLE, "in.txt out.txt");
    if (want) {
      EXPECT_EQ(r.status, 1) << token << r.err;
      EXPECT_NE(r.err.find(CUT), std::string::npos) << token << r.err;
      EXPECT_EQ(dir.read("out.txt"), POINT_HEADER + "\n" + want + " \n") << token;
    } else {
      EXPECT_NE(r.status, 0) << token;
      EXPECT_NE(r.err.find("(beyond the range of a 4-byte real)"), std::string::npos)
          << token << r.err;
    }
  }
}

}  // namespace
