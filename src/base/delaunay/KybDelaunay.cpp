#include "KybDelaunay.h"

#include "LineSegment2d.h"
#include "delaunay_data.h"
#include "kyb_translator.h"

#include <algorithm>
#include <cmath>

namespace Kyb
{
Delaunay::Delaunay() : m_data(new DelaunayData) {}

Delaunay::~Delaunay()
{
  delete m_data;
}

void Delaunay::setData(const std::vector<BaVec2d<double>>& points, const std::vector<std::pair<int, int>>& segments)
{
  m_data->reset();
  for (const BaVec2d<double>& p : points)
    m_data->addPoint(p.x, p.y);
  for (const auto& [a, b] : segments)
    m_data->addSegment(a, b);
}

bool Delaunay::compute()
{
  // The predicates have no sign for NaN or infinity; such a point would send
  // the walks astray.
  const bool finite = std::all_of(m_data->vertices.begin(), m_data->vertices.end(),
                                  [](const MeshVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); });
  if (!finite)
    return false;
  m_data->triangulate();
  if (!m_data->hasTriangleRecords())
    return false;
  if (m_data->segments.empty() || !m_data->hasLiveTriangle())
    return true;
  try
  {
    m_data->insertSegments();
    m_data->carve();
  }
  catch (const AlgorithmError&)
  {
    return false;
  }
  return true;
}

void Delaunay::getData(std::vector<BaVec2d<double>>* points, std::vector<Triangle>* triangles) const
{
  const StructVector<MeshVertex>& vertices = m_data->vertices;
  points->resize(vertices.size());
  for (uint32_t i = 0; i < vertices.size(); ++i)
    (*points)[i] = BaVec2d<double>(vertices[i].x, vertices[i].y);
  triangles->clear();
  triangles->reserve(m_data->triangles.size());
  for (uint32_t t = 1; t < m_data->triangles.size(); ++t)
  {
    const int32_t* v = m_data->triangles[t].vertex;
    if (v[0] >= 0 && v[1] >= 0 && v[2] >= 0)
      triangles->push_back({{v[0], v[1], v[2]}});
  }
}

// A segment with an index outside the point list intersects nothing, as
// compute ignores it.
bool Delaunay::intersectsBoundary() const
{
  const StructVector<SegmentEnds>& segments = m_data->segments;
  const int n = int(m_data->vertices.size());
  const auto valid = [n](const SegmentEnds& s) { return s.first >= 0 && s.first < n && s.second >= 0 && s.second < n; };
  const auto lineSegment = [this](const SegmentEnds& s) {
    const MeshVertex &a = m_data->vertices[s.first], &b = m_data->vertices[s.second];
    return LineSegment2d(BaVec2d<double>(a.x, a.y), BaVec2d<double>(b.x, b.y));
  };
  for (uint32_t i = 0; i < segments.size(); ++i)
  {
    const SegmentEnds& si = segments[i];
    if (!valid(si))
      continue;
    const LineSegment2d first = lineSegment(si);
    for (uint32_t j = i + 1; j < segments.size(); ++j)
    {
      const SegmentEnds& sj = segments[j];
      if (!valid(sj) || si.first == sj.first || si.first == sj.second || si.second == sj.first ||
          si.second == sj.second)
        continue;
      if (first.overlap(lineSegment(sj)))
        return true;
    }
  }
  return false;
}

void Delaunay::InitLibrary()
{
  installTranslator("KybDelaunay");
}

} // namespace Kyb
