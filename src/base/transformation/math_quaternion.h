#pragma once

#include "transformation_global.h"

#include "math_transformation.h"

namespace Kyb
{
// Rotation as a quaternion x*i + y*j + z*k + w, with the matrix and angle
// conventions of Transformation: the quaternion of angle a about an axis turns
// points by -a about it.
class KYBTRANSFORMATION_EXPORT Quaternion
{
public:
  Quaternion() = default;
  Quaternion(double xValue, double yValue, double zValue, double wValue) : x(xValue), y(yValue), z(zValue), w(wValue) {}
  Quaternion(const BaVec3d<double>& axis, double angle);
  Quaternion(const BaVec3d<double>& angles, Transformation::RotationOrder_t order);
  explicit Quaternion(const Transformation& transformation);

  void buildFromAxisAngle(BaVec3d<double> axis, double angle);
  // An order outside the six values keeps the previous values.
  void buildFromAngles(const BaVec3d<double>& angles, Transformation::RotationOrder_t order);
  void buildFromTransformation(const Transformation& transformation);

  double getLength() const;
  double getLengthSqr() const { return dot(*this); }
  double dot(const Quaternion& other) const { return x * other.x + y * other.y + z * other.z + w * other.w; }
  BaVec3d<double> getAxis() const { return {x, y, z}; }
  Quaternion getConjugate() const { return {-x, -y, -z, w}; }
  // (0, 0, 0, 0) for a quaternion too short to invert.
  Quaternion getInverse() const;
  Transformation getTransformation() const;
  BaVec3d<double> getAngles(Transformation::RotationOrder_t order) const;
  // The given angles brought into the canonical ranges of the order.
  static BaVec3d<double> getQuaternionAngles(const BaVec3d<double>& angles, Transformation::RotationOrder_t order);
  BaVec3d<double> rotate(const BaVec3d<double>& v) const;
  // True for a quaternion too short to stand for a rotation.
  bool isNull() const;

  void normalize();
  void conjugate();
  void invert();

  Quaternion operator+(const Quaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  Quaternion operator-(const Quaternion& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  Quaternion operator-() const { return {-x, -y, -z, -w}; }
  // Hamilton product this (x) other.
  Quaternion operator*(const Quaternion& o) const
  {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Quaternion operator*(double f) const { return {x * f, y * f, z * f, w * f}; }
  Quaternion operator/(double f) const { return {x / f, y / f, z / f, w / f}; }
  Quaternion& operator+=(const Quaternion& o) { return *this = *this + o; }
  Quaternion& operator-=(const Quaternion& o) { return *this = *this - o; }
  Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }
  Quaternion& operator*=(double f) { return *this = *this * f; }
  Quaternion& operator/=(double f) { return *this = *this / f; }
  // Equal within 1e-6 per component.
  bool operator==(const Quaternion& o) const;
  bool operator!=(const Quaternion& o) const { return !(*this == o); }

  static Quaternion nlerp(const Quaternion& a, double t, const Quaternion& b, bool shortest);
  static Quaternion slerp(const Quaternion& a, double t, const Quaternion& b, bool shortest);

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;
};

} // namespace Kyb
