#pragma once
// The models' NetCDF output as their front ends write it: each step's record
// of the model library laid out as the text output's whole record (the
// date, the hour, the values after it) for the NetCDF writer, and the files
// a run asks for with --netcdf and --netcdf-detail.

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "netcdf_options.hpp"
#include "netcdf_output.hpp"
#include "real.hpp"
#include "record_lengths.hpp"
#include "snowsuite/model.hpp"

// The step's 36 values, as snowpoint's output holds them.
inline std::array<real, NPOINTSTEP> whole_record(const snowsuite::PointRecord& r) {
  std::array<real, NPOINTSTEP> v{};
  v[0] = static_cast<real>(r.year), v[1] = static_cast<real>(r.month);
  v[2] = static_cast<real>(r.day), v[3] = r.hour, v[4] = r.atf, v[5] = r.hri;
  auto* p = std::copy(r.forcing.begin(), r.forcing.end(), v.begin() + 6);
  p = std::copy(r.detail.begin(), r.detail.end(), p);
  *p = r.errmbal;
  return v;
}

// The forcing step's 29 values, as snowbasin's main output holds them.
inline std::array<real, NMAIN> whole_record(const snowsuite::BasinRecord& r) {
  std::array<real, NMAIN> v{};
  v[0] = static_cast<real>(r.year), v[1] = static_cast<real>(r.month);
  v[2] = static_cast<real>(r.day), v[3] = r.hour;
  auto* p = std::copy(r.step.begin(), r.step.end(), v.begin() + 4);
  p = std::copy(r.state.begin(), r.state.end(), p);
  std::copy(r.forcing.begin(), r.forcing.end(), p);
  return v;
}

// The sub-step's 44 values, as snowbasin's detailed output holds them.
inline std::array<real, NDETAILGROUP> whole_record(const snowsuite::BasinSubRecord& r) {
  std::array<real, NDETAILGROUP> v{};
  v[0] = static_cast<real>(r.year), v[1] = static_cast<real>(r.month);
  v[2] = static_cast<real>(r.day), v[3] = r.hour, v[4] = r.atf, v[5] = r.hri;
  auto* p = std::copy(r.forcing.begin(), r.forcing.end(), v.begin() + 6);
  p = std::copy(r.detail.begin(), r.detail.end(), p);
  std::copy(r.basin.begin(), r.basin.end(), p);
  return v;
}

// A NetCDF file of a run, opened when the run starts (a failed start-up
// leaves none) and finished when it ends; a run that stops on a fault keeps
// its whole steps, as the text does.
class RunNetcdf {
 public:
  RunNetcdf() = default;
  RunNetcdf(std::string path, NetcdfDescription d) : path_(std::move(path)), d_(std::move(d)) {}
  ~RunNetcdf() {
    try {
      if (file_) file_->close();
    } catch (...) {
    }
  }
  RunNetcdf(RunNetcdf&&) = default;
  RunNetcdf& operator=(RunNetcdf&&) = default;

  void open() {
    if (!path_.empty()) file_ = open_netcdf(path_, d_);
  }
  template <class Record>
  void record(const Record& r) {
    if (file_) file_->record(whole_record(r));
  }
  void close() {
    if (!file_) return;
    const auto f = std::move(file_);
    f->close();
  }

 private:
  std::string path_;  // "": none asked for
  NetcdfDescription d_;
  std::unique_ptr<RecordFile> file_;
};
