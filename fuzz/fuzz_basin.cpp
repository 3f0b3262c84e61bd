// snowbasin from its master file to the end of its forcing file: the master
// file, its own parameter and site files, the coefficient file (BCPARM), the
// depletion curve, the forcing header, the skipped records and the sub-stepped
// model run they drive.
//
// Input: seven sections (see harness.hpp) written as the files "m" (the master
// file), "p", "s", "c", "k" (the depletion curve) and "f"; the seeds' master
// files name them and the outputs "o" and "d".

#include "harness.hpp"

int snowbasin_main(int argc, char* argv[]);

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
  fuzz::run_main(snowbasin_main, {"snowbasin", "m"});
  return 0;
}
