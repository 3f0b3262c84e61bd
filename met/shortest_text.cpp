#include "shortest_text.hpp"

#if SNOW_PRINTER_TO_CHARS

#include <charconv>

char* write_shortest(char* out, float v) {
  return std::to_chars(out, out + SHORTEST_TEXT_MAX, v).ptr;
}
char* write_shortest(char* out, double v) {
  return std::to_chars(out, out + SHORTEST_TEXT_MAX, v).ptr;
}
char* write_six_digits(char* out, float v) {
  return std::to_chars(out, out + SHORTEST_TEXT_MAX, v, std::chars_format::general, 6).ptr;
}
char* write_six_digits(char* out, double v) {
  return std::to_chars(out, out + SHORTEST_TEXT_MAX, v, std::chars_format::general, 6).ptr;
}

#else

#include <dragonbox/dragonbox.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal digits of v: from its bit length, corrected by one comparison.
int digit_count(uint64_t v) {
  static constexpr uint64_t POWERS[] = {1,
                                        10,
                                        100,
                                        1000,
                                        10000,
                                        100000,
                                        1000000,
                                        10000000,
                                        100000000,
                                        1000000000,
                                        10000000000,
                                        100000000000,
                                        1000000000000,
                                        10000000000000,
                                        100000000000000,
                                        1000000000000000,
                                        10000000000000000,
                                        100000000000000000,
                                        1000000000000000000,
                                        10000000000000000000u};
  const int guess = (std::bit_width(v) * 1233) >> 12;  // 1233 / 4096: log10(2)
  return guess + (v >= POWERS[guess]);
}

// Writes the digits of v so that they end just before `end`, two at a time
// from the last.
template <class UInt>
void digits_ending_at(char* end, UInt v) {
  while (v >= 100) {
    const UInt q = v / 100;
    end -= 2;
    std::memcpy(end, DIGIT_PAIRS + 2 * (v - q * 100), 2);
    v = q;
  }
  if (v >= 10) {
    std::memcpy(end - 2, DIGIT_PAIRS + 2 * v, 2);
  } else {
    end[-1] = static_cast<char>('0' + v);
  }
}

// Fixed-width digit fields by fixed-point arithmetic: v times 2^57 / 10^k,
// rounded up, puts v / 10^k in the top 7 bits and the rest as a binary
// fraction below them; each multiplication of the fraction by 100 brings the
// next two digits to the top. The constant's excess over 2^57 / 10^k stays
// below one unit of the last digit for every v of the field (checked for all
// of them once), so the digits are exact.
constexpr uint64_t FRACTION = (uint64_t{1} << 57) - 1;

// The nine digits of v < 10^9, leading zeros included, at out.
void nine_digits(char* out, uint32_t v) {
  constexpr uint64_t SCALE = 1'441'151'881;  // ceil(2^57 / 10^8)
  uint64_t y = v * SCALE;
  out[0] = static_cast<char>('0' + (y >> 57));
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    y = (y & FRACTION) * 100;
    std::memcpy(out + 1 + 2 * i, DIGIT_PAIRS + 2 * (y >> 57), 2);
  }
}

// The eight digits of v < 10^8, leading zeros included, at out.
void eight_digits(char* out, uint32_t v) {
  constexpr uint64_t SCALE = 144'115'188'076;  // ceil(2^57 / 10^6)
  uint64_t y = v * SCALE;
  std::memcpy(out, DIGIT_PAIRS + 2 * (y >> 57), 2);
#pragma GCC unroll 3
  for (int i = 1; i < 4; ++i) {
    y = (y & FRACTION) * 100;
    std::memcpy(out + 2 * i, DIGIT_PAIRS + 2 * (y >> 57), 2);
  }
}

// The n digits of a significand, s < 10^9 (a float's) or s < 10^17 (a
// double's), at out: written as a field of fixed width, of which the last n
// characters are copied with a store of fixed length, 16 characters for a
// float's and 24 for a double's. No loop and no branch on the digits.
void significand_digits(char* out, uint32_t s, int n) {
  char field[32];
  nine_digits(field, s);
  std::memcpy(out, field + 9 - n, 16);
}
void significand_digits(char* out, uint64_t s, int n) {
  char field[48];
  const uint64_t high = s / 100'000'000;
  nine_digits(field, static_cast<uint32_t>(high));
  eight_digits(field + 9, static_cast<uint32_t>(s - high * 100'000'000));
  std::memcpy(out, field + 17 - n, 24);
}

