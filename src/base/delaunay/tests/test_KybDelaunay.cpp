#include "KybDelaunay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace
{
using Kyb::Delaunay;
using P = Kyb::BaVec2d<double>;
using Segments = std::vector<std::pair<int, int>>;
using Edge = std::pair<int, int>;

// Exact predicates for integer coordinates, independent of the library's.
__int128 orient(const P& a, const P& b, const P& c)
{
  const auto ax = __int128(a.x), ay = __int128(a.y), bx = __int128(b.x), by = __int128(b.y);
  const auto cx = __int128(c.x), cy = __int128(c.y);
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

__int128 inCircle(const P& a, const P& b, const P& c, const P& d)
{
  const __int128 adx = __int128(a.x) - __int128(d.x), ady = __int128(a.y) - __int128(d.y);
  const __int128 bdx = __int128(b.x) - __int128(d.x), bdy = __int128(b.y) - __int128(d.y);
  const __int128 cdx = __int128(c.x) - __int128(d.x), cdy = __int128(c.y) - __int128(d.y);
  return (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) - (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) +
         (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
}

struct Result
{
  bool ok = false;
  std::vector<P> points;
  std::vector<Delaunay::Triangle> triangles;
};

Result triangulate(const std::vector<P>& points, const Segments& segments = {})
{
  Delaunay delaunay;
  delaunay.setData(points, segments);
  Result r;
  r.ok = delaunay.compute();
  if (r.ok)
    delaunay.getData(&r.points, &r.triangles);
  return r;
}

// Directed edges of all triangles; each must occur once, and every interior
// edge (both directions present) must be locally Delaunay unless constrained.
std::map<Edge, int> checkMesh(const std::vector<P>& points, const std::vector<Delaunay::Triangle>& triangles,
                              const std::set<Edge>& constrained = {})
{
  std::map<Edge, int> apexOf;
  for (const Delaunay::Triangle& t : triangles)
  {
    EXPECT_GT(orient(points[t.vertex[0]], points[t.vertex[1]], points[t.vertex[2]]), 0);
    for (int k = 0; k < 3; ++k)
    {
      const Edge e{t.vertex[k], t.vertex[(k + 1) % 3]};
      EXPECT_TRUE(apexOf.emplace(e, t.vertex[(k + 2) % 3]).second) << "edge used twice";
    }
  }
  for (const auto& [edge, apex] : apexOf)
  {
    const auto other = apexOf.find({edge.second, edge.first});
    if (other == apexOf.end() || constrained.count(edge) || constrained.count({edge.second, edge.first}))
      continue;
    EXPECT_LE(inCircle(points[edge.first], points[edge.second], points[apex], points[other->second]), 0);
  }
  return apexOf;
}

bool hasEdge(const std::map<Edge, int>& edges, int a, int b)
{
  return edges.count({a, b}) || edges.count({b, a});
}

// Twice the area of the convex hull (Andrew's monotone chain).
double hullArea2(std::vector<P> pts)
{
  std::sort(pts.begin(), pts.end(), [](const P& a, const P& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<P> hull;
  for (int pass = 0; pass < 2; ++pass)
  {
    const size_t base = hull.size();
    for (const P& p : pts)
    {
      while (hull.size() >= base + 2 && orient(hull[hull.size() - 2], hull.back(), p) <= 0)
        hull.pop_back();
      hull.push_back(p);
    }
    hull.pop_back();
    std::reverse(pts.begin(), pts.end());
  }
  double sum = 0.0;
  for (size_t i = 0; i < hull.size(); ++i)
  {
    const P& a = hull[i];
    const P& b = hull[(i + 1) % hull.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

double area2(const std::vector<P>& points, const std::vector<Delaunay::Triangle>& triangles)
{
  double sum = 0.0;
  for (const Delaunay::Triangle& t : triangles)
    sum += double(orient(points[t.vertex[0]], points[t.vertex[1]], points[t.vertex[2]]));
  return sum;
}

std::vector<P> randomIntegerPoints(unsigned int count, int range, unsigned int seed)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> coordinate(0, range);
  std::set<std::pair<int, int>> seen;
  std::vector<P> points;
  while (points.size() < count)
  {
    const int x = coordinate(random), y = coordinate(random);
    if (seen.emplace(x, y).second)
      points.emplace_back(x, y);
  }
  return points;
}

TEST(Delaunay, TwoPointsGiveNoTriangle)
{
  const Result r = triangulate({{0, 0}, {1, 1}});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.triangles.empty());
  EXPECT_EQ(2u, r.points.size());
}

TEST(Delaunay, FewerThanTwoPointsFail)
{
  EXPECT_FALSE(triangulate({}).ok);
  EXPECT_FALSE(triangulate({{3, 4}}).ok);
}

TEST(Delaunay, CollinearPointsGiveNoTriangle)
{
  for (const std::vector<P>& points :
       {std::vector<P>{{0, 0}, {1, 1}, {2, 2}}, std::vector<P>{{0, 0}, {0, 3}, {0, 1}, {0, 2}, {0, 7}},
        std::vector<P>{{5, 1}, {1, 1}, {2, 1}, {4, 1}, {3, 1}, {9, 1}, {7, 1}}})
  {
    const Result r = triangulate(points);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.triangles.empty());
    EXPECT_EQ(points.size(), r.points.size());
  }
}

TEST(Delaunay, ClockwiseInputGivesACounterClockwiseTriangle)
{
  const std::vector<P> points{{0, 0}, {0, 1}, {1, 0}};
  const Result r = triangulate(points);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(1u, r.triangles.size());
  checkMesh(points, r.triangles);
}

TEST(Delaunay, CocircularSquareTakesTheDiagonalFromUpperLeftToLowerRight)
{
  const std::vector<P> points{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  const Result r = triangulate(points);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(2u, r.triangles.size());
  const auto edges = checkMesh(points, r.triangles);
  EXPECT_TRUE(hasEdge(edges, 1, 2));
  EXPECT_FALSE(hasEdge(edges, 0, 3));
}

TEST(Delaunay, PointListIsReturnedUnchangedAndInOrder)
{
  const std::vector<P> points{{3, 1}, {0, 0}, {2, 5}, {0, 0}, {1, 1}};
  const Result r = triangulate(points);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(points.size(), r.points.size());
  for (size_t i = 0; i < points.size(); ++i)
    EXPECT_EQ(points[i], r.points[i]);
}

// Random points and a grid full of cocircular quadruples: every triangle
// counter-clockwise, every edge locally Delaunay, 2n - 2 - h triangles (h
// vertices on the hull), together covering the convex hull.
TEST(Delaunay, TriangulationIsDelaunayAndCoversTheHull)
{
  std::vector<P> grid;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x)
      grid.emplace_back(x * 3, y * 3);
  for (const std::vector<P>& points : {randomIntegerPoints(500, 1000, 1), randomIntegerPoints(2000, 100, 2), grid})
  {
    const Result r = triangulate(points);
    ASSERT_TRUE(r.ok);
    const auto edges = checkMesh(points, r.triangles);
    int boundaryEdges = 0;
    for (const auto& [edge, apex] : edges)
      boundaryEdges += edges.count({edge.second, edge.first}) ? 0 : 1;
    EXPECT_EQ(size_t(2 * points.size() - 2 - boundaryEdges), r.triangles.size());
    EXPECT_DOUBLE_EQ(hullArea2(points), area2(points, r.triangles));
  }
}

// Scaling by powers of two keeps every predicate's sign, so huge and tiny
// coordinates must give the same triangles.
TEST(Delaunay, HugeAndTinyCoordinatesGiveTheSameTriangles)
{
  const std::vector<P> points = randomIntegerPoints(300, 50, 3);
  const Result reference = triangulate(points);
  ASSERT_TRUE(reference.ok);
  for (const double scale : {std::ldexp(1.0, 900), std::ldexp(1.0, -1000)})
  {
    std::vector<P> scaled;
    for (const P& p : points)
      scaled.emplace_back(p.x * scale, p.y * scale);
    const Result r = triangulate(scaled);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(reference.triangles.size(), r.triangles.size());
    for (size_t i = 0; i < r.triangles.size(); ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(reference.triangles[i].vertex[k], r.triangles[i].vertex[k]);
  }
}

TEST(Delaunay, DuplicatePointsAreUsedOnce)
{
  std::vector<P> points = randomIntegerPoints(100, 30, 4);
  const size_t unique = points.size();
  for (size_t i = 0; i < unique; i += 3)
    points.push_back(points[i]);
  const Result r = triangulate(points);
  ASSERT_TRUE(r.ok);
  checkMesh(points, r.triangles);
  const Result reference = triangulate({points.begin(), points.begin() + long(unique)});
  EXPECT_EQ(reference.triangles.size(), r.triangles.size());
  for (const Delaunay::Triangle& t : r.triangles)
    for (int k = 0; k < 3; ++k)
      EXPECT_LT(size_t(t.vertex[k]), unique);
}

TEST(Delaunay, NonFiniteCoordinatesFail)
{
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL})
    EXPECT_FALSE(triangulate({{0, 0}, {1, 0}, {0, bad}, {1, 1}}).ok);
}

// --- segments ---

Segments closedPolygon(int first, int count)
{
  Segments segments;
  for (int i = 0; i < count; ++i)
    segments.emplace_back(first + i, first + (i + 1) % count);
  return segments;
}

TEST(DelaunayConstrained, OutsideOfAClosedPolygonIsRemoved)
{
  // An L-shaped polygon inside a square of extra points, with interior points.
  std::vector<P> points{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}};
  const int polygonSize = int(points.size());
  for (const P& p : {P(-10, -10), P(70, -10), P(70, 70), P(-10, 70), P(40, 40), P(50, 30)})
    points.push_back(p);
  for (const P& p : {P(5, 5), P(10, 30), P(40, 10), P(15, 50), P(3, 17)})
    points.push_back(p);
  const Result r = triangulate(points, closedPolygon(0, polygonSize));
  ASSERT_TRUE(r.ok);
  std::set<Edge> constrained;
  for (const auto& s : closedPolygon(0, polygonSize))
    constrained.insert(s);
  const auto edges = checkMesh(points, r.triangles, constrained);
  for (const auto& [a, b] : constrained)
    EXPECT_TRUE(hasEdge(edges, a, b)) << a << "-" << b;
  EXPECT_DOUBLE_EQ(2.0 * (60 * 20 + 20 * 40), area2(points, r.triangles));
  std::set<int> used;
  for (const Delaunay::Triangle& t : r.triangles)
    used.insert(t.vertex, t.vertex + 3);
  for (int v : {6, 7, 8, 9, 10, 11})
    EXPECT_FALSE(used.count(v)) << v;
  for (int v : {12, 13, 14, 15, 16})
    EXPECT_TRUE(used.count(v)) << v;
}

// A star whose edges cut across many Delaunay edges of the random points: the
// segments are forced in by flips, beside them the triangulation stays
// Delaunay, and exactly the star is left.
TEST(DelaunayConstrained, LongSegmentsAreForcedThroughTheTriangulation)
{
  std::vector<P> points{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  const int first = int(points.size()), corners = 16;
  Segments segments;
  for (int k = 0; k < corners; ++k)
  {
    const double angle = 2.0 * M_PI * k / corners, radius = k % 2 ? 150.0 : 480.0;
    points.emplace_back(std::round(500 + radius * std::cos(angle)), std::round(500 + radius * std::sin(angle)));
    segments.emplace_back(first + k, first + (k + 1) % corners);
  }
  // Random points, none exactly on a segment (it would split the segment).
  for (const P& p : randomIntegerPoints(1500, 1000, 5))
  {
    const bool onSegment = std::any_of(segments.begin(), segments.end(), [&](const std::pair<int, int>& s) {
      return orient(points[s.first], points[s.second], p) == 0;
    });
    if (!onSegment && std::find(points.begin(), points.end(), p) == points.end())
      points.push_back(p);
  }
  const Result r = triangulate(points, segments);
  ASSERT_TRUE(r.ok);
  const std::set<Edge> constrained(segments.begin(), segments.end());
  const auto edges = checkMesh(points, r.triangles, constrained);
  for (const auto& [a, b] : segments)
    EXPECT_TRUE(hasEdge(edges, a, b)) << a << "-" << b;
  double star = 0.0;
  for (const auto& [a, b] : segments)
    star += points[a].x * points[b].y - points[b].x * points[a].y;
  EXPECT_DOUBLE_EQ(star, area2(points, r.triangles));
  // Unconstrained, the star's edges are not all there: the test really forces.
  const auto free = checkMesh(points, triangulate(points).triangles);
  EXPECT_TRUE(std::any_of(segments.begin(), segments.end(),
                          [&](const std::pair<int, int>& s) { return !hasEdge(free, s.first, s.second); }));
}

TEST(DelaunayConstrained, SegmentThroughAVertexIsSplitThere)
{
  std::vector<P> points{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {2, 7}, {8, 3}};
  // Diagonal from 0 to 2 runs through point 4; closed with the square.
  Segments segments = closedPolygon(0, 4);
  segments.emplace_back(0, 2);
  const Result r = triangulate(points, segments);
  ASSERT_TRUE(r.ok);
  const auto edges = checkMesh(points, r.triangles, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 2}});
  EXPECT_TRUE(hasEdge(edges, 0, 4));
  EXPECT_TRUE(hasEdge(edges, 4, 2));
  EXPECT_DOUBLE_EQ(200.0, area2(points, r.triangles));
}

TEST(DelaunayConstrained, RepeatedReversedAndInvalidSegmentsChangeNothing)
{
  const std::vector<P> points = [] {
    std::vector<P> p{{0, 0}, {30, 0}, {30, 30}, {0, 30}};
    for (const P& q : randomIntegerPoints(40, 28, 6))
      p.emplace_back(q.x + 1, q.y + 1);
    return p;
  }();
  const Result plain = triangulate(points, closedPolygon(0, 4));
  Segments noisy = closedPolygon(0, 4);
  for (const auto& s : closedPolygon(0, 4))
    noisy.emplace_back(s.second, s.first);
  noisy.insert(noisy.end(), {{-1, 2}, {2, int(points.size())}, {3, 3}, {0, 0}});
  const Result r = triangulate(points, noisy);
  ASSERT_TRUE(plain.ok);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(plain.triangles.size(), r.triangles.size());
  // The whole hull is closed off: nothing is removed.
  EXPECT_DOUBLE_EQ(2.0 * 900, area2(points, r.triangles));
}

TEST(DelaunayConstrained, OpenPolylineRemovesEverything)
{
  const std::vector<P> points{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 4}, {6, 7}};
  const Result r = triangulate(points, {{0, 4}, {4, 5}, {5, 2}});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.triangles.empty());
}

