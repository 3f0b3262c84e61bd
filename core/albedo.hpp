#pragma once

// What the energy balance needs about the snow surface: the albedo from the
// surface age, and the ageing of the surface.

// Albedo of the snow surface of age tausn, for the cosine cz of the
// illumination angle and snow depth (m); shallower than aep, the ground
// albedo abg shows through.
double ALBEDO(double tausn, double cz, double depth, double aep, double abg, double avo,
              double anir0);

// Ages the surface over dt hours at surface temperature ts (C) and renews it
// with the snowfall rate ps (m/hr); dnewsnow (m) renews it completely.
void AGESN(double& tausn, double dt, double ps, double ts, double tk, double dnewsnow);
