#pragma once
// What the end-to-end benchmarks share: programs run as child processes with
// the CPU time they used, the CPU time of this process, and medians.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double cpu_seconds(const rusage& u) {
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// User and system time of this process, all its threads.
inline double own_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

// Starts `program arg` in `folder`, its standard output to console.txt there.
inline pid_t start(const std::string& program, const std::string& arg,
                   const std::filesystem::path& folder) {
  std::fflush(stdout);  // what this process printed is not printed again by the child
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("bench: fork");
    std::exit(1);
  }
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0 || !std::freopen("console.txt", "w", stdout)) _exit(126);
    execl(program.c_str(), program.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits for a started program (any, for -1); its CPU time (user and system),
// or exits when it failed.
inline double finish(pid_t pid, const std::string& what) {
  int status = 0;
  rusage u{};
  const pid_t ended = wait4(pid, &status, 0, &u);
  if (ended <= 0 || (pid > 0 && ended != pid) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench: %s failed (process %d, wait status %d: %s)\n", what.c_str(),
                 static_cast<int>(ended), status, ended < 0 ? std::strerror(errno) : "");
    std::exit(1);
  }
  return cpu_seconds(u);
}

struct Timing {
  double wall = 0, cpu = 0;  // seconds
};

// One run of `program arg` in `folder`.
inline Timing run(const std::string& program, const std::string& arg,
                  const std::filesystem::path& folder) {
  const auto t0 = Clock::now();
  const pid_t pid = start(program, arg, folder);
  Timing t;
  t.cpu = finish(pid, program + " in " + folder.string());
  t.wall = seconds_since(t0);
  return t;
}

// The command line of a benchmark against its floor: [--repeat N] [folder].
struct Options {
  int repeat;
  std::filesystem::path folder;
};
inline Options parse_options(int argc, char* argv[], Options o) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
      o.repeat = std::max(1, std::atoi(argv[++i]));
    else
      o.folder = argv[i];
  }
  return o;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench
