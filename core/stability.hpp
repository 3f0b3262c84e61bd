#pragma once

// Stability-corrected turbulent transfer conductance (m/hr) from the neutral
// conductance Kn (m/hr), wind speed Ws (m/s), air and surface temperatures
// Tak, Ts (K), measurement height z (m), gravity g and the blending fstab.
float RKINST(float Kn, float Ws, float Tak, float Ts, float z, float g, float fstab);
