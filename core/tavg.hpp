#pragma once

// Average temperature (C) of the snow and the thermally active ground layer
// for energy content U (kJ/m2) and water equivalent W (m).
float TAVG(float U, float W, float rhow, float cs, float T0, float rhog, float de, float cg,
           float hf);
