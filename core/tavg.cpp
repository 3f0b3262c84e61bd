#include "tavg.hpp"

float TAVG(float U, float W, float rhow, float cs, float T0, float rhog, float de, float cg,
           float hf) {
  const float Cs = rhow * W * cs;
  const float Cg = rhog * de * cg;
  const float C = Cs + Cg;
  if (U <= 0) return U / C;  // all water frozen
  const float AL = U / (rhow * hf);  // water depth that U could melt
  if (W > AL) return T0;             // isothermal pack at the melting point
  return (U - W * rhow * hf) / C;    // all snow melted: the surplus warms the layer
}
