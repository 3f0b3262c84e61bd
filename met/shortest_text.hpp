#pragma once
// The shortest text that reads back as the same real: the text
// std::to_chars(first, last, v) writes, byte for byte, for 4- and 8-byte reals.
//
// Every output and state file of the models writes its reals this way, and
// turning reals into text is a large part of a run's cost. The digits come
// from Dragonbox (Debian's libdragonbox-dev), which finds the shortest
// correctly rounded decimal several times faster than libstdc++'s to_chars;
// this adapter lays them out as to_chars does: fixed or scientific notation,
// whichever is shorter, fixed on a tie ("1e+05", "0.0001" -> "1e-04",
// "123456"); a fixed integer that would end in zeros the shortest digits do
// not give is written exactly ("33554432", not "33554430"); "-0", "inf",
// "-inf", "nan", "-nan". The build option SNOW_PRINTER=to_chars writes through
// std::to_chars itself. The same holds for the six-digit text below.

#include <string>

#include "real.hpp"

// The room write_shortest needs: the longest text is 24 characters
// ("-2.2250738585072014e-308"), and it may store a few more past the end of
// the text while it builds it.
inline constexpr int SHORTEST_TEXT_MAX = 40;

// Writes the text of v at `out`, which has SHORTEST_TEXT_MAX characters of
// room, and returns the end of the text.
char* write_shortest(char* out, float v);
char* write_shortest(char* out, double v);

// Writes the text printf's %.6g gives v (std::to_chars with
// chars_format::general and precision 6): six significant digits, correctly
// rounded, trailing zeros removed, exponent form below 1e-4 and from 1e6 on.
// The converters' tables. Needs SHORTEST_TEXT_MAX characters of room too.
char* write_six_digits(char* out, float v);
char* write_six_digits(char* out, double v);

inline std::string shortest_text(real v) {
  char buf[SHORTEST_TEXT_MAX];
  return std::string(buf, write_shortest(buf, v));
}
