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

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal digits of v.
int digit_count(uint64_t v) {
  int n = 1;
  for (;;) {
    if (v < 10) return n;
    if (v < 100) return n + 1;
    if (v < 1000) return n + 2;
    if (v < 10000) return n + 3;
    v /= 10000;
    n += 4;
  }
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
template <class UInt, class Float>
char* lay_out(char* out, UInt s, int e, Float magnitude) {
  const int n = digit_count(s);
  const int x = e + n - 1;  // exponent of the leading digit
  const int exponent_digits = (x <= -100 || x >= 100) ? 3 : 2;
  const int scientific = n + (n > 1) + 2 + exponent_digits;
  const int fixed = x < 0 ? n + 1 - x : (n > x + 1 ? n + 1 : x + 1);
  if (fixed <= scientific) {
    if (x < 0) {  // 0.000ddd
      out[0] = '0';
      out[1] = '.';
      std::memset(out + 2, '0', -x - 1);
      digits_ending_at(out + 1 - x + n, s);
      return out + fixed;
    }
    if (n > x + 1) {  // ddd.ddd
      digits_ending_at(out + 1 + n, s);
      std::memmove(out, out + 1, x + 1);
      out[x + 1] = '.';
      return out + n + 1;
    }
    // An integer as long as its scientific form or shorter: its digits past
    // the significand's are the value's own, not zeros.
    return exact_integer(out, static_cast<unsigned __int128>(magnitude));
  }
  // d.ddde+XX: the digits go one place right, the first comes back before the point.
  digits_ending_at(out + 1 + n, s);
  out[0] = out[1];
  char* p = out + 1;
  if (n > 1) {
    *p = '.';
    p = out + n + 1;
  }
  *p++ = 'e';
  *p++ = x < 0 ? '-' : '+';
  const int a = x < 0 ? -x : x;
  if (exponent_digits == 3) {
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
