// The free-format reader (ListReader) over arbitrary bytes.
//
// Input: a first line that is a script, then the text to read. Each script
// letter is one read statement:
//   a  int, real, name          b  name           c  real, real
//   d  int                      e  five names (a point master file)
//   g  three ints, six reals (the point forcing header)
//   R  read_reals of nine       S  read_reals of two
//   I  read_ints of three       w  rewind         x  the cut-short message
// The script is repeated until the text ends, an error is thrown or 2000
// statements have run.
//
// Then the text alone is read twice more as forcing records: once through
// read_reals (the fast path of the data records) and once through read() with
// nine real targets. Both must agree on every value, status, count, line and
// error message: the fast path is a shortcut, not a second reader.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "errors.hpp"
#include "freeformat.hpp"
#include "harness.hpp"
#include "real.hpp"

namespace {

using Status = ListReader::Status;

// A stream over the bytes in memory (fmemopen refuses an empty buffer on some systems).
std::FILE* open_text(std::string_view text) {
  if (text.empty()) return std::fopen("/dev/null", "rb");
  return fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_freeformat: %s\n", what);
    std::abort();
  }
}

// One statement of the script; returns false when the script should stop.
bool statement(ListReader& r, char letter, Status& last) {
  int32_t i[3] = {};
  real x[9] = {};
  std::string n[5];
  int32_t wanted = 0;
  switch (letter) {
    case 'a':
      last = r.read({i[0], x[0], n[0]});
      wanted = 3;
      break;
    case 'b':
      last = r.read({n[0]});
      wanted = 1;
      break;
    case 'c':
      last = r.read({x[0], x[1]});
      wanted = 2;
      break;
    case 'd':
      last = r.read({i[0]});
      wanted = 1;
      break;
    case 'e':
      last = r.read({n[0], n[1], n[2], n[3], n[4]});
      wanted = 5;
      break;
    case 'g':
      last = r.read({i[0], i[1], i[2], x[0], x[1], x[2], x[3], x[4], x[5]});
      wanted = 9;
      break;
    case 'R':
      last = r.read_reals(x);
      wanted = 9;
      break;
    case 'S':
      last = r.read_reals(std::span(x, 2));
      wanted = 2;
      break;
    case 'I':
      last = r.read_ints(i);
      wanted = 3;
      break;
    case 'w':
      r.rewind();
      return true;
    case 'x':
      if (last == Status::End) {
        try {
          r.throw_cut_short();
        } catch (const InputError&) {
        }
      }
      return true;
    default:
      return true;
  }
  check(r.values_read() >= 0 && r.values_read() <= wanted, "more values read than targets");
  check(last == Status::End || r.line() >= 1, "a statement without a line");
  for (const std::string& s : n) check(s.size() < (1u << 20), "a name longer than the input");
  return last == Status::Done;
}

void run_script(std::string_view script, std::string_view text) {
  if (script.empty()) return;
  std::FILE* f = open_text(text);
  if (!f) return;
  {
    ListReader r(f, "input");
    Status last = Status::Done;
    try {
      int32_t budget = 2000;
      for (bool going = true; going && budget > 0;)
        for (char letter : script)
          if (--budget < 0 || !(going = statement(r, letter, last))) break;
    } catch (const InputError&) {
    }
  }
  std::fclose(f);
}

// What one way of reading the records saw, record by record.
struct Seen {
  Status status = Status::Done;
  real values[9] = {};
  int32_t count = 0, line = 0, first_line = 0;
  std::optional<std::string> error;
};

template <class Read>
Seen read_record(ListReader& r, Read read) {
  Seen s;
  try {
    s.status = read(r, s.values);
    s.count = r.values_read();
    s.line = r.line();
    s.first_line = r.first_value_line();
  } catch (const InputError& e) {
    s.error = e.what();
  }
  return s;
}

bool same(const Seen& a, const Seen& b) {
  if (a.error || b.error) return a.error == b.error;
  if (a.status != b.status || a.count != b.count || a.line != b.line ||
      a.first_line != b.first_line)
    return false;
  // Values the statement did not reach keep their earlier contents in both.
  return std::memcmp(a.values, b.values, sizeof a.values) == 0;
}

void compare_record_reads(std::string_view text) {
  std::FILE* f1 = open_text(text);
  std::FILE* f2 = open_text(text);
  if (f1 && f2) {
    ListReader fast(f1, "input"), plain(f2, "input");
    for (int32_t record = 0; record < 500; ++record) {
      const Seen a = read_record(fast, [](ListReader& r, real(&v)[9]) { return r.read_reals(v); });
      const Seen b = read_record(plain, [](ListReader& r, real(&v)[9]) {
        return r.read({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
      });
      if (!same(a, b)) {
        std::fprintf(stderr, "record %d: read_reals and read() disagree\n", record + 1);
        std::fprintf(stderr, "  read_reals: %s\n", a.error ? a.error->c_str() : "");
        std::fprintf(stderr, "  read():     %s\n", b.error ? b.error->c_str() : "");
        for (int k = 0; k < 9; ++k)
          std::fprintf(stderr, "  value %d: %.9g %.9g\n", k + 1, a.values[k], b.values[k]);
        std::fprintf(stderr, "  status %d %d, count %d %d, line %d %d, first line %d %d\n",
                     int(a.status), int(b.status), a.count, b.count, a.line, b.line, a.first_line,
                     b.first_line);
        std::abort();
      }
      if (a.error || a.status == Status::End) break;
    }
  }
  if (f1) std::fclose(f1);
  if (f2) std::fclose(f2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [line, text] = fuzz::first_line(data, size);
  run_script(line.substr(0, 64), text);
  compare_record_reads(text);
  return 0;
}
