#include "integration_summary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The run's account of its steps: how many were divided, into how small a
// part at the deepest (2^halvings), and how many the melt closure ended.
TEST(IntegrationSummary, CountsDividedStepsTheDeepestDivisionAndTheClosures) {
  struct Case {
    std::vector<StepIntegration> steps;
    std::string line;
  };
  const Case cases[] = {
      {{}, "Integration: 0 of 0 steps divided; 0 ended by the melt closure"},
      {{{0, false}, {0, false}, {0, false}},
       "Integration: 0 of 3 steps divided; 0 ended by the melt closure"},
      // two divided, the deeper into eighths; one of them closed
      {{{0, false}, {3, true}, {0, false}, {1, false}},
       "Integration: 2 of 4 steps divided, the deepest into 1/8; 1 ended by the melt closure"},
      {{{6, true}, {6, true}},
       "Integration: 2 of 2 steps divided, the deepest into 1/64; 2 ended by the melt closure"},
  };
  for (const Case& c : cases) {
    IntegrationSummary s;
    for (const StepIntegration& how : c.steps) s.add(how);
    EXPECT_EQ(s.line(), c.line);
  }
}
