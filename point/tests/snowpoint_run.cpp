#include "snowpoint_run.hpp"

#include <sys/wait.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

Scratch::Scratch(const std::string& fixture) {
  static std::atomic<int> counter{0};
  dir_ = fs::temp_directory_path() /
         ("snowpoint-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  if (!fixture.empty()) fs::copy(fs::path(FIXTURES) / fixture, dir_, fs::copy_options::recursive);
}

Scratch::~Scratch() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void Scratch::write(const std::string& name, const std::string& text) const {
  std::ofstream(dir_ / name, std::ios::binary) << text;
}

void Scratch::copy_in(const fs::path& file, const std::string& subfolder) const {
  fs::create_directories(dir_ / subfolder);
  fs::copy_file(file, dir_ / subfolder / file.filename(), fs::copy_options::overwrite_existing);
}

std::string Scratch::read(const std::string& name) const { return slurp(dir_ / name); }

bool Scratch::exists(const std::string& name) const { return fs::exists(dir_ / name); }

void Scratch::set_line(const std::string& name, int line, const std::string& text) const {
  std::istringstream in(read(name));
  std::string out, l;
  for (int k = 1; std::getline(in, l); ++k) out += (k == line ? text : l) + "\n";
  write(name, out);
}

RunResult Scratch::run_program(const std::string& program, const std::string& args,
                               const std::string& input) const {
  write(".stdin", input);
  const std::string cmd = "cd '" + dir_.string() + "' && '" + program + "' " + args +
                          " < .stdin > .stdout 2> .stderr";
  const int raw = std::system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read(".stdout");
  r.err = read(".stderr");
  return r;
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
    std::from_chars(w.data(), w.data() + w.size(), x);
    v.push_back(x);
  }
  return v;
}

std::vector<Step> Scratch::steps(const std::string& name) const {
  const std::vector<std::string> lines = output_lines(name);
  if (lines.size() % 3 != 0) throw std::runtime_error(name + ": not three records per step");
  std::vector<Step> steps;
  for (size_t k = 0; k < lines.size(); k += 3) {
    std::vector<real> v = numbers(lines[k]);
    const std::vector<real> detail = numbers(lines[k + 1]), error = numbers(lines[k + 2]);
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
