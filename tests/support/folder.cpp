/*
 * Gives a test its own temporary folder and runs shell commands in it. Every run passes through
 * shell(), which enters the folder, sends both output streams to files there and reads them back
 * into an Outcome. The signal runs go the same way with a script built around a named pipe, whose
 * status file carries the result.
 */
#include "folder.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

Folder::Folder() {
  std::string name = "snowtest-";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    name += std::string(info->test_suite_name()) + "-" + info->name() + "-";
  // Parameterised tests carry '/' in their names.
  for (char& c : name)
    if (c == '/') c = '_';
  // mkdtemp makes the name unique: several folders in one test, tests run in parallel.
  std::string tmpl = (fs::temp_directory_path() / (name + "XXXXXX")).string();
  // mkdtemp replaces the X's inside tmpl itself, so the path is final only after this call.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a folder like " + tmpl);
  dir_ = tmpl;
}

Folder::~Folder() {
  std::error_code ec;
  // Given an error code, remove_all reports a failure there instead of throwing out of the
  // destructor.
  fs::remove_all(dir_, ec);
}

void Folder::write(const std::string& name, const std::string& text) const {
  std::ofstream(dir_ / name, std::ios::binary) << text;
}

std::string Folder::file(const std::string& name, const std::string& text) const {
  write(name, text);
  return (dir_ / name).string();
}

std::string Folder::read(const std::string& name) const { return slurp(dir_ / name); }

bool Folder::exists(const std::string& name) const { return fs::exists(dir_ / name); }

Outcome Folder::shell(const std::string& line) const {
  // The braces make the redirections cover the whole line: with "a; b" both outputs are captured.
  // Redirections inside the line take precedence.
  const std::string cmd = "cd '" + dir_.string() + "' && { " + line + " ; } > .stdout 2> .stderr";
  const int raw = std::system(cmd.c_str());
  Outcome r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read(".stdout");
  r.err = read(".stderr");
  return r;
}

Outcome Folder::run(const std::string& program, const std::string& args,
                    const std::string& input) const {
  // The shell splits the unquoted args into words; /dev/null gives a reading program an immediate
  // end of input.
  return shell("'" + program + "' " + args +
               (input.empty() ? " < /dev/null" : " < '" + input + "'"));
}

int Folder::signal_before_input(const std::string& line, const std::string& pipe,
                                const std::string& signal, const std::string& input) const {
  return signal_reading(line, pipe, signal, "", input);
}

int Folder::signal_during_input(const std::string& line, const std::string& pipe,
                                const std::string& signal, const std::string& head,
                                const std::string& tail) const {
  return signal_reading(line, pipe, signal, head, tail);
}

int Folder::signal_reading(const std::string& line, const std::string& pipe,
                           const std::string& signal, const std::string& head,
                           const std::string& tail) const {
  std::string script = "mkfifo " + pipe + "\n";
  script += line + " &\n";
  script += "pid=$!\n";
  // Descriptor 3 keeps the pipe open between the cat commands, so the program sees no end of input
  // between head and tail.
  script += "exec 3> " + pipe + "\n";  // returns once the program has opened the pipe
  if (!head.empty()) script += "cat " + head + " >&3\nsleep 1\n";
  script += "kill -" + signal + " $pid\n";
  script += "cat " + tail + " >&3\n";
  // Closed before the wait: a program that reads to the end of its input would otherwise never
  // exit.
  script += "exec 3>&-\n";
  script += "wait $pid\n";
  script += "echo $? > status\n";
  write("signal.sh", script);
  shell("sh signal.sh");
  const std::string status = read("status");
  return status.empty() ? -1 : std::stoi(status);
}

}  // namespace testing_support
