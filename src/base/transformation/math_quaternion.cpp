#include "math_quaternion.h"

#include <algorithm>
#include <cmath>

namespace Kyb
{
namespace
{
constexpr double MIN_LENGTH = 0.0001;
constexpr double MIN_LENGTH_SQR = 0.0001;
constexpr double EQUAL_TOLERANCE = 0.000001;
// The single-precision value of 1e-4: below it slerp keeps a.
constexpr double SLERP_MIN_ANGLE = 9.999999747378752e-05;
} // namespace

Quaternion::Quaternion(const BaVec3d<double>& axis, double angle)
{
  buildFromAxisAngle(axis, angle);
}

Quaternion::Quaternion(const BaVec3d<double>& angles, Transformation::RotationOrder_t order)
{
  buildFromAngles(angles, order);
}

Quaternion::Quaternion(const Transformation& transformation)
{
  buildFromTransformation(transformation);
}

void Quaternion::buildFromAxisAngle(BaVec3d<double> axis, double angle)
{
  const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  if (length > 1e-50)
    axis = {axis.x / length, axis.y / length, axis.z / length};
  const double s = std::sin(angle / 2.0);
  x = axis.x * s;
  y = axis.y * s;
  z = axis.z * s;
  w = std::cos(angle / 2.0);
}

void Quaternion::buildFromAngles(const BaVec3d<double>& angles, Transformation::RotationOrder_t order)
{
  const Quaternion qx(BaVec3d<double>(1, 0, 0), angles.x);
  const Quaternion qy(BaVec3d<double>(0, 1, 0), angles.y);
  const Quaternion qz(BaVec3d<double>(0, 0, 1), angles.z);
  switch (order)
  {
  case Transformation::ORDER_XYZ:
    *this = (qx * qy) * qz;
    break;
  case Transformation::ORDER_XZY:
    *this = (qx * qz) * qy;
    break;
  case Transformation::ORDER_YXZ:
    *this = (qy * qx) * qz;
    break;
  case Transformation::ORDER_YZX:
    *this = (qy * qz) * qx;
    break;
  case Transformation::ORDER_ZXY:
    *this = (qz * qx) * qy;
    break;
  case Transformation::ORDER_ZYX:
    *this = (qz * qy) * qx;
    break;
  }
}

void Quaternion::buildFromTransformation(const Transformation& transformation)
{
  buildFromAngles(transformation.getAngles(Transformation::ORDER_XYZ), Transformation::ORDER_XYZ);
}

double Quaternion::getLength() const
{
  return std::sqrt(getLengthSqr());
}

Quaternion Quaternion::getInverse() const
{
  const double s = getLengthSqr();
  if (s > MIN_LENGTH_SQR)
    return getConjugate() / s;
  return {0.0, 0.0, 0.0, 0.0};
}

Transformation Quaternion::getTransformation() const
{
  const double rows[4][4] = {
      {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0},
      {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0},
      {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0},
      {0, 0, 0, 1},
  };
  return Transformation(rows);
}

BaVec3d<double> Quaternion::getAngles(Transformation::RotationOrder_t order) const
{
  return getTransformation().getAngles(order);
}

BaVec3d<double> Quaternion::getQuaternionAngles(const BaVec3d<double>& angles, Transformation::RotationOrder_t order)
{
  return Quaternion(angles, order).getAngles(order);
}

BaVec3d<double> Quaternion::rotate(const BaVec3d<double>& v) const
{
  const Quaternion r = getInverse();
  return ((r * Quaternion(v.x, v.y, v.z, 0.0)) * r.getConjugate()).getAxis();
}

bool Quaternion::isNull() const
{
  return getLengthSqr() <= MIN_LENGTH_SQR;
}

void Quaternion::normalize()
{
  const double length = getLength();
  if (length > MIN_LENGTH)
    *this /= length;
}

void Quaternion::conjugate()
{
  *this = getConjugate();
}

void Quaternion::invert()
{
  if (getLengthSqr() > MIN_LENGTH_SQR)
    *this = getInverse();
}

bool Quaternion::operator==(const Quaternion& o) const
{
  return std::abs(x - o.x) <= EQUAL_TOLERANCE && std::abs(y - o.y) <= EQUAL_TOLERANCE &&
         std::abs(z - o.z) <= EQUAL_TOLERANCE && std::abs(w - o.w) <= EQUAL_TOLERANCE;
}

Quaternion Quaternion::nlerp(const Quaternion& a, double t, const Quaternion& b, bool shortest)
{
  const Quaternion end = (shortest && a.dot(b) < 0.0) ? -b : b;
  Quaternion result = a + (end - a) * t;
  result.normalize();
  return result;
}

Quaternion Quaternion::slerp(const Quaternion& a, double t, const Quaternion& b, bool shortest)
{
  // Rounding can push the dot product of unit quaternions past 1.
  const double d = std::clamp(a.dot(b), -1.0, 1.0);
  const double theta = std::acos(d);
  if (std::abs(theta) < SLERP_MIN_ANGLE)
    return a;
  const double k0 = std::sin((1.0 - t) * theta) / std::sin(theta);
  const double k1 = std::sin(t * theta) / std::sin(theta);
  if (d < 0.0 && shortest)
  {
    Quaternion result = a * -k0 + b * k1;
    result.normalize();
    return result;
  }
  return a * k0 + b * k1;
}

} // namespace Kyb
