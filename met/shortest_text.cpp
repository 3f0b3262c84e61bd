#include "shortest_text.hpp"

#if SNOW_PRINTER_TO_CHARS

#include <charconv>

char* write_shortest(char* out, float v) {
  return std::to_chars(out, out + SHORTEST_TEXT_MAX, v).ptr;
}
char* write_shortest(char* out, double v) {
  return std::to_chars(out, out + SHORTEST_TEXT_MAX, v).ptr;
}

#else

#include <dragonbox/dragonbox.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// The eight digits of v < 10^8, leading zeros included, at out.
void eight_digits(char* out, uint32_t v) {
  const uint32_t high = v / 10000, low = v % 10000;
  std::memcpy(out, DIGIT_PAIRS + 2 * (high / 100), 2);
  std::memcpy(out + 2, DIGIT_PAIRS + 2 * (high % 100), 2);
  std::memcpy(out + 4, DIGIT_PAIRS + 2 * (low / 100), 2);
  std::memcpy(out + 6, DIGIT_PAIRS + 2 * (low % 100), 2);
}

// The n digits of a significand, s < 10^9 (a float's) or s < 10^17 (a
// double's), at out: written as a field of fixed width, of which the last n
// characters are copied with a store of fixed length, 16 characters for a
// float's and 24 for a double's. No loop and no branch on the digits.
void significand_digits(char* out, uint32_t s, int n) {
  char field[32];
  field[0] = static_cast<char>('0' + s / 100'000'000);
  eight_digits(field + 1, s % 100'000'000);
  std::memcpy(out, field + 9 - n, 16);
}
void significand_digits(char* out, uint64_t s, int n) {
  char field[48];
  const uint64_t high = s / 100'000'000;
  field[0] = static_cast<char>('0' + high / 100'000'000);
  eight_digits(field + 1, static_cast<uint32_t>(high % 100'000'000));
  eight_digits(field + 9, static_cast<uint32_t>(s % 100'000'000));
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
// to_chars lays them out; `magnitude` is the real's absolute value.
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

template <class Float>
char* shortest(char* out, Float v) {
  if (std::signbit(v)) *out++ = '-';
  if (!std::isfinite(v)) {
    std::memcpy(out, std::isnan(v) ? "nan" : "inf", 3);
    return out + 3;
  }
  if (v == 0) {
    *out = '0';
    return out + 1;
  }
  const auto d = jkj::dragonbox::to_decimal(v, jkj::dragonbox::policy::sign::ignore,
                                            jkj::dragonbox::policy::trailing_zero::remove);
  return lay_out(out, d.significand, d.exponent, std::fabs(v));
}

}  // namespace

char* write_shortest(char* out, float v) { return shortest(out, v); }
char* write_shortest(char* out, double v) { return shortest(out, v); }

#endif
