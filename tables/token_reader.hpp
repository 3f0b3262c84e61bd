#pragma once
// The model output files as a stream of numbers: whitespace-separated tokens
// read in large blocks, each read as a real. Line breaks carry no meaning.
//
// Each token is read as a real: decimal and exponent forms ("1e-05", "-0",
// "2.5E+3") and a leading '+', plain decimals on the fast path of
// plain_decimal.hpp, the rest with std::from_chars. A number closer to 0 than
// the smallest real reads as 0. A token that is not wholly a number, one
// beyond the largest real, and "nan" and "inf" (a model writes finite numbers
// only) throw ConversionError naming the file, the line and the token.

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "freeformat.hpp"
#include "plain_decimal.hpp"
#include "real.hpp"

namespace tables {

struct ConversionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline std::string reason(int err) { return std::strerror(err); }

// Whitespace-separated tokens of a file, read in large blocks.
class TokenReader {
 public:
  explicit TokenReader(const char* path) : path_(path), buf_(BLOCK) {
    // A folder opens for reading but holds no text; refused before the output is made.
    std::error_code ec;
    if (std::filesystem::is_directory(path_, ec))
      throw ConversionError(path_ + ": cannot open: " + reason(EISDIR));
    file_ = std::fopen(path, "rb");
    if (!file_) throw ConversionError(path_ + ": cannot open: " + reason(errno));
  }
  ~TokenReader() { std::fclose(file_); }
  TokenReader(const TokenReader&) = delete;
  TokenReader& operator=(const TokenReader&) = delete;

  // The next token, or an empty view at the end of the file. The view stays
  // valid until the next call.
  std::string_view next() {
    for (;;) {
      // Scanned through locals: the members could alias the text for the compiler.
      const char* const b = buf_.data();
      const char* p = b + pos_;
      const char* const e = b + end_;
      int32_t lines = 0;
      for (; p < e && is_blank(*p); ++p)
        if (*p == '\n') ++lines;
      line_ += lines;
      pos_ = p - b;
      if (p < e) break;
      if (!refill(0)) return {};
    }
    size_t stop = pos_;
    for (;;) {
      const char* const b = buf_.data();
      const char* q = b + stop;
      const char* const e = b + end_;
      while (q < e && !is_blank(*q)) ++q;
      stop = q - b;
      // A token that runs to the end of the block continues in the next one.
      if (stop < end_ || eof_) break;
      const size_t kept = stop - pos_;
      // A block-long run without a blank is no number (and keeps memory bounded).
      if (kept == buf_.size()) fail(std::string_view(buf_.data(), kept), "not a number");
      const bool more = refill(kept);
      stop = kept;
      if (!more) break;
    }
    std::string_view token(buf_.data() + pos_, stop - pos_);
    pos_ = stop;
    return token;
  }

  int32_t line() const { return line_; }
  const std::string& name() const { return path_; }

  real value(std::string_view token) const {
    const char* first = token.data();
    const char* last = first + token.size();
    // One digit, most often "0": a good part of every model output.
    if (token.size() == 1 && static_cast<unsigned>(*first - '0') < 10) return *first - '0';
    real v = 0;
    if (const char* p = first; plain_decimal(p, last, v) && p == last) return v;
    // from_chars takes no leading '+'; the sign that follows it must not be a second one.
    if (token.size() > 1 && *first == '+' && first[1] != '-' && first[1] != '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range && ptr == last)
      return tiny_or_fail(first, last, token);
    if (ec != std::errc() || ptr != last) fail(token, "not a number");
    if (!std::isfinite(v)) fail(token, "a model output holds finite numbers only");
    return v;
  }

 private:
  static constexpr size_t BLOCK = 1 << 20;
  // One look-up a character: the scan for blanks is most of the tokenizing.
  static constexpr std::array<bool, 256> BLANKS = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {' ', '\n', '\r', '\t', '\v', '\f'}) t[c] = true;
    return t;
  }();
  static bool is_blank(char c) { return BLANKS[static_cast<unsigned char>(c)]; }

  // Moves the `kept` characters at pos_ (the token in progress) to the front
  // of the block and reads more after them. False when nothing more came.
  bool refill(size_t kept) {
    std::memmove(buf_.data(), buf_.data() + pos_, kept);
    pos_ = 0;
    end_ = kept;
    if (eof_) return false;
    const size_t got = std::fread(buf_.data() + kept, 1, buf_.size() - kept, file_);
    if (got < buf_.size() - kept) {
      if (std::ferror(file_)) throw ConversionError(path_ + ": read error: " + reason(errno));
      eof_ = true;
    }
    end_ += got;
    return got > 0;
  }

  // A number out of the range of a real: one closer to 0 than the
  // smallest becomes 0 (as a real conversion rounds it), one beyond the
  // largest is an error. Which of the two it is shows in the decimal exponent
  // of its leading digit, read from the text (no wider type holds every such
  // number: 1 followed by a million digits).
  real tiny_or_fail(const char* first, const char* last, std::string_view token) const {
    if (leading_exponent(first, last) >= 0)
      fail(token, sizeof(real) == 4 ? "beyond the range of a 4-byte real"
                                    : "beyond the range of an 8-byte real");
    return *first == '-' ? -0.0f : 0.0f;
  }

  // The power of ten of the first non-zero digit of a number's text, which
  // from_chars has read whole: "1234" 3, "0.05" -2, "5e-7" -7; saturated far
  // beyond any real's range.
  static int64_t leading_exponent(const char* p, const char* last) {
    constexpr int64_t FAR = int64_t{1} << 40;
    if (p < last && *p == '-') ++p;
    int64_t lead = 0;
    bool seen = false;  // a non-zero digit
    for (; p < last && *p >= '0' && *p <= '9'; ++p) {
      if (seen) {
        ++lead;
      } else if (*p != '0') {
        seen = true;
      }
    }
    if (p < last && *p == '.') ++p;
    for (int64_t place = -1; !seen && p < last && *p >= '0' && *p <= '9'; ++p, --place) {
      if (*p != '0') {
        lead = place;
        seen = true;
      }
    }
    while (p < last && *p >= '0' && *p <= '9') ++p;
    if (p == last) return lead;
    ++p;  // the exponent letter
    const bool negative = p < last && *p == '-';
    if (p < last && (*p == '-' || *p == '+')) ++p;
    int64_t e = 0;
    for (; p < last; ++p) e = std::min(FAR, e * 10 + (*p - '0'));
    return lead + (negative ? -e : e);
  }

  [[noreturn]] void fail(std::string_view token, const char* what) const {
    constexpr size_t SHOWN = 60;  // a long run of garbage is cut short in the message
    std::string shown = printable(token.substr(0, SHOWN));
    if (token.size() > SHOWN) shown += "...";
    throw ConversionError(path_ + " line " + std::to_string(line_) +
                          ": expected a real number, found \"" + shown + "\" (" + what + ")");
  }

  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  int32_t line_ = 1;
};

}  // namespace tables
