#include "freeformat.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "errors.hpp"
#include "plain_decimal.hpp"
#include "real.hpp"

namespace {

constexpr size_t BUFFER_SIZE = 1 << 18;
// A quoted value longer than this is a quote without its partner: names are
// at most MAX_NAME characters, and nothing else is quoted.
constexpr size_t MAX_QUOTED = 4096;
// How much of a value the messages about its quotes show.
constexpr size_t QUOTE_SHOWN = 40;
constexpr int32_t MAX_LINES = std::numeric_limits<int32_t>::max() - 1;

// The CR of a CRLF line end is a blank of its line.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Characters that end an unquoted value: blanks, comma, slash and the line end.
constexpr std::array<bool, 256> ENDS_VALUE = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {' ', '\t', '\r', '\n', ',', '/'}) t[c] = true;
  return t;
}();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first LF or CR in [p, e), or e. Searched a short piece at a time, so that
// each line costs the search of about its own length: a file of CR line ends
// is not searched to the end of the buffer for an LF at every line.
const char* line_break(const char* p, const char* e) {
  constexpr ptrdiff_t PIECE = 256;
  while (p < e) {
    const char* q = e - p > PIECE ? p + PIECE : e;
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', q - p));
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', (lf ? lf : q) - p));
    if (cr) return cr;
    if (lf) return lf;
    p = q;
  }
  return e;
}

// A leading '+' is allowed where from_chars allows only '-'; "+-1" is not a number.
bool strip_plus(const char*& b, const char* e) {
  if (b < e && *b == '+') {
    ++b;
    return !(b < e && *b == '-');
  }
  return true;
}

// Text to real, rounded once. Accepts 1, 1., .5, -2.5e-3, 1.5E+2, 1.5D0, +3;
// refuses inf and nan, which no input of the models means.
enum class RealText { Ok, Bad, Range };
RealText parse_real(std::string_view s, real& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (!strip_plus(b, e)) return RealText::Bad;
  const char* d = (b < e && *b == '-') ? b + 1 : b;
  if (d == e || !(is_digit(*d) || *d == '.')) return RealText::Bad;
  auto [p, ec] = std::from_chars(b, e, out);
  if (ec == std::errc() && p == e) return RealText::Ok;
  if (ec == std::errc() && (*p == 'd' || *p == 'D')) {
    // Fortran's double-precision exponent letter reads like 'e'.
    std::string t(b, e);
    t[p - b] = 'e';
    return parse_real(t, out);
  }
  if (ec == std::errc::result_out_of_range) {
    double wide = 0;
    auto [q, ec2] = std::from_chars(b, e, wide);
    if (ec2 == std::errc() && q == e && std::fabs(wide) < 1) {
      out = static_cast<real>(wide);  // below the smallest real: underflows to it or to 0
      return RealText::Ok;
    }
    return RealText::Range;
  }
  return RealText::Bad;
}

bool parse_int(std::string_view s, int32_t& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (!strip_plus(b, e) || b == e) return false;
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

// Length of the UTF-8 sequence that starts `t`, or 0 when it is none.
size_t utf8_length(std::string_view t) {
  const auto lead = static_cast<unsigned char>(t[0]);
  const size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                   : lead >= 0xE0 && lead <= 0xEF ? 3
                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                  : 0;
  if (n == 0 || t.size() < n) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) return 0;
  return n;
}

// The offending text as a message shows it; very long text is cut.
std::string shown(std::string_view text, bool quoted) {
  constexpr size_t MAX_SHOWN = 80;
  std::string s = quoted ? "'" : "";
  s += printable(text.substr(0, MAX_SHOWN));
  if (quoted) s += "'";
  if (text.size() > MAX_SHOWN) s += "...";
  return "\"" + s + "\"";
}

}  // namespace

std::string printable(std::string_view t) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c >= 0x20 && c < 0x7F) {
      s += t[i++];
    } else if (const size_t n = c >= 0x80 ? utf8_length(t.substr(i)) : 0; n > 0) {
      s += t.substr(i, n);
      i += n;
    } else {
      s += {'\\', 'x', HEX[c >> 4], HEX[c & 15]};
      ++i;
    }
  }
  return s;
}

ListReader::ListReader(const std::string& path) : name_(path), buf_(BUFFER_SIZE) {
  // A folder opens for reading but holds no text.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw InputError(path, std::string("cannot open: ") + std::strerror(EISDIR));
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw InputError(path, std::string("cannot open: ") + std::strerror(errno));
  owns_ = true;
}

