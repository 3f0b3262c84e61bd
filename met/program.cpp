/*
 * Handles the command line, the documentation lookup and the exit status around a program's work.
 * Options are taken out of argv in place, so what remains can be read by position; run_options
 * relies on this, removing the options first and handing the rest to master_file_name, which
 * prompts if no argument is left. Bad input is thrown as InputError, which run_program turns into
 * a message and status 1 when the parsing happens inside its body.
 */
#include "program.hpp"

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "errors.hpp"
#include "freeformat.hpp"
#include "sink.hpp"

std::string master_file_name(int argc, char* argv[]) {
  if (argc > 1) return argv[1];
  std::fputs("give filename of input files\n", stdout);
  std::fflush(stdout);
  std::string line;
  bool got_any = false;
  // Reads to the end of the line even past MAX_NAME, so the excess does not stay in standard input
  // for a later read.
  for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';) {
    got_any = true;
    if (line.size() < static_cast<size_t>(MAX_NAME)) line += static_cast<char>(c);
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.pop_back();
  // A bare Enter also leaves got_any false, but without end of file, so it gets the second
  // message.
  if (!got_any && std::feof(stdin)) throw InputError("standard input", "no master file name given");
  if (line.empty()) throw InputError("standard input", "the master file name is empty");
  return line;
}

std::optional<std::string> take_option(int& argc, char* argv[], std::string_view name,
                                       std::string_view what) {
  std::optional<std::string> value;
  // argv[0] stays. kept never passes k, so moving arguments down overwrites only entries already
  // looked at.
  int kept = 1;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    const bool joined =
        arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=';
    if (arg != name && !joined) {
      argv[kept++] = argv[k];
      continue;
    }
    if (value) throw InputError("command line", std::string(name) + " is given twice");
    if (joined) {
      value = std::string(arg.substr(name.size() + 1));
    } else if (k + 1 < argc) {
      // The next argument is the value whatever it looks like, even another option.
      value = argv[++k];
    } else {
      throw InputError("command line",
                       std::string(name) + " needs " + std::string(what) + " after it");
    }
    if (value->empty())
      throw InputError("command line",
                       std::string(name) + " needs " + std::string(what) + " after it");
  }
  argc = kept;
  argv[argc] = nullptr;
  return value;
}

bool take_flag(int& argc, char* argv[], std::string_view name) {
  bool found = false;
  int kept = 1;
  for (int k = 1; k < argc; ++k) {
    if (argv[k] == name)
      found = true;
    else
      argv[kept++] = argv[k];
  }
  argc = kept;
  argv[argc] = nullptr;
  return found;
}

// The build sets both; these are the default layout and the source tree's own.
#ifndef SNOW_DOCS_FROM_BIN
#define SNOW_DOCS_FROM_BIN "../share/doc/snowsuite/docs"
#endif
#ifndef SNOW_SOURCE_DOCS
#define SNOW_SOURCE_DOCS "docs"
#endif

std::string documentation_page(const std::string& name) {
  namespace fs = std::filesystem;
  const std::string page = name + ".md";
  std::error_code ec;
  // An installed program finds its pages from where it lies: an installed
  // copy may have been moved, or installed with another --prefix than the
  // build was configured with.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // With the default layout, /opt/bin/snowpoint gives
    // /opt/share/doc/snowsuite/docs/snowpoint.md.
    const fs::path installed = (self.parent_path() / SNOW_DOCS_FROM_BIN / page).lexically_normal();
    if (fs::is_regular_file(installed, ec)) return installed.string();
  }
  const fs::path source = fs::path(SNOW_SOURCE_DOCS) / page;
  if (fs::is_regular_file(source, ec)) return source.string();
  return "docs/" + page + " of the suite's source";
}

namespace {

// The N of --night-warnings N: a whole number, 0 or more.
int64_t night_warnings_option(int& argc, char* argv[]) {
  const std::optional<std::string> value =
      take_option(argc, argv, "--night-warnings", "a number of warnings");
  if (!value) return -1;
  int64_t n = -1;
  const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
  // The end check refuses "5x", which from_chars would read as 5; a number too large for 64 bits
  // sets ec.
  if (ec != std::errc() || end != value->data() + value->size() || n < 0)
    throw InputError("command line",
                     "--night-warnings needs a whole number of warnings (0 or "
                     "more) after it, found \"" +
                         *value + "\"");
  return n;
}

}  // namespace

RunOptions run_options(int argc, char* argv[]) {
  RunOptions options;
  // Must come before the loop: otherwise the N of "--night-warnings N" would be taken as the
  // master file name.
  options.night_warnings = night_warnings_option(argc, argv);
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--warn-only")
      options.warn_only = true;
    else
      rest.push_back(argv[i]);
  }
  rest.push_back(nullptr);
  // The count leaves out the closing null; with only the program name left it is 1, which brings
  // the prompt.
  options.master = master_file_name(static_cast<int>(rest.size()) - 1, rest.data());
  return options;
}

bool info_option(int argc, char* argv[], const ProgramInfo& info) {
  if (argc < 2) return false;
  // Only the first argument is looked at, so "--warn-only --help" is not answered here.
  const std::string arg = argv[1];
  if (arg == "--version") {
    std::printf("%s %s\n", info.name, SNOW_VERSION);
    return true;
  }
  if (arg == "--help") {
    std::printf("usage: %s %s\n%s\n", info.name, info.arguments, info.purpose);
    std::printf("documentation: %s\n", documentation_page(info.name).c_str());
    return true;
  }
  return false;
}

int run_program(const char* program, const std::function<int()>& body) {
  int status = 1;
  try {
    status = body();
  } catch (const PhysicsStop&) {
    status = 2;  // the core has written its console line
  } catch (const std::exception& e) {
    // Flushed first, so that the message follows the run's own output where both streams go to one
    // place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    status = 1;
  } catch (...) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: unexpected error\n", program);
    status = 1;
  }
  // A run that reported its own failure has said what went wrong already.
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == 0) {
    // Reached only from status 0: a full disk turns success into 1, while a status of 2 is kept.
    std::fprintf(stderr, "%s: standard output: write failed\n", program);
    status = 1;
  }
  return status;
}
