#pragma once
// Shortest text that reads back as the same float, for the values in console lines.

#include <charconv>
#include <string>

inline std::string format_real(float v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}