// The exact digits of an integral value below 10^22, the largest a fixed
// text can have where it is not longer than the scientific one.
char* exact_integer(char* out, unsigned __int128 x) {
  constexpr uint64_t E19 = 10'000'000'000'000'000'000u;
  if (x < E19) {
    const auto lo = static_cast<uint64_t>(x);
    const int n = digit_count(lo);
    digits_ending_at(out + n, lo);
    return out + n;
  }
  const auto hi = static_cast<uint64_t>(x / E19);
  const auto lo = static_cast<uint64_t>(x % E19);
  const int n = digit_count(hi);
  digits_ending_at(out + n, hi);
  std::memset(out + n, '0', 19);
  if (lo > 0) digits_ending_at(out + n + 19, lo);
  return out + n + 19;
}

// The significand's n digits (value s * 10^e, no trailing zero) laid out as
// to_chars lays them out; `magnitude` is the real's absolute value. The text
// is built with stores of fixed length past its end, for which the caller's
// SHORTEST_TEXT_MAX characters leave room.
template <class UInt, class Float>
char* lay_out(char* out, UInt s, int e, Float magnitude) {
  const int n = digit_count(s);
  const int x = e + n - 1;  // exponent of the leading digit
  if (x < 0) {
    // 0.000ddd is n + 1 - x characters, d.ddde-0X n + (n > 1) + 4.
    if (-x <= 3 + (n > 1)) {
      std::memcpy(out, "0.000000", 8);
      significand_digits(out + 1 - x, s, n);
      return out + 1 - x + n;
    }
  } else if (x + 1 < n) {  // ddd.ddd, shorter than any scientific form
    significand_digits(out, s, n);
    char fraction[16];
    std::memcpy(fraction, out + x + 1, 16);
    std::memcpy(out + x + 2, fraction, 16);
    out[x + 1] = '.';
    return out + n + 1;
  } else if (x + 1 <= n + (n > 1) + (x >= 100 ? 5 : 4)) {
    if (x + 1 == n) {
      significand_digits(out, s, n);
      return out + n;
    }
    // An integer as long as its scientific form or shorter, whose digits past
    // the significand's are the value's own, not zeros.
    return exact_integer(out, static_cast<unsigned __int128>(magnitude));
  }
  // d.ddde+XX: the digits go one place right, the first comes back before the point.
  significand_digits(out + 1, s, n);
  out[0] = out[1];
  out[1] = '.';
  char* p = out + n + (n > 1);
  *p++ = 'e';
  *p++ = x < 0 ? '-' : '+';
  const int a = x < 0 ? -x : x;
  if (a >= 100) {
    *p++ = static_cast<char>('0' + a / 100);
    std::memcpy(p, DIGIT_PAIRS + 2 * (a % 100), 2);
  } else {
    std::memcpy(p, DIGIT_PAIRS + 2 * a, 2);
  }
  return p + 2;
}

// The shortest digits of a finite positive real: value s * 10^e, s without
// trailing zeros.
template <class Float>
auto shortest_digits(Float a) {
  // Round-to-nearest-even reading, the boundaries of the interval decided
  // once per value rather than along the way.
  namespace policy = jkj::dragonbox::policy;
  return jkj::dragonbox::to_decimal(
      a, policy::sign::ignore, policy::trailing_zero::remove,
      policy::decimal_to_binary_rounding::nearest_to_even_static_boundary);
}

// Everything a printer calls is expanded in it (flatten): with two printers
// asking for Dragonbox's routine the compiler would otherwise keep one copy and
// call it, which costs some 2 % of snowpoint's instructions.
template <class Float>
[[gnu::flatten]] char* shortest(char* out, Float v) {
  if (std::signbit(v)) *out++ = '-';
  if (!std::isfinite(v)) {
    std::memcpy(out, std::isnan(v) ? "nan" : "inf", 3);
    return out + 3;
  }
  if (v == 0) {
    *out = '0';
    return out + 1;
  }
  const auto d = shortest_digits(std::fabs(v));
  return lay_out(out, d.significand, d.exponent, std::fabs(v));
}

