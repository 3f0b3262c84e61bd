#include "errors.hpp"

InputError::InputError(const std::string& file, int32_t line, const std::string& what)
    : std::runtime_error(file + " line " + std::to_string(line) + ": " + what),
      file(file),
      line(line),
      reason(what) {}

InputError::InputError(const std::string& file, const std::string& what)
    : std::runtime_error(file + ": " + what), file(file), reason(what) {}

OutputError::OutputError(const std::string& file, const std::string& what)
    : std::runtime_error(file + ": " + what) {}
