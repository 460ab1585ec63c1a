#include "KybCALAdapter.h"
#include "KybCALCalibration.h"

#include "kyb_error.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace Kyb::Cal
{
namespace
{
// The numeric library's equality against zero.
bool isZero(double value)
{
  return std::abs(value) <= 1e-50;
}

double determinant(const BaVec3d<double>& a, const BaVec3d<double>& b, const BaVec3d<double>& c)
{
  return a.dot(b.cross(c));
}
} // namespace

Adapter::Adapter(AdapterType_t type, int id1, int id2, int id3, int resultId, const BaVec3d<double>& p1,
                 const BaVec3d<double>& p2, const BaVec3d<double>& p3, const BaVec3d<double>& result, double value)
    : pointIds{id1, id2, id3},
      resultId(resultId),
      value(value),
      m_type(type),
      m_points{p1, p2, p3},
      m_result(result)
{
  computeParameter();
}

Adapter::Adapter(AdapterType_t type, int id1, int id2, int resultId, const BaVec3d<double>& p1,
                 const BaVec3d<double>& p2, const BaVec3d<double>& result, double value)
    : pointIds{id1, id2, -1},
      resultId(resultId),
      value(value),
      m_type(type),
      m_points{p1, p2, BaVec3d<double>()},
      m_result(result)
{
  if (type != POINTS_2)
    KYB_PROG_ERROR("Used 2-Point-Adapter initialisation with 3-Point-Adapter type");
  computeParameter();
}

Adapter::Adapter(const Adapter& other)
    : pointIds{other.pointIds[0], other.pointIds[1], other.pointIds[2]},
      resultId(other.resultId),
      first(other.first),
      unused(other.unused),
      value(other.value),
      m_type(other.m_type),
      m_points{other.m_points[0], other.m_points[1], other.m_points[2]},
      m_result(other.m_result),
      m_parameters{other.m_parameters[0], other.m_parameters[1], other.m_parameters[2]}
{}

// The calibration link and the creation number stay: they belong to this object.
Adapter& Adapter::operator=(const Adapter& other)
{
  std::copy(std::begin(other.pointIds), std::end(other.pointIds), pointIds);
  resultId = other.resultId;
  first = other.first;
  unused = other.unused;
  value = other.value;
  m_type = other.m_type;
  std::copy(std::begin(other.m_points), std::end(other.m_points), m_points);
  m_result = other.m_result;
  std::copy(std::begin(other.m_parameters), std::end(other.m_parameters), m_parameters);
  return *this;
}

Adapter::~Adapter()
{
  removeCalibration();
}

void Adapter::setParameter(AdapterType_t type, const BaVec3d<double>& p1, const BaVec3d<double>& p2,
                           const BaVec3d<double>& p3, const BaVec3d<double>& result)
{
  m_type = type;
  m_points[0] = p1;
  m_points[1] = p2;
  m_points[2] = p3;
  m_result = result;
  computeParameter();
}

void Adapter::setParameter(AdapterType_t type, const BaVec3d<double>& p1, const BaVec3d<double>& p2,
                           const BaVec3d<double>& result)
{
  if (type != POINTS_2)
    KYB_PROG_ERROR("Used 2-Point-Adapter setParameter with 3-Point-Adapter type");
  m_type = POINTS_2;
  m_points[0] = p1;
  m_points[1] = p2;
  m_result = result;
  computeParameter();
}

void Adapter::computeParameter()
{
  if (m_type < 0)
    return;
  const BaVec3d<double> offset = m_result - m_points[0];
  if (m_type == PLANE)
  {
    // Cramer's rule for offset = u d1 + v d2 + w n.
    const BaVec3d<double> d1 = m_points[1] - m_points[0];
    const BaVec3d<double> d2 = m_points[2] - m_points[0];
    const BaVec3d<double> n = d1.cross(d2);
    const double det = determinant(d1, d2, n);
    if (isZero(det))
    {
      m_parameters[0] = m_parameters[1] = m_parameters[2] = 0.0;
      return;
    }
    m_parameters[0] = determinant(offset, d2, n) / det;
    m_parameters[1] = determinant(d1, offset, n) / det;
    m_parameters[2] = determinant(d1, d2, offset) / det;
    return;
  }
  // The result lies on the line of the first two marks: any axis along which
  // they differ gives its position.
  const BaVec3d<double> d = m_points[1] - m_points[0];
  const double along[3][2] = {{d.x, offset.x}, {d.y, offset.y}, {d.z, offset.z}};
  m_parameters[0] = 0.0;
  for (const auto& axis : along)
    if (!isZero(axis[0]))
    {
      m_parameters[0] = axis[1] / axis[0];
      return;
    }
}

BaPoint3d<double> Adapter::computePoint(const BaVec3d<double>& a, const BaVec3d<double>& b,
                                        const BaVec3d<double>& c) const
{
  if (m_type == POINTS_2)
    KYB_PROG_ERROR("This adapter is of type POINTS_2. Use computePoint with 2 Points instead");
  if (m_type != PLANE)
    return BaPoint3d<double>(a + (b - a) * m_parameters[0], resultId);
  const BaVec3d<double> d1 = b - a;
  const BaVec3d<double> d2 = c - a;
  const BaVec3d<double> n = d1.cross(d2);
  return BaPoint3d<double>(a + d1 * m_parameters[0] + d2 * m_parameters[1] + n * m_parameters[2], resultId);
}

BaPoint3d<double> Adapter::computePoint(const BaVec3d<double>& a, const BaVec3d<double>& b) const
{
  if (m_type == PLANE)
    KYB_PROG_ERROR("This adapter is of type PLANE. Use computePoint with 3 Points instead");
  return BaPoint3d<double>(a + (b - a) * m_parameters[0], resultId);
}

void Adapter::setCalibration(Calibration* calibration)
{
  if (!calibration->adapterExists(this))
  {
    if (m_calibration)
      KYB_PROG_ERROR("cal is already set");
    calibration->addAdapter(this);
    return;
  }
  if (!m_calibration)
    m_calibration = calibration;
  else if (m_calibration != calibration)
    KYB_PROG_ERROR("cal is already set");
}

void Adapter::removeCalibration()
{
  Calibration* calibration = std::exchange(m_calibration, nullptr);
  if (calibration && calibration->adapterExists(this))
    calibration->releaseAdapter(this);
}

// ---------------------------------------------------------------------------
// Adapter operations of the calibration

bool Calibration::adapterExists(const Adapter* adapter) const
{
  return m_adapters.find(adapter) != m_adapters.end();
}

void Calibration::addAdapter(Adapter* adapter)
{
  m_adapters.insert(adapter);
  adapter->setCalibration(this);
}

void Calibration::releaseAdapter(Adapter* adapter)
{
  m_adapters.erase(adapter);
  while (Calibration* calibration = std::exchange(adapter->m_calibration, nullptr))
    calibration->m_adapters.erase(adapter);
}

} // namespace Kyb::Cal
