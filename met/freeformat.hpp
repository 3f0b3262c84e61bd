#pragma once
// Free-format (list-directed) reading, shared by every input of the suite.
//
// A read statement starts at the beginning of a new line, takes as many values
// as it needs from that line and the following ones, and ignores the rest of
// the last line it used. Blanks, tabs, commas and line ends separate values;
// a run of blanks is one separator; LF, CRLF and a CR alone (old Mac files)
// end lines; a UTF-8 byte-order mark before the first line is skipped. A slash outside quotes
// ends the statement, leaving the values not yet read unchanged; an empty
// field between two commas leaves its value unchanged; r*v is r copies of v and
// r* is r null values. Integers have no decimal point or exponent; reals may
// have both (1, 1., .5, -2.5e-3, 1.5E+2, 1.5D0, +3) and are rounded once,
// straight from the text to a real. Names end at the first blank, comma or
// slash unless quoted with ' or "; a doubled quote inside stands for one. A
// quote that does not close before the end of the input (or within 4096
// characters), and a closing quote followed by anything but a separator, are
// errors naming the line where the value starts.
//
// A value that cannot be read as its type throws InputError naming the file,
// the line and the text. End of input before a statement is complete is not an
// error here: read() returns Status::End and the caller decides.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "real.hpp"

inline constexpr int32_t MAX_NAME = 200;  // longest file name, characters

// Text as a message may print it: control characters and bytes that are no
// UTF-8 (a binary file read as text) become \xNN escapes.
std::string printable(std::string_view text);

class ListReader {
 public:
  // Opens the named file; throws InputError(path, "cannot open: <reason>").
  explicit ListReader(const std::string& path);
  // Reads an open stream (standard input); `name` is used in messages.
  ListReader(std::FILE* stream, std::string name);
  ~ListReader();
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  // One target of a read statement: an integer, a real or a name, which the
  // statement assigns as the text's type requires.
  using Target = std::variant<std::reference_wrapper<int32_t>, std::reference_wrapper<real>,
                              std::reference_wrapper<std::string>>;

  enum class Status {
    Done,  // every target reached (assigned, left by a null value, or skipped by a slash)
    End    // the input ended first; the targets before that point are assigned
  };

  // One read statement over the targets, in order.
  Status read(std::initializer_list<Target> targets);
  // The same statement, except that it also ends at the end of the line of
  // its first value once it has `enough` values there; the targets after them
  // keep their values, as after a slash. With fewer on that line it goes on to
  // the next lines as read() does. values_read() tells how many it got: a
  // forcing header line of eight values (the old layout) beside one of nine.
  Status read_until_line_end(std::initializer_list<Target> targets, int32_t enough);
  // The same as read() for n reals; the fast path of the forcing records.
  Status read_reals(std::span<real> values);
  // The same statements, also giving the line of each value (or null) in
  // `lines`, one per target; a target after a slash or the end of input keeps
  // its line.
  Status read(std::initializer_list<Target> targets, std::span<int32_t> lines);
  Status read_reals(std::span<real> values, std::span<int32_t> lines);
  // The same for n integers.
  Status read_ints(std::span<int32_t> values);

  // Targets that received a value or a null in the last statement; a slash
  // and the end of input stop the count.
  int32_t values_read() const { return values_read_; }
  // Targets of the last statement that a null value (an empty field, r*)
  // left unchanged, and the number (1-based) of the first of them; 0: none.
  int32_t nulls_read() const { return nulls_read_; }
  int32_t first_null() const { return first_null_; }
  // Line number (1-based) where the last statement started.
  int32_t line() const { return statement_line_; }
  // Line of the first value (or null) of the last statement.
  int32_t first_value_line() const { return first_value_line_; }
  const std::string& name() const { return name_; }
  // Back to the first line (for a counting pass over a file).
  void rewind();
  // Throws the error of a statement that the end of input cut short:
  // "<file> line <start of statement>: input ends after K of N values".
  [[noreturn]] void throw_cut_short() const;

 private:
  enum class Item { Value, Null, Slash, End };
  template <class Assign, class Plain>
  Status statement(int32_t n, Assign assign, Plain plain, int32_t line_stop,
                   std::span<int32_t> lines = {});
  bool plain_real(real& v);
  void begin_statement(int32_t n, int32_t line_stop);
  Item next_item();
  Item quoted_value(char quote);
  void repeat_item(size_t star);
  bool load_line();
  bool next_line();
  bool fill();
  void first_text();
  [[noreturn]] void unclosed_quote(const std::string& start, const char* what) const;
  void assign(int32_t& v) const;
  void assign(real& v) const;
  void assign(std::string& v) const;
  [[noreturn]] void fail(const char* expected) const;

  std::FILE* file_ = nullptr;
  bool owns_ = false;
  std::string name_;
  std::vector<char> buf_;  // holds at least the whole line of the cursor
  size_t pos_ = 0, end_ = 0;
  size_t line_end_ = 0;  // the cursor line's '\n', or end_ for a last line without one
  bool line_loaded_ = false;
  bool eof_ = false;
  bool past_last_line_ = false;  // the cursor is on the empty line after the last
  bool started_ = false;         // the first block has been read
  int32_t line_ = 1;             // line of the cursor
  int32_t statement_line_ = 0;
  int32_t first_value_line_ = 0;
  int32_t values_read_ = 0;
  int32_t nulls_read_ = 0;
  int32_t first_null_ = 0;
  int32_t wanted_ = 0;         // targets of the last statement
  int32_t line_stop_ = 0;      // values that end the statement at its first line's end; 0: none
  bool at_line_start_ = true;  // no statement has used the cursor line yet
  bool need_sep_ = false;      // a value was read and its comma not yet met
  // The value in hand: text, whether it was quoted, and its line.
  std::string_view token_;
  bool token_quoted_ = false;
  int32_t token_line_ = 0;
  std::string quoted_;  // a quoted value with its doubled quotes undone
  // A pending r*v or r*: copies still to hand out.
  int32_t repeat_left_ = 0;
  bool repeat_null_ = false;
  bool repeat_quoted_ = false;
  std::string repeat_text_;
};

// Reads one data record (values.size() reals) of a forcing file; an
// unreadable value's message names the record after the file and line:
// "forcing.dat line 57: record 55: expected a real number, found "windy"".
// A record gives every one of its values: one that a slash ends early, or
// that holds an empty field, would take the values it does not give from the
// record before, and is refused with its line.
ListReader::Status read_record(ListReader& in, std::span<real> values, int32_t number);
// That check alone, for the statement just read into a record of `nvalues`.
void check_whole_record(const ListReader& in, size_t nvalues, int32_t number);
