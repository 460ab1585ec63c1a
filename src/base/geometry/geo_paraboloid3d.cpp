#include "geo_paraboloid3d.h"

#include "KybEquation.h"
#include "Line3d.h"
#include "PagedVector.h"
#include "Plane3d.h"
#include "geo_circle_fit.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_struct_vector.h"

#include <cmath>
#include <cstring>

namespace Kyb
{
namespace
{
constexpr double NO_LIMIT = 1.7976931348623157e308;
constexpr unsigned int MIN_POINTS_WITH_DIRECTION = 7;
constexpr std::uint32_t RAW_SIZE = 22 * 8;

template <class Points>
std::vector<BaVec3d<double>> positions(const Points& points)
{
  return std::vector<BaVec3d<double>>(points.begin(), points.end());
}

double distanceFromZAxis(const BaVec3d<double>& p)
{
  return std::sqrt(p.x * p.x + p.y * p.y);
}

// The stored record: 16 matrix values row by row, then a to f.
void assignRecord(const double (&values)[22], Paraboloid3d* paraboloid)
{
  double matrix[4][4];
  std::memcpy(matrix, values, sizeof matrix);
  paraboloid->setTransformation(Transformation(matrix));
  paraboloid->setCoefficients(values + 16);
}
} // namespace

Paraboloid3d::Paraboloid3d(double a, double b, double c, double d, double e, double f)
    : m_coefficients{a, b, c, d, e, f}
{
  m_transformation.set(BaVec3d<double>(0, 0, 0), BaVec3d<double>(0, 0, 0), 1.0);
}

void Paraboloid3d::setCoefficients(const double* coefficients)
{
  std::memcpy(m_coefficients, coefficients, sizeof m_coefficients);
}

double Paraboloid3d::compute(double x, double y) const
{
  const double* k = m_coefficients;
  return k[0] * x * x + k[1] * y * y + k[2] * x * y + k[3] * x + k[4] * y + k[5];
}

double Paraboloid3d::distance(const BaVec3d<double>& p) const
{
  const BaVec3d<double> local = m_transformation.transformPoint(p);
  return (local.z - compute(local.x, local.y)) * m_sign;
}

double Paraboloid3d::distance(const BaVec3d<double>& p, BaVec3d<double>* foot) const
{
  const BaVec3d<double> local = m_transformation.transformPoint(p);
  const double height = compute(local.x, local.y);
  *foot = m_transformation.inverse().transformPoint(BaVec3d<double>(local.x, local.y, height));
  return (local.z - height) * m_sign;
}

void Paraboloid3d::invertSurface()
{
  m_transformation.append(Transformation(BaVec3d<double>(0, 0, 0), BaVec3d<double>(M_PI, 0, 0), 1.0));
  for (int i : {0, 1, 3, 5})
    m_coefficients[i] = -m_coefficients[i];
}

bool Paraboloid3d::intersect(const Line3d& line, BaVec3d<double>* first, BaVec3d<double>* second,
                             double maximumRadius) const
{
  // The direction goes through the same linear part as points, scale and
  // mirrors included.
  const BaVec3d<double> p = m_transformation.transformPoint(line.getPoint());
  const BaVec3d<double> d = m_transformation.transformPoint(line.getPoint() + line.getDirection()) - p;
  const double* k = m_coefficients;
  const double c2 = k[0] * d.x * d.x + k[1] * d.y * d.y + k[2] * d.x * d.y;
  const double c1 =
      2 * k[0] * p.x * d.x + 2 * k[1] * p.y * d.y + k[2] * (p.x * d.y + p.y * d.x) + k[3] * d.x + k[4] * d.y - d.z;
  const double c0 = compute(p.x, p.y) - p.z;
  BaVec3d<double> one, two;
  if (std::fabs(c2) <= 1e-12)
  {
    if (std::fabs(c1) <= 1e-12)
      return false;
    one = two = p + d * (-c0 / c1);
  }
  else
  {
    const double half = c1 / c2 / 2.0;
    const double disc = half * half - c0 / c2;
    if (disc < 0.0)
      return false;
    one = p + d * (-half + std::sqrt(disc));
    two = p + d * (-half - std::sqrt(disc));
  }
  if (maximumRadius != NO_LIMIT)
  {
    const bool firstOutside = distanceFromZAxis(one) > maximumRadius;
    const bool secondOutside = distanceFromZAxis(two) > maximumRadius;
    if (firstOutside && secondOutside)
      return false;
    if (firstOutside)
      one = two;
    else if (secondOutside)
      two = one;
  }
  const Transformation toGlobal = m_transformation.inverse();
  *first = toGlobal.transformPoint(one);
  *second = toGlobal.transformPoint(two);
  return true;
}

template <class Points>
double Paraboloid3d::fitInFrame(const Points& points, const Transformation& transformation)
{
  const unsigned int count = unsigned(points.size());
  EQN::EquationAdjustTemplate<6> equation;
  for (unsigned int i = 0; i < count; ++i)
  {
    const BaVec3d<double> p = transformation.transformPoint(points[i]);
    const double row[6] = {p.x * p.x, p.y * p.y, p.x * p.y, p.x, p.y, 1.0};
    equation.setObservation(row, p.z, 1.0);
  }
  if (count == 0 || !equation.solve())
    return -1.0;
  Paraboloid3d fitted(*this);
  fitted.m_transformation = transformation;
  for (unsigned int i = 0; i < 6; ++i)
    fitted.m_coefficients[i] = equation.getXValue(i);
  double residual = 0.0;
  for (unsigned int i = 0; i < count; ++i)
  {
    const BaVec3d<double> p = transformation.transformPoint(points[i]);
    residual += std::fabs(p.z - fitted.compute(p.x, p.y));
  }
  *this = fitted;
  return residual / count;
}

double Paraboloid3d::adjust(const std::vector<BaVec3d<double>>& points, const Transformation& transformation)
{
  return fitInFrame(points, transformation);
}

double Paraboloid3d::adjust(const StructVector<BaVec3d<double>>& points, const Transformation& transformation)
{
  return fitInFrame(points, transformation);
}

double Paraboloid3d::adjust(const PagedVector<BaVec3d<double>>& points, const Transformation& transformation)
{
  return fitInFrame(points, transformation);
}

double Paraboloid3d::adjust(const std::vector<BaVec3d<double>>& points, const BaVec3d<double>& direction)
{
  if (points.size() < MIN_POINTS_WITH_DIRECTION)
    return -1.0;
  BaVec3d<double> centroid;
  for (const BaVec3d<double>& p : points)
    centroid += p;
  centroid *= 1.0 / points.size();
  Plane3d plane;
  if (Geometry::fitBestPlane(points, &plane) < 0.0)
    return -1.0;
  Transformation frame;
  if (!frame.compute3d2dTransformation(plane, direction, centroid))
    return -1.0;
  return fitInFrame(points, frame);
}

double Paraboloid3d::adjust(const std::vector<BaPoint3d<double>>& points, const BaVec3d<double>& direction)
{
  return adjust(positions(points), direction);
}

void Paraboloid3d::loadOldStructure(IO::InStream* stream)
{
  unsigned char raw[RAW_SIZE];
  stream->readData(raw, RAW_SIZE);
  double values[22];
  for (unsigned int i = 0; i < 22; ++i)
  {
    std::uint64_t bits = 0;
    for (unsigned int byte = 0; byte < 8; ++byte)
      bits |= std::uint64_t(raw[8 * i + byte]) << (8 * byte);
    std::memcpy(&values[i], &bits, sizeof bits);
  }
  assignRecord(values, this);
  m_sign = 1.0;
}

namespace IO
{
void writeParaboloid3d(OutStream& stream, const Paraboloid3d& paraboloid)
{
  for (unsigned int row = 0; row < 4; ++row)
    for (unsigned int column = 0; column < 4; ++column)
      stream.writeDouble(paraboloid.getTransformation().getMatrix(column, row));
  for (unsigned int i = 0; i < 6; ++i)
    stream.writeDouble(paraboloid.getCoefficients()[i]);
}

void readParaboloid3d(InStream& stream, Paraboloid3d* paraboloid)
{
  double values[22];
  for (double& value : values)
    stream.readDouble(&value);
  assignRecord(values, paraboloid);
}
} // namespace IO

} // namespace Kyb
