#include "csv_reader.hpp"

#include <cerrno>
#include <cstring>

#include "errors.hpp"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

CsvReader::CsvReader(const std::string& path) : name_(path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw InputError(path, std::string("cannot open: ") + std::strerror(errno));
}

CsvReader::~CsvReader() { std::fclose(file_); }

bool CsvReader::next_line(std::string& text) {
  text.clear();
  char chunk[4096];
  bool got = false;
  while (std::fgets(chunk, sizeof chunk, file_)) {
    got = true;
    text += chunk;
    if (!text.empty() && text.back() == '\n') break;
  }
  if (std::ferror(file_)) throw InputError(name_, line_ + 1, std::string("read failed: ") + std::strerror(errno));
  if (!got) return false;
  ++line_;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (line_ == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return true;
}

bool CsvReader::next_row(std::vector<std::string>& fields) {
  std::string text;
  do {
    if (!next_line(text)) return false;
  } while (trimmed(text).empty());
  split(text, fields);
  return true;
}

void CsvReader::split(const std::string& text, std::vector<std::string>& fields) const {
  fields.clear();
  size_t i = 0;
  for (;;) {
    while (i < text.size() && blank(text[i])) ++i;
    std::string field;
    if (i < text.size() && text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) throw InputError(name_, line_, "column " + std::to_string(fields.size() + 1) +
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
        throw InputError(name_, line_, "column " + std::to_string(fields.size() + 1) +
                                           ": text after a closing quote");
    } else {
      const size_t comma = text.find(',', i);
      field = trimmed(text.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
      i = comma == std::string::npos ? text.size() : comma;
    }
    fields.push_back(std::move(field));
    if (i >= text.size()) return;
    ++i;  // the comma
  }
}
