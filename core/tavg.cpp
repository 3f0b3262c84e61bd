#include "tavg.hpp"

double TAVG(double U, double W, double rhow, double cs, double T0, double rhog, double de,
            double cg, double hf) {
  const double Cs = rhow * W * cs;
  const double Cg = rhog * de * cg;
  const double C = Cs + Cg;
  if (U <= 0) return U / C;           // all water frozen
  const double AL = U / (rhow * hf);  // water depth that U could melt
  if (W > AL) return T0;              // isothermal pack at the melting point
  return (U - W * rhow * hf) / C;     // all snow melted: the surplus warms the layer
}
