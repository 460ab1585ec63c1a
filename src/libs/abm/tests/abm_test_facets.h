#pragma once

#include "../abm_facets.h"

namespace AbmTest
{
// A square facet of the given size with its corner P0 at (x0, y0).
inline Kyb::ABM::Facet squareFacet(double x0, double y0, double size)
{
  Kyb::ABM::Facet f;
  f[0] = {x0, y0};
  f[1] = {x0 + size, y0};
  f[2] = {x0 + size, y0 + size};
  f[3] = {x0, y0 + size};
  return f;
}

// w x h useable square facets, the first with P0 at (x0, y0), laid at step.
inline Kyb::ABM::Facets squareGrid(unsigned int w, unsigned int h, double x0, double y0, double size, double step)
{
  Kyb::ABM::Facets grid(w, h);
  for (unsigned int y = 0; y < h; ++y)
    for (unsigned int x = 0; x < w; ++x)
    {
      grid(y, x) = squareFacet(x0 + x * step, y0 + y * step, size);
      grid(y, x).setUseable(true);
    }
  return grid;
}
} // namespace AbmTest
