// Divide and conquer after Guibas and Stolfi, vertical cuts only. The ranges
// are surrounded by ghost triangles (apex -1), one per hull edge, so that the
// merge walks the hulls through the ordinary neighbour links.
#include "delaunay_data.h"

#include "robust_pred.h"

#include <algorithm>
#include <vector>

namespace Kyb
{
namespace
{
constexpr MeshTriangle NEW_TRIANGLE = {{-1, -1, -1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0};
constexpr Subsegment NEW_SUBSEGMENT = {{-1, -1}, {0, 0}, {0, 0}, {0, 0}};
} // namespace

void DelaunayData::reset()
{
  vertices.resize(0);
  subsegments.resize(0);
  triangles.resize(0);
  segments.resize(0);
  workList.resize(0);
  subsegments.push_back(NEW_SUBSEGMENT);
  triangles.push_back(NEW_TRIANGLE);
  recentTriangle = {-1, 0};
}

void DelaunayData::addPoint(double x, double y)
{
  vertices.push_back({x, y, -1, 0});
}

TriangleHandle DelaunayData::makeTriangle()
{
  triangles.push_back(NEW_TRIANGLE);
  return {int32_t(triangles.size() - 1), 0};
}

SubsegmentHandle DelaunayData::makeSubsegment()
{
  subsegments.push_back(NEW_SUBSEGMENT);
  return {int32_t(subsegments.size() - 1), 0};
}

void DelaunayData::killTriangle(int32_t t)
{
  triangles[t].vertex[0] = -1;
  triangles[t].neighbour[1] = -1;
}

bool DelaunayData::hasLiveTriangle() const
{
  for (uint32_t t = 1; t < triangles.size(); ++t)
    if (!isDeadTriangle(int32_t(t)))
      return true;
  return false;
}

void DelaunayData::segmentBond(TriangleHandle h, SubsegmentHandle s)
{
  triangles[h.index].subsegment[h.orientation] = s.index;
  triangles[h.index].subsegmentOrientation[h.orientation] = s.orientation;
  subsegments[s.index].triangle[s.orientation] = h.index;
  subsegments[s.index].triangleOrientation[s.orientation] = h.orientation;
}

double DelaunayData::ccw(int32_t a, int32_t b, int32_t c) const
{
  return RobustPred::Predicate::counterclockwise(false, point(a), point(b), point(c));
}

double DelaunayData::incircle(int32_t a, int32_t b, int32_t c, int32_t d) const
{
  return RobustPred::Predicate::incircle(false, point(a), point(b), point(c), point(d));
}

// Points equal in both coordinates stay in the point list, but only the one
// with the lowest index takes part: a second copy would make degenerate triangles.
void DelaunayData::triangulate()
{
  m_points = vertices.data();
  const uint32_t n = vertices.size();
  if (n < 2)
    return;
  // Sorting the coordinates with their indices keeps the comparisons in cache.
  struct Key
  {
    double x, y;
    int32_t index;
  };
  std::vector<Key> keys(n);
  for (uint32_t i = 0; i < n; ++i)
    keys[i] = {vertices[i].x, vertices[i].y, int32_t(i)};
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.index < b.index)));
  });
  std::vector<MeshVertex> sortedPoints;
  std::vector<int32_t> inputIndex;
  sortedPoints.reserve(n);
  inputIndex.reserve(n);
  for (uint32_t i = 0; i < n; ++i)
    if (i == 0 || keys[i].x != keys[i - 1].x || keys[i].y != keys[i - 1].y)
    {
      sortedPoints.push_back({keys[i].x, keys[i].y, -1, 0});
      inputIndex.push_back(keys[i].index);
    }
  const uint32_t count = uint32_t(sortedPoints.size());
  if (count >= 2)
  {
    m_points = sortedPoints.data();
    TriangleHandle farLeft, farRight;
    triangulateRange(0, count, farLeft, farRight);
    removeGhosts(farLeft);
    renumberVertices(inputIndex);
  }
  m_points = vertices.data();
}

void DelaunayData::renumberVertices(const std::vector<int32_t>& inputIndex)
{
  for (uint32_t t = 1; t < triangles.size(); ++t)
    for (int32_t& v : triangles[t].vertex)
      if (v >= 0)
        v = inputIndex[v];
}

