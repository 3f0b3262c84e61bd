#pragma once
// A NetCDF-4 file written along an unlimited time dimension, batch by batch,
// through the NetCDF C library. Every library error throws OutputError naming
// the file and the library's message.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "real.hpp"

class NcFile {
 public:
  // Creates (or replaces) the file, in define mode, with the dimension "time".
  explicit NcFile(std::string path);
  ~NcFile();  // closes the file; never throws
  NcFile(const NcFile&) = delete;
  NcFile& operator=(const NcFile&) = delete;

  // A global text attribute.
  void global(const char* name, const std::string& value);
  // A variable along time, of doubles (the time coordinate) or of reals,
  // stored in chunks of `chunk` records, the reals compressed; returns its id.
  int define_time();
  int define(const char* name, size_t chunk);
  void attribute(int var, const char* name, const std::string& value);
  // Leaves define mode.
  void end_definitions();

  // Values of records [start, start + values.size()): of the time coordinate,
  // and of a variable of reals.
  void put_time(int var, size_t start, std::span<const double> values);
  void put(int var, size_t start, std::span<const real> values);

  // Writes everything out and closes; throws OutputError.
  void close();

 private:
  void check(int status, const char* what) const;
  std::string path_;
  int id_ = -1;
  int time_dim_ = -1;
};
