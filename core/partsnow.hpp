#pragma once

// Snowfall rate (unit of P) for precipitation P at air temperature Ta (C):
// all snow below tsnow, all rain above train, linear in between.
double PARTSNOW(double P, double Ta, double train, double tsnow);
