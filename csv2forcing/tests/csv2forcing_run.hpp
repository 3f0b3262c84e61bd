#pragma once
// csv2forcing run in a test's folder on a station file of the test's own, and
// the files it leaves there.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "folder.hpp"

// Writes `csv` to in.csv in the folder and runs "csv2forcing `args` in.csv
// out.dat" there.
inline testing_support::Outcome convert(const testing_support::Folder& dir, const std::string& csv,
                                        const std::string& args = "") {
  dir.write("in.csv", csv);
  return dir.run(CSV2FORCING, args + " in.csv out.dat");
}

// The files of a folder, sorted; the test helpers' own files (".stdout") aside.
inline std::vector<std::string> files_in(const testing_support::Folder& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.dir()))
    if (const std::string name = entry.path().filename().string(); !name.starts_with("."))
      names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}