TEST(DelaunayConstrained, CrossingSegmentsFail)
{
  const std::vector<P> points{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 5}, {8, 5}, {5, 2}, {5, 8}};
  Segments segments = closedPolygon(0, 4);
  segments.insert(segments.end(), {{4, 5}, {6, 7}});
  EXPECT_FALSE(triangulate(points, segments).ok);
  // Crossing the other way round, or a segment cutting through a hull edge.
  EXPECT_FALSE(triangulate(points, {{6, 7}, {4, 5}}).ok);
}

TEST(DelaunayConstrained, SegmentsOnCollinearPointsNeedNoTriangles)
{
  const Result r = triangulate({{0, 0}, {1, 0}, {2, 0}}, {{0, 2}});
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.triangles.empty());
}

TEST(DelaunayBoundary, OverlapOfSegmentsWithoutACommonIndex)
{
  const std::vector<P> points{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, -5}, {5, 5}, {0, 0}, {20, 20}};
  struct Case
  {
    const char* name;
    Segments segments;
    bool expected;
  } cases[] = {
      {"closed square", closedPolygon(0, 4), false},
      {"crossing without common index", {{0, 2}, {1, 3}}, true},
      {"crossing an edge", {{0, 1}, {4, 5}}, true},
      {"overlapping with a common index", {{0, 2}, {0, 7}}, false},
      {"same coordinates under another index", {{0, 1}, {6, 3}}, true},
      {"invalid index intersects nothing", {{0, 2}, {1, 99}, {-1, 3}}, false},
  };
  for (const Case& c : cases)
  {
    Delaunay delaunay;
    delaunay.setData(points, c.segments);
    EXPECT_EQ(c.expected, delaunay.intersectsBoundary()) << c.name;
  }
}

TEST(Delaunay, SetDataStartsOver)
{
  Delaunay delaunay;
  delaunay.setData(randomIntegerPoints(50, 100, 7), {});
  ASSERT_TRUE(delaunay.compute());
  const std::vector<P> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  delaunay.setData(square, closedPolygon(0, 4));
  ASSERT_TRUE(delaunay.compute());
  std::vector<P> points;
  std::vector<Delaunay::Triangle> triangles;
  delaunay.getData(&points, &triangles);
  EXPECT_EQ(4u, points.size());
  EXPECT_EQ(2u, triangles.size());
}

} // namespace
