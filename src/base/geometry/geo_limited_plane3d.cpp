#include "geo_limited_plane3d.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_error.h"
#include "kyb_translator.h"
#include "math_transformation.h"

namespace Kyb::Geometry
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 1;
constexpr std::uint32_t FIXED_DATA_SIZE = 128;
constexpr std::uint32_t SIZE_OF_BORDER = IO::SIZE_OF_VEC3D + 8;

// Reads a count of elements of `elementSize` bytes that the open block can hold.
std::uint32_t readCount(IO::InStream& in, std::uint32_t elementSize)
{
  unsigned int count = 0;
  in.readUInt(&count);
  if (std::uint64_t(count) * elementSize > in.getBlockSize())
    throw IO::StreamException(translate("Geometry_err", "invalid element count"));
  return count;
}

BaVec3d<double> readVector(IO::InStream& in)
{
  BaVec3d<double> v;
  IO::readVec3d(in, &v);
  return v;
}

double readValue(IO::InStream& in)
{
  double value = 0.0;
  in.readDouble(&value);
  return value;
}
} // namespace

LimitedPlane3d::LimitedPlane3d(const BaVec3d<double>& normal, const BaVec3d<double>& centre,
                               const BaVec3d<double>& direction1, double width, const BaVec3d<double>& direction2,
                               double height)
    : GeneralPlane3d(normal, centre),
      m_centre(centre),
      m_direction2(direction2),
      m_direction1(direction1),
      m_width(width),
      m_height(height)
{
  m_direction1.setLength(1.0);
  m_direction2.setLength(1.0);
  recompute();
}

LimitedPlane3d::LimitedPlane3d(const BaVec3d<double>& p1, const BaVec3d<double>& p2, const BaVec3d<double>& p3)
    : GeneralPlane3d(p1, p2, p3),
      m_direction1(p2 - p1)
{
  m_width = m_direction1.length();
  m_direction1.setLength(1.0);
  const BaVec3d<double> towardP3 = (p3 - p1) - m_direction1 * (p3 - p1).dot(m_direction1);
  m_direction2 = towardP3;
  m_height = m_direction2.length();
  m_direction2.setLength(1.0);
  m_centre = (p1 + p2) * 0.5 + towardP3 * 0.5;
  recompute();
}

bool LimitedPlane3d::inside(const BaVec3d<double>& point) const
{
  for (const Plane3d& border : m_borders)
    if (border.a * point.x + border.b * point.y + border.c * point.z + border.d > 0.0)
      return false;
  return true;
}

void LimitedPlane3d::resize(double width, double height)
{
  m_width = width;
  m_height = height;
  recompute();
}

void LimitedPlane3d::transform(const Transformation& transformation)
{
  // Directions go through the linear part as points do, so mirrors and scale
  // are kept; the rectangle's extents grow with the scale.
  const auto mapDirection = [&](const BaVec3d<double>& v) {
    BaVec3d<double> mapped = transformation.transformPoint(m_centre + v) - transformation.transformPoint(m_centre);
    mapped.setLength(1.0);
    return mapped;
  };
  const BaVec3d<double> normal = mapDirection(getNormal());
  m_direction1 = mapDirection(m_direction1);
  m_direction2 = mapDirection(m_direction2);
  m_centre = transformation.transformPoint(m_centre);
  static_cast<Plane3d&>(*this) = Plane3d(normal, m_centre);
  const double scale = transformation.getScale();
  m_width *= scale;
  m_height *= scale;
  recompute();
}

void LimitedPlane3d::recompute()
{
  const BaVec3d<double> halfWidth = m_direction1 * (m_width / 2.0);
  const BaVec3d<double> halfHeight = m_direction2 * (m_height / 2.0);
  m_corners = {m_centre - halfWidth + halfHeight, m_centre + halfWidth + halfHeight, m_centre + halfWidth - halfHeight,
               m_centre - halfWidth - halfHeight};
  m_borders = {Plane3d(m_direction2, m_corners[0]), Plane3d(m_direction1, m_corners[1]),
               Plane3d(m_direction2 * -1.0, m_corners[2]), Plane3d(m_direction1 * -1.0, m_corners[3])};
}

std::uint32_t LimitedPlane3d::getFileDataSize() const
{
  return IO::Stream::getBlockHeaderSize() + FIXED_DATA_SIZE + SIZE_OF_BORDER * std::uint32_t(m_borders.size()) +
         IO::SIZE_OF_VEC3D * std::uint32_t(m_corners.size());
}

bool LimitedPlane3d::saveStream(IO::OutStream* stream, ErrorLog* log, int, int) const
{
  try
  {
    stream->beginBlock(getFileDataSize() - IO::Stream::getBlockHeaderSize(), BLOCK_VERSION);
    IO::writeVec3d(*stream, getNormal());
    stream->writeDouble(d);
    stream->writeUInt(std::uint32_t(m_borders.size()));
    for (const Plane3d& border : m_borders)
    {
      IO::writeVec3d(*stream, border.getNormal());
      stream->writeDouble(border.d);
    }
    stream->writeUInt(std::uint32_t(m_corners.size()));
    for (const BaVec3d<double>& corner : m_corners)
      IO::writeVec3d(*stream, corner);
    IO::writeVec3d(*stream, m_centre);
    IO::writeVec3d(*stream, m_direction2);
    IO::writeVec3d(*stream, m_direction1);
    stream->writeDouble(m_width);
    stream->writeDouble(m_height);
    stream->endBlock();
    return true;
  }
  catch (const Exception& e)
  {
    *log << e.getText() << END_LOG;
    return false;
  }
}

bool LimitedPlane3d::loadStream(IO::InStream* stream, ErrorLog* log, int, int)
{
  try
  {
    stream->openBlock();
    if (stream->getBlockVersion() != BLOCK_VERSION)
    {
      *log << translate("Geometry_err", "invalid header block version") << END_LOG;
      return false;
    }
    LimitedPlane3d loaded;
    const BaVec3d<double> normal = readVector(*stream);
    static_cast<Plane3d&>(loaded) = Plane3d(normal, readValue(*stream));
    loaded.m_borders.resize(readCount(*stream, SIZE_OF_BORDER));
    for (Plane3d& border : loaded.m_borders)
    {
      const BaVec3d<double> borderNormal = readVector(*stream);
      border = Plane3d(borderNormal, readValue(*stream));
    }
    loaded.m_corners.resize(readCount(*stream, IO::SIZE_OF_VEC3D));
    for (BaVec3d<double>& corner : loaded.m_corners)
      corner = readVector(*stream);
    loaded.m_centre = readVector(*stream);
    loaded.m_direction2 = readVector(*stream);
    loaded.m_direction1 = readVector(*stream);
    loaded.m_width = readValue(*stream);
    loaded.m_height = readValue(*stream);
    stream->skipBlock();
    *this = loaded;
    return true;
  }
  catch (const Exception& e)
  {
    *log << e.getText() << END_LOG;
    return false;
  }
}

} // namespace Kyb::Geometry
