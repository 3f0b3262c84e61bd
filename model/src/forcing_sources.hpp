#pragma once
// Forcing sources: a forcing file read record by record, and forcing held in
// memory as one array per quantity.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "freeformat.hpp"
#include "snowsuite/model.hpp"

namespace snowsuite {

// The records of a forcing file after its header.
class FileSource final : public ForcingSource {
 public:
  explicit FileSource(const std::string& path) : reader_(path) {}
  bool next(std::span<real> values, int32_t number) override {
    return read_record(reader_, values, number) == ListReader::Status::Done;
  }
  std::string file() const override { return reader_.name(); }
  int32_t line() const override { return reader_.line(); }
  ListReader& reader() { return reader_; }

 private:
  ListReader reader_;
};

// Rows of arrays, one array per quantity in the order of a forcing record
// (an empty array gives zeros), the rows starting at `start`, dt hours apart.
class MemorySource final : public ForcingSource {
 public:
  MemorySource(std::vector<const std::vector<real>*> columns, std::vector<const char*> names,
               size_t required, const Clock& start, real dt);
  bool next(std::span<real> values, int32_t number) override;
  // "forcing row 57 (2011-04-18 hour 10)": the row last read and the time it starts.
  std::string file() const override;
  int32_t line() const override { return 0; }

 private:
  std::vector<const std::vector<real>*> columns_;
  size_t rows_ = 0;
  size_t row_ = 0;  // rows read
  Clock clock_;     // the start of the row last read
  real dt_;
};

// The name of an in-memory forcing in messages before its first row.
inline constexpr const char* MEMORY_FORCING = "forcing";

// True for forcing held in memory, whose messages name rows, not lines.
inline bool in_memory(const ForcingSource& f) {
  return dynamic_cast<const MemorySource*>(&f) != nullptr;
}

// An error at the record of the forcing last read: its file and line, or the
// row and time of in-memory forcing.
InputError forcing_error(const ForcingSource& f, const std::string& what);

}  // namespace snowsuite
