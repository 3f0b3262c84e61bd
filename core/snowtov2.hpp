#pragma once
// The single entry point of the snow physics core: advances the snowpack by
// nt steps of dt hours. Every persistent quantity lives in the caller's arrays;
// nothing is kept between calls.

#include <cstdint>
#include <span>

#include "arrays.hpp"
#include "compensated_sum.hpp"
#include "real.hpp"
#include "sink.hpp"

// cump, cume and cummr (precipitation, sublimation and melt outflow since the
// start of the run, m) are compensated sums: the detailed record carries their
// sum. forcing holds NFORCING values per step, step after step (column i at
// forcing[i * NFORCING]). The detailed record (NDETAIL values) of every step
// goes to sink.record(iflag[IOUTUNIT], ...) when iflag[IDETAIL] == 1; warnings
// go to sink.console(...). Throws PhysicsStop when the melt outflow comes out
// negative, and NonFiniteState, before the step's record, when U, W, Ts or
// Tave of a step is not a finite number.
void SNOWTOV2(real dt, int32_t nt, std::span<const real> forcing, std::span<const real> sitev,
              std::span<real> statev, std::span<real> tsprevday, std::span<real> taveprevday,
              int32_t nstepday, std::span<const real> param, std::span<const int32_t> iflag,
              RunTotal& cump, RunTotal& cume, RunTotal& cummr, std::span<real> outv,
              std::span<const real> mtime, CoreSink& sink);
