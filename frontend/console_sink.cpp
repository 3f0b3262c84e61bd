/*
 * Writes console lines to standard output unless the night filter holds them back, and gathers
 * each step's integration figures.
 */
#include "console_sink.hpp"

#include <cstdio>
#include <string>

void console_line(std::string_view line) {
  // Written by length, since a string_view need not end in a null.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void ConsoleSink::console(std::string_view line) {
  if (night_.pass(line)) console_line(line);
}

void ConsoleSink::step_integrated(int32_t halvings, bool melt_closure) {
  integration_.add({halvings, melt_closure});
}

void ConsoleSink::report_night_warnings() const {
  // Bypasses the filter, so the summary itself is not held back; an empty one prints no blank
  // line.
  if (const std::string line = night_.summary(); !line.empty()) console_line(line);
}
