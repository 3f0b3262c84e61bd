#pragma once
// What every program of the suite does around its work.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The master file name: the first argument, or else the prompt
// "give filename of input files" on standard output and one line from
// standard input (its first 200 characters, trailing blanks removed). An empty
// answer or no input throws InputError.
std::string master_file_name(int argc, char* argv[]);

// Takes "--name VALUE" (or "--name=VALUE") out of the arguments wherever it
// stands, so that the positional arguments keep their places; nullopt when it
// is not there. A name without its value (`what`, for the message), or given
// twice, throws InputError.
std::optional<std::string> take_option(int& argc, char* argv[], std::string_view name,
                                       std::string_view what = "a file name");

// Takes the flag "--name" out of the arguments; whether it was there.
bool take_flag(int& argc, char* argv[], std::string_view name);
// What the command line of a model program asks of its run:
//   snowpoint [--warn-only] [masterfile]
// Options may stand before or after the master file name; only the first
// other argument is used.
struct RunOptions {
  std::string master;      // the master file name, from the command line or the prompt
  bool warn_only = false;  // --warn-only: impossible forcing values are warned of and used
  // --night-warnings N: the night-time shortwave warning written in full for
  // its first N occurrences, then counted; -1: every one written.
  int64_t night_warnings = -1;
};

// The options, then the master file name as master_file_name() finds it in
// the other arguments (any of them, "--helpme" too, is a file name).
RunOptions run_options(int argc, char* argv[]);

// What "--help" and "--version" tell about a program.
struct ProgramInfo {
  const char* name;       // "snowpoint"
  const char* arguments;  // "[masterfile]"
  const char* purpose;    // one line
};

// The page of a program ("snowpoint" -> .../docs/snowpoint.md): in the
// installed copy the program belongs to, else in the source tree it was built
// from.
std::string documentation_page(const std::string& name);

// Answers "--help" or "--version" given as the first argument: prints the
// usage (name, arguments, purpose, where the documentation is) or the version
// on standard output and returns true; the caller then exits with status 0.
// Any other argument returns false.
bool info_option(int argc, char* argv[], const ProgramInfo& info);

// Runs `body`; on InputError, OutputError or any std::exception prints
// "program: message" on standard error. Standard output is flushed in every
// case. Returns the exit status: body's, or 1 on an error. A PhysicsStop
// (whose console line the core has written) returns 2.
int run_program(const char* program, const std::function<int()>& body);
