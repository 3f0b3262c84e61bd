#pragma once
// What the energy balance needs about the snow surface and the precipitation:
// the snow share of precipitation, the albedo from the surface age, and the
// ageing of the surface.

// Snowfall rate (unit of P) for precipitation P at air temperature Ta (C):
// all snow below tsnow, all rain above train, linear in between.
float PARTSNOW(float P, float Ta, float train, float tsnow);

// Albedo of the snow surface of age tausn, for the cosine cz of the
// illumination angle and snow depth (m); shallower than aep, the ground
// albedo abg shows through.
float ALBEDO(float tausn, float cz, float depth, float aep, float abg, float avo, float anir0);

// Ages the surface over dt hours at surface temperature ts (C) and renews it
// with the snowfall rate ps (m/hr); dnewsnow (m) renews it completely.
void AGESN(float& tausn, float dt, float ps, float ts, float tk, float dnewsnow);
