#include "readers.hpp"

#include <array>
#include <vector>

#include "errors.hpp"
#include "freeformat.hpp"
#include "physical_ranges.hpp"
#include "real.hpp"

using Status = ListReader::Status;

void READVALS(std::span<real> param, const std::string& file, int32_t n, std::span<int32_t> lines) {
  ListReader in(file);
  if (in.read_reals(param.first(n), lines) == Status::End) in.throw_cut_short();
}

void READVALS(std::span<real> param, const std::string& file, int32_t n) {
  std::vector<int32_t> lines(n);
  READVALS(param, file, n, lines);
}

void READSV(std::span<real> sitev, const std::string& file, int32_t n, real& slope, real& azi,
            real& lat, std::span<int32_t> lines, std::span<int32_t, 3> geometry_lines) {
  ListReader in(file);
  if (in.read_reals(sitev.first(n), lines) == Status::End) in.throw_cut_short();
  if (in.read({slope, azi, lat}, geometry_lines) == Status::End) in.throw_cut_short();
}

void READSV(std::span<real> sitev, const std::string& file, int32_t n, real& slope, real& azi,
            real& lat) {
  std::vector<int32_t> lines(n);
  std::array<int32_t, 3> geometry_lines{};
  READSV(sitev, file, n, slope, azi, lat, lines, geometry_lines);
}

void BCPARM(std::span<real, 12> dtbar, real& bca, real& bcc, const std::string& file) {
  CoefficientLines lines;
  BCPARM(dtbar, bca, bcc, file, lines);
}

void BCPARM(std::span<real, 12> dtbar, real& bca, real& bcc, const std::string& file,
            CoefficientLines& lines) {
  ListReader in(file);
  if (in.read({bca, bcc}) == Status::End) in.throw_cut_short();
  lines.bc = in.first_value_line();
  // (month, range) statements to the end of the file; a month whose range the
  // end of the file cuts off is dropped.
  int32_t month = 0;
  real range = 0;
  while (in.read({month, range}) == Status::Done) {
    if (in.values_read() == 0) continue;  // a statement of nulls or a lone slash
    if (month < 1 || month > 12)
      throw InputError(file, in.first_value_line(),
                       "month " + std::to_string(month) + " outside 1..12");
    dtbar[month - 1] = range;
    lines.months[month - 1] = in.first_value_line();
  }
}

namespace {

// The mean diurnal range of a month: a day's range is not below 0, and the
// widest ranges of deserts and high plateaus average some 25 C over a month;
// 60 is none of the Earth's (a value such as 329.8 comes of a -9999 taken as
// a temperature). The Bristow-Campbell a is the transmission of a clear sky,
// a fraction; c the exponent of the range, about 2.
const PhysicalRange MONTH_RANGE{
    0, 60, false, false, 0, 30, "the mean diurnal temperature range of a month", "C"};
const PhysicalRange BCA{0, 1, false, false, 0.4, 0.9, "the clear-sky transmission bca", ""};
const PhysicalRange BCC{0, 10, false, false, 1, 3, "the Bristow-Campbell exponent bcc", ""};

}  // namespace

std::vector<std::string> check_coefficients(const std::string& file, const CoefficientLines& lines,
                                            std::span<const real, 12> dtbar, real bca, real bcc,
                                            bool bristow_campbell) {
  std::vector<std::string> warnings;
  const auto add = [&](std::string w) {
    if (!w.empty()) warnings.push_back(std::move(w));
  };
  if (bristow_campbell) {
    add(check_range(file, lines.bc, "bca", bca, BCA));
    add(check_range(file, lines.bc, "bcc", bcc, BCC));
  }
  // A month the file does not give keeps 0, which is within the range.
  for (int32_t m = 0; m < 12; ++m)
    add(check_range(file, lines.months[m], "the range of month " + std::to_string(m + 1), dtbar[m],
                    MONTH_RANGE));
  return warnings;
}
