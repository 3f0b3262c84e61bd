#pragma once
// An output must never be one of the run's inputs, nor another of its
// outputs: opening it would empty the file before it is read, or two streams
// would interleave their records in it. The files themselves are compared
// (device and inode, through links and other spellings of the path), and the
// paths are compared where an output does not exist yet.

#include <string>
#include <vector>

// A file of a run and what it is to the run, as messages name it.
struct RunFile {
  std::string role;  // "forcing file"
  std::string path;
};

// Throws InputError(`source`, ...) naming both files when an output is the same
// file as an input or as another output. Only regular files, and names of
// files not yet there, are compared: writing twice to /dev/null is harmless.
// Call it before any output is opened.
void check_distinct_files(const std::string& source, const std::vector<RunFile>& inputs,
                          const std::vector<RunFile>& outputs);
