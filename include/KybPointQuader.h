#pragma once

// A uniform grid of cubic cells over a 3D box that indexes the caller's
// elements by position, so that the elements near a point are found by
// visiting a few cells. The grid keeps pointers to the elements; it neither
// copies nor owns them, and they must stay in place while the grid is used.
//
// Access is a policy with one static operation, `position(const T&)`, giving
// the element's position as a BaVec3d<double>.

#include "BaVec3d.h"
#include "kyb_error.h"
#include "kyb_struct_vector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace Kyb
{

template <class T, class Access>
class PointQuader
{
public:
  // Above this many cells the cells are enlarged.
  static constexpr double MAX_CELLS = 5000000.0;

  PointQuader() = default;
  PointQuader(const PointQuader&) = delete;
  PointQuader& operator=(const PointQuader&) = delete;
  ~PointQuader() = default;

  // The corners of the positions of the range; false (corners untouched) for
  // an empty range.
  template <class Iterator>
  static bool computeBox(Iterator first, Iterator last, BaVec3d<double>& min, BaVec3d<double>& max)
  {
    if (first == last)
      return false;
    BaVec3d<double> low = Access::position(*first);
    BaVec3d<double> high = low;
    for (++first; first != last; ++first)
    {
      const BaVec3d<double> p = Access::position(*first);
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    min = low;
    max = high;
    return true;
  }

  // Starts over with a new box; the grid is empty afterwards.
  void reset(double cellSize, const BaVec3d<double>& min, const BaVec3d<double>& max)
  {
    m_min = min;
    m_max = max;
    init(cellSize);
  }

  // Fixes the cell size (enlarged by 10 % steps while the grid would have more
  // than MAX_CELLS cells) and empties every cell.
  void init(double cellSize)
  {
    const BaVec3d<double> d = m_max - m_min;
    const double diagonal = d.length();
    // The negated test also refuses a box of non-finite corners.
    if (!(diagonal >= 1e-50) || !std::isfinite(diagonal))
      throw ProgError("Kyb::PointQuader<struct std::pair<int const ,class Kyb::Cal::ObjectPoint>,class "
                      "Kyb::Cal::ErrorIdentNS::PointAccess>::init",
                      "KybPointQuader", 295, "Box ist zu klein");
    if (!(cellSize / diagonal >= 1e-10))
      throw ProgError("Kyb::PointQuader<struct std::pair<int const ,class Kyb::Cal::ObjectPoint>,class "
                      "Kyb::Cal::ErrorIdentNS::PointAccess>::init",
                      "KybPointQuader", 299, "length ist zu klein");
    double s = cellSize;
    // Terminates: s grows geometrically and diagonal / s is bounded below 1e10.
    while ((d.x / s + 1.0) * (d.y / s + 1.0) * (d.z / s + 1.0) > MAX_CELLS)
      s *= 1.1;
    m_cellSize = s;
    m_nx = static_cast<int>(d.x / s + 1.0);
    m_ny = static_cast<int>(d.y / s + 1.0);
    m_nz = static_cast<int>(d.z / s + 1.0);
    m_cellCount = static_cast<unsigned int>(m_nx) * static_cast<unsigned int>(m_ny) * static_cast<unsigned int>(m_nz);
    try
    {
      m_nextItem.resize(0);
      m_items.resize(0);
      m_cellHeads.resize(0);
      m_cellHeads.resize(m_cellCount, -1);
    }
    catch (const std::bad_alloc&)
    {
      release();
      throw;
    }
  }

  // Indexes every element of the range. An element outside the box goes to
  // the nearest border cell, where every query sphere that reaches the box
  // meets it.
  template <class Iterator>
  void insert(Iterator first, Iterator last)
  {
    if (m_cellCount == 0)
      KYB_PROG_ERROR("grid without cells");
    try
    {
      for (; first != last; ++first)
      {
        T* element = &*first;
        const int cell = clampedCellIndex(Access::position(*element));
        const int index = static_cast<int>(m_items.size());
        m_items.push_back(element);
        m_nextItem.push_back(m_cellHeads[static_cast<unsigned int>(cell)]);
        m_cellHeads[static_cast<unsigned int>(cell)] = index;
      }
    }
    catch (const std::bad_alloc&)
    {
      release();
      throw;
    }
  }

  // The linear cell index, -1 outside the grid.
  int getCellIndex(const BaVec3d<double>& p) const
  {
    const double fx = std::trunc((p.x - m_min.x) / m_cellSize);
    const double fy = std::trunc((p.y - m_min.y) / m_cellSize);
    const double fz = std::trunc((p.z - m_min.z) / m_cellSize);
    if (!(fx >= 0 && fx < m_nx && fy >= 0 && fy < m_ny && fz >= 0 && fz < m_nz))
      return -1;
    return linearIndex(static_cast<int>(fx), static_cast<int>(fy), static_cast<int>(fz));
  }

  // The cell index ranges that cover the sphere, clamped to the grid; a sphere
  // wholly outside gives a minimum above its maximum on some axis.
  void getCellRange(const BaVec3d<double>& p, double radius, int& ixMin, int& iyMin, int& izMin, int& ixMax, int& iyMax,
                    int& izMax) const
  {
    ixMin = lowerIndex(p.x - m_min.x - radius, m_nx);
    iyMin = lowerIndex(p.y - m_min.y - radius, m_ny);
    izMin = lowerIndex(p.z - m_min.z - radius, m_nz);
    ixMax = upperIndex(p.x - m_min.x + radius, m_nx);
    iyMax = upperIndex(p.y - m_min.y + radius, m_ny);
    izMax = upperIndex(p.z - m_min.z + radius, m_nz);
  }

  // Indices into the inserted elements of those strictly nearer than the
  // radius, nearest first; equal distances keep the order they were met in.
  std::vector<int> findNeighbours(const BaVec3d<double>& p, double radius) const
  {
    std::vector<std::pair<double, int>> found;
    if (m_cellCount == 0)
      return {};
    int ixMin, iyMin, izMin, ixMax, iyMax, izMax;
    getCellRange(p, radius, ixMin, iyMin, izMin, ixMax, iyMax, izMax);
    const double radiusSquared = radius * radius;
    for (int ix = ixMin; ix <= ixMax; ++ix)
      for (int iy = iyMin; iy <= iyMax; ++iy)
        for (int iz = izMin; iz <= izMax; ++iz)
          for (int i = m_cellHeads[static_cast<unsigned int>(linearIndex(ix, iy, iz))]; i >= 0;
               i = m_nextItem[static_cast<unsigned int>(i)])
          {
            const double d2 = (Access::position(*m_items[static_cast<unsigned int>(i)]) - p).lengthSquared();
            if (d2 < radiusSquared)
              found.emplace_back(d2, i);
          }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> indices;
    indices.reserve(found.size());
    for (const auto& entry : found)
      indices.push_back(entry.second);
    return indices;
  }

  T* getItem(int index) const { return m_items[static_cast<unsigned int>(index)]; }
  unsigned int numberOfItems() const { return m_items.size(); }
  double getCellSize() const { return m_cellSize; }
  unsigned int numberOfCells() const { return m_cellCount; }
  int getNX() const { return m_nx; }
  int getNY() const { return m_ny; }
  int getNZ() const { return m_nz; }
  const BaVec3d<double>& getMin() const { return m_min; }
  const BaVec3d<double>& getMax() const { return m_max; }

private:
  int linearIndex(int ix, int iy, int iz) const { return (ix * m_ny + iy) * m_nz + iz; }

  // Cell coordinate along one axis, truncated toward zero, not yet clamped.
  double axisCell(double offset) const { return std::trunc(offset / m_cellSize); }

  // Clamped in doubles first, so that far-away points convert safely to int.
  int lowerIndex(double offset, int count) const
  {
    const double f = axisCell(offset);
    if (!(f >= 0.0))
      return 0;
    return f > count ? count : static_cast<int>(f);
  }
  int upperIndex(double offset, int count) const
  {
    const double f = axisCell(offset);
    if (!(f < count))
      return count - 1;
    return f < -1.0 ? -1 : static_cast<int>(f);
  }
  int clampedAxis(double offset, int count) const
  {
    const double f = axisCell(offset);
    if (!(f >= 0.0))
      return 0;
    return f >= count ? count - 1 : static_cast<int>(f);
  }
  int clampedCellIndex(const BaVec3d<double>& p) const
  {
    return linearIndex(clampedAxis(p.x - m_min.x, m_nx), clampedAxis(p.y - m_min.y, m_ny),
                       clampedAxis(p.z - m_min.z, m_nz));
  }

  void release()
  {
    m_cellHeads.adjustCapacity(-static_cast<int64_t>(m_cellHeads.capacity()));
    m_nextItem.adjustCapacity(-static_cast<int64_t>(m_nextItem.capacity()));
    m_items.adjustCapacity(-static_cast<int64_t>(m_items.capacity()));
    m_cellCount = 0;
    m_nx = m_ny = m_nz = 0;
  }

  BaVec3d<double> m_min{DBL_MAX, DBL_MAX, DBL_MAX};
  BaVec3d<double> m_max{-DBL_MAX, -DBL_MAX, -DBL_MAX};
  double m_cellSize = 0.0;
  unsigned int m_cellCount = 0;
  int m_nx = 0;
  int m_ny = 0;
  int m_nz = 0;
  StructVector<int> m_cellHeads;
  StructVector<int> m_nextItem;
  StructVector<T*> m_items;
};

} // namespace Kyb
