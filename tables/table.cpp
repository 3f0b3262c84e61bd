// Output table converter: turns a model output file, whose records may be
// wrapped over any number of lines, into a table with a header line of labels
// and one line per record.
//
// One source, built three times; the build selects the program:
//   TABLE_POINT       pointtable      snowpoint's output file,          36 values
//   TABLE_BASIN       basintable      snowbasin's main output file,     29 values
//   TABLE_BASINFULL   basinfulltable  snowbasin's detailed output file, 44 values
//
// Input tokens are separated by blanks, tabs and line ends; line breaks carry
// no meaning. Each token is read as a 4-byte real (token_reader.hpp): decimal
// and exponent forms ("1e-05", "-0", "2.5E+3") and a leading '+'. A number
// closer to 0 than the smallest 4-byte real reads as 0. A token that is not
// wholly a number, one beyond the largest 4-byte real, "nan" and "inf" (no
// model writes them), and a record whose time (its Year, Month, Day and Hour)
// is not later than the record's before it stop the conversion with a message
// naming the file, the line and the token or the times.
//
// Output values are written as printf's %g writes them (six significant
// digits, trailing zeros removed), each followed by one blank. The values are
// taken N at a time; after the last full record comes one more line holding
// what remains (nothing, when the input holds whole records), so an input of
// whole records ends with an empty line and a cut-short last record is a
// shorter last line, after which the program reports the cut record and exits
// with status 1. The result does not depend on whether the input ends with a
// line end.

#include <algorithm>
#include <array>
#include <cerrno>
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

#include "csv_time.hpp"
#include "distinct_files.hpp"
#include "freeformat.hpp"
#include "interrupt.hpp"
#include "program.hpp"
#include "real.hpp"
#include "output_quantities.hpp"
#include "record_lengths.hpp"
#include "shortest_text.hpp"
#include "snowsuite/schema.hpp"
#include "time_order.hpp"
#include "token_reader.hpp"
#include "zone_options.hpp"

