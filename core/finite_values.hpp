#pragma once
// No output holds a value that is not a number: a record is looked at before
// it is written, and the first value of it that is not finite, as stored,
// stops the run with its name.

#include <cmath>
#include <cstddef>
#include <span>
#include <string>

#include "format_real.hpp"
#include "real.hpp"
#include "sink.hpp"

// names[k] says what values[k] is ("the energy content U"). Throws
// NonFiniteState at the first value that is NaN or infinite.
inline void require_finite(std::span<const real> values, std::span<const char* const> names) {
  for (size_t k = 0; k < values.size(); ++k)
    if (!std::isfinite(values[k]))
      throw NonFiniteState(std::string(names[k]) + " is not a finite number (" +
                           format_real(values[k]) + ")");
}
