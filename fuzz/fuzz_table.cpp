// The output table converter (pointtable's build: 36 values per record) over
// arbitrary bytes as its input file; the table goes to the working folder.
// basintable and basinfulltable are the same source with other constants.

#include "harness.hpp"

int table_main(int argc, char* argv[]);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir("fuzz_table");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::clear_work_dir();
  fuzz::write_file("in", {reinterpret_cast<const char*>(data), size});
  fuzz::run_main(table_main, {"pointtable", "in", "table"});
  return 0;
}
