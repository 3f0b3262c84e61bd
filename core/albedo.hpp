#pragma once

#include "real.hpp"

// What the energy balance needs about the snow surface and the precipitation:
// the snow share of precipitation, the albedo from the surface age, and the
// ageing of the surface.

// Snowfall rate (unit of P) for precipitation P at air temperature Ta (C):
// all snow below tsnow, all rain above train, linear in between.
real PARTSNOW(real P, real Ta, real train, real tsnow);

// Albedo of the snow surface of age tausn, for the cosine cz of the
// illumination angle and snow depth (m); shallower than aep, the ground
// albedo abg shows through.
real ALBEDO(real tausn, real cz, real depth, real aep, real abg, real avo, real anir0);

// Ages the surface over dt hours at surface temperature ts (C) and renews it
// with the snowfall rate ps (m/hr); dnewsnow (m) renews it completely.
void AGESN(real& tausn, real dt, real ps, real ts, real tk, real dnewsnow);
