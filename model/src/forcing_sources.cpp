/*
 * Serves forcing arrays as a stream of records and gives errors their place in it. The constructor
 * fixes the row count and rejects arrays that do not match; next then copies one row per call and
 * moves a clock along, and file turns that row and clock into the text forcing_error puts before a
 * message.
 */
#include "forcing_sources.hpp"

#include <algorithm>

#include "calendar.hpp"
#include "errors.hpp"
#include "state_file.hpp"

namespace snowsuite {

MemorySource::MemorySource(std::vector<const std::vector<real>*> columns,
                           std::vector<const char*> names, size_t required, const Clock& start,
                           real dt)
    : columns_(std::move(columns)), clock_(start), dt_(dt) {
  rows_ = columns_.front()->size();
  for (size_t k = 0; k < columns_.size(); ++k) {
    const size_t n = columns_[k]->size();
    if (n == rows_) continue;
    // With required = 4, an empty rh (k = 3) is refused below while an empty dtr (k = 4) passes.
    if (n == 0 && k >= required) continue;  // a quantity the run may not use: zeros
    if (n == 0)
      throw InputError(MEMORY_FORCING, std::string(names[k]) + " must be given: " + names[0] +
                                           " has " + std::to_string(rows_) + " rows");
    throw InputError(MEMORY_FORCING, std::string(names[k]) + " has " + std::to_string(n) +
                                         " rows and " + names[0] + " " + std::to_string(rows_) +
                                         ": every quantity given needs one value per row");
  }
}

bool MemorySource::next(std::span<real> values, int32_t) {
  if (row_ == rows_) return false;
  // The clock stays at the start of the row last read: from hour 10 with dt 1, the first call
  // leaves 10 and the second makes it 11.
  if (row_ > 0) UPDATETIME(clock_.year, clock_.month, clock_.day, clock_.hour, dt_);
  const size_t n = std::min(values.size(), columns_.size());
  for (size_t k = 0; k < n; ++k)
    values[k] = columns_[k]->empty() ? real(0) : (*columns_[k])[row_];
  // A span longer than the columns, such as eight values for seven arrays, ends in zeros.
  std::fill(values.begin() + static_cast<std::ptrdiff_t>(n), values.end(), real(0));
  ++row_;
  return true;
}

std::string MemorySource::file() const {
  if (row_ == 0) return MEMORY_FORCING;
  return std::string(MEMORY_FORCING) + " row " + std::to_string(row_) + " (" +
         clock_text(clock_.year, clock_.month, clock_.day, clock_.hour) + ")";
}

InputError forcing_error(const ForcingSource& f, const std::string& what) {
  if (f.line() == 0) return InputError(f.file(), what);
  return InputError(f.file(), f.line(), what);
}

}  // namespace snowsuite
