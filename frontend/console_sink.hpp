#pragma once
// The console side of the model programs' sinks: each console line on
// standard output, the night-time shortwave warnings after the first few held
// back and counted (--night-warnings), and the account of the integration that
// the run's last line gives. snowpoint's and snowbasin's output sinks derive
// from it and add their files.

#include <cstdint>
#include <string_view>

#include "integration_summary.hpp"
#include "radiation.hpp"
#include "snowsuite/model.hpp"

// One console line on standard output.
void console_line(std::string_view line);

class ConsoleSink : public snowsuite::RecordSink {
 public:
  void console(std::string_view line) override;
  void step_integrated(int32_t halvings, bool melt_closure) override;
  // Holds back the night-time warnings after the first `limit` (-1: none).
  void limit_night_warnings(int64_t limit) { night_ = NightWarnings(limit); }
  // The count of the night-time warnings held back, once the run has ended.
  void report_night_warnings() const;
  const IntegrationSummary& integration() const { return integration_; }

 private:
  NightWarnings night_;
  IntegrationSummary integration_;
};
