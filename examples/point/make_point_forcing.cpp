// make_point_forcing FILE [NDAYS [YEAR MONTH DAY]]: writes the example's hourly
// forcing, by default 1 October 2010 to 30 June 2011.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "forcing_generator.hpp"

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_point_forcing FILE [NDAYS [YEAR MONTH DAY]]\n");
    return 2;
  }
  SeasonPlan plan;
  if (argc > 2) plan.ndays = std::atoi(argv[2]);
  if (argc > 5) {
    plan.year = std::atoi(argv[3]);
    plan.month = std::atoi(argv[4]);
    plan.day = std::atoi(argv[5]);
  }
  try {
    const long long n = write_point_forcing(argv[1], plan);
    std::printf("%s: %lld hourly records\n", argv[1], n);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_point_forcing: %s\n", e.what());
    return 1;
  }
  return 0;
}
