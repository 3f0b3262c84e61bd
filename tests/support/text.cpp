/*
 * Splits and filters program output held in memory, and builds forcing text from its parts. The
 * readers go through a string stream, so a final newline yields no extra empty line: "a\nb\n" has
 * two lines, the last "b".
 */
#include "text.hpp"

#include <sstream>

namespace testing_support {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string last_line(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return last;
}

std::string line_of(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  // The added space keeps "clock" from matching "clocks 1"; a line holding the name alone does not
  // match either.
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + " ", 0) == 0) return line;
  return "";
}

std::string without_comments(const std::string& text) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("#", 0) != 0) kept += line + "\n";
  return kept;
}

std::string forcing_text(const std::vector<std::string>& header,
                         const std::vector<std::string>& records, size_t from, size_t to) {
  std::string text;
  for (const std::string& line : header) text += line + "\n";
  // The range is half-open: 2 to 5 takes records 2, 3 and 4. `to` must not exceed records.size(),
  // as the index is unchecked.
  for (size_t k = from; k < to; ++k) text += records[k] + "\n";
  return text;
}

}  // namespace testing_support
