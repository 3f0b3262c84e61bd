#pragma once
// What the point and the basin runs share around their loops.

#include <string>
#include <vector>

#include "errors.hpp"
#include "forcing_sources.hpp"
#include "sink.hpp"
#include "snowsuite/model.hpp"

namespace snowsuite {

// The console of the start-up, to the caller's sink.
class ConsoleOf final : public CoreSink {
 public:
  explicit ConsoleOf(RecordSink& to) : to_(to) {}
  void record(int32_t, std::span<const real>) override {}
  void console(std::string_view line) override { to_.console(line); }

 private:
  RecordSink& to_;
};

// Runs `steps`, then hands the lines of the unusual (and, warned only,
// impossible) forcing values met to the console, also when the run failed;
// an error at a row of in-memory forcing is named by that row and its time.
template <class Steps, class Warnings>
void steps_then_report(Steps steps, const Warnings& warnings, const ForcingSource& forcing,
                       RecordSink& sink) {
  const auto report = [&] {
    for (const std::string& line : warnings.lines()) sink.console(line);
  };
  try {
    steps();
  } catch (const InputError& e) {
    report();
    if (in_memory(forcing)) throw InputError(forcing.file(), e.reason);
    throw;
  } catch (...) {
    report();
    throw;
  }
  report();
}

}  // namespace snowsuite
