#pragma once
// What the core writes goes through a sink that the caller owns: the detailed
// record to the output the caller knows by its identifier (iflag[IOUTUNIT]),
// and warning lines to the console.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "real.hpp"

class CoreSink {
 public:
  virtual ~CoreSink() = default;
  // One record of values to the output identified by `unit`.
  virtual void record(int32_t unit, std::span<const real> values) = 0;
  // One console line, without its line end.
  virtual void console(std::string_view line) = 0;
};

// A physical inconsistency that ends the run at once ("FMELT is NEGATIVE!").
// The core has written its console line before throwing; the program flushes
// what it has written and exits with a non-zero status.
struct PhysicsStop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A state variable or temperature of the step that is no longer a finite
// number (NaN or infinite): every later step would carry it. The step's
// record is not written; the program says where the run stopped and ends with
// a non-zero status. The message names the quantity and its value.
struct NonFiniteState : std::runtime_error {
  using std::runtime_error::runtime_error;
};
