#pragma once

#include "BaVec2d.h"
#include "delaunay_global.h"

#include <utility>
#include <vector>

namespace Kyb
{
class DelaunayData;

// Delaunay triangulation of points in the plane, optionally constrained by
// segments between pairs of them; with segments, the triangles outside the
// region they close off are removed. No point is ever added: triangles refer
// to the input list by index.
class KYBDELAUNAY_EXPORT Delaunay
{
public:
  // Vertex indices into the point list, counter-clockwise.
  struct Triangle
  {
    int vertex[3];
  };

  Delaunay();
  ~Delaunay();
  Delaunay(const Delaunay&) = delete;
  Delaunay& operator=(const Delaunay&) = delete;

  // Starts over with these points and segments (index pairs, stored unchecked).
  void setData(const std::vector<BaVec2d<double>>& points, const std::vector<std::pair<int, int>>& segments);
  // Once per setData. False with fewer than two points, with a coordinate that
  // is not finite, and when segments cross each other.
  bool compute();
  void getData(std::vector<BaVec2d<double>>* points, std::vector<Triangle>* triangles) const;
  // True when two input segments without a common end-point index overlap.
  bool intersectsBoundary() const;

  static void InitLibrary();

private:
  DelaunayData* m_data;
};

} // namespace Kyb
