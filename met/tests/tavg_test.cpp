#include "tavg.hpp"

#include <gtest/gtest.h>

#include "arrays.hpp"

namespace {

TEST(TAVG, RelatesEnergyContentAndWaterEquivalentToTemperature) {
  using namespace constants;
  // Ground layer rhog 1700 kg/m3, de 0.1 m, cg 2.09 kJ/kg/K: Cg = 355.3 kJ/m2/K.
  struct Case {
    float u, w;
    double want;
  };
  for (auto [u, w, want] : {
           Case{-1000, 0.5f, -1000 / (1000 * 0.5 * 2.09 + 355.3)},  // frozen: U / (Cs + Cg)
           {0, 0.5f, 0},
           {1000, 0.5f, 0},  // melts 0.003 m of 0.5 m: isothermal at 0 °C
           // 0.001 m needs 333.5 kJ/m2; the rest warms snow and ground together
           {500, 0.001f, (500 - 333.5) / (1000 * 0.001 * 2.09 + 355.3)},
           {100, 0, 100 / 355.3},
       })
    EXPECT_NEAR(TAVG(u, w, rhow, cs, T0, 1700, 0.1f, 2.09f, hf), want, 1e-5) << u << " " << w;
}

}  // namespace