// Points first .. first + count - 1 in sorted order.
void DelaunayData::triangulateRange(int32_t first, uint32_t count, TriangleHandle& farLeft, TriangleHandle& farRight)
{
  if (count == 2)
    return triangulateTwo(first, first + 1, farLeft, farRight);
  if (count == 3)
    return triangulateThree(first, first + 1, first + 2, farLeft, farRight);
  const uint32_t leftCount = count / 2;
  TriangleHandle innerLeft, innerRight;
  triangulateRange(first, leftCount, farLeft, innerLeft);
  triangulateRange(first + int32_t(leftCount), count - leftCount, innerRight, farRight);
  mergeHulls(farLeft, innerLeft, innerRight, farRight);
}

// One edge, seen from two ghost triangles bonded to each other on all sides.
void DelaunayData::triangulateTwo(int32_t a, int32_t b, TriangleHandle& farLeft, TriangleHandle& farRight)
{
  TriangleHandle left = makeTriangle();
  setOrigin(left, a);
  setDestination(left, b);
  TriangleHandle right = makeTriangle();
  setOrigin(right, b);
  setDestination(right, a);
  bond(left, right);
  left = lprev(left);
  right = lnext(right);
  bond(left, right);
  left = lprev(left);
  right = lnext(right);
  bond(left, right);
  farRight = right;
  farLeft = lprev(right);
}

void DelaunayData::triangulateThree(int32_t a, int32_t b, int32_t c, TriangleHandle& farLeft, TriangleHandle& farRight)
{
  TriangleHandle mid = makeTriangle(), t1 = makeTriangle(), t2 = makeTriangle(), t3 = makeTriangle();
  const double area = ccw(a, b, c);
  if (area == 0.0)
  {
    // Collinear: two edges, four ghost triangles.
    setOrigin(mid, a), setDestination(mid, b);
    setOrigin(t1, b), setDestination(t1, a);
    setOrigin(t2, c), setDestination(t2, b);
    setOrigin(t3, b), setDestination(t3, c);
    bond(mid, t1);
    bond(t2, t3);
    for (int pass = 0; pass < 2; ++pass)
    {
      mid = lnext(mid), t1 = lprev(t1), t2 = lnext(t2), t3 = lprev(t3);
      if (pass == 0)
        bond(mid, t3), bond(t1, t2);
      else
        bond(mid, t1), bond(t2, t3);
    }
    farLeft = t1;
    farRight = t2;
    return;
  }
  const int32_t second = area > 0.0 ? b : c, third = area > 0.0 ? c : b;
  setOrigin(mid, a), setDestination(t1, a), setOrigin(t3, a);
  setDestination(mid, second), setOrigin(t1, second), setDestination(t2, second);
  setApex(mid, third), setOrigin(t2, third), setDestination(t3, third);
  bond(mid, t1);
  mid = lnext(mid);
  bond(mid, t2);
  mid = lnext(mid);
  bond(mid, t3);
  t1 = lprev(t1), t2 = lnext(t2);
  bond(t1, t2);
  t1 = lprev(t1), t3 = lprev(t3);
  bond(t1, t3);
  t2 = lnext(t2), t3 = lprev(t3);
  bond(t2, t3);
  farLeft = t1;
  farRight = area > 0.0 ? t2 : lnext(farLeft);
}

std::pair<int32_t, int32_t> DelaunayData::findLowerTangent(TriangleHandle& innerLeft, TriangleHandle& innerRight)
{
  int32_t ld = destination(innerLeft), la = apex(innerLeft);
  int32_t ro = origin(innerRight), ra = apex(innerRight);
  for (bool changed = true; changed;)
  {
    changed = false;
    if (ccw(ld, la, ro) > 0.0)
    {
      innerLeft = sym(lprev(innerLeft));
      ld = la;
      la = apex(innerLeft);
      changed = true;
    }
    if (ccw(ra, ro, ld) > 0.0)
    {
      innerRight = sym(lnext(innerRight));
      ro = ra;
      ra = apex(innerRight);
      changed = true;
    }
  }
  return {ld, ro};
}

