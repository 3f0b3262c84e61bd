#include "plain_decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>

#include "real.hpp"
#include "shortest_text.hpp"

namespace {

// What std::from_chars reads from the whole text (the reference), or nothing.
bool reference(std::string_view text, real& v) {
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && p == text.data() + text.size();
}

// The fast path's value of the whole text; false when it declines or stops early.
bool fast(std::string_view text, real& v) {
  const char* p = text.data();
  return plain_decimal(p, text.data() + text.size(), v) && p == text.data() + text.size();
}

TEST(PlainDecimal, ReadsPlainDecimalsAndExponentsAsRoundedOnce) {
  struct Case {
    const char* text;
    real want;
  };
  for (auto [text, want] : {Case{"850", 850},
                            {"-3.25", real(-3.25)},
                            {"0.0000000", 0},
                            {"1.", 1},
                            {".5", real(0.5)},
                            {"8.310439e-05", real(8.310439e-05)},
                            {"1E+3", 1000},
                            {"2.5e3", 2500},
                            {"-1e-22", real(-1e-22)},
                            {"9007199254740992", real(9007199254740992.0)}}) {  // 2^53 digits
    real v = -1;
    EXPECT_TRUE(fast(text, v)) << text;
    EXPECT_EQ(v, want) << text;
  }
  real v = 1;
  ASSERT_TRUE(fast("-0", v));
  EXPECT_TRUE(std::signbit(v));
}

// The number ends at the first character that is no part of it, also within
// a run of eight (the separators of the free format among them, whose codes
// lie just below the digits').
TEST(PlainDecimal, StopsAtTheFirstCharacterThatIsNoPartOfTheNumber) {
  struct Case {
    const char* text;
    size_t length;  // of the number
    real want;
  };
  for (auto [text, length, want] : {Case{"1234567,8", 7, 1234567},
                                    {"12345678/9", 8, 12345678},
                                    {"0.1234567*2", 9, real(0.1234567)},
                                    {"123456789012 4", 12, real(123456789012.0)},
                                    {"1.00000000+5", 10, 1},
                                    {"98765432-1", 8, 98765432},
                                    {"7.5e3,1", 5, 7500}}) {
    const char* p = text;
    real v = 0;
    ASSERT_TRUE(plain_decimal(p, text + std::string_view(text).size(), v)) << text;
    EXPECT_EQ(static_cast<size_t>(p - text), length) << text;
    EXPECT_EQ(v, want) << text;
  }
}

// Whatever the general path must read: the caller's reader then gives the
// value or the message. The value given is never changed by a text declined.
TEST(PlainDecimal, LeavesEverythingElseToTheGeneralPath) {
  for (const char* text : {"", "-", ".", "+3", "nan", "inf", "1e", "1e+", "1e400", "1e-23",
                           "12345678901234567890",  // 20 digits
                           "9007199254740993",      // above 2^53
                           "1.5D0x"}) {
    real v = 7;
    const char* p = text;
    const char* e = text + std::string_view(text).size();
    if (plain_decimal(p, e, v)) {
      EXPECT_NE(p, e) << text << ": only a number's beginning may be taken";
    } else {
      EXPECT_EQ(p, text) << text;
      EXPECT_EQ(v, 7) << text;
    }
  }
  if (sizeof(real) == sizeof(float)) {
    real v = 7;
    EXPECT_FALSE(fast("4e38", v)) << "beyond the largest 4-byte real";
    EXPECT_FALSE(fast("1e-40", v)) << "below the smallest normal 4-byte real";
  }
}

// 1.00475412607193 (15 digits) lies just above the point halfway between
// two 4-byte reals, so close that rounding it to 8 bytes lands exactly on that
// point; a second rounding to 4 bytes would then go to the even one, the
// lower, where rounding once gives the upper. Such a text is left to the
// general path; one that lands beside a halfway point is not.
TEST(PlainDecimal, DeclinesWhereTwoRoundingsCouldDifferFromOne) {
  if (sizeof(real) != sizeof(float)) GTEST_SKIP() << "8-byte reals are rounded once";
  real v = 0, want = 0;
  EXPECT_FALSE(fast("1.00475412607193", v));
  ASSERT_TRUE(reference("1.00475412607193", want));
  EXPECT_EQ(want, std::nextafter(real(1.0047541), real(2))) << "the upper of the two";
  EXPECT_TRUE(fast("1.0047541", v));
  EXPECT_EQ(v, real(1.0047541));
}

// Random reals written as the models write them (shortest form), with nine
// and seventeen digits, and as short decimals with exponents: whatever the
// fast path takes, it reads as std::from_chars does.
TEST(PlainDecimal, ReadsWhatFromCharsReads) {
  std::mt19937_64 rng(19);
  std::uniform_int_distribution<int> exponent(-30, 30);
  int64_t taken = 0, differ = 0;
  for (int i = 0; i < 400000; ++i) {
    const double x = std::uniform_real_distribution<double>(-1, 1)(rng) *
                     std::pow(10.0, exponent(rng));
    char texts[4][48];
    std::snprintf(texts[0], 48, "%.9g", x);
    std::snprintf(texts[1], 48, "%.17g", x);
    std::snprintf(texts[2], 48, "%.6e", x);
    *write_shortest(texts[3], static_cast<real>(x)) = '\0';
    for (const char* text : texts) {
      real got = 0, want = 0;
      if (!fast(text, got)) continue;
      ++taken;
      using Bits = std::conditional_t<sizeof(real) == 4, uint32_t, uint64_t>;
      const bool same = reference(text, want) && std::bit_cast<Bits>(got) == std::bit_cast<Bits>(want);
      if (!same && ++differ <= 5) ADD_FAILURE() << text << ": " << got << " instead of " << want;
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(taken, 500000) << "the fast path takes a good part of them";
}

}  // namespace
