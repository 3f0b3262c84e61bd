/*
 * Copies a fixture into a folder, runs a program there and reads back the text it leaves. run
 * hands its arguments to run_program, which passes the input through a file in the folder. steps
 * builds on output_lines and numbers, joining three lines into one Step and throwing when the
 * shape is wrong.
 */
#include "snowpoint_run.hpp"

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

Scratch::Scratch(const std::string& fixture) {
  if (!fixture.empty()) fs::copy(fs::path(FIXTURES) / fixture, dir(), fs::copy_options::recursive);
}

void Scratch::copy_in(const fs::path& file, const std::string& subfolder) const {
  fs::create_directories(dir() / subfolder);
  fs::copy_file(file, dir() / subfolder / file.filename(), fs::copy_options::overwrite_existing);
}

void Scratch::set_line(const std::string& name, int line, const std::string& text) const {
  std::istringstream in(read(name));
  std::string out, l;
  // Each line is written back with a newline, and a number past the last line changes nothing.
  for (int k = 1; std::getline(in, l); ++k) out += (k == line ? text : l) + "\n";
  write(name, out);
}

RunResult Scratch::run_program(const std::string& program, const std::string& args,
                               const std::string& input) const {
  // The file is written for empty input too, since its name is always passed on.
  write(".stdin", input);
  return Folder::run(program, args, ".stdin");
}

RunResult Scratch::run(const std::string& args, const std::string& input) const {
  return run_program(SNOWPOINT, args, input);
}

std::vector<std::string> Scratch::output_lines(const std::string& name) const {
  std::istringstream in(read(name));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<real> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<real> v;
  for (std::string w; in >> w;) {
    real x = 0;
    // A word that is no number leaves x at 0, so it still counts as a value.
    std::from_chars(w.data(), w.data() + w.size(), x);
    v.push_back(x);
  }
  return v;
}

std::vector<Step> Scratch::steps(const std::string& name) const {
  const std::vector<std::string> lines = output_lines(name);
  // An empty file passes, as 0 % 3 is 0, and gives no steps.
  if (lines.size() % 3 != 0) throw std::runtime_error(name + ": not three records per step");
  std::vector<Step> steps;
  for (size_t k = 0; k < lines.size(); k += 3) {
    std::vector<real> v = numbers(lines[k]);
    const std::vector<real> detail = numbers(lines[k + 1]), error = numbers(lines[k + 2]);
    // 13 + 22 + 1 is NCOLUMN, so the copy below fills the array exactly.
    if (v.size() != 13 || detail.size() != 22 || error.size() != 1)
      throw std::runtime_error(name + ": a step is not 13 + 22 + 1 values");
    v.insert(v.end(), detail.begin(), detail.end());
    v.push_back(error[0]);
    Step s;
    std::copy(v.begin(), v.end(), s.begin());
    steps.push_back(s);
  }
  return steps;
}
