#pragma once
// The account of a run's integration that its end summary gives: how many
// steps were divided, how deep the deepest division went, and how many steps
// the melt solution closed.

#include <algorithm>
#include <cstdint>
#include <string>

#include "sink.hpp"

class IntegrationSummary {
 public:
  void add(const StepIntegration& how) {
    ++steps_;
    if (how.halvings > 0) ++divided_;
    if (how.melt_closure) ++closed_;
    deepest_ = std::max(deepest_, how.halvings);
  }
  int64_t steps() const { return steps_; }
  int64_t divided() const { return divided_; }
  int64_t closed() const { return closed_; }
  int32_t deepest() const { return deepest_; }

  // "Integration: 25 of 6552 steps divided, the deepest into 1/8; 0 ended by
  // the melt closure"
  std::string line() const {
    std::string s = "Integration: " + std::to_string(divided_) + " of " + std::to_string(steps_) +
                    " steps divided";
    if (deepest_ > 0) s += ", the deepest into 1/" + std::to_string(int64_t{1} << deepest_);
    return s + "; " + std::to_string(closed_) + " ended by the melt closure";
  }

 private:
  int64_t steps_ = 0, divided_ = 0, closed_ = 0;
  int32_t deepest_ = 0;
};
