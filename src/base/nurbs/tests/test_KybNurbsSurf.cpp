#include "../KybNurbsSurf.h"
#include "nurbs_test_surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
using Kyb::NURBSSurf;
using NurbsTest::Vec;
using UV = Kyb::BaVec2d<double>;

std::vector<Vec> grid(int count, double spacing, double (*height)(double, double))
{
  std::vector<Vec> points;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j)
    {
      const double x = i * spacing - (count - 1) * spacing / 2, y = j * spacing - (count - 1) * spacing / 2;
      points.emplace_back(x, y, height(x, y));
    }
  return points;
}

double flat(double, double)
{
  return 0.0;
}
double saddle(double x, double y)
{
  return 0.05 * x * y;
}
double tiltedSaddle(double x, double y)
{
  return 0.3 * x + 0.2 * y + 0.05 * x * y;
}

double largestDeviation(const NURBSSurf& surface, const std::vector<Vec>& points)
{
  double largest = 0.0;
  for (const Vec& p : points)
    largest = std::max(largest, std::fabs(surface.distance(p, 1e-12)));
  return largest;
}

TEST(NurbsSurfFitTest, PlaneGridIsFittedExactly)
{
  const std::vector<Vec> points = grid(10, 1.0, flat);
  NURBSSurf surface(2, 2, 4, 4);
  Kyb::AdjResult result;
  Kyb::Polygon2d polygon(false);
  ASSERT_TRUE(surface.adjust(points, result, polygon));

  for (const Kyb::BaVecW3d<double>& cp : surface.getCNet())
  {
    EXPECT_NEAR(cp.z, 0.0, 1e-12);
    EXPECT_EQ(cp.w, 1.0);
  }
  EXPECT_EQ(result.getNumberOfObservations(), 100u);
  EXPECT_NEAR(result.getMaxDeviation(), 0.0, 1e-12);
  // The parameters reach both ends: the hull is the unit square.
  EXPECT_FALSE(polygon.isClosed());
  ASSERT_EQ(polygon.getNumberOfPoints(), 4u);
  for (unsigned int i = 0; i < 4; ++i)
  {
    const UV corner = polygon.getPoint(i);
    EXPECT_TRUE(corner.x == 0.0 || corner.x == 1.0);
    EXPECT_TRUE(corner.y == 0.0 || corner.y == 1.0);
  }
  // The fitted surface spans the grid: its corners are the grid's corners.
  std::vector<Vec> corners;
  for (double u : {0.0, 1.0})
    for (double v : {0.0, 1.0})
      corners.push_back(surface.getPoint(u, v));
  for (const Vec& c : corners)
  {
    EXPECT_NEAR(std::fabs(c.x), 4.5, 1e-12);
    EXPECT_NEAR(std::fabs(c.y), 4.5, 1e-12);
  }
}

TEST(NurbsSurfFitTest, BilinearHeightIsRecoveredBetweenThePoints)
{
  // z = 0.05 x y is symmetric about the best plane z = 0 and bilinear in the
  // plane parameters: a biquadratic spline holds it exactly.
  const std::vector<Vec> points = grid(12, 1.0, saddle);
  NURBSSurf surface(2, 2, 5, 4);
  Kyb::AdjResult result;
  Kyb::Polygon2d polygon;
  ASSERT_TRUE(surface.adjust(points, result, polygon));
  EXPECT_NEAR(result.getMaxDeviation(), 0.0, 1e-10);
  const std::vector<Vec> between = grid(7, 1.7, saddle);
  EXPECT_LT(largestDeviation(surface, between), 1e-9);
}

TEST(NurbsSurfFitTest, PointOrderDoesNotMatter)
{
  // A tilted plane: its in-plane directions do not hang on rounding noise.
  std::vector<Vec> points = grid(9, 1.0, tiltedSaddle);
  NURBSSurf first(2, 2, 4, 4), second(2, 2, 4, 4);
  Kyb::AdjResult result;
  Kyb::Polygon2d polygon;
  ASSERT_TRUE(first.adjust(points, result, polygon));
  std::shuffle(points.begin(), points.end(), std::mt19937(7));
  ASSERT_TRUE(second.adjust(points, result, polygon));
  for (unsigned int i = 0; i < first.getKnotsU().size(); ++i)
    EXPECT_NEAR(first.getKnotsU()[i], second.getKnotsU()[i], 1e-14);
  for (unsigned int j = 0; j < 4; ++j)
    for (unsigned int i = 0; i < 4; ++i)
    {
      const Kyb::BaVecW3d<double> a = first.getCNet()[j][i], b = second.getCNet()[j][i];
      EXPECT_NEAR((Vec(a) - Vec(b)).length(), 0.0, 1e-10);
    }
}

