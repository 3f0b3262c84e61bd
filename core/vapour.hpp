#pragma once

// Saturation vapour pressure (Pa) at T (C): over water, over ice, and over the
// phase the sign of T implies. Lowe (1977) polynomials.
float SVPW(float T);
float SVPI(float T);
float SVP(float T);
