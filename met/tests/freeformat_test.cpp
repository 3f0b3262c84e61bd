#include "freeformat.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "errors.hpp"
#include "fixtures.hpp"

namespace {

using Status = ListReader::Status;

// A reader over a fixture file holding `text`.
struct Input {
  explicit Input(const std::string& text, const std::string& name = "in.dat")
      : r(std::make_unique<ListReader>(dir.file(name, text))) {}
  ListReader* operator->() { return r.get(); }
  ListReader& operator*() { return *r; }
  Folder dir;
  std::unique_ptr<ListReader> r;
};

// Reads n reals, each starting at 9 so that untouched targets show.
std::vector<real> reals(ListReader& r, int n, Status want = Status::Done) {
  std::vector<real> v(n, 9);
  EXPECT_EQ(r.read_reals(v), want);
  return v;
}

using V = std::vector<real>;

TEST(ListReader, SeparatesValuesByBlanksCommasTabsAndLineEnds) {
  struct Case {
    const char* text;
    V want;
  };
  for (const auto& [text, want] : {
           Case{"1 2 3 4", {1, 2, 3, 4}},
           {"1,2,3,4", {1, 2, 3, 4}},
           {"1 ,  2\t3 \t, 4", {1, 2, 3, 4}},
           {"   1     2\n3\n\n\n4", {1, 2, 3, 4}},
           {"1\r\n2\r\n3 4\r\n", {1, 2, 3, 4}},
           {"1,\n2,\n3,\n4", {1, 2, 3, 4}},  // a comma before a line end is one separator
       }) {
    Input in(text);
    EXPECT_EQ(reals(*in, 4), want) << text;
  }
}

TEST(ListReader, EveryStatementStartsOnANewLine) {
  // line 1: a statement of 2 leaves "3" unread; line 2..4: one statement over
  // two lines (blank line 3 only separates) leaves "7"; line 5: the last.
  Input in("1 2 3\n4\n\n5 6 7\n8\n");
  EXPECT_EQ(reals(*in, 2), (V{1, 2}));
  EXPECT_EQ(in->line(), 1);
  EXPECT_EQ(reals(*in, 2), (V{4, 5}));
  EXPECT_EQ(in->line(), 2);
  EXPECT_EQ(reals(*in, 1), (V{8}));
  EXPECT_EQ(in->line(), 5);
  EXPECT_EQ(reals(*in, 1, Status::End), (V{9}));
}

TEST(ListReader, SlashEndsTheStatementAndLeavesTheRestUnchanged) {
  struct Case {
    const char* text;
    V want;
    int read;
  };
  for (const auto& [text, want, read] : {
           Case{"1 / 2 3", {1, 9, 9}, 1},
           {"1/2", {1, 9, 9}, 1},
           {"/", {9, 9, 9}, 0},
           {"1,2,/", {1, 2, 9}, 2},
           {"1\n2 / 3\n", {1, 2, 9}, 2},
       }) {
    Input in(std::string(text) + "\n5\n");
    EXPECT_EQ(reals(*in, 3), want) << text;
    EXPECT_EQ(in->values_read(), read) << text;
    EXPECT_EQ(reals(*in, 1), (V{5})) << "the rest of the slash's line is ignored: " << text;
  }
}

TEST(ListReader, NullValuesLeaveTheirTargetsUnchanged) {
  struct Case {
    const char* text;
    V want;
    int nulls, first;  // how many nulls, and the number of the first
  };
  for (const auto& [text, want, nulls, first] : {
           Case{"1,,3", {1, 9, 3}, 1, 2},
           {",2,3", {9, 2, 3}, 1, 1},
           {"1, ,3", {1, 9, 3}, 1, 2},
           {"1 , , 3", {1, 9, 3}, 1, 2},
           {",,,", {9, 9, 9}, 3, 1},
           {"1,\n,3", {1, 9, 3}, 1, 2},  // the line end between two commas is a blank
           {"1 2*", {1, 9, 9}, 2, 2},
           {"1 2 3", {1, 2, 3}, 0, 0},
       }) {
    Input in(text);
    EXPECT_EQ(reals(*in, 3), want) << text;
    EXPECT_EQ(in->values_read(), 3) << text;
    EXPECT_EQ(in->nulls_read(), nulls) << text;
    EXPECT_EQ(in->first_null(), first) << text;
  }
  // The count starts again with each statement.
  Input in("1,,3\n4 5 6\n");
  reals(*in, 3);
  EXPECT_EQ(reals(*in, 3), (V{4, 5, 6}));
  EXPECT_EQ(in->nulls_read(), 0);
  EXPECT_EQ(in->first_null(), 0);
}

TEST(ListReader, RepeatCountsGiveCopiesOrNulls) {
  struct Case {
    const char* text;
    V want;
  };
  for (const auto& [text, want] : {
           Case{"3*2.5 1", {2.5f, 2.5f, 2.5f, 1}},
           {"2*0,1*-1 4", {0, 0, -1, 4}},
           {"2* 7 8", {9, 9, 7, 8}},
           {"1 2*,4", {1, 9, 9, 4}},
           {"9*1.5", {1.5f, 1.5f, 1.5f, 1.5f}},  // copies beyond the statement are dropped
       }) {
    Input in(std::string(text) + "\n6");
    EXPECT_EQ(reals(*in, 4), want) << text;
    EXPECT_EQ(reals(*in, 1), (V{6})) << text;
  }
  Input zero("0*1 2");
  EXPECT_EQ(
      error_of([&] { reals(*zero, 2); }),
      zero.dir.path() + "/in.dat line 1: expected a repeat count of at least 1, found \"0*1\"");
}

TEST(ListReader, ReadsRealsInEveryNotationRoundedOnce) {
  struct Case {
    const char* text;
    double want;
  };  // want, once rounded to a real
  std::vector<Case> cases = {
      {"1", 1.0},
      {"1.", 1.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"-2.5e-3", -2.5e-3},
      {"1.5E+2", 150.0},
      {"1.5e2", 150.0},
      {"1.5D0", 1.5},
      {"1.5d-1", 0.15},
      {"+3", 3.0},
      {"+3.25", 3.25},
      {"0.1", 0.1},
      {"-9999", -9999.0},
      {"2.0747e-7", 2.0747e-7},
      {"0.00012", 0.00012},
      {"1.234567", 1.234567},
      {"-9999999", -9999999.0},
      {"0.000001", 0.000001},
      {"12345678", 12345678.0},
      {"101325.25", 101325.25},
      {"-0.0", -0.0},
  };
  if (sizeof(real) == sizeof(float)) {
    // just above the midpoint 1 + 2^-24 between 1 and the next float, so it rounds
    // up; through a double it would first become the midpoint, then round to 1
    cases.push_back({"1.000000059604644775390625001", 1.00000011920928955078125});
    cases.push_back({"1e-50", 0.0});  // below the smallest float
    // Nine digits, beyond the exact integers of a float. Floats near 101325 are
    // 1/128 apart: .106 is 13.57/128, so the value rounds to 101325 + 14/128. Its
    // digits 101325106 as a float first (8 apart there) become 101325104, and
    // 101325.104 = 101325 + 13.31/128 would round to 101325 + 13/128 instead.
    cases.push_back({"101325.106", 101325.109375});
  }
  for (auto [text, exact] : cases) {
    const real want = static_cast<real>(exact);
    // the general statement and the fast path of the forcing records agree
    Input in(std::string(text) + "\n" + text);
    real v = 9, w = 9;
    ASSERT_EQ(in->read({v}), Status::Done) << text;
    ASSERT_EQ(in->read_reals(std::span(&w, 1)), Status::Done) << text;
    EXPECT_EQ(v, want) << text;
    EXPECT_EQ(w, want) << text;
    EXPECT_EQ(std::signbit(w), std::signbit(want)) << text;
  }
}

TEST(ListReader, RejectsTextThatIsNoRealNumber) {
  for (const char* text : {"abc", "1.2.3", "1e", "1.5DD", "--1", "+-1", "+", ".", "nan", "inf",
                           "1x", "'1.5'", "0x10"}) {
    Input in(std::string("0 ") + text + "\n", "forcing.dat");
    EXPECT_EQ(error_of([&] { reals(*in, 2); }),
              in.dir.path() + "/forcing.dat line 1: expected a real number, found \"" + text + "\"")
        << text;
  }
  const std::string beyond = sizeof(real) == sizeof(float) ? "1e39" : "1e309";
  Input big(beyond);
  EXPECT_EQ(error_of([&] { reals(*big, 1); }),
            big.dir.path() + "/in.dat line 1: real number out of range: \"" + beyond + "\"");
}

TEST(ListReader, ReadsIntegersWithoutPointOrExponent) {
  struct Case {
    const char* text;
    int32_t want;
  };
  for (auto [text, want] : {Case{"3", 3},
                            {"+4", 4},
                            {"-5", -5},
                            {"0", 0},
                            {"2147483647", 2147483647},
                            {"-2147483648", -2147483647 - 1}}) {
    Input in(text);
    int32_t v = 9;
    ASSERT_EQ(in->read({v}), Status::Done) << text;
    EXPECT_EQ(v, want) << text;
  }
  for (const char* text : {"3.0", "1e3", "3.", "abc", "2147483648", "+-1", "1.5D0"}) {
    Input in(std::string("\n\n1 ") + text);
    int32_t a = 0, b = 0;
    EXPECT_EQ(error_of([&] {
                in->read({a, b});
              }),
              in.dir.path() + "/in.dat line 3: expected an integer, found \"" + text + "\"")
        << text;
  }
}

TEST(ListReader, ReadsNamesQuotedAndUnquoted) {
  struct Case {
    const char* text;
    std::string first, second;
  };
  for (const auto& [text, first, second] : {
           Case{"forcing.dat out.dat", "forcing.dat", "out.dat"},
           {"a.dat,b.dat", "a.dat", "b.dat"},
           {"a.dat\r\nb.dat\r\n", "a.dat", "b.dat"},
           {"'my file, v2/x.dat' b", "my file, v2/x.dat", "b"},
           {"\"say \"\"hi\"\"\" 'it''s'", "say \"hi\"", "it's"},
           {"'padded   ' b", "padded", "b"},  // trailing blanks are no part of a name
           {"\"it's\" 'a \"b\"'", "it's", "a \"b\""},
           {"2*'x y'", "x y", "x y"},
           {"'split\nname' b", "splitname", "b"},  // a quoted name may go on to the next line
           {"'split\r\nname' b", "splitname", "b"},
           {"dir/file.dat b", "dir", "(kept)"},  // an unquoted name ends at a slash
       }) {
    Input in(text);
    std::string a, b = "(kept)";
    ASSERT_EQ(in->read({a, b}), Status::Done) << text;
    EXPECT_EQ(a, first) << text;
    EXPECT_EQ(b, second) << text;
  }
}

// A stray quote would take the rest of the file as one value; a closing quote
// with text straight after it ('forcing'.dat) leaves the name in doubt. Both
// are errors at the line where the value starts, showing its start.
TEST(ListReader, QuoteThatDoesNotCloseOrIsFollowedByTextIsAnError) {
  struct Case {
    std::string text, error;
  };
  const std::string thousand_lines = [] {
    std::string t = "1\n'5 6\n";
    for (int k = 0; k < 1000; ++k) t += "7 8 9 10\n";
    return t;
  }();
  const std::string ends = "\" and the file ends before it closes";
  for (const auto& [text, error] : {
           Case{"1 'open", "line 1: a quote starts the value \"'open..." + ends},
           {"1\n2 \"open\r\nmore\r\n", "line 2: a quote starts the value \"\"open..." + ends},
           // what is shown of the value: its first 40 characters on its line
           {"'" + std::string(50, 'a') + "\n",
            "line 1: a quote starts the value \"'" + std::string(40, 'a') + "..." + ends},
           {thousand_lines,
            "line 2: a quote starts the value \"'5 6...\" and it does not close within 4096 "
            "characters"},
           {"'forcing'.dat b c",
            "line 1: text follows the closing quote of \"'forcing'\": \".dat\" (a quoted value "
            "ends at a blank, comma, slash or line end)"},
           {"a\n\"x\"y", "line 2: text follows the closing quote of \"'x'\": \"y\""},
           {"2*'x'y", "line 1: text follows the closing quote of \"'x'\": \"y\""},
       }) {
    Input in(text);
    std::string a, b, c;
    const std::string got = error_of([&] { in->read({a, b, c}); });
    EXPECT_EQ(got.rfind(in.dir.path() + "/in.dat " + error, 0), 0u)
        << text.substr(0, 30) << ": " << got;
  }
  // A closing quote before a separator, a line end or the end of the input is fine.
  for (const char* text :
       {"'a' 'b' 'c'", "'a','b','c'", "'a'/", "'a'\t'b'\r\n'c'", "'a' 'b'\n'c'"}) {
    Input in(text);
    std::string a, b, c;
    EXPECT_EQ(in->read({a, b, c}), Status::Done) << text;
    EXPECT_EQ(a, "a") << text;
  }
}

// A byte-order mark, which some editors put before the first line, is no part
// of the first value; a file of carriage returns alone (old Mac line ends) is
// read line by line, and so are its statements.
TEST(ListReader, SkipsAByteOrderMarkAndReadsCarriageReturnLineEnds) {
  struct Case {
    const char* name;
    std::string text;
  };
  for (const auto& [name, text] : {
           Case{"mark and LF",
                "\xEF\xBB\xBF"
                "10 2 comment\n3.5\n"},
           {"mark and CRLF",
            "\xEF\xBB\xBF"
            "10 2 comment\r\n3.5\r\n"},
           {"CR", "10 2 comment\r3.5\r"},
           {"mark and CR, no last line end",
            "\xEF\xBB\xBF"
            "10 2 comment\r3.5"},
           {"CR, and a line feed at the end", "10 2 comment\r3.5\r\n"},
           {"LF, CR and CRLF mixed", "10 2\r\n\r3.5\n"},
       }) {
    Input in(text);
    int32_t month = 0, day = 0;
    real x = 0;
    ASSERT_EQ(in->read({month, day}), Status::Done) << name;
    ASSERT_EQ(in->read({x}), Status::Done) << name;
    EXPECT_EQ(month, 10) << name;
    EXPECT_EQ(day, 2) << name;
    EXPECT_EQ(x, 3.5) << name;
    EXPECT_EQ(in->line(), 2) << name;
    // and so after going back to the start
    in->rewind();
    ASSERT_EQ(in->read({month}), Status::Done) << name;
    EXPECT_EQ(month, 10) << name;
  }
  // A mark anywhere else is text, shown as such.
  Input later(
      "1\n\xEF\xBB\xBF"
      "2\n");
  int32_t a = 0, b = 0;
  ASSERT_EQ(later->read({a}), Status::Done);
  EXPECT_NE(error_of([&] { later->read({b}); }).find("line 2: expected an integer"),
            std::string::npos);
}

TEST(ListReader, NamesMayHaveUpTo200Characters) {
  const std::string longest(200, 'n');
  Input ok(longest + "\n'" + longest + "   '");
  std::string a, b;
  ASSERT_EQ(ok->read({a}), Status::Done);
  ASSERT_EQ(ok->read({b}), Status::Done);
  EXPECT_EQ(a, longest);
  EXPECT_EQ(b, longest);

  Input too_long("x\n" + longest + "n", "master.txt");
  std::string x, y;
  EXPECT_NE(error_of([&] {
              too_long->read({x, y});
            }).find("master.txt line 2: name longer than 200"),
            std::string::npos);
}

TEST(ListReader, MixesTypesInOneStatement) {
  Input in("forcing.dat 'out put.dat' 3\n1 2.5e0 -4\n");
  std::string f, o;
  int32_t irad = 0;
  ASSERT_EQ(in->read({f, o, irad}), Status::Done);
  EXPECT_EQ(f, "forcing.dat");
  EXPECT_EQ(o, "out put.dat");
  EXPECT_EQ(irad, 3);
  int32_t m = 0, k = 0;
  real x = 0;
  ASSERT_EQ(in->read({m, x, k}), Status::Done);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(x, 2.5f);
  EXPECT_EQ(k, -4);
}

TEST(ListReader, ReportsTheEndOfInputThatCutsAStatementShort) {
  struct Case {
    const char* text;
    int want_read;
  };
  for (auto [text, want_read] : {Case{"", 0}, {"\n\n", 0}, {"1 2", 2}, {"1\n2\n", 2}, {"1,,", 2}}) {
    Input in(text);
    std::vector<real> v(3, 9);
    std::string name = "(kept)";
    const Status s = in->read({v[0], v[1], name});
    EXPECT_EQ(s, Status::End) << text;
    EXPECT_EQ(in->values_read(), want_read) << text;
    EXPECT_EQ(in->read_reals(v), Status::End) << "and again: " << text;
  }
  Input in("1 2\n3\n", "param.dat");
  std::vector<real> v(22);
  EXPECT_EQ(in->read_reals(v), Status::End);
  EXPECT_EQ(v[2], 3.0f);
  EXPECT_EQ(error_of([&] { in->throw_cut_short(); }),
            in.dir.path() + "/param.dat line 1: input ends after 3 of 22 values");
}

TEST(ListReader, ErrorsNameFileLineAndText) {
  Input in("1.0 2.0\n3.0\n4.0 abc 5.0\n", "param.dat");
  EXPECT_EQ(error_of([&] { reals(*in, 5); }),
            in.dir.path() + "/param.dat line 3: expected a real number, found \"abc\"");
  EXPECT_EQ(error_of([] { ListReader r("/nonexistent/param.dat"); }),
            "/nonexistent/param.dat: cannot open: No such file or directory");
}

TEST(ListReader, ReadsLinesLongerThanItsBuffer) {
  // 300,000 values on one line, then one more line.
  std::string text;
  for (int i = 0; i < 300000; ++i) text += std::to_string(i % 1000) + ".5 ";
  Input in(text + "\n-1\n");
  std::vector<real> v(300000);
  ASSERT_EQ(in->read_reals(v), Status::Done);
  EXPECT_EQ(v[0], 0.5f);
  EXPECT_EQ(v[299999], 999.5f);
  EXPECT_EQ(reals(*in, 1), (V{-1}));
}

TEST(ListReader, ReadsEveryRecordAcrossBufferRefills) {
  // Enough records that many straddle the edges of the buffer, in each kind of
  // line end. Blanks after the header put the first line end of the records
  // at the last byte of the first 256 KiB the reader takes: a CR there ends
  // its line or is a CRLF's only by the byte after it, in the next block.
  constexpr int N = 100000;
  constexpr size_t BLOCK = 1 << 18;
  for (const std::string end : {"\r\n", "\r", "\n"}) {
    std::string records;
    for (int i = 0; i < N; ++i) records += std::to_string(i) + " -3.25 0.0012" + end;
    std::string header = "header 'quoted name'";
    const size_t before = header.size() + end.size();
    const size_t last = records.rfind(end[0], BLOCK - 1 - before);
    header += std::string(BLOCK - 1 - before - last, ' ');
    const std::string text = header + end + records;
    ASSERT_EQ(text[BLOCK - 1], end[0]);
    Input in(text);
    std::string h, q;
    ASSERT_EQ(in->read({h, q}), Status::Done);
    real v[3];
    int n = 0;
    bool all_equal = true;
    while (in->read_reals(v) == Status::Done) {
      all_equal =
          all_equal && v[0] == static_cast<real>(n) && v[1] == -3.25f && v[2] == real(0.0012);
      ++n;
    }
    EXPECT_EQ(n, N) << "line end " << printable(end);
    EXPECT_TRUE(all_equal) << "line end " << printable(end);
    // the statement that met the end started after the last line
    EXPECT_EQ(in->line(), N + 2) << "line end " << printable(end);
  }
}

TEST(ListReader, RewindsToTheFirstLine) {
  Input in("1 2\n3\n");
  EXPECT_EQ(reals(*in, 1), (V{1}));
  EXPECT_EQ(reals(*in, 1), (V{3}));
  in->rewind();
  EXPECT_EQ(reals(*in, 2), (V{1, 2}));
  EXPECT_EQ(in->line(), 1);
}

TEST(ListReader, ReadsAnOpenStreamUnderItsGivenName) {
  Folder dir;
  std::FILE* f = std::fopen(dir.file("x", "7 8\nbad\n").c_str(), "rb");
  {
    ListReader r(f, "standard input");
    int32_t v[2];
    ASSERT_EQ(r.read_ints(v), Status::Done);
    EXPECT_EQ(v[1], 8);
    EXPECT_EQ(error_of([&] { r.read_ints(v); }),
              "standard input line 2: expected an integer, found \"bad\"");
  }
  EXPECT_EQ(std::fclose(f), 0) << "the stream stays open for its owner";
}

}  // namespace

