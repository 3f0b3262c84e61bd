#pragma once
// What the fuzz targets share: a private working folder, inputs made of
// several files, and a program's main driven as from the command line.
//
// An input of several files is one text whose sections are separated by lines
// holding only "%%"; the k-th section becomes the k-th file (missing sections
// are empty files). The programs find their files by the names in the master
// file, relative to the working folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Makes a fresh folder under the temporary folder and works in it for the
// whole run; standard output (the programs' console lines and dtr's stream)
// goes to /dev/null. libFuzzer's own messages and the sanitizers' reports go to
// standard error, which is kept.
inline void enter_work_dir(const char* program) {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / (std::string(program) + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  fs::current_path(tmpl);
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

// Removes what the previous input left in the working folder, so that every
// input runs alone and its result does not depend on the inputs before it.
inline void clear_work_dir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::current_path()))
    fs::remove_all(entry.path(), ec);
}

// The first `n` sections of the input (empty views for those not present);
// the last section takes the rest of the input, separators included.
inline std::vector<std::string_view> sections(const uint8_t* data, size_t size, size_t n) {
  constexpr std::string_view SEP = "\n%%\n";
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> out;
  while (out.size() + 1 < n) {
    if (rest.starts_with("%%\n")) {  // a file left empty at the very start
      out.emplace_back();
      rest.remove_prefix(3);
      continue;
    }
    const size_t at = rest.find(SEP);
    if (at == std::string_view::npos) break;
    out.push_back(rest.substr(0, at + 1));  // the section keeps its last line end
    rest.remove_prefix(at + SEP.size());
  }
  out.push_back(rest);
  out.resize(n);
  return out;
}

inline void write_file(const char* name, std::string_view text) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) {
    std::perror(name);
    std::abort();
  }
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
  std::fclose(f);
}

// A master file names the other files. A name with a slash could reach outside
// the working folder (a device, a file of the user's): such an input is not
// run. Every other name is a plain file or folder name inside it.
inline bool stays_in_work_dir(std::string_view master) { return master.find('/') == std::string_view::npos; }

// Runs a program's main with the given arguments; its exit status is of no
// interest here (every bad input must end in a message, not a crash).
inline void run_main(int (*program_main)(int, char**), std::initializer_list<const char*> args) {
  std::vector<std::string> text(args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  program_main(static_cast<int>(text.size()), argv.data());
}

inline void run_main(int (*program_main)(int, char**), const std::vector<const char*>& args) {
  std::vector<std::string> text(args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  program_main(static_cast<int>(text.size()), argv.data());
}

}  // namespace fuzz
