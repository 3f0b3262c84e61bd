#pragma once

// Average temperature (C) of the snow and the thermally active ground layer
// for energy content U (kJ/m2) and water equivalent W (m).
double TAVG(double U, double W, double rhow, double cs, double T0, double rhog, double de,
            double cg, double hf);
