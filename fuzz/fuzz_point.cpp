// snowpoint from its master file to the end of its forcing file: the master
// file, the parameter, site-variable and transmission-coefficient files
// (READVALS, READSV, BCPARM), the forcing header, the skip phase, the data
// records and the model steps they drive.
//
// Input: five sections (see harness.hpp) written as the files "m" (the master
// file), "p", "s", "c" and "f"; the seeds' master files name p, s, c and f and
// the output "o".

#include "harness.hpp"

int snowpoint_main(int argc, char* argv[]);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir("fuzz_point");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto part = fuzz::sections(data, size, 5);
  if (!fuzz::stays_in_work_dir(part[0])) return -1;
  fuzz::clear_work_dir();
  const char* names[] = {"m", "p", "s", "c", "f"};
  for (size_t k = 0; k < part.size(); ++k) fuzz::write_file(names[k], part[k]);
  fuzz::run_main(snowpoint_main, {"snowpoint", "m"});
  return 0;
}
