/*
 * Sets up a small model run in a test's folder from copied settings and generated forcing, then
 * starts it.
 */
#include "point_fixture.hpp"

namespace testing_support {

Outcome run_five_point_steps(const Folder& dir, const std::string& snowpoint,
                             const std::string& fixture) {
  for (const char* name : {"master.txt", "param.dat", "site.dat", "coef.dat"})
    dir.write(name, slurp(fixture + "/" + name));
  std::string forcing = "3 23 2003 21 1 -2000 0.2 0 -5\n0 4 1\n";
  // The records are identical, so the forcing adds no difference between steps.
  for (int i = 0; i < 5; ++i) forcing += "-4 0.001 2 0.7 10 0 -200 2 800\n";
  dir.write("forcing.dat", forcing);
  return dir.run(snowpoint, "master.txt");
}

}  // namespace testing_support
