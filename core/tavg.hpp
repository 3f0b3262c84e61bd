#pragma once

#include "real.hpp"

// Average temperature (C) of the snow and the thermally active ground layer
// for energy content U (kJ/m2) and water equivalent W (m).
real TAVG(real U, real W, real rhow, real cs, real T0, real rhog, real de, real cg,
           real hf);
