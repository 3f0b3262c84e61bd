// The readers of the static input files over arbitrary bytes: READVALS (the
// parameter file), READSV (the site-variable file) and BCPARM (the
// transmission-coefficient file).
//
// Input: a first line naming the reader ("param", "site" or "coef"; anything
// else reads the file with all three), then the file's text.

#include <array>
#include <cstdlib>
#include <string_view>

#include "arrays.hpp"
#include "errors.hpp"
#include "harness.hpp"
#include "readers.hpp"
#include "real.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir("fuzz_readers");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [which, text] = fuzz::first_line(data, size);
  fuzz::write_file("file", text);
  const bool all = which != "param" && which != "site" && which != "coef";
  if (all || which == "param") {
    std::array<real, NPARAM> param{};
    try {
      READVALS(param, "file", NPARAM);
    } catch (const InputError&) {
    }
  }
  if (all || which == "site") {
    std::array<real, NSITE> sitev{};
    real slope = 0, azi = 0, lat = 0;
    try {
      READSV(sitev, "file", NSITE, slope, azi, lat);
    } catch (const InputError&) {
    }
  }
  if (all || which == "coef") {
    std::array<real, 12> dtbar{};
    real bca = 0, bcc = 0;
    try {
      BCPARM(dtbar, bca, bcc, "file");
    } catch (const InputError&) {
    }
  }
  return 0;
}
