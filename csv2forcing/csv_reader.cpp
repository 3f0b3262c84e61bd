/*
 * Reads a text file through one fixed-size buffer and hands it out line by line, counting lines so
 * that errors can name them. next_row asks next_text for a line, next_text drops the blank ones
 * that next_line delivers, and next_line draws its bytes from next_char. split then cuts the text
 * at commas or at runs of blanks; the mode is looked up at each call, so a switch affects only
 * lines split afterwards. The read position only moves forward, so a reader serves a single pass.
 */
#include "csv_reader.hpp"

#include <cerrno>
#include <cstring>
#include <limits>

#include "errors.hpp"
#include "freeformat.hpp"

namespace {

constexpr size_t BLOCK = 1 << 16;
constexpr size_t MAX_LINE = 1 << 20;  // characters
constexpr size_t MAX_SHOWN = 40;

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::string shown_text(std::string_view text, bool quotes) {
  std::string s = quotes ? "\"" : "";
  // The cut is made on the raw text, so escapes put in by printable can make the shown text longer
  // than MAX_SHOWN.
  s += printable(text.substr(0, MAX_SHOWN));
  if (text.size() > MAX_SHOWN) s += "...";
  if (quotes) s += "\"";
  return s;
}

CsvReader::CsvReader(const std::string& path) : name_(path), buf_(BLOCK) {
  file_ = std::fopen(path.c_str(), "rb");
  // A throw here leaves the object unconstructed, so the destructor does not run and fclose is
  // never given the null pointer.
  if (!file_) throw InputError(path, std::string("cannot open: ") + std::strerror(errno));
}

CsvReader::~CsvReader() { std::fclose(file_); }

// The next byte of the file, or EOF.
int CsvReader::next_char() {
  if (pos_ == end_) {
    end_ = std::fread(buf_.data(), 1, buf_.size(), file_);
    pos_ = 0;
    if (end_ == 0) {
      if (std::ferror(file_))
        throw InputError(name_, line_ + 1, std::string("read failed: ") + std::strerror(errno));
      return EOF;
    }
  }
  // Going through unsigned char turns byte 0xFF into 255; as a signed char it would be -1, the
  // usual value of EOF, and end the file early.
  return static_cast<unsigned char>(buf_[pos_++]);
}

bool CsvReader::next_line(std::string& text) {
  text.clear();
  int c = next_char();
  if (c == EOF) return false;
  if (line_ == std::numeric_limits<int32_t>::max())
    throw InputError(name_, line_, "the file has more lines than csv2forcing counts");
  // Counted only once a first byte has been read, so "a\n" is one line and not two.
  ++line_;
  for (; c != EOF && c != '\n' && c != '\r'; c = next_char()) {
    if (text.size() == MAX_LINE)
      throw InputError(name_, line_,
                       "the line is longer than " + std::to_string(MAX_LINE) +
                           " characters: no row of a station file");
    text += static_cast<char>(c);
  }
  if (c == '\r') {  // CRLF, or a CR alone
    const int d = next_char();
    // The step back works even if next_char has just refilled the buffer, because pos_ is then 1.
    if (d != '\n' && d != EOF) --pos_;  // the first character of the next line, still in the buffer
  }
  if (line_ == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return true;
}

bool CsvReader::next_text(std::string& text) {
  do {
    if (!next_line(text)) return false;
  } while (trimmed(text).empty());
  return true;
}

bool CsvReader::next_row(std::vector<std::string>& fields) {
  std::string text;
  if (!next_text(text)) return false;
  split(text, fields);
  return true;
}

void CsvReader::split_blanks(const std::string& text, std::vector<std::string>& fields) const {
  fields.clear();
  size_t i = 0;
  for (;;) {
    while (i < text.size() && blank(text[i])) ++i;
    if (i == text.size()) return;
    const size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    fields.push_back(text.substr(start, i - start));
  }
}

void CsvReader::split(const std::string& text, std::vector<std::string>& fields) const {
  if (blank_separated_) return split_blanks(text, fields);
  fields.clear();
  size_t i = 0;
  for (;;) {
    while (i < text.size() && blank(text[i])) ++i;
    std::string field;
    if (i < text.size() && text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size())
          throw InputError(name_, line_,
                           "column " + std::to_string(fields.size() + 1) +
                               ": a quote opened and not closed on its line");
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            break;
          }
        } else {
          field += text[i];
        }
      }
      ++i;  // the closing quote
      while (i < text.size() && blank(text[i])) ++i;
      if (i < text.size() && text[i] != ',')
        throw InputError(
            name_, line_,
            "column " + std::to_string(fields.size() + 1) + ": text after a closing quote");
    } else {
      const size_t comma = text.find(',', i);
      field = trimmed(text.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
      i = comma == std::string::npos ? text.size() : comma;
    }
    fields.push_back(std::move(field));
    // A comma at the end of the line brings one more round: for "a," i moves from 1 to 2, the end
    // of the text, and an empty second field is added.
    if (i >= text.size()) return;
    ++i;  // the comma
  }
}
