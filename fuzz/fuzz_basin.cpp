// snowbasin from its master file to the end of its forcing file: the master
// file, its own parameter and site files, the coefficient file (BCPARM), the
// depletion curve, the forcing header, the skipped records and the sub-stepped
// model run they drive.
//
// Input: seven sections (see harness.hpp) written as the files "m" (the master
// file), "p", "s", "c", "k" (the depletion curve) and "f"; the seeds' master
// files name them and the outputs "o" and "d".

#include <string>

#include "freeformat.hpp"
#include "harness.hpp"
#include "impossible_values.hpp"
#include "real.hpp"

int snowbasin_main(int argc, char* argv[]);

namespace {

// Every core sub-step sums the two day-long histories: a forcing record costs
// nsub x nstepday = nsub x INT(24/dt x nsub) additions, 7e9 for daily records
// of one-second sub-steps (86400, the largest the model takes). Such a run is
// slow, not faulty, and would only count as a hang here, so inputs that ask
// for more than 1e5 per record are not run (those beyond the bound are: the
// program rejects them at start-up).
bool too_slow(const std::string& master) {
  try {
    ListReader m(master);
    std::string forcing, name;  // the forcing file is the master file's first name
    if (m.read({forcing, name, name, name, name, name, name}) == ListReader::Status::End)
      return false;
    int32_t v[3] = {};
    for (int32_t& x : v)
      if (m.read({x}) == ListReader::Status::End) return false;
    ListReader f(forcing);
    int32_t month = 0, day = 0, year = 0;
    real hour = 0, dt = 0;
    if (f.read({month, day, year, hour, dt}) == ListReader::Status::End) return false;
    const double nsub = v[2], nstepday = 24 / double(dt) * nsub;
    return dt > 0 && nstepday < limits::nstepdaymax + 1 && nsub * nstepday > 1e5;
  } catch (...) {
    return false;  // the program reports the fault
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir("fuzz_basin");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto part = fuzz::sections(data, size, 6);
  if (!fuzz::stays_in_work_dir(part[0])) return -1;
  fuzz::clear_work_dir();
  const char* names[] = {"m", "p", "s", "c", "k", "f"};
  for (size_t k = 0; k < part.size(); ++k) fuzz::write_file(names[k], part[k]);
  if (too_slow("m")) return -1;
  fuzz::run_main(snowbasin_main, {"snowbasin", "m"});
  return 0;
}
