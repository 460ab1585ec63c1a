#include "KybCALCoordSystem.h"

#include "kyb_error.h"

#include <utility>

namespace Kyb::Cal
{
void CoordSystem::swap(CoordSystem& other)
{
  std::swap(m_type, other.m_type);
  std::swap(m_cs321, other.m_cs321);
  m_points.swap(other.m_points);
  std::swap(m_pointIdentThreshold, other.m_pointIdentThreshold);
}

CSPoint& CoordSystem::getPoint(int id)
{
  return const_cast<CSPoint&>(std::as_const(*this).getPoint(id));
}

const CSPoint& CoordSystem::getPoint(int id) const
{
  const auto it = m_points.find(id);
  if (it == m_points.end())
    KYB_PROG_ERROR("Point does not exist");
  return it->second;
}

// The only way in: an id therefore occurs at most once.
CSPoint& CoordSystem::createPoint(int id, const BaVec3d<double>& nominal, const BaVec3d<double>& weights)
{
  auto it = m_points.find(id);
  if (it == m_points.end())
    it = m_points.emplace(id, CSPoint());
  it->second = CSPoint{nominal, weights, BaVec3d<double>()};
  return it->second;
}

void CoordSystem::deletePoint(int id)
{
  const auto it = m_points.find(id);
  if (it == m_points.end())
    KYB_PROG_ERROR("Point does not exist");
  m_points.erase(it);
}

void CoordSystem::deletePoint(PointContainer::iterator it)
{
  m_points.erase(it);
}

void CoordSystem::changePointId(int oldId, int newId)
{
  if (oldId == newId)
    return;
  const auto it = m_points.find(oldId);
  if (it == m_points.end())
    KYB_PROG_ERROR("Point does not exist");
  changePointId(it, newId);
}

void CoordSystem::changePointId(PointContainer::iterator it, int newId)
{
  if (it->first == newId)
    return;
  const CSPoint point = it->second;
  createPoint(newId, point.nominal, point.weights).deviation = point.deviation;
  m_points.erase(it);
}

} // namespace Kyb::Cal