// The right hull is the mirror image of the left one: its walk turns the other
// way (lnext and lprev exchanged) and its ghost edges run the other way
// (origin and destination exchanged).
template <DelaunayData::HullSide side>
void DelaunayData::deleteFailingEdges(TriangleHandle& candidate, int32_t lowerLeft, int32_t lowerRight, int32_t& upper)
{
  constexpr bool left = side == HullSide::Left;
  const auto forward = [](TriangleHandle h) { return left ? lnext(h) : lprev(h); };
  const auto backward = [](TriangleHandle h) { return left ? lprev(h) : lnext(h); };
  const int32_t lower = left ? lowerLeft : lowerRight;
  TriangleHandle next = sym(backward(candidate));
  int32_t nextApex = apex(next);
  while (nextApex != -1 && incircle(lowerLeft, lowerRight, upper, nextApex) > 0.0)
  {
    next = forward(next);
    const TriangleHandle top = sym(next);
    next = forward(next);
    const TriangleHandle outside = sym(next);
    bond(next, top);
    bond(candidate, outside);
    candidate = forward(candidate);
    const TriangleHandle outer = sym(candidate);
    next = backward(next);
    bond(next, outer);
    setOrigin(candidate, left ? lower : -1), setDestination(candidate, left ? -1 : lower);
    setApex(candidate, nextApex);
    setOrigin(next, left ? -1 : upper), setDestination(next, left ? upper : -1), setApex(next, nextApex);
    upper = nextApex;
    next = outside;
    nextApex = apex(next);
  }
}

void DelaunayData::mergeHulls(TriangleHandle& farLeft, TriangleHandle innerLeft, TriangleHandle innerRight,
                              TriangleHandle& farRight)
{
  const auto [ld, ro] = findLowerTangent(innerLeft, innerRight);

  TriangleHandle leftCand = sym(innerLeft), rightCand = sym(innerRight);
  TriangleHandle base = makeTriangle();
  bond(base, innerLeft);
  base = lnext(base);
  bond(base, innerRight);
  base = lnext(base);
  setOrigin(base, ro);
  setDestination(base, ld);
  if (ld == origin(farLeft))
    farLeft = lnext(base);
  if (ro == destination(farRight))
    farRight = lprev(base);

  int32_t lowerLeft = ld, lowerRight = ro;
  int32_t upperLeft = apex(leftCand), upperRight = apex(rightCand);
  for (;;)
  {
    const bool leftFinished = ccw(upperLeft, lowerLeft, lowerRight) <= 0.0;
    const bool rightFinished = ccw(upperRight, lowerLeft, lowerRight) <= 0.0;
    if (leftFinished && rightFinished)
    {
      TriangleHandle top = makeTriangle();
      setOrigin(top, lowerLeft);
      setDestination(top, lowerRight);
      bond(top, base);
      top = lnext(top);
      bond(top, rightCand);
      top = lnext(top);
      bond(top, leftCand);
      return;
    }
    if (!leftFinished)
      deleteFailingEdges<HullSide::Left>(leftCand, lowerLeft, lowerRight, upperLeft);
    if (!rightFinished)
      deleteFailingEdges<HullSide::Right>(rightCand, lowerLeft, lowerRight, upperRight);
    // Knit with the edge whose far end passes the in-circle test; a tie
    // (four cocircular points) takes the edge upperLeft - lowerRight.
    if (leftFinished || (!rightFinished && incircle(upperLeft, lowerLeft, lowerRight, upperRight) > 0.0))
    {
      bond(base, rightCand);
      base = lprev(rightCand);
      setDestination(base, lowerLeft);
      lowerRight = upperRight;
      rightCand = sym(base);
      upperRight = apex(rightCand);
    }
    else
    {
      bond(base, leftCand);
      base = lnext(leftCand);
      setOrigin(base, lowerRight);
      lowerLeft = upperLeft;
      leftCand = sym(base);
      upperLeft = apex(leftCand);
    }
  }
}

void DelaunayData::removeGhosts(TriangleHandle farLeft)
{
  const TriangleHandle entry = sym(lprev(farLeft));
  triangles[0].neighbour[0] = entry.index;
  triangles[0].neighbourOrientation[0] = entry.orientation;
  TriangleHandle edge = farLeft;
  do
  {
    const TriangleHandle dead = lnext(edge);
    edge = sym(lprev(edge));
    dissolve(edge);
    edge = sym(dead);
    killTriangle(dead.index);
  } while (!(edge == farLeft));
}

} // namespace Kyb