ListReader::ListReader(std::FILE* stream, std::string name)
    : file_(stream), name_(std::move(name)), buf_(BUFFER_SIZE) {}

ListReader::~ListReader() {
  if (owns_) std::fclose(file_);
}

void ListReader::rewind() {
  if (std::fseek(file_, 0, SEEK_SET) != 0)
    throw InputError(name_, std::string("cannot go back to the start: ") + std::strerror(errno));
  std::clearerr(file_);
  pos_ = end_ = line_end_ = 0;
  line_loaded_ = eof_ = past_last_line_ = started_ = false;
  line_ = 1;
  statement_line_ = first_value_line_ = values_read_ = wanted_ = 0;
  at_line_start_ = true;
  need_sep_ = false;
  repeat_left_ = 0;
}

// Moves the unread text to the front of the buffer and reads more behind it;
// false at the end of input.
bool ListReader::fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    line_end_ -= std::min(line_end_, pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(2 * buf_.size());  // a line longer than the buffer
  const size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
  if (got == 0) {
    if (std::ferror(file_))
      throw InputError(name_, std::string("read error: ") + std::strerror(errno));
    eof_ = true;
    return false;
  }
  end_ += got;
  if (!started_) first_text();
  return true;
}

// The first block of the input: a UTF-8 byte-order mark before the first line
// is no part of it.
void ListReader::first_text() {
  started_ = true;
  if (end_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
}

// Makes the whole line of the cursor present in the buffer; false when there is
// no text left at all. An LF ends a line, and so does a CR that no LF follows
// (old Mac files); the CR of a CRLF is a blank of its line.
bool ListReader::load_line() {
  size_t from = pos_;  // where the search for the line's end goes on
  for (;;) {
    const char* b = buf_.data();
    const char* e = b + end_;
    const char* brk = line_break(b + from, e);
    if (brk < e && (*brk == '\n' || brk + 1 < e)) {
      line_end_ = (*brk == '\r' && brk[1] == '\n' ? brk + 1 : brk) - b;
      break;
    }
    // No line end yet, or a CR at the very end whose LF may still come: the
    // search goes on from there once fill() has moved the text to the front.
    const size_t ahead = (brk - b) - pos_;
    const bool more = fill();
    from = pos_ + ahead;
    if (!more) {
      line_end_ = from;
      break;
    }
  }
  line_loaded_ = true;
  return pos_ < end_;
}

// Steps to the start of the next line; false at the end of input. Past the
// last line the cursor rests on the (empty) line after it, also when the last
// line has no line end.
bool ListReader::next_line() {
  // Lines, and the records a caller counts by them, are numbered in 4-byte integers.
  if (line_ == MAX_LINES)
    throw InputError(name_, line_, "the file has more lines than the reader counts");
  if (line_end_ >= end_) {
    pos_ = end_;
    if (!past_last_line_) ++line_;
    past_last_line_ = true;
    return false;
  }
  pos_ = line_end_ + 1;
  ++line_;
  past_last_line_ = !load_line();
  return !past_last_line_;
}

void ListReader::begin_statement(int32_t n, int32_t line_stop) {
  if (!line_loaded_) past_last_line_ = !load_line();
  if (!at_line_start_) next_line();  // the rest of the line the last statement used is ignored
  at_line_start_ = false;
  statement_line_ = first_value_line_ = line_;
  values_read_ = 0;
  wanted_ = n;
  line_stop_ = line_stop;
  need_sep_ = false;
  repeat_left_ = 0;
}

// The next value, null, slash or end of input of the statement. A value's text
// is left in token_.
ListReader::Item ListReader::next_item() {
  if (repeat_left_ > 0) {
    --repeat_left_;
    token_ = repeat_text_;
    token_quoted_ = repeat_quoted_;
    return repeat_null_ ? Item::Null : Item::Value;
  }
  const char* b = buf_.data();
  for (;;) {
    const char* p = b + pos_;
    const char* e = b + line_end_;
    while (p < e && is_blank(*p)) ++p;
    pos_ = p - b;
    if (p == e) {
      if (line_stop_ > 0 && values_read_ >= line_stop_ && line_ == first_value_line_)
        return Item::Slash;
      if (!next_line()) return Item::End;
      b = buf_.data();
      continue;
    }
    token_line_ = line_;
    if (*p == ',') {
      ++pos_;
      if (need_sep_) {  // the comma after a value only separates
        need_sep_ = false;
        continue;
      }
      return Item::Null;
    }
    if (*p == '/') {
      ++pos_;
      return Item::Slash;
    }
    need_sep_ = true;
    if (*p == '\'' || *p == '"') {
      ++pos_;
      return quoted_value(*p);
    }
    const char* q = p;
    while (q < e && !ENDS_VALUE[static_cast<unsigned char>(*q)]) ++q;
    token_ = std::string_view(p, q - p);
    token_quoted_ = false;
    pos_ = q - b;
    if (is_digit(*p)) {
      // r*v or r*: digits, then a star
      const char* d = p + 1;
      while (d < q && is_digit(*d)) ++d;
      if (d < q && *d == '*') {
        repeat_item(d - p);
        return next_item();
      }
    }
    return Item::Value;
  }
}

// A value in quotes, which may hold blanks, commas and slashes; a doubled
// quote stands for one, and a line end inside the quotes adds nothing. The
// closing quote must come before the end of the file and be followed by a
// separator: a stray quote would otherwise swallow the rest of the file, and
// 'forcing'.dat is no name.
ListReader::Item ListReader::quoted_value(char quote) {
  quoted_.clear();
  std::string start(1, quote);  // what the messages show of the value
  start.append(buf_.data() + pos_, std::min(line_end_ - pos_, QUOTE_SHOWN));
  if (start.back() == '\r') start.pop_back();
  for (;;) {
    const char* b = buf_.data();
    const char* p = b + pos_;
    const char* e = b + line_end_;
    const char* q = static_cast<const char*>(std::memchr(p, quote, e - p));
    if (!q) {
      quoted_.append(p, e > p && e[-1] == '\r' ? e - 1 : e);
      if (quoted_.size() > MAX_QUOTED)
        unclosed_quote(start, "it does not close within 4096 characters");
      if (!next_line()) unclosed_quote(start, "the file ends before it closes");
      continue;
    }
    quoted_.append(p, q);
    if (q + 1 < e && q[1] == quote) {
      quoted_ += quote;
      pos_ = q + 2 - b;
      continue;
    }
    pos_ = q + 1 - b;
    if (q + 1 < e && !ENDS_VALUE[static_cast<unsigned char>(q[1])]) {
      const char* t = q + 1;  // the text up to the next separator
      while (t < e && t - q <= static_cast<ptrdiff_t>(QUOTE_SHOWN) &&
             !ENDS_VALUE[static_cast<unsigned char>(*t)])
        ++t;
      const std::string_view after(q + 1, t - q - 1);
      throw InputError(name_, token_line_,
                       "text follows the closing quote of " + shown(quoted_, true) + ": \"" +
                           printable(after) +
                           "\" (a quoted value ends at a blank, comma, slash "
                           "or line end)");
    }
    token_ = quoted_;
    token_quoted_ = true;
    return Item::Value;
  }
}

void ListReader::unclosed_quote(const std::string& start, const char* what) const {
  throw InputError(name_, token_line_,
                   "a quote starts the value \"" + printable(start) + "...\" and " + what);
}

// r*v (r copies of v) and r* (r nulls): sets up the copies still to hand out.
void ListReader::repeat_item(size_t star) {
  int32_t r = 0;
  if (!parse_int(token_.substr(0, star), r) || r < 1) fail("a repeat count of at least 1");
  repeat_left_ = r;
  repeat_null_ = star + 1 == token_.size();
  repeat_quoted_ = false;
  if (!repeat_null_) {
    const char first = token_[star + 1];
    if (first == '\'' || first == '"') {
      pos_ -= token_.size() - star - 2;  // back to just after the opening quote
      quoted_value(first);
      repeat_quoted_ = true;
    }
    repeat_text_.assign(token_.substr(repeat_quoted_ ? 0 : star + 1));
  }
}

void ListReader::fail(const char* expected) const {
  throw InputError(name_, token_line_,
                   std::string("expected ") + expected + ", found " + shown(token_, token_quoted_));
}

void ListReader::assign(int32_t& v) const {
  if (token_quoted_ || !parse_int(token_, v)) fail("an integer");
}

void ListReader::assign(real& v) const {
  const RealText r = token_quoted_ ? RealText::Bad : parse_real(token_, v);
  if (r == RealText::Range)
    throw InputError(name_, token_line_, "real number out of range: " + shown(token_, false));
  if (r != RealText::Ok) fail("a real number");
}

void ListReader::assign(std::string& v) const {
  std::string_view t = token_;
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);  // trailing blanks are no part of it
  if (t.size() > static_cast<size_t>(MAX_NAME))
    throw InputError(
        name_, token_line_,
        "name longer than " + std::to_string(MAX_NAME) + " characters: " + shown(t, token_quoted_));
  v.assign(t);
}