// %.6g from the shortest digits S of the real X. Rounding S to six digits
// gives what rounding X does: a point halfway between two six-digit numbers
// that lay between S and X (or at X) would be a decimal of seven digits that
// reads back as X, closer to it than S; S has no fewer digits than it and is
// the closest of its length, so S has exactly seven digits and ends in that
// 5. Only that case is undecided by S alone, and it goes to std::to_chars; so
// do subnormals, whose spacing is coarser than six digits.
// Drops the last k digits of s (k from 1 to 11), dividing by a constant so
// that no division instruction is needed; whether the dropped digits were at
// least half a unit of the last digit kept.
template <class UInt, int K = 1>
bool drop_digits(UInt& s, int k) {
  if constexpr (K < 12) {
    if (k != K) return drop_digits<UInt, K + 1>(s, k);
    constexpr UInt UNIT = [] {
      UInt u = 1;
      for (int i = 0; i < K; ++i) u *= 10;
      return u;
    }();
    const UInt rest = s % UNIT;
    s /= UNIT;
    return rest >= UNIT / 2;
  } else {
    return false;
  }
}

template <class Float>
[[gnu::flatten]] char* six_digits(char* out, Float v) {
  // A whole number of up to six digits (a third of a model's values, its
  // zeros above all) is its digits.
  if (v > -1000000 && v < 1000000) {
    const auto i = static_cast<int32_t>(v);
    if (static_cast<Float>(i) == v && (i != 0 || !std::signbit(v)))
      return std::to_chars(out, out + SHORTEST_TEXT_MAX, i).ptr;
  }
  const Float a = std::fabs(v);
  if (!(a >= std::numeric_limits<Float>::min()) || !std::isfinite(a)) {
    if (a == 0) {
      if (std::signbit(v)) *out++ = '-';
      *out = '0';
      return out + 1;
    }
    return std::to_chars(out, out + SHORTEST_TEXT_MAX, v, std::chars_format::general, 6).ptr;
  }
  const auto d = shortest_digits(a);
  auto s = d.significand;
  int e = d.exponent;
  int n = digit_count(s);
  if (n > 6) {
    if (n == 7 && s % 10 == 5)
      return std::to_chars(out, out + SHORTEST_TEXT_MAX, v, std::chars_format::general, 6).ptr;
    // rest == unit / 2 would be the undecided case: s ends in a digit that is not 0.
    const bool up = drop_digits(s, n - 6);
    if (up) ++s;
    e += n - 6;
    n = 6;
    if (s == 1000000) {  // rounded up to the next power of ten
      s = 100000;
      ++e;
    }
    while (s % 10 == 0) {
      s /= 10;
      ++e;
      --n;
    }
  }
  if (std::signbit(v)) *out++ = '-';
  const int x = e + n - 1;  // exponent of the leading digit
  if (x < -4 || x >= 6) {   // d.ddddde+XX
    significand_digits(out + 1, s, n);
    out[0] = out[1];
    out[1] = '.';
    char* p = out + n + (n > 1);
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    const int ax = x < 0 ? -x : x;
    if (ax >= 100) {
      *p++ = static_cast<char>('0' + ax / 100);
      std::memcpy(p, DIGIT_PAIRS + 2 * (ax % 100), 2);
    } else {
      std::memcpy(p, DIGIT_PAIRS + 2 * ax, 2);
    }
    return p + 2;
  }
  if (x < 0) {  // 0.000ddd
    std::memcpy(out, "0.000000", 8);
    significand_digits(out + 1 - x, s, n);
    return out + 1 - x + n;
  }
  if (x + 1 < n) {  // ddd.ddd
    significand_digits(out, s, n);
    char fraction[16];
    std::memcpy(fraction, out + x + 1, 16);
    std::memcpy(out + x + 2, fraction, 16);
    out[x + 1] = '.';
    return out + n + 1;
  }
  significand_digits(out, s, n);  // an integer of up to six digits
  std::memcpy(out + n, "000000", 6);
  return out + x + 1;
}

}  // namespace

char* write_shortest(char* out, float v) { return shortest(out, v); }
char* write_shortest(char* out, double v) { return shortest(out, v); }
char* write_six_digits(char* out, float v) { return six_digits(out, v); }
char* write_six_digits(char* out, double v) { return six_digits(out, v); }

#endif
