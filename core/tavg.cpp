#include "tavg.hpp"

#include "real.hpp"

real TAVG(real U, real W, real rhow, real cs, real T0, real rhog, real de, real cg,
           real hf) {
  const real Cs = rhow * W * cs;
  const real Cg = rhog * de * cg;
  const real C = Cs + Cg;
  if (U <= 0) return U / C;  // all water frozen
  const real AL = U / (rhow * hf);  // water depth that U could melt
  if (W > AL) return T0;             // isothermal pack at the melting point
  return (U - W * rhow * hf) / C;    // all snow melted: the surplus warms the layer
}
