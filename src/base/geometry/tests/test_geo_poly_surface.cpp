#include "geo_poly_surface.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Kyb;
using Kyb::Geometry::PolynomSurface;
using V = BaVec3d<double>;

namespace
{
// x = 1 + 2u + 3v + 4uv; y = u^2 (order 3 x 2); z = v.
PolynomSurface sample()
{
  PolynomSurface surface(3, 2);
  StorageMatrix<double> parameter(6, 3);
  const double rows[3][6] = {{1, 2, 0, 3, 4, 0}, {0, 0, 1, 0, 0, 0}, {0, 0, 0, 1, 0, 0}};
  for (unsigned int k = 0; k < 3; ++k)
    for (unsigned int c = 0; c < 6; ++c)
      parameter(k, c) = rows[k][c];
  surface.setParameter(parameter);
  return surface;
}

std::string blockWith(std::uint32_t version, std::uint32_t orderU, std::uint32_t orderV, unsigned int doubles)
{
  std::ostringstream bytes;
  IO::OutStream out(&bytes, "GEO-TEST", 1);
  out.beginBlock(8 + 8 * doubles, version);
  out.writeUInt(orderU);
  out.writeUInt(orderV);
  for (unsigned int i = 0; i < doubles; ++i)
    out.writeDouble(1.0);
  out.endBlock();
  out.close();
  return bytes.str();
}
} // namespace

TEST(GeoPolySurfaceTest, PointAndDerivativesOfKnownPolynomials)
{
  const PolynomSurface surface = sample();
  const struct
  {
    double u, v;
  } cases[] = {{0.5, 2}, {0, 0}, {-1.5, 3}, {2, -0.25}};
  for (const auto& c : cases)
  {
    V du, dv;
    const V p = surface.getPoint(c.u, c.v, &du, &dv);
    const V expected(1 + 2 * c.u + 3 * c.v + 4 * c.u * c.v, c.u * c.u, c.v);
    for (const V& point : {p, surface.getPoint(c.u, c.v)})
    {
      EXPECT_DOUBLE_EQ(point.x, expected.x);
      EXPECT_DOUBLE_EQ(point.y, expected.y);
      EXPECT_DOUBLE_EQ(point.z, expected.z);
    }
    EXPECT_DOUBLE_EQ(du.x, 2 + 4 * c.v);
    EXPECT_DOUBLE_EQ(dv.x, 3 + 4 * c.u);
    EXPECT_DOUBLE_EQ(du.y, 2 * c.u);
    EXPECT_DOUBLE_EQ(dv.y, 0.0);
    EXPECT_DOUBLE_EQ(du.z, 0.0);
    EXPECT_DOUBLE_EQ(dv.z, 1.0);
  }
}

TEST(GeoPolySurfaceTest, DefaultSurfaceIsTheOriginAndCopies)
{
  PolynomSurface surface = sample();
  surface = PolynomSurface();
  V du(1, 1, 1), dv(1, 1, 1);
  const V p = surface.getPoint(3, 4, &du, &dv);
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(du.lengthSquared(), 0.0);
  EXPECT_EQ(dv.lengthSquared(), 0.0);
  EXPECT_EQ(surface.getOrderU(), 1u);
  const PolynomSurface copy(sample());
  EXPECT_DOUBLE_EQ(copy.getPoint(0.5, 2).x, 12.0);
}

TEST(GeoPolySurfaceTest, WrongOrdersAndMatricesAreProgramErrors)
{
  EXPECT_DEATH(PolynomSurface(1, 3), "Internal program error: wrong order for u/v");
  PolynomSurface surface(2, 3);
  EXPECT_DEATH(surface.setOrder(2, 0), "Internal program error: wrong order for u/v");
  StorageMatrix<double> wrong(5, 3);
  EXPECT_DEATH(surface.setParameter(wrong), "Internal program error: wrong matrix for order");
}

TEST(GeoPolySurfaceTest, StreamRoundTrip)
{
  std::ostringstream bytes;
  IO::OutStream out(&bytes, "GEO-TEST", 1);
  ErrorLog log;
  ASSERT_TRUE(sample().saveStream(&out, &log, 0, 0));
  out.close();
  std::istringstream probe(bytes.str());
  IO::InStream sizes(&probe);
  sizes.openBlock();
  EXPECT_EQ(sizes.getBlockSize(), 8u + 24 * 6);

  std::istringstream input(bytes.str());
  IO::InStream in(&input);
  PolynomSurface loaded;
  ASSERT_TRUE(loaded.loadStream(&in, &log, 0, 0));
  EXPECT_EQ(loaded.getOrderU(), 3u);
  EXPECT_EQ(loaded.getOrderV(), 2u);
  V du, dv;
  EXPECT_DOUBLE_EQ(loaded.getPoint(0.5, 2, &du, &dv).x, 12.0);
  EXPECT_DOUBLE_EQ(du.x, 10.0);
  EXPECT_DOUBLE_EQ(dv.x, 5.0);
}

TEST(GeoPolySurfaceTest, LoadRefusesBadBlocksAndKeepsTheSurface)
{
  const struct
  {
    std::uint32_t version, orderU, orderV;
    unsigned int doubles;
  } cases[] = {
      {2, 2, 2, 12},         // unknown version
      {1, 0, 5, 0},          // order u of 0
      {1, 1, 4, 12},         // order below 2
      {1, 40000, 40000, 12}, // more coefficients than the block holds
      {1, 2, 2, 6},          // block ends early
  };
  for (const auto& c : cases)
  {
    std::istringstream input(blockWith(c.version, c.orderU, c.orderV, c.doubles));
    IO::InStream in(&input);
    PolynomSurface loaded = sample();
    ErrorLog log;
    EXPECT_FALSE(loaded.loadStream(&in, &log, 0, 0)) << c.orderU;
    EXPECT_EQ(loaded.getOrderU(), 3u);
    EXPECT_DOUBLE_EQ(loaded.getPoint(0.5, 2).x, 12.0);
  }
  std::istringstream input(blockWith(1, 1, 1, 3));
  IO::InStream in(&input);
  PolynomSurface loaded = sample();
  ErrorLog log;
  EXPECT_TRUE(loaded.loadStream(&in, &log, 0, 0));
  EXPECT_EQ(loaded.getOrderU(), 1u);
}
