#pragma once
// The forcing file, written under a temporary name in its folder and renamed
// to its own name only once the conversion has succeeded: a failed or
// interrupted conversion leaves neither a partial forcing file nor the
// temporary one, and a file already there under the name stays as it was.
// An output that exists and is no regular file (/dev/stdout, a pipe) is
// written directly. A forcing file that is replaced keeps its permissions,
// and one reached through a symbolic link is replaced where the link points.

#include <cstdio>
#include <memory>
#include <string>

#include "record_writer.hpp"

class OutputFile {
 public:
  // Throws OutputError("<path>: cannot create: <reason>").
  explicit OutputFile(const std::string& path);
  ~OutputFile();  // the temporary file goes unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  RecordWriter& writer() { return *writer_; }
  // The open file, for a text written without the record writer (never both).
  std::FILE* stream() { return file_; }
  // Writes out what was put, closes the file and gives it its name; throws
  // OutputError on a write error (a full disk) or when it cannot be renamed.
  void commit();
  // Removes the temporary file now (before a program ends by a signal).
  void discard();

 private:
  std::string path_;         // as given, for messages
  std::string destination_;  // the file renamed into: path_, or the file a link names
  std::string temp_;         // empty: written directly
  std::FILE* file_ = nullptr;
  std::unique_ptr<RecordWriter> writer_;
};