namespace {

// A forcing file's first header record: eight values on its line in the old
// layout, nine in the new; spread over lines, one statement of nine.
TEST(ListReader, StatementMayEndWithItsFirstLineOnceItHasEnough) {
  struct Case {
    const char* text;
    int want_read;
    real ninth;
  };
  for (auto [text, want_read, ninth] : {Case{"1 2 3 4 5 6 7 8\n0 1 1\n", 8, -1},
                                        {"1 2 3 4 5 6 7 8 9\n0 1 1\n", 9, 9},
                                        {"1 2 3 4 5 6 7 8 9 10\n0 1 1\n", 9, 9},
                                        {"1 2 3 4 5 6 7 8\r\n0 1 1\r\n", 8, -1},
                                        {"1 2 3 4 5 6 7\n8 9\n0 1 1\n", 9, 9},
                                        {"\n1 2 3 4 5 6 7 8\n0 1 1\n", 8, -1},
                                        {"1 2 3 4 5 6 7 8,\n0 1 1\n", 8, -1},
                                        {"8*1\n0 1 1\n", 8, -1},
                                        {"1 2 3 4 5 /\n0 1 1\n", 5, -1}}) {
    Input in(text);
    std::vector<real> v(9, -1);
    int32_t first = -1;
    ASSERT_EQ(in->read_until_line_end({first, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]}, 8),
              Status::Done)
        << text;
    EXPECT_EQ(in->values_read(), want_read) << text;
    EXPECT_EQ(v[8], ninth) << text;
    int32_t h2[3] = {};
    ASSERT_EQ(in->read_ints(h2), Status::Done) << text;  // the next statement is the next line
    EXPECT_EQ(h2[2], 1) << text;
  }
  Input in("1 2 3 4 5 6 7");
  std::vector<real> v(9);
  EXPECT_EQ(in->read_until_line_end({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]}, 8),
            Status::End);
  EXPECT_EQ(in->values_read(), 7);
}

