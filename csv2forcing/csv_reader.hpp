#pragma once
// Rows of a comma-separated file, one line each. A field may be enclosed in
// double quotes (a doubled quote inside stands for one; a quoted field cannot
// span lines); blanks around a field are not part of it. LF, CRLF and CR
// alone (old Mac files) end lines, a byte-order mark before the first line is
// dropped, blank lines are skipped. A line longer than 1 MiB is no row of a
// station file: it is refused before it fills the memory.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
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
  // The next non-blank line as it stands; false at the end of the file.
  bool next_text(std::string& text);
  // A line split into fields: at commas, or at runs of blanks once
  // split_at_blanks() was called (the data of a SMET file).
  void split(const std::string& text, std::vector<std::string>& fields) const;
  void split_at_blanks() { blank_separated_ = true; }
  // Line number (1-based) of the row last returned.
  int32_t line() const { return line_; }
  const std::string& name() const { return name_; }

 private:
  bool next_line(std::string& text);
  int next_char();
  void split_blanks(const std::string& text, std::vector<std::string>& fields) const;

  std::FILE* file_ = nullptr;
  std::string name_;
  int32_t line_ = 0;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
  bool blank_separated_ = false;
};

// A field or any other text of the user's as a message quotes it: at most 40
// characters, control characters and bytes that are no UTF-8 escaped, in
// double quotes unless `quotes` is false.
std::string shown_text(std::string_view text, bool quotes = true);