TEST(NurbsSurfFitTest, KnotsAreAveragedFromTheSortedParameters)
{
  // Sorted u parameters (0, 0.1, 0.3, 0.6, 0.8, 1) give the knot 0.45 (or
  // 0.55 when the plane direction runs against x).
  const std::vector<double> xs{1, 0.9, 0.7, 0.4, 0.2, 0};
  std::vector<Vec> points;
  for (std::size_t i = 0; i < xs.size(); ++i)
    points.emplace_back(xs[i], double(i % 2), 0.0);
  NURBSSurf surface(2, 1, 4, 2);
  Kyb::AdjResult result;
  Kyb::Polygon2d polygon;
  surface.adjust(points, result, polygon);
  const std::vector<double>& knots = surface.getKnotsU();
  ASSERT_EQ(knots.size(), 7u);
  EXPECT_TRUE(std::fabs(knots[3] - 0.45) < 1e-12 || std::fabs(knots[3] - 0.55) < 1e-12) << knots[3];
  EXPECT_EQ(surface.getKnotsV(), (std::vector<double>{0, 0, 1, 1}));
}

TEST(NurbsSurfFitTest, BestPlaneFollowsTheGraphAxis)
{
  const struct
  {
    Vec normal;
    std::vector<Vec> points;
  } cases[] = {
      {{1, 0, 0}, {{5, 0, 0}, {5, 1, 0}, {5, 0, 1}, {5, 3, 2}}},
      {{0, 1, 0}, {{0, -2, 0}, {1, -2, 0}, {0, -2, 1}, {4, -2, 2}}},
      {{0, 0, 1}, {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}, {2, 5, 3}}},
  };
  for (const auto& c : cases)
  {
    Kyb::Plane3d plane;
    EXPECT_NEAR(Kyb::NurbsNS::computeLeastSquaresPlane(c.points.begin(), c.points.end(), plane), 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(plane.getNormal().dot(c.normal)), 1.0, 1e-12);
    for (const Vec& p : c.points)
      EXPECT_NEAR(plane.distance(p), 0.0, 1e-12);
  }
  const std::vector<Vec> none;
  Kyb::Plane3d plane;
  EXPECT_EQ(Kyb::NurbsNS::computeLeastSquaresPlane(none.begin(), none.end(), plane), -1.0);
  EXPECT_EQ(plane.getNormal(), Vec(0, 0, 0));
  EXPECT_EQ(plane.d, 0.0);
}

TEST(NurbsSurfFitTest, PointsOnThePlaneXIsFiveAreFitted)
{
  std::vector<Vec> points;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      points.emplace_back(5, i, j);
  NURBSSurf surface(2, 2, 3, 3);
  Kyb::AdjResult result;
  Kyb::Polygon2d polygon;
  ASSERT_TRUE(surface.adjust(points, result, polygon));
  for (const Kyb::BaVecW3d<double>& cp : surface.getCNet())
    EXPECT_NEAR(cp.x, 5.0, 1e-12);
  EXPECT_NEAR(result.getMaxDeviation(), 0.0, 1e-12);
}

TEST(NurbsSurfFitTest, PointsWithoutParametersLeaveEverythingUnchanged)
{
  const std::vector<std::vector<Vec>> cases{
      {}, {{1, 2, 3}}, {{1, 2, 3}, {1, 2, 3}}, // no extent
  };
  for (const auto& points : cases)
  {
    NURBSSurf surface = NurbsTest::planeAtZ10();
    Kyb::AdjResult result;
    result.addObservation(Vec(), 1.0);
    Kyb::Polygon2d polygon({{0.2, 0.2}, {0.4, 0.2}, {0.3, 0.4}}, true);
    EXPECT_FALSE(surface.adjust(points, result, polygon));
    EXPECT_FALSE(surface.adjustWithRejection(points.begin(), points.end(), result, polygon, 3.0));
    EXPECT_EQ(result.getNumberOfObservations(), 1u);
    EXPECT_EQ(polygon.getNumberOfPoints(), 3u);
    EXPECT_EQ(surface.getPoint(0.5, 0.5), Vec(5, 5, 10));
  }
}

