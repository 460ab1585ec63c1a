#include "math_coord_system.h"

#include "BaMath.h"
#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_translator.h"
#include "math_transformation.h"

#include <cmath>

namespace Kyb
{
namespace
{
constexpr const char* SOURCE = "math_coord_system";
constexpr std::uint32_t BLOCK_VERSION = 1;
constexpr std::uint32_t BLOCK_SIZE = 4 * IO::SIZE_OF_VEC3D;

bool normalizeAll(BaVec3d<double> (&axes)[3])
{
  for (BaVec3d<double>& axis : axes)
    if (!axis.normalize())
      return false;
  return true;
}

bool isEqualVec(const BaVec3d<double>& a, const BaVec3d<double>& b, double eps)
{
  return isEqual(a.x, b.x, eps) && isEqual(a.y, b.y, eps) && isEqual(a.z, b.z, eps);
}

QString errorText(const char* text)
{
  return Kyb::translate("CADElementStageValue_err", text);
}
} // namespace

CoordinateSystem::CoordinateSystem(const Vec& origin, const Vec& xAxis, const Vec& yAxis, const Vec& zAxis)
    : m_origin(origin)
{
  setBase(xAxis, yAxis, zAxis);
}

CoordinateSystem::CoordinateSystem(const Vec& origin, const Vec axes[3]) : m_origin(origin)
{
  setAxis(axes);
}

void CoordinateSystem::setAxis(const Vec& xAxis, const Vec& yAxis, const Vec& zAxis)
{
  setBase(xAxis, yAxis, zAxis);
}

void CoordinateSystem::setAxis(const Vec axes[3])
{
  setBase(axes[0], axes[1], axes[2]);
}

void CoordinateSystem::setBase(const Vec& xAxis, const Vec& yAxis, const Vec& zAxis)
{
  Vec axes[3] = {xAxis, yAxis, zAxis};
  if (!computeOrthoBase(axes))
    throw ProgError(__PRETTY_FUNCTION__, SOURCE, __LINE__, "Axis could not be normalized!");
  std::copy(std::begin(axes), std::end(axes), m_axes);
}

void CoordinateSystem::getAxis(Vec& xAxis, Vec& yAxis, Vec& zAxis) const
{
  xAxis = m_axes[0];
  yAxis = m_axes[1];
  zAxis = m_axes[2];
}

bool CoordinateSystem::checkAxisValid(const Vec& xAxis, const Vec& yAxis, const Vec& zAxis)
{
  Vec axes[3] = {xAxis, yAxis, zAxis};
  return computeOrthoBase(axes);
}

bool CoordinateSystem::checkAxisValid(const Vec axes[3])
{
  return checkAxisValid(axes[0], axes[1], axes[2]);
}

// Classical Gram-Schmidt: both projections of z use z as it was. The axes are
// unit vectors when projected, so what is left of y and z is the sine of their
// angle to the axes before them; at rounding level that remainder has no
// direction of its own, and nearly parallel axes are refused like parallel ones.
bool CoordinateSystem::computeOrthoBase(Vec (&axes)[3])
{
  constexpr double MIN_REMAINDER = 1e-12;
  if (!normalizeAll(axes))
    return false;
  const Vec& x = axes[0];
  const Vec y = axes[1] - x * (axes[1].dot(x) / x.dot(x));
  if (y.length() <= MIN_REMAINDER)
    return false;
  const Vec& z = axes[2];
  const Vec zRemainder = z - x * (z.dot(x) / x.dot(x)) - y * (z.dot(y) / y.dot(y));
  if (zRemainder.length() <= MIN_REMAINDER)
    return false;
  axes[1] = y;
  axes[2] = zRemainder;
  return normalizeAll(axes);
}

bool CoordinateSystem::transform(const Transformation& t)
{
  const Vec zero = t.transformPoint(Vec(0, 0, 0));
  Vec axes[3];
  for (int i = 0; i < 3; ++i)
    axes[i] = t.transformPoint(m_axes[i]) - zero;
  if (!computeOrthoBase(axes))
    return false;
  m_origin = t.transformPoint(m_origin);
  std::copy(std::begin(axes), std::end(axes), m_axes);
  return true;
}

void CoordinateSystem::transformOrigin(const Transformation& t)
{
  m_origin = t.transformPoint(m_origin);
}

bool CoordinateSystem::equalEps(const CoordinateSystem& other, double originEps, double axisEps) const
{
  if (!isEqualVec(m_origin, other.m_origin, originEps))
    return false;
  for (int i = 0; i < 3; ++i)
    if (!isEqualVec(m_axes[i], other.m_axes[i], axisEps))
      return false;
  return true;
}

void CoordinateSystem::saveData(IO::OutStream& stream, int, int) const
{
  stream.beginBlock(BLOCK_SIZE, BLOCK_VERSION);
  IO::writeVec3d(stream, m_origin);
  for (const Vec& axis : m_axes)
    IO::writeVec3d(stream, axis);
  stream.endBlock();
}

void CoordinateSystem::loadData(IO::InStream& stream, int, int)
{
  stream.openBlock();
  const std::uint32_t version = stream.getBlockVersion();
  if (version > BLOCK_VERSION)
    throw IO::StreamException(errorText("invalid block version: %1").arg(version));
  Vec origin, axes[3];
  IO::readVec3d(stream, &origin);
  for (Vec& axis : axes)
    IO::readVec3d(stream, &axis);
  stream.closeBlock();
  // Stored axes are taken as they are, but only when they can form a base.
  if (!checkAxisValid(axes))
    throw IO::StreamException(errorText("invalid coordinate system axes"));
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
    throw IO::StreamException(errorText("invalid coordinate system origin"));
  m_origin = origin;
  std::copy(std::begin(axes), std::end(axes), m_axes);
}

} // namespace Kyb