void ListReader::throw_cut_short() const {
  throw InputError(name_, statement_line_,
                   "input ends after " + std::to_string(values_read_) + " of " +
                       std::to_string(wanted_) + " values");
}

// The fast path of the forcing records: a plain decimal (plain_decimal.hpp)
// ended by a separator, after blanks and line ends. Anything else leaves the
// cursor for next_item().
bool ListReader::plain_real(real& v) {
  if (repeat_left_ > 0) return false;
  const char* b = buf_.data();
  const char* p = b + pos_;
  const char* e = b + line_end_;
  for (;;) {
    while (p < e && is_blank(*p)) ++p;
    if (p < e) break;
    pos_ = p - b;
    if (!next_line()) return false;
    b = buf_.data();
    p = b + pos_;
    e = b + line_end_;
  }
  pos_ = p - b;
  real x = 0;  // the target keeps its value unless the fast path takes the whole value
  if (!plain_decimal(p, e, x) || (p < e && !ENDS_VALUE[static_cast<unsigned char>(*p)]))
    return false;
  v = x;
  token_line_ = line_;
  pos_ = p - b;
  need_sep_ = true;
  return true;
}

template <class Assign, class Plain>
ListReader::Status ListReader::statement(int32_t n, Assign assign, Plain plain, int32_t line_stop,
                                         std::span<int32_t> lines) {
  begin_statement(n, line_stop);
  for (int32_t i = 0; i < n; ++i) {
    if (plain(i)) {
      if (i == 0) first_value_line_ = token_line_;
      if (!lines.empty()) lines[i] = token_line_;
      ++values_read_;
      continue;
    }
    const Item item = next_item();
    if (item == Item::End) return Status::End;
    if (item == Item::Slash) return Status::Done;  // the rest keep their values
    if (i == 0) first_value_line_ = token_line_;
    if (!lines.empty()) lines[i] = token_line_;
    if (item == Item::Value) assign(i);
    ++values_read_;
  }
  return Status::Done;
}