TEST(NurbsSurfFitTest, RejectionLeavesAnOutlierOut)
{
  std::vector<Vec> points = grid(20, 1.0, flat);
  points[205].z = 10.0;
  NURBSSurf once(2, 2, 4, 4), twice(2, 2, 4, 4);
  Kyb::AdjResult first, second;
  Kyb::Polygon2d polygon;
  ASSERT_TRUE(once.adjustWithRejection(points.begin(), points.end(), first, polygon, 0.0));
  EXPECT_EQ(first.getNumberOfObservations(), 400u);
  EXPECT_GT(first.getMaxDeviation(), 1.0);

  ASSERT_TRUE(twice.adjustWithRejection(points.begin(), points.end(), second, polygon, 3.0));
  EXPECT_EQ(second.getNumberOfObservations(), 399u);
  EXPECT_NEAR(second.getMaxDeviation(), 0.0, 1e-10);
  points.erase(points.begin() + 205);
  EXPECT_LT(largestDeviation(twice, points), 1e-10);
}

TEST(NurbsSurfFitDeathTest, MismatchedParametersEndTheProcess)
{
  const std::vector<Vec> points = grid(3, 1.0, flat);
  NURBSSurf surface(1, 1, 2, 2);
  Kyb::AdjResult result;
  const std::vector<double> u(9, 0.5), v(8, 0.5);
  EXPECT_DEATH(surface.approximate(points.begin(), points.end(), 9, u, v, result, -1.0, nullptr),
               "Internal program error: points, u and v must have the same size");
  EXPECT_DEATH(surface.approximate(points.begin(), points.end(), 9, v, v, result, -1.0, nullptr),
               "Internal program error: points, u and v must have the same size");
}

TEST(NurbsSurfFitTest, GridSamplesTheWholeSurfaceWithoutPoints)
{
  const NURBSSurf plane = NurbsTest::planeAtZ10();
  Kyb::StorageMatrix<Kyb::BaPoint3d<double>> samples;
  plane.generatePoints(20.0, {}, samples);
  ASSERT_EQ(samples.getWidth(), 1u);
  ASSERT_EQ(samples.getHeight(), 1u);
  EXPECT_EQ(samples[0][0], Kyb::BaPoint3d<double>(0, 0, 10, -1));

  // Diagonal 10 sqrt 2: N = 15 cells of 1/15 per direction.
  plane.generatePoints(1.0, {}, samples);
  ASSERT_EQ(samples.getWidth(), 15u);
  for (unsigned int r = 0; r < 15; ++r)
    for (unsigned int c = 0; c < 15; ++c)
    {
      const Kyb::BaPoint3d<double> p = samples[r][c];
      EXPECT_EQ(p.index, -1);
      EXPECT_NEAR(p.x, 10.0 * r / 15, 1e-12);
      EXPECT_NEAR(p.y, 10.0 * c / 15, 1e-12);
    }

  for (double spacing : {0.0, -1.0, std::nan("")})
  {
    plane.generatePoints(spacing, {}, samples);
    EXPECT_EQ(samples.getWidth(), 0u);
  }
}

TEST(NurbsSurfFitTest, GridKeepsInsideThePolygonOfTheProjectedPoints)
{
  const NURBSSurf plane = NurbsTest::planeAtZ10();
  // A triangle below the diagonal u = v over the parameter box [0.2, 0.8]^2.
  const std::vector<Vec> points{{2, 2, 10}, {8, 2, 10}, {8, 8, 10}};
  Kyb::StorageMatrix<Kyb::BaPoint3d<double>> samples;
  plane.generatePoints(0.5, points, samples);
  const double extent = 6.0 * std::sqrt(2.0);
  const unsigned int N = static_cast<unsigned int>(extent / 0.5) + 1;
  ASSERT_EQ(samples.getWidth(), N);
  unsigned int inside = 0;
  for (unsigned int r = 0; r < N; ++r)
    for (unsigned int c = 0; c < N; ++c)
    {
      const double u = 0.2 + 0.6 * r / N, v = 0.2 + 0.6 * c / N;
      const Kyb::BaPoint3d<double>& p = samples[r][c];
      // The projected bounds are good to the projection's precision.
      if (v < u - 1e-3)
      {
        EXPECT_EQ(p.index, -1) << r << ", " << c;
        EXPECT_NEAR(p.x, 10 * u, 1e-3);
        EXPECT_NEAR(p.z, 10.0, 1e-12);
        ++inside;
      }
      else if (v > u + 1e-3)
      {
        EXPECT_EQ(p.index, -2) << r << ", " << c;
      }
    }
  EXPECT_GT(inside, N * (N - 1) / 2 - N);
}

} // namespace
