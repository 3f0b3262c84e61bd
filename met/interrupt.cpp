#include "interrupt.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int SIGNALS[3] = {SIGTERM, SIGINT, SIGHUP};

// The one piece of state the handler touches: a lock-free atomic, which a
// handler may write and which the loop sees whichever thread took the signal.
std::atomic<int> noted = 0;
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void note_signal(int sig) {
  noted = sig;
  std::signal(sig, SIG_DFL);  // a second one ends the program at once
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
  }
  return "a signal";
}

}  // namespace

InterruptWatch::InterruptWatch() {
  noted = 0;
  for (int k = 0; k < 3; ++k) previous_[k] = std::signal(SIGNALS[k], note_signal);
}

InterruptWatch::~InterruptWatch() {
  for (int k = 0; k < 3; ++k)
    if (previous_[k] != SIG_ERR) std::signal(SIGNALS[k], previous_[k]);
}

int interruption() { return noted.load(std::memory_order_relaxed); }

void end_interrupted(const char* program, const std::string& where) {
  const int sig = noted;
  std::fflush(stdout);
  std::fprintf(stderr, "%s: interrupted by %s %s\n", program, signal_name(sig), where.c_str());
  std::fflush(stderr);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);  // the signal is blocked: its exit status instead
}