ListReader::Status ListReader::read(std::initializer_list<Target> targets) {
  return read_until_line_end(targets, 0);
}

ListReader::Status ListReader::read_until_line_end(std::initializer_list<Target> targets,
                                                   int32_t enough) {
  const Target* t = targets.begin();
  return statement(
      static_cast<int32_t>(targets.size()),
      [&](int32_t i) { std::visit([&](auto target) { assign(target.get()); }, t[i]); },
      [](int32_t) { return false; }, enough);
}

ListReader::Status ListReader::read(std::initializer_list<Target> targets,
                                    std::span<int32_t> lines) {
  const Target* t = targets.begin();
  return statement(
      static_cast<int32_t>(targets.size()),
      [&](int32_t i) { std::visit([&](auto target) { assign(target.get()); }, t[i]); },
      [](int32_t) { return false; }, 0, lines.first(targets.size()));
}

ListReader::Status ListReader::read_reals(std::span<real> values, std::span<int32_t> lines) {
  return statement(
      static_cast<int32_t>(values.size()), [&](int32_t i) { assign(values[i]); },
      [&](int32_t i) { return plain_real(values[i]); }, 0, lines.first(values.size()));
}

ListReader::Status ListReader::read_reals(std::span<real> values) {
  return statement(
      static_cast<int32_t>(values.size()), [&](int32_t i) { assign(values[i]); },
      [&](int32_t i) { return plain_real(values[i]); }, 0);
}

ListReader::Status ListReader::read_ints(std::span<int32_t> values) {
  return statement(
      static_cast<int32_t>(values.size()), [&](int32_t i) { assign(values[i]); },
      [](int32_t) { return false; }, 0);
}

ListReader::Status read_record(ListReader& in, std::span<real> values, int32_t number) {
  try {
    return in.read_reals(values);
  } catch (const InputError& e) {
    throw InputError(e.file, e.line, "record " + std::to_string(number) + ": " + e.reason);
  }
}
