#pragma once
// Errors that carry where they happened. One main catches them, prints
// "program: message" on standard error, flushes what was written and returns
// a non-zero status.

#include <cstdint>
#include <stdexcept>
#include <string>

// Bad or missing input: "forcing.dat line 57: expected a real number, found "windy"".
struct InputError : std::runtime_error {
  InputError(const std::string& file, int32_t line, const std::string& what);
  InputError(const std::string& file, const std::string& what);  // "file: what"
  std::string file;
  int32_t line = 0;    // 0 when the message names no line
  std::string reason;  // the message without its "file line N: " prefix
};

// An output that cannot be created or written (a full disk, a missing folder).
struct OutputError : std::runtime_error {
  OutputError(const std::string& file, const std::string& what);  // "file: what"
};

// A step of a run that cannot go on (its state is no longer a finite
// number): "forcing.dat line 59: record 57, the step ending 2011-04-18 10 h: what".
struct StepError : std::runtime_error {
  StepError(const std::string& file, int32_t line, int64_t record, int32_t year, int32_t month,
            int32_t day, double hour, const std::string& what);
};
