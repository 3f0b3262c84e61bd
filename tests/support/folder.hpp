#pragma once
// What the tests of every program share: a fresh temporary folder that lives
// as long as the test, files in it, and a built program run there through the
// shell with its standard streams captured, or signalled as it starts to read.

#include <filesystem>
#include <string>

namespace testing_support {

// The whole content of a file ("" when it cannot be read).
std::string slurp(const std::filesystem::path& p);

struct Outcome {
  int status = -1;  // exit status of the program; -1 when it did not exit (a signal)
  std::string out;  // standard output
  std::string err;  // standard error
};

class Folder {
 public:
  // A new, empty folder under the system's temporary directory, named after
  // the running test (when there is one) so that a kept folder is found.
  Folder();
  ~Folder();  // removes the folder and everything in it
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::string path() const { return dir_.string(); }
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  void write(const std::string& name, const std::string& text) const;
  // Writes `text` to the file `name` and returns the file's path.
  std::string file(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

  // Runs a shell command line in the folder as written, its own redirections
  // included; what it does not redirect of its standard output and error is
  // captured.
  Outcome shell(const std::string& line) const;
  // Runs `program args` in the folder; `input` names a file of the folder to
  // give as standard input (none when empty).
  Outcome run(const std::string& program, const std::string& args,
              const std::string& input = "") const;

  // Runs the shell command line `line`, which reads the named pipe `pipe`,
  // in the background and sends it the signal `signal` ("INT", "TERM",
  // "HUP") before its first input: once the program has opened the pipe the
  // signal goes, and then the file `input` of the folder is written into the
  // pipe. The script stays in signal.sh and the exit status of `line` in the
  // file status; returns that status (128 + the signal's number when the
  // signal ended the program), -1 when there is none.
  int signal_before_input(const std::string& line, const std::string& pipe,
                          const std::string& signal, const std::string& input) const;
  // The same with the signal in the middle of the input: the file `head` is
  // written into the pipe, the signal goes a second later, while the program
  // waits for more, and then the file `tail` is written.
  int signal_during_input(const std::string& line, const std::string& pipe,
                          const std::string& signal, const std::string& head,
                          const std::string& tail) const;

 private:
  // The two above; no head: the signal before the first input.
  int signal_reading(const std::string& line, const std::string& pipe, const std::string& signal,
                     const std::string& head, const std::string& tail) const;
  std::filesystem::path dir_;
};

}  // namespace testing_support
