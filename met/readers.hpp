#pragma once
// Readers of the static input files. Each opens its file, reads it completely
// and closes it; every failure throws InputError naming the file.

#include <cstdint>
#include <span>
#include <string>

// The parameter file: one read statement of n reals into param[0..n-1].
void READVALS(std::span<float> param, const std::string& file, int32_t n);
// The site file: n reals into sitev[0..n-1], then slope, azi, lat (degrees)
// on the line after the one holding the n-th value.
void READSV(std::span<float> sitev, const std::string& file, int32_t n, float& slope, float& azi,
            float& lat);
// The transmission-coefficient file: bca, bcc, then (month, range) pairs to
// the end of the file into dtbar[month - 1]; months not given keep their value.
void BCPARM(std::span<float, 12> dtbar, float& bca, float& bcc, const std::string& file);