namespace {

using tables::ConversionError;
using tables::reason;
using tables::TimeOrder;
using tables::TokenReader;

#if defined(TABLE_POINT)
constexpr const char* PROGRAM = "pointtable";
constexpr const char* PURPOSE =
    "Turns snowpoint's output file into a table: a line of labels, then one line of 36 values per "
    "step.";
constexpr int32_t VALUES_PER_RECORD = NPOINTSTEP;
constexpr snowsuite::Table TABLE = snowsuite::Table::point_output;
constexpr auto& QUANTITIES = snowsuite::outputs::POINT_OUTPUT;
#elif defined(TABLE_BASIN)
constexpr const char* PROGRAM = "basintable";
constexpr const char* PURPOSE =
    "Turns snowbasin's main output file into a table: a line of labels, then one line of 29 values "
    "per step.";
constexpr int32_t VALUES_PER_RECORD = NMAIN;
constexpr snowsuite::Table TABLE = snowsuite::Table::basin_main;
constexpr auto& QUANTITIES = snowsuite::outputs::BASIN_MAIN;
#elif defined(TABLE_BASINFULL)
constexpr const char* PROGRAM = "basinfulltable";
constexpr const char* PURPOSE =
    "Turns snowbasin's detailed output file into a table: a line of labels, then one line of 44 "
    "values per sub-step.";
constexpr int32_t VALUES_PER_RECORD = NDETAILGROUP;
constexpr snowsuite::Table TABLE = snowsuite::Table::basin_detail;
constexpr auto& QUANTITIES = snowsuite::outputs::BASIN_DETAIL;
#else
#error "define TABLE_POINT, TABLE_BASIN or TABLE_BASINFULL"
#endif

// The header line: the labels of the model library's schema of the outputs. The point table
// separates them by one blank; the basin tables have always followed each by
// one (the last too) and the main table U(kJ/m2) by two, and their readers'
// files keep that form.
std::string header_text() {
  std::string text;
  for (const snowsuite::Quantity& q : QUANTITIES) {
    if (TABLE == snowsuite::Table::point_output && !text.empty()) text += ' ';
    text += q.label;
    if (TABLE == snowsuite::Table::point_output) continue;
    text += ' ';
    if (TABLE == snowsuite::Table::basin_main && q.name == "U") text += ' ';
  }
  return text;
}
static_assert(std::size(QUANTITIES) == VALUES_PER_RECORD);
const std::string HEADER_TEXT = header_text();
const std::string_view HEADER = HEADER_TEXT;

const ProgramInfo INFO{PROGRAM, "[--csv [--utc-offset H | --longitude DEG]] inputfile outputfile",
                       PURPOSE};

// Buffered text output to a created (or emptied) file.
class TableWriter {
 public:
  explicit TableWriter(const char* path) : path_(path), buf_(BLOCK) {
    file_ = std::fopen(path, "wb");
    if (!file_)
      throw ConversionError(path_ + ": Error opening output file (" + reason(errno) + ")");
  }
  ~TableWriter() {
    if (file_) std::fclose(file_);
  }
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  void text(std::string_view s) {
    if (BLOCK - used_ < s.size()) flush();
    if (s.size() > BLOCK) return write_out(s.data(), s.size());
    std::memcpy(buf_.data() + used_, s.data(), s.size());
    used_ += s.size();
  }
  // %g with six significant digits, then one blank.
  void value(real v) {
    if (BLOCK - used_ < MAX_VALUE) flush();
    char* p = write_six_digits(buf_.data() + used_, v);
    *p++ = ' ';
    used_ = p - buf_.data();
  }
  // The shortest text that reads back as the same real (no blank after it).
  void shortest(real v) {
    if (BLOCK - used_ < MAX_VALUE) flush();
    used_ = write_shortest(buf_.data() + used_, v) - buf_.data();
  }
  void line_end() {
    if (used_ == BLOCK) flush();
    buf_[used_++] = '\n';
  }
  void flush() {
    write_out(buf_.data(), used_);
    used_ = 0;
  }
  // Writes what is buffered and closes, reporting a full disk. Once closed it
  // does nothing: an error path closes again after a close that failed.
  void close() {
    if (!file_) return;
    flush();
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0) throw ConversionError(path_ + ": write error: " + reason(errno));
  }

 private:
  static constexpr size_t BLOCK = 1 << 20;
  static constexpr size_t MAX_VALUE = SHORTEST_TEXT_MAX + 1;  // the writers' room and a blank
  void write_out(const char* p, size_t n) {
    if (n && std::fwrite(p, 1, n, file_) != n)
      throw ConversionError(path_ + ": write error: " + reason(errno));
  }
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<char> buf_;
  size_t used_ = 0;
};

// Converts the whole input; on a bad token the line in progress is ended and
// everything converted before it is written out before the error goes on. A
// last record cut short (a model run killed, a full disk) is written as a
// shorter last line and then reported as the error it is. A signal ends the
// conversion after a whole record (see interrupt.hpp).
void convert(TokenReader& in, TableWriter& out, const char* input, const char* output) {
  out.text(HEADER);
  out.line_end();
  int32_t k = 0;  // values on the line in progress
  int64_t records = 0;
  TimeOrder order;
  std::array<real, 4> stamp{};
  try {
    for (std::string_view token = in.next(); !token.empty(); token = in.next()) {
      const real v = in.value(token);
      if (k < 4) {
        stamp[k] = v;
        if (k == 3) order.check(in, records + 1, stamp);
      }
      out.value(v);
      if (++k == VALUES_PER_RECORD) {
        out.line_end();
        k = 0;
        ++records;
        if (interruption()) {
          out.close();
          end_interrupted(PROGRAM, "after record " + std::to_string(records) + " of " + input +
                                       ": " + output + " holds the records up to it, whole");
        }
      }
    }
  } catch (const ConversionError&) {
    out.line_end();
    out.close();
    throw;
  }
  out.line_end();  // the line after the last whole record: the remainder, or nothing
  out.close();
  if (k > 0)
    throw ConversionError(
        std::string(input) + ": the last record is cut short after " + std::to_string(k) +
        " of its " + std::to_string(VALUES_PER_RECORD) +
        " values (an interrupted model run? a full disk?); the table ends with them on a shorter "
        "line");
}

