#include "math_coord_system.h"
#include "math_transformation.h"
#include "trafo_test_support.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <sstream>

using Kyb::CoordinateSystem;
using Kyb::Transformation;
using namespace TrafoTest;

namespace
{
void expectAxes(const Vec& x, const Vec& y, const Vec& z, const CoordinateSystem& cs, double tolerance)
{
  expectVecNear(x, cs.getAxis()[0], tolerance);
  expectVecNear(y, cs.getAxis()[1], tolerance);
  expectVecNear(z, cs.getAxis()[2], tolerance);
}

std::string blockStream(const std::function<void(Kyb::IO::OutStream&)>& write)
{
  std::ostringstream out;
  Kyb::IO::OutStream writer(&out, QStringLiteral("T"), 1);
  write(writer);
  writer.close();
  return out.str();
}

QString loadError(const std::string& data, CoordinateSystem& cs)
{
  std::istringstream in(data);
  Kyb::IO::InStream reader(&in);
  try
  {
    cs.loadData(reader, 0, 0);
  }
  catch (const Kyb::IO::StreamException& e)
  {
    return e.getText();
  }
  return QString();
}

std::string rawBlock(std::uint32_t version, const Vec& origin, const Vec& x, const Vec& y, const Vec& z)
{
  return blockStream([&](Kyb::IO::OutStream& out) {
    out.beginBlock(96, version);
    for (const Vec& v : {origin, x, y, z})
      Kyb::IO::writeVec3d(out, v);
    out.endBlock();
  });
}

TEST(CoordinateSystem, AxesBecomeAnOrthonormalBase)
{
  const CoordinateSystem cs(Vec(1, 2, 3), Vec(2, 0, 0), Vec(1, 1, 0), Vec(0, 0, 5));
  expectAxes(Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1), cs, 1e-15);
  EXPECT_EQ(Vec(1, 2, 3), cs.getOrigin());

  const double r = std::sqrt(0.5);
  const Vec axes[3] = {Vec(1, 1, 0), Vec(0, 3, 0), Vec(1, 1, 1)};
  const CoordinateSystem skew(Vec(0, 0, 0), axes);
  expectAxes(Vec(r, r, 0), Vec(-r, r, 0), Vec(0, 0, 1), skew, 1e-15);
}

TEST(CoordinateSystem, HandednessIsKept)
{
  CoordinateSystem cs;
  cs.setAxis(Vec(1, 0, 0), Vec(0, 1, 0), Vec(0.2, 0, -1));
  expectAxes(Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, -1), cs, 1e-15);
}

TEST(CoordinateSystem, AxesWithoutABaseAreRecognised)
{
  EXPECT_FALSE(CoordinateSystem::checkAxisValid(Vec(0, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)));
  EXPECT_FALSE(CoordinateSystem::checkAxisValid(Vec(1, 0, 0), Vec(2, 0, 0), Vec(0, 0, 1)));
  EXPECT_TRUE(CoordinateSystem::checkAxisValid(Vec(1, 0, 0), Vec(1, 1e-10, 0), Vec(0, 0, 1)));
  // Parallel up to rounding: the remainder would be pure noise.
  EXPECT_FALSE(CoordinateSystem::checkAxisValid(Vec(1, 0, 0), Vec(1, 1e-15, 0), Vec(0, 0, 1)));
  EXPECT_FALSE(CoordinateSystem::checkAxisValid(Vec(1, 0, 0), Vec(0, 1, 0), Vec(1, 1, 1e-14)));
  CoordinateSystem cs;
  EXPECT_DEATH(cs.setAxis(Vec(1, 0, 0), Vec(2, 0, 0), Vec(0, 0, 1)),
               "Internal program error: Axis could not be normalized!");
  EXPECT_DEATH(CoordinateSystem(Vec(), Vec(0, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)),
               "Internal program error: Axis could not be normalized!");
}

TEST(CoordinateSystem, TransformMovesOriginAndTurnsAxes)
{
  const Transformation t(Vec(1, 2, 3), Vec(0, 0, std::numbers::pi / 2), 2.0);
  CoordinateSystem cs(Vec(1, 0, 0), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1));
  ASSERT_TRUE(cs.transform(t));
  expectVecNear(Vec(2, 2, 6), cs.getOrigin(), 1e-12);
  // Z(pi/2) turns points by -90 degrees about z.
  expectAxes(Vec(0, -1, 0), Vec(1, 0, 0), Vec(0, 0, 1), cs, 1e-12);
}

