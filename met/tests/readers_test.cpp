/*
 * Checks READVALS, READSV and BCPARM, three readers of numbers from text, on small files written
 * into a Folder. Tests of good input compare what a reader left in the caller's arrays and reals
 * with values worked out by hand from the text. Tests of bad input pass the call to error_of and
 * compare the whole message: the path, then a line number if the file could be opened, then the
 * fault.
 */
#include "readers.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "errors.hpp"
#include "fixtures.hpp"

namespace {

TEST(READVALS, ReadsTheValuesHoweverTheyAreSpreadOverLines) {
  Folder dir;
  std::string one_line, one_per_line;
  std::vector<real> want;
  for (int i = 1; i <= 22; ++i) {
    // Multiples of 0.25 are exact in binary and in the six decimals of std::to_string, so the
    // vectors can be compared for equality.
    want.push_back(i * 0.25f);
    one_line += std::to_string(i * 0.25) + " ";
    one_per_line += std::to_string(i * 0.25) + "\n";
  }
  // The 99 is a 23rd number, on the last value's line or on its own; neither may disturb the 22
  // wanted.
  for (const std::string& text : {one_line + "99 comment\n", one_per_line + "99\n"}) {
    std::vector<real> param(22, -1);
    READVALS(param, dir.file("param.dat", text), 22);
    EXPECT_EQ(param, want) << text;
  }
}

TEST(READVALS, EndsTheRunOnEveryFault) {
  Folder dir;
  const std::string p = dir.path() + "/param.dat";
  std::vector<real> param(22);
  struct Case {
    std::string text, message;
  };
  for (const auto& [text, message] : {
           Case{"1 2 3\n4 x 6\n", p + " line 2: expected a real number, found \"x\""},
           {"1 2 3\n4 5\n", p + " line 1: input ends after 5 of 22 values"},
           {"", p + " line 1: input ends after 0 of 22 values"},
       }) {
    dir.file("param.dat", text);
    EXPECT_EQ(error_of([&] { READVALS(param, p, 22); }), message) << text;
  }
  EXPECT_EQ(error_of([&] { READVALS(param, dir.path() + "/missing.dat", 22); }),
            dir.path() + "/missing.dat: cannot open: No such file or directory");
}

TEST(READSV, ReadsSiteValuesThenSlopeAzimuthLatitudeOnTheNextLine) {
  Folder dir;
  const std::vector<real> want = {0.5, 1.1, 101300, 2, 0.1};
  // A comment after the fifth value, and even numbers there, are ignored.
  for (const char* text : {"0.5 1.1 101300 2 0.1 site variables\n30 180 45.5\n",
                           "0.5 1.1\n101300\n2 0.1 7 8 9\n30,180,45.5\n"}) {
    std::vector<real> sitev(5);
    real slope = 0, azi = 0, lat = 0;
    READSV(sitev, dir.file("site.dat", text), 5, slope, azi, lat);
    EXPECT_EQ(sitev, want) << text;
    EXPECT_EQ(slope, 30);
    EXPECT_EQ(azi, 180);
    EXPECT_EQ(lat, 45.5f);
  }
  std::vector<real> sitev(5);
  real slope = 0, azi = 0, lat = 0;
  const std::string p = dir.file("site.dat", "0.5 1.1 101300 2 0.1 30 180 45\n");
  EXPECT_EQ(error_of([&] { READSV(sitev, p, 5, slope, azi, lat); }),
            p + " line 2: input ends after 0 of 3 values");
}

TEST(BCPARM, ReadsCoefficientsAndMonthlyRanges) {
  Folder dir;
  struct Case {
    const char* text;
    std::array<real, 12> want;
  };
  const real u = -1;  // a month the file does not give keeps its value
  for (const auto& [text, want] : {
           // Months count from 1, so month 3 fills element 2. They may come in any order, and a
           // repeated month keeps its last range: 11 replaces 10.5.
           Case{"0.75 2.0\n1 10.5\n3 12\n1 11\n", {11, u, 12, u, u, u, u, u, u, u, u, u}},
           {"0.75 2.0\n", {u, u, u, u, u, u, u, u, u, u, u, u}},
           {"0.75 2.0 coefficients\n12 8 December\n\n5,9.5\n",
            {u, u, u, u, 9.5f, u, u, u, u, u, u, 8}},
           {"0.75 2.0\n4\n", {u, u, u, u, u, u, u, u, u, u, u, u}},  // month without its range
       }) {
    std::array<real, 12> dtbar;
    dtbar.fill(u);
    real bca = 0, bcc = 0;
    BCPARM(dtbar, bca, bcc, dir.file("bc.dat", text));
    EXPECT_EQ(bca, 0.75f) << text;
    EXPECT_EQ(bcc, 2.0f) << text;
    EXPECT_EQ(dtbar, want) << text;
  }
}

TEST(BCPARM, EndsTheRunOnEveryFault) {
  Folder dir;
  const std::string p = dir.path() + "/bc.dat";
  struct Case {
    std::string text, message;
  };
  for (const auto& [text, message] : {
           Case{"0.75 2\n1 10\n13 5\n", p + " line 3: month 13 outside 1..12"},
           {"0.75 2\n0 5\n", p + " line 2: month 0 outside 1..12"},
           {"0.75 2\n1.5 5\n", p + " line 2: expected an integer, found \"1.5\""},
           {"0.75 2\n1 warm\n", p + " line 2: expected a real number, found \"warm\""},
           {"0.75\n", p + " line 1: input ends after 1 of 2 values"},
       }) {
    dir.file("bc.dat", text);
    // Months 1 to 12 land in guarded[1] to guarded[12], so an unchecked month 0 or 13 would
    // overwrite a guard.
    std::array<real, 14> guarded;  // dtbar with a guard element on each side
    guarded.fill(-1);
    real bca, bcc;
    EXPECT_EQ(error_of([&] { BCPARM(std::span<real, 12>(guarded.data() + 1, 12), bca, bcc, p); }),
              message)
        << text;
    EXPECT_EQ(guarded.front(), -1);
    EXPECT_EQ(guarded.back(), -1);
  }
  std::array<real, 12> dtbar{};
  real bca, bcc;
  EXPECT_EQ(error_of([&] { BCPARM(dtbar, bca, bcc, dir.path() + "/none.dat"); }),
            dir.path() + "/none.dat: cannot open: No such file or directory");
}

}  // namespace
