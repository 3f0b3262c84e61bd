// dtr over arbitrary bytes on its standard input: the two header records, the
// day layout they give and the days of data records. Its standard output goes
// to /dev/null and "dtr.out" to the working folder.

#include <cstdio>
#include <cstdlib>

#include "harness.hpp"

int dtr_main(int argc, char* argv[]);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir("fuzz_dtr");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::clear_work_dir();
  fuzz::write_file("in", {reinterpret_cast<const char*>(data), size});
  if (!std::freopen("in", "rb", stdin)) std::abort();
  fuzz::run_main(dtr_main, {"dtr"});
  return 0;
}
