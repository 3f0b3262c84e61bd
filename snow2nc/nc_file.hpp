#pragma once
// A NetCDF-4 file written along an unlimited time dimension, batch by batch,
// through the NetCDF C library. It is written under a temporary name in the
// folder of its target and takes the target's name at close(): until then the
// target is as it was, and a file never closed is removed. Every library
// error throws OutputError naming the target and the library's message.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "real.hpp"

class NcFile {
 public:
  // Creates the file, in define mode, with the dimension "time". A target
  // that is a symbolic link is written through to the file it names; one
  // that exists and is no regular file is refused.
  explicit NcFile(std::string path);
  ~NcFile();  // an unfinished file is removed; never throws
  NcFile(const NcFile&) = delete;
  NcFile& operator=(const NcFile&) = delete;

  // Global attributes: text and a number.
  void global(const char* name, const std::string& value);
  void global(const char* name, double value);
  // The time coordinate, whole seconds (8-byte integers), and a variable of
  // reals, along time in chunks of `chunk` records, compressed at the deflate
  // level `deflate` (0: not compressed) after the byte shuffle; their ids.
  int define_time(size_t chunk, int deflate);
  int define(const char* name, size_t chunk, int deflate);
  // Scalar variables: a number (8-byte real) and a text.
  int define_scalar(const char* name);
  int define_text(const char* name);
  void attribute(int var, const char* name, const std::string& value);
  void attribute(int var, const char* name, double value);
  // Leaves define mode, and enters it again (attributes known at the end).
  void end_definitions();
  void redefine();

  // Values of records [start, start + values.size()).
  void put_time(int var, size_t start, std::span<const int64_t> values);
  void put(int var, size_t start, std::span<const real> values);
  void put_scalar(int var, double value);
  void put_text(int var, const std::string& value);

  // Writes everything out, closes and gives the file its name; throws
  // OutputError (the file is then removed).
  void close();
  const std::string& name() const { return path_; }

 private:
  void check(int status, const char* what) const;
  void discard() noexcept;
  std::string path_;    // the target, as given (for messages)
  std::string target_;  // the file it names
  std::string temp_;    // where it is written
  int id_ = -1;
  int time_dim_ = -1;
  mutable bool broken_ = false;  // a call of the library failed
};
