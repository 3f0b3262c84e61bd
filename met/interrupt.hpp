#pragma once
// SIGTERM, SIGINT and SIGHUP (a batch system's time limit, Ctrl-C, a closed
// terminal) end a run between two records, never inside one. The handlers
// only note the signal; the programs look at the note once per record, finish
// the record in hand, flush what they wrote, say where they stopped and end
// by the signal itself, so that a shell loop, make or GNU parallel sees the
// run as killed by it. A second signal of the same kind has its default
// action at once (a program waiting for input it will never get).

#include <string>

class InterruptWatch {
 public:
  InterruptWatch();   // the three signals are noted from now on
  ~InterruptWatch();  // their previous handlers come back
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  using Handler = void (*)(int);
  Handler previous_[3];
};

// The signal noted since the watch began, or 0.
int interruption();

// Writes "<program>: interrupted by SIGTERM <where>" on standard error,
// flushes standard output and ends the process by the noted signal. The
// caller has flushed its outputs.
[[noreturn]] void end_interrupted(const char* program, const std::string& where);
