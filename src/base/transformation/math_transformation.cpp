#include "math_transformation.h"

#include "Box3d.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace Kyb
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 1;
constexpr std::uint32_t BLOCK_SIZE = 16 * sizeof(double);
constexpr double HALF_PI = std::numbers::pi / 2.0;

Transformation singleAxisRotation(double ax, double ay, double az)
{
  return Transformation(BaVec3d<double>(0.0, 0.0, 0.0), BaVec3d<double>(ax, ay, az), 1.0);
}
} // namespace

Transformation::Transformation()
{
  set(BaVec3d<double>(0.0, 0.0, 0.0), BaVec3d<double>(0.0, 0.0, 0.0), 1.0);
}

Transformation::Transformation(const double matrix[4][4])
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m[4 * r + c] = matrix[r][c];
}

Transformation::Transformation(const BaVec3d<double>& translation, const BaVec3d<double>& angles, double scale)
{
  set(translation, angles, scale);
}

Transformation::Transformation(const BaVec3d<double>& scale) : Transformation()
{
  m[0] = scale.x;
  m[5] = scale.y;
  m[10] = scale.z;
}

Transformation Transformation::identity()
{
  return Transformation();
}

void Transformation::set(const BaVec3d<double>& translation, const BaVec3d<double>& angles, double scale)
{
  const double sx = std::sin(angles.x), cx = std::cos(angles.x);
  const double sy = std::sin(angles.y), cy = std::cos(angles.y);
  const double sz = std::sin(angles.z), cz = std::cos(angles.z);

  m[0] = cz * cy + sy * sx * sz;
  m[1] = cx * sz;
  m[2] = cy * sx * sz - cz * sy;
  m[3] = translation.x;
  m[4] = sy * sx * cz - cy * sz;
  m[5] = cz * cx;
  m[6] = cz * cy * sx + sz * sy;
  m[7] = translation.y;
  m[8] = sy * cx;
  m[9] = -sx;
  m[10] = cx * cy;
  m[11] = translation.z;
  m[12] = 0.0;
  m[13] = 0.0;
  m[14] = 0.0;
  m[15] = 1.0 / scale;
}

void Transformation::set(const BaVec3d<double>& translation, const BaVec3d<double>& angles, RotationOrder_t order,
                         double scale)
{
  const Transformation x = singleAxisRotation(angles.x, 0.0, 0.0);
  const Transformation y = singleAxisRotation(0.0, angles.y, 0.0);
  const Transformation z = singleAxisRotation(0.0, 0.0, angles.z);
  const Transformation* sequence[3] = {};
  switch (order)
  {
  case ORDER_XYZ:
    sequence[0] = &x, sequence[1] = &y, sequence[2] = &z;
    break;
  case ORDER_XZY:
    sequence[0] = &x, sequence[1] = &z, sequence[2] = &y;
    break;
  case ORDER_YXZ:
    sequence[0] = &y, sequence[1] = &x, sequence[2] = &z;
    break;
  case ORDER_YZX:
    sequence[0] = &y, sequence[1] = &z, sequence[2] = &x;
    break;
  case ORDER_ZXY:
    sequence[0] = &z, sequence[1] = &x, sequence[2] = &y;
    break;
  case ORDER_ZYX:
    sequence[0] = &z, sequence[1] = &y, sequence[2] = &x;
    break;
  }

  Transformation result;
  for (const Transformation* rotation : sequence)
    if (rotation)
      result.append(*rotation);
  result.m[3] = translation.x;
  result.m[7] = translation.y;
  result.m[11] = translation.z;
  result.m[15] = 1.0 / scale;
  *this = result;
}

double Transformation::getMatrix(unsigned int column, unsigned int row) const
{
  if (column > 3 || row > 3)
    KYB_PROG_ERROR("matrix index out of range");
  return m[column + 4 * row];
}

BaMatrix4x4<double> Transformation::getMatrix() const
{
  std::array<double, 16> rowByRow;
  std::copy(std::begin(m), std::end(m), rowByRow.begin());
  return BaMatrix4x4<double>(rowByRow);
}

void Transformation::getGLTransformation(double* out) const
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out[4 * c + r] = m[4 * r + c];
}

Transformation Transformation::getRotationMatrix() const
{
  Transformation result = *this;
  result.m[3] = result.m[7] = result.m[11] = 0.0;
  result.m[12] = result.m[13] = result.m[14] = 0.0;
  result.m[15] = 1.0;
  return result;
}

void Transformation::append(const Transformation& b)
{
  Transformation product;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      product.m[4 * r + c] = b.element(r, 0) * element(0, c) + b.element(r, 1) * element(1, c) +
                             b.element(r, 2) * element(2, c) + b.element(r, 3) * element(3, c);
  *this = product;
}

void Transformation::prepend(const Transformation& b)
{
  Transformation product = b;
  product.append(*this);
  *this = product;
}

Transformation Transformation::inverse() const
{
  Transformation result;
  const double w = m[15];
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
      result.m[4 * i + j] = element(j, i);
    result.m[4 * i + 3] = -(element(0, i) * m[3] + element(1, i) * m[7] + element(2, i) * m[11]) / w;
  }
  result.m[12] = result.m[13] = result.m[14] = 0.0;
  result.m[15] = 1.0 / w;
  return result;
}

Transformation Transformation::lerp(const Transformation& a, double t, const Transformation& b)
{
  Transformation result;
  for (int k = 0; k < 16; ++k)
    result.m[k] = (1.0 - t) * a.m[k] + t * b.m[k];
  return result;
}

