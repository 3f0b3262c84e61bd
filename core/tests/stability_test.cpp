#include "stability.hpp"

#include <gtest/gtest.h>

// Kn = 10 m/hr, z = 2 m, g = 9.81 throughout.
TEST(Rkinst, CorrectsForStabilityAndBlendsWithFstab) {
  struct Case {
    const char* what;
    double Ws, Tak, Ts, fstab, want;
  };
  const Case cases[] = {
      // no wind: the corrected conductance is 0, so the blend leaves Kn (1 - fstab)
      {"calm", 0, 270, 260, 0.4, 6},
      {"calm, fully corrected", 0, 270, 260, 1, 0},
      {"neutral: Ri = 0", 3, 270, 270, 1, 10},
      // Ri = 5 * 9.81 * 2 / (2^2 * 275) = 0.0891818; 10 / (1 + 10 Ri) = 5.285920
      {"stable", 2, 275, 270, 1, 5.285920},
      {"stable, half blended", 2, 275, 270, 0.5, 7.642960},
      // Ri = -5 * 9.81 * 2 / (2^2 * 270) = -0.0908333; 10 (1 - 16 Ri)^0.75 = 19.60277
      {"unstable", 2, 270, 275, 1, 19.60277},
      // Ri = -2.90667: (1 - 16 Ri)^0.75 = 18.1, capped at 3
      {"strongly unstable, capped", 0.5, 270, 280, 1, 30},
      {"neutral with fstab 0", 2, 275, 270, 0, 10},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(RKINST(10, c.Ws, c.Tak, c.Ts, 2, 9.81, c.fstab), c.want, 2e-5 * c.want + 1e-6)
        << c.what;
}
