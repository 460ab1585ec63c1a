#include "LineSegment2d.h"
#include "Polygon2d.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace Kyb;
using V2 = BaVec2d<double>;

namespace
{
// An L-shaped (concave) polygon, counter-clockwise.
Polygon2d lShape()
{
  return Polygon2d({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}, true);
}
} // namespace

TEST(Polygon2dTest, InsideTestOnAConcavePolygon)
{
  const Polygon2d shape = lShape();
  struct Case
  {
    V2 point;
    bool inside;
  };
  const Case cases[] = {
      {{0.5, 0.5}, true},      {{3, 0.5}, true},   {{0.5, 3}, true}, {{2, 2}, false},
      {{5, 0.5}, false},       {{-0.1, 2}, false}, {{4, 0.5}, true}, // on an edge
      {{1, 1}, true},                                                // on the reflex corner
      {{0, 4}, true},                                                // on a corner
      {{2, 1}, true},                                                // on the inner edge, level with a vertex
      {{2, 1.0000001}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shape.isInPolygon(c.point), c.inside) << c.point.x << "," << c.point.y;

  // The same ring clockwise, and with the first point repeated at the end.
  std::vector<V2> reversed(shape.getPoints().rbegin(), shape.getPoints().rend());
  reversed.push_back(reversed.front());
  const Polygon2d clockwise(reversed, true);
  for (const auto& c : cases)
    EXPECT_EQ(clockwise.isInPolygon(c.point), c.inside) << c.point.x << "," << c.point.y;
  EXPECT_FALSE(Polygon2d(true).isInPolygon({0, 0}));
}

TEST(Polygon2dTest, ConvexHullIsCounterClockwiseWithoutCollinearPoints)
{
  Polygon2d cloud(false);
  for (const V2& p : std::vector<V2>{{2, 2}, {0, 0}, {4, 0}, {2, 0}, {4, 4}, {0, 4}, {1, 3}, {4, 2}, {0, 0}})
    cloud.addPoint(p);
  const Polygon2d hull = cloud.getConvexHull();
  EXPECT_FALSE(hull.isClosed());
  const std::vector<V2> expected{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_EQ(hull.getPoints(), expected);

  Polygon2d line(true);
  line.addPoint({0, 0});
  line.addPoint({1, 1});
  EXPECT_EQ(line.getConvexHull().getNumberOfPoints(), 2u);
}

TEST(Polygon2dTest, OverlapWithSegmentsAndPolygons)
{
  const Polygon2d square({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true);
  EXPECT_TRUE(square.overlap(LineSegment2d({-1, 1}, {3, 1})));    // crosses
  EXPECT_TRUE(square.overlap(LineSegment2d({0.5, 0.5}, {1, 1}))); // inside
  EXPECT_TRUE(square.overlap(LineSegment2d({2, 2}, {3, 3})));     // touches a corner
  EXPECT_FALSE(square.overlap(LineSegment2d({3, 0}, {3, 3})));

  const Polygon2d inner({{0.5, 0.5}, {1, 0.5}, {1, 1}}, true);
  EXPECT_TRUE(square.overlap(inner));
  EXPECT_TRUE(inner.overlap(square));
  EXPECT_FALSE(square.overlap(Polygon2d({{3, 3}, {4, 3}, {4, 4}}, true)));

  std::vector<V2> crossings;
  ASSERT_TRUE(square.intersect(LineSegment2d({-1, 1}, {3, 1}), &crossings));
  EXPECT_EQ(crossings, (std::vector<V2>{{2, 1}, {0, 1}}));
  EXPECT_FALSE(square.intersect(LineSegment2d({0.5, 0.5}, {1, 1}), &crossings));
}

TEST(Polygon2dTest, RotateAboutCentre)
{
  Polygon2d polygon({{2, 1}}, false);
  polygon.rotate(std::numbers::pi / 2, {1, 1});
  EXPECT_NEAR(polygon.getPoint(0).x, 1.0, 1e-15);
  EXPECT_NEAR(polygon.getPoint(0).y, 2.0, 1e-15);
}

TEST(Polygon2dTest, RemoveRedundantPoints)
{
  Polygon2d closed({{1, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}}, true);
  closed.removeRedundantPoints();
  EXPECT_EQ(closed.getPoints(), (std::vector<V2>{{2, 0}, {2, 2}, {0, 2}, {0, 0}}));

  // An open polyline keeps its end points; a spike that turns back is kept.
  Polygon2d open({{0, 0}, {1, 0}, {2, 0}, {1, 0}}, false);
  open.removeRedundantPoints();
  EXPECT_EQ(open.getPoints(), (std::vector<V2>{{0, 0}, {2, 0}, {1, 0}}));
}

namespace
{
// The interface of the boolean storage matrix that rasterize writes into.
class BoolMatrix
{
public:
  BoolMatrix(unsigned int width, unsigned int height) : m_width(width), m_height(height), m_cells(width * height, true)
  {}
  unsigned int getWidth() const { return m_width; }
  unsigned int getHeight() const { return m_height; }
  std::vector<bool>::reference operator()(unsigned int row, unsigned int column)
  {
    return m_cells[row * m_width + column];
  }

private:
  unsigned int m_width;
  unsigned int m_height;
  std::vector<bool> m_cells;
};
} // namespace

TEST(Polygon2dTest, RasterizeMarksCellsInside)
{
  BoolMatrix matrix(6, 6);
  lShape().rasterize(matrix);
  // Inside: x in [0, 4] for y in [0, 1], and x in [0, 1] for y in (1, 4].
  for (unsigned int row = 0; row < 6; ++row)
    for (unsigned int column = 0; column < 6; ++column)
    {
      const bool expected = (row <= 1 && column <= 4) || (row <= 4 && column <= 1);
      EXPECT_EQ(bool(matrix(row, column)), expected) << row << "," << column;
    }
  BoolMatrix empty(2, 2);
  Polygon2d(true).rasterize(empty);
  EXPECT_FALSE(empty(0, 0));
}
