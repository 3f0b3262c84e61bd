#pragma once
// What the core writes goes through a sink that the caller owns: the detailed
// record to the output the caller knows by its identifier (iflag[IOUTUNIT]),
// and warning lines to the console.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "real.hpp"

// How the integration of one step went: how deep its deepest part was
// divided (0: the step settled whole, 1: in halves, 2: quarters, ...) and
// whether the melt solution closed a part that did not settle.
struct StepIntegration {
  int32_t halvings = 0;
  bool melt_closure = false;
};

class CoreSink {
 public:
  virtual ~CoreSink() = default;
  // One record of values to the output identified by `unit`.
  virtual void record(int32_t unit, std::span<const real> values) = 0;
  // One console line, without its line end.
  virtual void console(std::string_view line) = 0;
  // How the step just integrated went, once per step (before its record).
  // A caller that keeps no account of it need not override this.
  virtual void integrated(const StepIntegration& /*how*/) {}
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

// A step whose state lies beyond what a pack and its ground layer can hold
// (colder than absolute zero) even in the shortest part the integration
// divides it into. It stops the run as a state that is no number does, and a
// caller that catches NonFiniteState catches it too.
struct StateBeyondBounds : NonFiniteState {
  using NonFiniteState::NonFiniteState;
};
