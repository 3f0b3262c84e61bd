#pragma once
// Rows of a comma-separated file, one line each. A field may be enclosed in
// double quotes (a doubled quote inside stands for one; a quoted field cannot
// span lines); blanks around a field are not part of it. CRLF reads like LF, a
// byte-order mark before the first line is dropped, blank lines are skipped.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CsvReader {
 public:
  // Opens the named file; throws InputError(path, "cannot open: <reason>").
  explicit CsvReader(const std::string& path);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next non-blank line split into fields; false at the end of the file.
  // An unclosed quote throws InputError naming the line.
  bool next_row(std::vector<std::string>& fields);
  // Line number (1-based) of the row last returned.
  int32_t line() const { return line_; }
  const std::string& name() const { return name_; }

 private:
  bool next_line(std::string& text);
  void split(const std::string& text, std::vector<std::string>& fields) const;

  std::FILE* file_ = nullptr;
  std::string name_;
  int32_t line_ = 0;
};
