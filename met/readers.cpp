#include "readers.hpp"

#include <array>
#include <vector>

#include "errors.hpp"
#include "freeformat.hpp"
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
  ListReader in(file);
  if (in.read({bca, bcc}) == Status::End) in.throw_cut_short();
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
  }
}
