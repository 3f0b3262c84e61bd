#pragma once
// Readers of the static input files. Each opens its file, reads it completely
// and closes it; every failure throws InputError naming the file.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "real.hpp"

// The parameter file: one read statement of n reals into param[0..n-1].
void READVALS(std::span<real> param, const std::string& file, int32_t n);
// The site file: n reals into sitev[0..n-1], then slope, azi, lat (degrees)
// on the line after the one holding the n-th value.
void READSV(std::span<real> sitev, const std::string& file, int32_t n, real& slope, real& azi,
            real& lat);
// The same, also giving the line of each value: lines[0..n-1] for sitev and
// for READVALS's param, and the line of slope, azi and lat in `geometry_lines`.
void READVALS(std::span<real> param, const std::string& file, int32_t n, std::span<int32_t> lines);
void READSV(std::span<real> sitev, const std::string& file, int32_t n, real& slope, real& azi,
            real& lat, std::span<int32_t> lines, std::span<int32_t, 3> geometry_lines);
// The transmission-coefficient file: bca, bcc, then (month, range) pairs to
// the end of the file into dtbar[month - 1]; months not given keep their value.
void BCPARM(std::span<real, 12> dtbar, real& bca, real& bcc, const std::string& file);

// The lines the transmission-coefficient file gave its values on: bca and
// bcc, and each month's range (0 for a month not given).
struct CoefficientLines {
  int32_t bc = 0;
  std::array<int32_t, 12> months{};
};
// BCPARM, also giving those lines.
void BCPARM(std::span<real, 12> dtbar, real& bca, real& bcc, const std::string& file,
            CoefficientLines& lines);

// The transmission coefficients against the values they can take: each
// month's mean diurnal temperature range (0 where the file gives none) and, when
// `bristow_campbell` (the run estimates the transmission with bca and bcc),
// the two coefficients. An impossible value throws InputError naming the
// file, the line and the value; the unusual ones are returned as warning lines.
std::vector<std::string> check_coefficients(const std::string& file, const CoefficientLines& lines,
                                            std::span<const real, 12> dtbar, real bca, real bcc,
                                            bool bristow_campbell);
