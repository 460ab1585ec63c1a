#include "abm_facet.h"

#include "MathStream.h"
#include "Polygon2d.h"
#include "io_istream.h"
#include "io_ostream.h"

#include <cmath>
#include <numbers>

namespace Kyb::ABM
{

const std::uint32_t Facet::INITIAL_FACET_VERSION = 1;
const std::uint32_t Facet::FACET_WITH_FACTOR = 2;

BaVec2d<double> Facet::getInterpolatedPoint(const BaVec2d<double>& uv) const
{
  const double u = uv.x;
  const double v = uv.y;
  return corner[0] * ((1 - u) * (1 - v)) + corner[1] * (u * (1 - v)) + corner[2] * (u * v) + corner[3] * ((1 - u) * v);
}

Facet Facet::moveBy(const BaVec2d<double>& d) const
{
  Facet moved(*this);
  for (auto& p : moved.corner)
    p += d;
  return moved;
}

Polygon2d Facet::getPolygon() const
{
  return Polygon2d(corner, 4, true);
}

bool Facet::isInside(const BaVec2d<double>& p) const
{
  if (!isUseable())
    return false;
  if ((corner[0] - corner[2]).length() == 0.0)
    return (corner[0] - p).length() < 0.5;
  return getPolygon().isInPolygon(p);
}

double Facet::getAngle(unsigned int i) const
{
  const BaVec2d<double> a = corner[(i + 3) % 4] - corner[i];
  const BaVec2d<double> b = corner[(i + 1) % 4] - corner[i];
  const double c = a.dot(b) / (a.length() * b.length());
  if (c <= -1.0)
    return std::numbers::pi;
  if (c >= 1.0)
    return 0.0;
  return std::acos(c);
}

bool Facet::isParallelogram(double tol) const
{
  return std::fabs(getAngle(0) - getAngle(2)) < tol && std::fabs(getAngle(1) - getAngle(3)) < tol;
}

bool Facet::isTrapezoid(double tol) const
{
  const double a0 = getAngle(0), a1 = getAngle(1), a2 = getAngle(2), a3 = getAngle(3);
  return (std::fabs(a0 - a1) < tol && std::fabs(a2 - a3) < tol) ||
         (std::fabs(a0 - a3) < tol && std::fabs(a1 - a2) < tol);
}

bool Facet::isRectangle(double tol) const
{
  const double a0 = getAngle(0);
  return std::fabs(a0 - getAngle(1)) < tol && std::fabs(a0 - getAngle(2)) < tol && std::fabs(a0 - getAngle(3)) < tol;
}

double Facet::errorRhomboid(const std::vector<double>& a)
{
  return std::max(std::fabs(a.at(1) - a.at(3)), std::fabs(a.at(0) - a.at(2)));
}

double Facet::errorTrapezoid(const std::vector<double>& a)
{
  const double d03 = std::fabs(a.at(0) - a.at(3));
  const double d01 = std::fabs(a.at(0) - a.at(1));
  if (d03 <= d01)
    return std::max(d03, std::fabs(a.at(1) - a.at(2)));
  return std::max(d01, std::fabs(a.at(2) - a.at(3)));
}

double Facet::errorRectangle(const std::vector<double>& a)
{
  double error = 0.0;
  for (double angle : a)
    error = std::max(error, std::fabs(std::numbers::pi / 2 - angle));
  return error;
}

bool Facet::setPlainFlag(std::uint32_t bit, bool b)
{
  if (isDeleted())
    return false;
  const bool changed = bool(flags & bit) != b;
  flags = b ? flags | bit : flags & ~bit;
  return changed;
}

bool Facet::setUseable(bool b)
{
  const bool changed = isUseable() != b;
  if (!changed)
    return false;
  flags = b ? (flags | USEABLE) & ~std::uint32_t(DELETED) : flags & ~std::uint32_t(USEABLE);
  return true;
}

bool Facet::setDeleted(bool b)
{
  const bool changed = isDeleted() != b;
  if (!changed)
    return false;
  if (b)
    flags = (flags | DELETED) & ~std::uint32_t(USEABLE | INTERPOLATED | BAD | INVALID | MASKED);
  else
    flags &= ~std::uint32_t(DELETED);
  return true;
}

bool Facet::setInterpolated(bool b)
{
  const bool changed = setPlainFlag(INTERPOLATED, b);
  if (b && !isDeleted())
    flags &= ~std::uint32_t(BAD | INVALID);
  return changed;
}

void Facet::save(IO::OutStream* stream) const
{
  IO::writeVec2d(*stream, centerFactor);
  for (const auto& p : corner)
    IO::writeVec2d(*stream, p);
  stream->writeDouble(r0);
  stream->writeDouble(r1);
  stream->writeDouble(residual);
  stream->writeDouble(accuracy);
}

void Facet::load(IO::InStream* stream, unsigned int version)
{
  if (version > INITIAL_FACET_VERSION)
    IO::readVec2d(*stream, &centerFactor);
  else
    centerFactor = {0.5, 0.5};
  for (auto& p : corner)
    IO::readVec2d(*stream, &p);
  stream->readDouble(&r0);
  stream->readDouble(&r1);
  stream->readDouble(&residual);
  stream->readDouble(&accuracy);
}

unsigned int Facet::getStreamSize()
{
  return 112;
}

} // namespace Kyb::ABM