TEST(CoordinateSystem, CollapsingTransformationIsRefused)
{
  const double flat[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
  CoordinateSystem cs(Vec(1, 2, 3), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1));
  EXPECT_FALSE(cs.transform(Transformation(flat)));
  EXPECT_EQ(Vec(1, 2, 3), cs.getOrigin());
  expectAxes(Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1), cs, 0.0);
}

TEST(CoordinateSystem, TransformOriginKeepsTheAxes)
{
  CoordinateSystem cs(Vec(1, 1, 1), Vec(1, 2, 0), Vec(0, 1, 3), Vec(1, 0, 1));
  Vec before[3];
  cs.getAxis(before[0], before[1], before[2]);
  cs.transformOrigin(Transformation(Vec(5, 0, 0), Vec(1, 1, 1), 3.0));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(before[i], cs.getAxis()[i]);
  expectVecNear(Transformation(Vec(5, 0, 0), Vec(1, 1, 1), 3.0).transformPoint(Vec(1, 1, 1)), cs.getOrigin(), 0.0);
}

TEST(CoordinateSystem, EqualEpsIsRelativeToTheOther)
{
  const CoordinateSystem one(Vec(1, 5, 5), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1));
  const CoordinateSystem two(Vec(2, 5, 5), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1));
  EXPECT_TRUE(one.equalEps(two, 0.6, 0.0));  // |1 - 2| <= 0.6 * 2
  EXPECT_FALSE(two.equalEps(one, 0.6, 0.0)); // |2 - 1| >  0.6 * 1

  const CoordinateSystem zero(Vec(0, 5, 5), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1));
  const CoordinateSystem tiny(Vec(1e-60, 5, 5), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1));
  const CoordinateSystem small(Vec(1e-9, 5, 5), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1));
  EXPECT_TRUE(tiny.equalEps(zero, 1.0, 0.0));
  EXPECT_FALSE(small.equalEps(zero, 1.0, 0.0));

  const CoordinateSystem turned(Vec(1, 5, 5), Vec(0, 1, 0), Vec(-1, 0, 0), Vec(0, 0, 1));
  EXPECT_FALSE(one.equalEps(turned, 1.0, 0.5));
}

TEST(CoordinateSystem, BlockRoundTripIsBitExact)
{
  const CoordinateSystem saved(Vec(0.1, -2e-300, 3), Vec(1, 2, 3), Vec(-1, 0.5, 7), Vec(2, 2, -1));
  const std::string data = blockStream([&](Kyb::IO::OutStream& out) { saved.saveData(out, 0, 0); });
  CoordinateSystem loaded;
  ASSERT_TRUE(loadError(data, loaded).isEmpty());
  EXPECT_EQ(0, std::memcmp(&saved.getOrigin(), &loaded.getOrigin(), sizeof(Vec)));
  EXPECT_EQ(0, std::memcmp(saved.getAxis(), loaded.getAxis(), 3 * sizeof(Vec)));
}

TEST(CoordinateSystem, BlockVersionsZeroAndOneLoadAxesAsStored)
{
  for (std::uint32_t version : {0u, 1u})
  {
    CoordinateSystem cs;
    // Not orthonormal, but a base: taken as stored.
    ASSERT_TRUE(loadError(rawBlock(version, Vec(1, 2, 3), Vec(2, 0, 0), Vec(1, 1, 0), Vec(0, 0, 3)), cs).isEmpty());
    expectAxes(Vec(2, 0, 0), Vec(1, 1, 0), Vec(0, 0, 3), cs, 0.0);
  }
}

TEST(CoordinateSystem, RefusedBlocksLeaveTheSystemUnchanged)
{
  CoordinateSystem cs(Vec(7, 7, 7), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1));
  EXPECT_EQ(QStringLiteral("invalid block version: 2"),
            loadError(rawBlock(2, Vec(1, 2, 3), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)), cs));
  EXPECT_EQ(QStringLiteral("invalid coordinate system axes"),
            loadError(rawBlock(1, Vec(1, 2, 3), Vec(1, 0, 0), Vec(3, 0, 0), Vec(0, 0, 1)), cs));
  // A damaged axis must not turn into a base of NaNs.
  EXPECT_EQ(QStringLiteral("invalid coordinate system axes"),
            loadError(rawBlock(1, Vec(1, 2, 3), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, std::nan(""), 1)), cs));
  EXPECT_EQ(QStringLiteral("invalid coordinate system origin"),
            loadError(rawBlock(1, Vec(1, INFINITY, 3), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1)), cs));
  EXPECT_EQ(Vec(7, 7, 7), cs.getOrigin());
  expectAxes(Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1), cs, 0.0);
}
} // namespace
