#include "shortest_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

template <class Float>
std::string shortest(Float v) {
  char buf[SHORTEST_TEXT_MAX];
  return std::string(buf, write_shortest(buf, v));
}

template <class Float>
std::string reference(Float v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

template <class Float>
std::string six(Float v) {
  char buf[SHORTEST_TEXT_MAX];
  return std::string(buf, write_six_digits(buf, v));
}

template <class Float>
std::string six_reference(Float v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr);
}

template <class Float, class Bits>
Float from_bits(Bits b) {
  static_assert(sizeof(Float) == sizeof(Bits));
  Float v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// Compares every float whose bit pattern lies in [first, last) with
// std::to_chars (shortest, or with six digits); reports the first few that differ.
int64_t differences_in(uint32_t first, uint32_t last, bool six_digits = false) {
  int64_t differ = 0;
  for (uint64_t b = first; b < last; ++b) {
    const float v = from_bits<float>(static_cast<uint32_t>(b));
    const std::string got = six_digits ? six(v) : shortest(v);
    const std::string want = six_digits ? six_reference(v) : reference(v);
    if (got != want && ++differ <= 5)
      ADD_FAILURE() << std::hex << "bits 0x" << b << ": " << got << " instead of " << want;
  }
  return differ;
}

// The texts worked out from the rules of the shortest form: the fewest digits
// that read back as the real, the closest such digits to it, fixed or
// scientific notation, whichever is shorter (fixed on a tie).
TEST(ShortestText, LaysOutTheDigitsAsTheShortestFormDoes) {
  struct Case {
    float v;
    const char* want;
  };
  for (auto [v, want] : {
           Case{0.0f, "0"},
           {-0.0f, "-0"},
           {1.0f, "1"},
           {-9999.0f, "-9999"},
           {10000.0f, "10000"},      // 5 characters each way: fixed
           {100000.0f, "1e+05"},     // 6 against 5
           {123456.0f, "123456"},    // 6 against 12
           {0.0001f, "1e-04"},       // "0.0001" is one longer
           {0.00015f, "0.00015"},    // 7 against 7
           {0.00012345f, "0.00012345"},  // 10 against 10
           {0.000123456f, "0.000123456"},  // 11 against 11
           {0.0000123456f, "1.23456e-05"},  // 12 against 11
           {0.3f, "0.3"},
           {-273.15f, "-273.15"},
           {1.0f / 3, "0.33333334"},
           // 1234.5678 reads as 1234.5677490234375; the floats around it lie
           // 2^-13 = 0.000122 away, so 8 digits are needed, and of the two
           // 8-digit texts that read back, 1234.5677 is the closer.
           {1234.5678f, "1234.5677"},
           // 2^26 + 8: the floats are 8 apart, so "67108870" reads back as this
           // one; fixed is shorter than "6.710887e+07", and the digits of a
           // fixed integer are the value's own.
           {67108872.0f, "67108872"},
           {3.4028235e38f, "3.4028235e+38"},
           {1.17549435e-38f, "1.1754944e-38"},
           {1e-45f, "1e-45"},  // the smallest subnormal, 1.4e-45, reads back from 1e-45
       })
    EXPECT_EQ(shortest(v), want) << "bits 0x" << std::hex << std::bit_cast<uint32_t>(v);
}

TEST(ShortestText, LaysOutDoublesAsTheShortestFormDoes) {
  struct Case {
    double v;
    const char* want;
  };
  for (auto [v, want] : {
           Case{0.1, "0.1"},
           {-0.3, "-0.3"},
           {1e15, "1e+15"},
           {1e100, "1e+100"},
           {1.5e-300, "1.5e-300"},
           {5e-324, "5e-324"},
           {1.7976931348623157e308, "1.7976931348623157e+308"},
           // 2^66: 16 digits in scientific form (21 characters) against the 20
           // of the integer, whose digits are all its own.
           {73786976294838206464.0, "73786976294838206464"},
           {2.2250738585072014e-308, "2.2250738585072014e-308"},
       })
    EXPECT_EQ(shortest(v), want);
}

TEST(ShortestText, WritesInfinitiesAndNotANumberWithTheirSign) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(shortest(inf), "inf");
  EXPECT_EQ(shortest(-inf), "-inf");
  EXPECT_EQ(shortest(nan), "nan");
  EXPECT_EQ(shortest(std::copysign(nan, -1.0f)), "-nan");
  EXPECT_EQ(shortest(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(shortest(std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0)), "-nan");
}

// Every float of the binades where the layout changes: around 1e-4, where
// fixed gives way to scientific; [2^25, 2^26), integers whose shortest digits
// would end in zeros that are not theirs; [1, 2), the common case; the first
// subnormals and the largest floats, with the two infinities and NaNs past them.
TEST(ShortestText, WritesStdToCharsTextForEveryFloatOfTheseBinades) {
  struct Range {
    uint32_t first, last;
  };
  for (auto [first, last] : {Range{0x38800000, 0x39000000},  // [2^-14, 2^-13): 6.1e-5 to 1.2e-4
                             {0x4c000000, 0x4c800000},       // [2^25, 2^26)
                             {0x3f800000, 0x40000000},       // [1, 2)
                             {0x00000000, 0x00100000},       // the smallest subnormals
                             {0xff000000, 0xff800400}})      // -2^127 to -max, -inf, NaNs
    EXPECT_EQ(differences_in(first, last), 0) << std::hex << first << " to " << last;
}

TEST(ShortestText, WritesStdToCharsTextForRandomBitPatterns) {
  std::mt19937_64 rng(20261221);
  int64_t differ = 0;
  constexpr int N = 3'000'000;
  for (int i = 0; i < N; ++i) {
    const uint64_t bits = rng();
    const auto f = from_bits<float>(static_cast<uint32_t>(bits));
    const auto d = from_bits<double>(bits);
    for (const auto& [got, want] : {std::pair{shortest(f), reference(f)},
                                    std::pair{shortest(d), reference(d)}})
      if (got != want && ++differ <= 5)
        ADD_FAILURE() << std::hex << "bits 0x" << bits << ": " << got << " instead of " << want;
  }
  EXPECT_EQ(differ, 0);
}

// %.6g worked by hand: six significant digits rounded half to even (the
// ties here are exact: the floats are the decimals written), trailing zeros
// removed, exponent form below 1e-4 and from 1e6 on.
TEST(SixDigitText, RoundsToSixDigitsAsPrintfDoes) {
  struct Case {
    float v;
    const char* want;
  };
  for (auto [v, want] : {
           Case{0.0f, "0"},
           {-0.0f, "-0"},
           {2004.0f, "2004"},
           {-273.15f, "-273.15"},
           {3.14159265f, "3.14159"},
           {123456.7f, "123457"},
           {999999.0f, "999999"},
           {999999.5f, "1e+06"},     // a tie: 999999 is odd, so up
           {999998.5f, "999998"},    // a tie: 999998 is even, so down
           {1234565.0f, "1.23456e+06"},  // a tie at the seventh digit: down to the even 6
           {1234575.0f, "1.23458e+06"},  // up to the even 8
           {9999996.0f, "1e+07"},    // rounds up to the next power of ten
           {0.0001f, "0.0001"},
           {0.00001f, "1e-05"},
           {0.000123456789f, "0.000123457"},
           {65432.1f, "65432.1"},
           {1e-45f, "1.4013e-45"},  // the smallest subnormal, 1.40129846e-45
           {3.4028235e38f, "3.40282e+38"},
       })
    EXPECT_EQ(six(v), want) << shortest(v);
  EXPECT_EQ(six(1e100), "1e+100");
  EXPECT_EQ(six(-2.5e-300), "-2.5e-300");
}

TEST(SixDigitText, WritesStdToCharsTextForEveryFloatOfTheseBinades) {
  struct Range {
    uint32_t first, last;
  };
  for (auto [first, last] : {Range{0x38800000, 0x39000000},  // [2^-14, 2^-13): 6.1e-5 to 1.2e-4
                             {0x49000000, 0x4a000000},       // [2^19, 2^21): 5.2e5 to 2.1e6
                             {0x3f800000, 0x40000000},       // [1, 2)
                             {0x00000000, 0x00100000},       // the smallest subnormals
                             {0xff000000, 0xff800400}})      // -2^127 to -max, -inf, NaNs
    EXPECT_EQ(differences_in(first, last, true), 0) << std::hex << first << " to " << last;
}

TEST(SixDigitText, WritesStdToCharsTextForRandomBitPatterns) {
  std::mt19937_64 rng(6);
  int64_t differ = 0;
  for (int i = 0; i < 2'000'000; ++i) {
    const uint64_t bits = rng();
    const auto f = from_bits<float>(static_cast<uint32_t>(bits));
    const auto d = from_bits<double>(bits);
    for (const auto& [got, want] :
         {std::pair{six(f), six_reference(f)}, std::pair{six(d), six_reference(d)}})
      if (got != want && ++differ <= 5)
        ADD_FAILURE() << std::hex << "bits 0x" << bits << ": " << got << " instead of " << want;
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
