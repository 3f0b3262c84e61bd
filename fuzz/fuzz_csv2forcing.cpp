// csv2forcing over arbitrary bytes: its options, the CSV reader, the column
// names and units of the header, the timestamps and steps of the rows, the
// values and missing-value codes, and the range filter behind them. The
// forcing file goes to the working folder.
//
// Input: a first line of options (at most eight words separated by blanks,
// e.g. "--ignore RECORD --missing -999"), then the CSV file's text.

#include <string>
#include <string_view>
#include <vector>

#include "harness.hpp"

int csv2forcing_main(int argc, char* argv[]);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir("fuzz_csv2forcing");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t eol = input.find('\n');
  const std::string_view options = input.substr(0, eol);
  std::vector<std::string> words;
  for (size_t at = 0; at < options.size() && words.size() < 8;) {
    const size_t blank = std::min(options.find(' ', at), options.size());
    if (blank > at) words.emplace_back(options.substr(at, blank - at));
    at = blank + 1;
  }
  // The file names are the harness's own; a word with a slash could name one
  // outside the working folder (a word without is a third name, an error).
  if (options.find('/') != std::string_view::npos) return -1;
  fuzz::clear_work_dir();
  fuzz::write_file("in.csv",
                   eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1));
  std::vector<const char*> args = {"csv2forcing"};
  for (const std::string& w : words) args.push_back(w.c_str());
  args.push_back("in.csv");
  args.push_back("out.dat");
  fuzz::run_main(csv2forcing_main, args);
  return 0;
}