Box3d Transformation::transformBox(const Box3d& box) const
{
  const double x0 = box.min.x, y0 = box.min.y, z0 = box.min.z;
  const double x1 = box.max.x, y1 = box.max.y, z1 = box.max.z;
  const BaVec3d<double> corners[8] = {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0},
                                      {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}};
  constexpr double big = std::numeric_limits<double>::max();
  BaVec3d<double> low(big, big, big), high(-big, -big, -big);
  for (const BaVec3d<double>& corner : corners)
  {
    const BaVec3d<double> p = transformPoint(corner);
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  return Box3d(low, high);
}

BaVec3d<double> Transformation::transformAngles(const BaVec3d<double>& angles) const
{
  Transformation result = inverse();
  result.append(Transformation(BaVec3d<double>(0.0, 0.0, 0.0), angles, 1.0));
  return result.getAngles();
}

BaVec3d<double> Transformation::getAngles(RotationOrder_t order) const
{
  auto M = [this](int r, int c) { return element(r, c); };
  switch (order)
  {
  case ORDER_XYZ:
  {
    const double k = M(2, 0);
    if (k >= 1.0)
      return {std::atan2(M(0, 1), M(1, 1)), HALF_PI, 0.0};
    if (k <= -1.0)
      return {-std::atan2(M(0, 1), M(1, 1)), -HALF_PI, 0.0};
    return {std::atan2(-M(2, 1), M(2, 2)), std::asin(k), std::atan2(-M(1, 0), M(0, 0))};
  }
  case ORDER_XZY:
  {
    const double k = M(1, 0);
    if (k >= 1.0)
      return {std::atan2(-M(0, 2), M(2, 2)), 0.0, -HALF_PI};
    if (k <= -1.0)
      return {std::atan2(M(0, 2), M(2, 2)), 0.0, HALF_PI};
    return {std::atan2(M(1, 2), M(1, 1)), std::atan2(M(2, 0), M(0, 0)), std::asin(-k)};
  }
  case ORDER_YXZ:
  {
    const double k = M(2, 1);
    if (k >= 1.0)
      return {-HALF_PI, std::atan2(-M(1, 0), M(0, 0)), 0.0};
    if (k <= -1.0)
      return {HALF_PI, std::atan2(M(1, 0), M(0, 0)), 0.0};
    return {std::asin(-k), std::atan2(M(2, 0), M(2, 2)), std::atan2(M(0, 1), M(1, 1))};
  }
  case ORDER_YZX:
  {
    const double k = M(0, 1);
    if (k >= 1.0)
      return {0.0, std::atan2(M(1, 2), M(2, 2)), HALF_PI};
    if (k <= -1.0)
      return {0.0, -std::atan2(M(1, 2), M(2, 2)), -HALF_PI};
    return {std::atan2(-M(2, 1), M(1, 1)), std::atan2(-M(0, 2), M(0, 0)), std::asin(k)};
  }
  case ORDER_ZXY:
  {
    const double k = M(1, 2);
    if (k >= 1.0)
      return {HALF_PI, 0.0, std::atan2(M(2, 0), M(0, 0))};
    if (k <= -1.0)
      return {-HALF_PI, 0.0, -std::atan2(M(2, 0), M(0, 0))};
    return {std::asin(k), std::atan2(-M(0, 2), M(2, 2)), std::atan2(-M(1, 0), M(1, 1))};
  }
  case ORDER_ZYX:
  {
    const double k = M(0, 2);
    if (k >= 1.0)
      return {0.0, -HALF_PI, std::atan2(-M(1, 0), -M(2, 0))};
    if (k <= -1.0)
      return {0.0, HALF_PI, -std::atan2(M(1, 0), M(2, 0))};
    return {std::atan2(M(1, 2), M(2, 2)), std::asin(-k), std::atan2(M(0, 1), M(0, 0))};
  }
  }
  return {0.0, 0.0, 0.0};
}

BaVec3d<double> Transformation::getAngles() const
{
  const double az = std::atan2(m[1], m[5]);
  const double s = std::sin(az), c = std::cos(az);
  const double ay = std::atan2(m[6] * s - m[2] * c, c * m[0] - s * m[4]);
  const double ax = std::atan2(-m[9], s * m[1] + c * m[5]);
  return {ax, ay, az};
}

void Transformation::saveData(IO::OutStream& stream, int, int) const
{
  stream.beginBlock(BLOCK_SIZE, BLOCK_VERSION);
  for (double value : m)
    stream.writeDouble(value);
  stream.endBlock();
}

void Transformation::loadData(IO::InStream& stream, int, int)
{
  stream.openBlock();
  const std::uint32_t version = stream.getBlockVersion();
  if (version != BLOCK_VERSION)
    throw IO::StreamException(
        Kyb::translate("TRANSFORMATION_err", "invalid transformation block version: %1").arg(version));
  double values[16];
  for (double& value : values)
    stream.readDouble(&value);
  stream.closeBlock();
  // A damaged block must not become a transformation that turns every point
  // into NaN or infinity: the divisor w = 0 or a non-finite element is refused.
  const bool finite = std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
  if (!finite || values[15] == 0.0)
    throw IO::StreamException(Kyb::translate("TRANSFORMATION_err", "invalid transformation data"));
  std::copy(std::begin(values), std::end(values), m);
}

void Transformation::InitLibrary()
{
  Kyb::installTranslator("KybTransformation");
}

} // namespace Kyb
