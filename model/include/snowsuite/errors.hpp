#pragma once
// The errors the model library throws. Each carries the message the programs
// print after "program: "; all derive from std::runtime_error.
//
//   InputError   bad input: a value that cannot be physical, a forcing value no
//                weather gives, a date that is no date, a state that does not go
//                with the run. From a file it names the file and line:
//                  "forcing.dat line 57: record 55: air temperature 95 is ..."
//                from memory it names the quantity, the row and its time:
//                  "forcing row 55 (2011-04-18 hour 10): air temperature 95 is ..."
//   OutputError  an output that cannot be written (a full disk).
//   StepError    a step whose state is no longer a finite number: the run stops,
//                the records of the steps before it were handed to the sink.
// A physical inconsistency ("FMELT is NEGATIVE!") ends the run with a
// std::runtime_error after its console line.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace snowsuite {

struct InputError : std::runtime_error {
  // "file line N: what"; "file: what" for line 0 (input from memory).
  InputError(const std::string& file, int32_t line, const std::string& what);
  // "file: what" (line 0)
  InputError(const std::string& file, const std::string& what);
  std::string file;    // the file, or the in-memory input ("forcing", "settings", "state")
  int32_t line = 0;    // 0 when the message names no line
  std::string reason;  // the message without its "file line N: " prefix
};

struct OutputError : std::runtime_error {
  OutputError(const std::string& file, const std::string& what);  // "file: what"
};

struct StepError : std::runtime_error {
  // "file line N: record R, the step ending 2011-04-18 10 h: what"
  StepError(const std::string& file, int32_t line, int64_t record, int32_t year, int32_t month,
            int32_t day, double hour, const std::string& what);
};

}  // namespace snowsuite
