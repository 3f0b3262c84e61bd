#pragma once
// Test helpers: a fresh working folder per test, files in it, and a built
// program run there through the shell with its standard streams captured.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

struct Outcome {
  int status = -1;  // exit status of the program
  std::string out;  // standard output
  std::string err;  // standard error
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A temporary folder that lives as long as the test.
class Folder {
 public:
  Folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("snowtest-") + info->test_suite_name() + "-" + info->name() + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Folder() { std::filesystem::remove_all(dir_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::filesystem::path path(const std::string& name) const { return dir_ / name; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const { return slurp(dir_ / name); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  // Runs a shell command line in the folder as written, its own redirections
  // included; what it does not redirect of its standard output and error is
  // captured.
  Outcome shell(const std::string& line) const {
    const std::string cmd = "cd '" + dir_.string() + "' && { " + line + " ; } > .stdout 2> .stderr";
    const int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read(".stdout");
    r.err = read(".stderr");
    return r;
  }

  // Runs `program args` in the folder; `input` names a file of the folder to
  // give as standard input (none when empty).
  Outcome run(const std::string& program, const std::string& args, const std::string& input = "") const {
    return shell("'" + program + "' " + args + (input.empty() ? " < /dev/null" : " < '" + input + "'"));
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace testing_support