// A statement that would start after a last line without a line end starts
// on the line after it, as after a last line with one.
TEST(ListReader, StatementAfterTheLastLineStartsOnTheNextLine) {
  for (const char* text : {"1 2 3", "1 2 3\n", "1 2 3\r\n"}) {
    Input in(text, "forcing.dat");
    std::vector<real> v(3);
    ASSERT_EQ(in->read_reals(v), Status::Done);
    int32_t h2[3];
    EXPECT_EQ(in->read_ints(h2), Status::End);
    EXPECT_EQ(error_of([&] { in->throw_cut_short(); }),
              in.dir.path() + "/forcing.dat line 2: input ends after 0 of 3 values")
        << text;
  }
}

// Bytes of a binary file shown as escapes, so that a message stays one
// readable line.
TEST(ListReader, ShowsUnprintableTextAsEscapes) {
  Input in(std::string("\x7f"
                       "ELF\x01\x02\x00\x1b[2J\xff",
                       12) +
               "\n",
           "forcing.dat");
  std::vector<real> v(1);
  EXPECT_EQ(error_of([&] { in->read_reals(v); }),
            in.dir.path() +
                "/forcing.dat line 1: expected a real number, found "
                "\"\\x7fELF\\x01\\x02\\x00\\x1b[2J\\xff\"");
}

}  // namespace

namespace {

TEST(ListReader, FolderIsNoInputFile) {
  Folder dir;
  EXPECT_EQ(error_of([&] { ListReader r(dir.path()); }),
            dir.path() + ": cannot open: Is a directory");
}

}  // namespace
