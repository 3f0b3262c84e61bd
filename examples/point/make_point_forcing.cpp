// make_point_forcing FILE [NDAYS [YEAR MONTH DAY]]: writes the example's hourly
// forcing, by default 1 October 2010 to 30 June 2011.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "forcing_generator.hpp"

namespace {

const char* const USAGE = "usage: make_point_forcing FILE [NDAYS [YEAR MONTH DAY]]\n";

// The whole argument as an integer from `low` to `high`, or nothing.
bool integer_argument(const char* text, long low, long high, int32_t& v) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || n < low || n > high) return false;
  v = static_cast<int32_t>(n);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("%s", USAGE);
    std::printf(
        "Writes the point example's synthetic hourly forcing to FILE: NDAYS days (default 273)\n"
        "from 0 h of YEAR MONTH DAY (default 2010 10 1), the same file for the same arguments.\n");
    return 0;
  }
  // An option is never a file name: "--help" must not become a forcing file.
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' && argv[i][1] != '\0' && !(argv[i][1] >= '0' && argv[i][1] <= '9')) {
      std::fprintf(stderr, "make_point_forcing: unknown option %s\n%s", argv[i], USAGE);
      return 2;
    }
  if (argc < 2 || argc == 4 || argc == 5 || argc > 6) {
    std::fprintf(stderr, "%s", USAGE);
    return 2;
  }
  SeasonPlan plan;
  const bool good =
      (argc < 3 || integer_argument(argv[2], 1, 100000, plan.ndays)) &&
      (argc < 6 || (integer_argument(argv[3], 1, 9999, plan.year) &&
                    integer_argument(argv[4], 1, 12, plan.month) &&
                    integer_argument(argv[5], 1, 31, plan.day)));
  if (!good) {
    std::fprintf(stderr,
                 "make_point_forcing: NDAYS takes 1 to 100000 days, YEAR MONTH DAY a date\n%s",
                 USAGE);
    return 2;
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