// The CSV table: a header of "time" and the labels, then one row per whole
// record, the record's time stamp in ISO 8601 first and its values, exactly
// as read, after it. The values of a cut-short last record make no row: they
// stop the conversion with a message once the whole records are written.
void convert_csv(TokenReader& in, TableWriter& out, const TimeZone& zone, const char* input,
                 const char* output) {
  out.text("time");
  for (size_t at = 0; at < HEADER.size();) {
    const size_t end = std::min(HEADER.find(' ', at), HEADER.size());
    if (end > at) {
      out.text(",");
      out.text(HEADER.substr(at, end - at));
    }
    at = end + 1;
  }
  out.line_end();
  std::vector<real> record(VALUES_PER_RECORD);
  int32_t k = 0;  // values of the record in progress
  int32_t rows = 0;
  TimeOrder order;
  try {
    for (std::string_view token = in.next(); !token.empty(); token = in.next()) {
      record[k] = in.value(token);
      if (k == 3) order.check(in, rows + 1, {record[0], record[1], record[2], record[3]});
      if (++k < VALUES_PER_RECORD) continue;
      k = 0;
      ++rows;
      try {
        // Year, Month, Day and Hour are the first four values of every record.
        out.text(iso_time(record[0], record[1], record[2], record[3], zone));
      } catch (const std::invalid_argument& e) {
        throw ConversionError(in.name() + " line " + std::to_string(in.line()) + ": record " +
                              std::to_string(rows) + ": " + e.what() +
                              ": the file is no output of the model this program converts");
      }
      for (real v : record) {
        out.text(",");
        out.shortest(v);
      }
      out.line_end();
      if (interruption()) {
        out.close();
        end_interrupted(PROGRAM, "after record " + std::to_string(rows) + " of " + input + ": " +
                                     output + " holds the rows up to it, whole");
      }
    }
    if (k > 0)
      throw ConversionError(std::string(input) + ": the last record is cut short after " +
                            std::to_string(k) + " of its " + std::to_string(VALUES_PER_RECORD) +
                            " values (an interrupted model run? a full disk?); the table ends "
                            "with the " +
                            std::to_string(rows) + " whole records before it");
  } catch (const ConversionError&) {
    out.close();
    throw;
  }
  out.close();
}

}  // namespace

int main(int argc, char* argv[]) {
  return run_program(PROGRAM, [&] {
    if (info_option(argc, argv, INFO)) return 0;
    const bool csv = take_flag(argc, argv, "--csv");
    const tables::ZoneOptions zone_options = tables::take_zone_options(argc, argv);
    if (argc < 3) {
      std::fprintf(stderr,
                   "usage: %s [--csv [--utc-offset H | --longitude DEG]] inputfile outputfile\n",
                   PROGRAM);
      return 1;
    }
    if (!csv && zone_options.given())
      throw ConversionError(
          "command line: --utc-offset and --longitude give the time zone of the --csv time column");
    const TimeZone zone = tables::command_line_zone(zone_options);
    // The input is opened first so that a missing input leaves an existing
    // output file untouched.
    const InterruptWatch interrupts;
    TokenReader in(argv[1]);
    check_distinct_files("command line", {{"input file", argv[1]}}, {{"output file", argv[2]}});
    TableWriter out(argv[2]);
    if (csv)
      convert_csv(in, out, zone, argv[1], argv[2]);
    else
      convert(in, out, argv[1], argv[2]);
    return 0;
  });
}
