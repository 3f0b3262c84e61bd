#pragma once
// A synthetic hourly forcing for a mid-latitude mountain site (about 40.6 N,
// 2500 m): a seasonal and a diurnal temperature cycle, day-to-day weather
// anomalies, storms with snow or rain, and two warm storms a year that bring
// rain onto the snowpack. Deterministic: the same arguments give the same file.

#include <cstdint>
#include <string>

struct SeasonPlan {
  int32_t year = 2010, month = 10, day = 1;  // first record, 0 h
  int32_t ndays = 273;                       // 1 October to 30 June
  uint64_t seed = 20101001;
};

// Writes the forcing file of the point program: the two header statements and
// one nine-value record per hour. Returns the number of data records.
int64_t write_point_forcing(const std::string& path, const SeasonPlan& plan);
