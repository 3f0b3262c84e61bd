#pragma once
// Shortest text that reads back as the same real, for the values in console lines.

#include <charconv>
#include <string>

#include "real.hpp"

inline std::string format_real(real v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}
