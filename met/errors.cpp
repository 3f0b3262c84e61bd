/*
 * Builds the message text of the suite's exceptions, with the place first and the reason after it.
 * InputError also keeps file, line and reason apart, so a catcher such as read_record can put the
 * record number between them and throw again. StepError gets its place from a helper local to this
 * file.
 */
#include "errors.hpp"

#include <cstdio>

#include "format_real.hpp"

namespace snowsuite {

// Input from memory (settings, forcing rows) has no line 0: its name says where.
InputError::InputError(const std::string& file, int32_t line, const std::string& what)
    : std::runtime_error(file + (line > 0 ? " line " + std::to_string(line) : std::string()) +
                         ": " + what),
      file(file),
      line(line),
      reason(what) {}

InputError::InputError(const std::string& file, const std::string& what)
    : std::runtime_error(file + ": " + what), file(file), reason(what) {}

OutputError::OutputError(const std::string& file, const std::string& what)
    : std::runtime_error(file + ": " + what) {}

namespace {

// A free function, because the text must be complete before the runtime_error base is constructed.
std::string step_place(const std::string& file, int32_t line, int64_t record, int32_t year,
                       int32_t month, int32_t day, double hour) {
  // snprintf cuts a date with absurdly large fields to 31 characters instead of writing past the
  // array.
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", static_cast<int>(year),
                static_cast<int>(month), static_cast<int>(day));
  // In-memory forcing has no line: its name says the row and time.
  const std::string where = line > 0 ? file + " line " + std::to_string(line) : file;
  return where + ": record " + std::to_string(record) +
         ", the step ending " + date + " " + format_real(static_cast<real>(hour)) + " h";
}

}  // namespace

StepError::StepError(const std::string& file, int32_t line, int64_t record, int32_t year,
                     int32_t month, int32_t day, double hour, const std::string& what)
    : std::runtime_error(step_place(file, line, record, year, month, day, hour) + ": " + what) {}

}  // namespace snowsuite
