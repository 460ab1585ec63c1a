#pragma once

// The triangulation store: plain records addressed by index, handles of two
// small integers, and the divide-and-conquer triangulation with ghost
// triangles around the hull. Segment insertion and carving live in
// delaunay_segments.cpp.

#include "kyb_error.h"
#include "kyb_struct_vector.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kyb
{
// Raised inside segment insertion; never leaves Delaunay::compute.
class AlgorithmError : public Exception
{
public:
  explicit AlgorithmError(const QString& text) : Exception(text) {}
  AlgorithmError(const AlgorithmError&) = default;
  ~AlgorithmError() override = default;
};

struct MeshVertex
{
  double x, y;
  int32_t triangle;
  uint8_t orientation;
};

// vertex -1 is the ghost vertex (and, in vertex[0], the dead mark);
// neighbour and subsegment 0 are outer space and "none".
struct MeshTriangle
{
  int32_t vertex[3];
  int32_t neighbour[3];
  int32_t subsegment[3];
  uint8_t neighbourOrientation[3];
  uint8_t subsegmentOrientation[3];
  uint8_t infected;
};

struct Subsegment
{
  int32_t vertex[2];
  int32_t link[2];
  int32_t triangle[2];
  uint8_t triangleOrientation[2];
};

// One directed edge of a triangle: origin -> destination, opposite vertex[orientation].
struct TriangleHandle
{
  int32_t index = -1;
  uint8_t orientation = 0;

  bool operator==(const TriangleHandle& other) const
  {
    return index == other.index && orientation == other.orientation;
  }
};

// An input segment: indices of its end points, stored unchecked.
struct SegmentEnds
{
  int32_t first, second;
};

struct SubsegmentHandle
{
  int32_t index = 0;
  uint8_t orientation = 0;
};

class DelaunayData
{
public:
  enum LocateResult
  {
    OnVertex = 0,
    InTriangle = 1,
    Outside = 2,
    OnEdge = 3
  };
  enum DirectionResult
  {
    Within = 0,
    LeftCollinear = 1,
    RightCollinear = 2
  };

  DelaunayData() { reset(); }

  void reset();
  void addPoint(double x, double y);
  void addSegment(int a, int b) { segments.push_back({a, b}); }

  // Unconstrained triangulation of all points; the hull entry ends up in
  // neighbour[0] of triangle record 0.
  void triangulate();
  // Forces every valid segment in and removes the outside; may throw AlgorithmError.
  void insertSegments();
  void carve();

  bool hasTriangleRecords() const { return triangles.size() > 1; }
  bool hasLiveTriangle() const;
  bool isDeadTriangle(int32_t t) const { return triangles[t].vertex[0] == -1 && triangles[t].neighbour[1] == -1; }

  StructVector<MeshVertex> vertices;
  StructVector<Subsegment> subsegments;
  StructVector<MeshTriangle> triangles;
  StructVector<SegmentEnds> segments;
  StructVector<int32_t> workList;
  TriangleHandle recentTriangle;

private:
  // --- records ---
  TriangleHandle makeTriangle();
  SubsegmentHandle makeSubsegment();
  void killTriangle(int32_t t);

  // --- handle algebra ---
  static uint8_t plus1(uint8_t o) { return o == 2 ? 0 : o + 1; }
  static uint8_t minus1(uint8_t o) { return o == 0 ? 2 : o - 1; }
  int32_t origin(TriangleHandle h) const { return triangles[h.index].vertex[plus1(h.orientation)]; }
  int32_t destination(TriangleHandle h) const { return triangles[h.index].vertex[minus1(h.orientation)]; }
  int32_t apex(TriangleHandle h) const { return triangles[h.index].vertex[h.orientation]; }
  void setOrigin(TriangleHandle h, int32_t v) { triangles[h.index].vertex[plus1(h.orientation)] = v; }
  void setDestination(TriangleHandle h, int32_t v) { triangles[h.index].vertex[minus1(h.orientation)] = v; }
  void setApex(TriangleHandle h, int32_t v) { triangles[h.index].vertex[h.orientation] = v; }
  static TriangleHandle lnext(TriangleHandle h) { return {h.index, plus1(h.orientation)}; }
  static TriangleHandle lprev(TriangleHandle h) { return {h.index, minus1(h.orientation)}; }
  TriangleHandle sym(TriangleHandle h) const
  {
    const MeshTriangle& t = triangles[h.index];
    return {t.neighbour[h.orientation], t.neighbourOrientation[h.orientation]};
  }
  TriangleHandle onext(TriangleHandle h) const { return sym(lprev(h)); }
  TriangleHandle oprev(TriangleHandle h) const { return lnext(sym(h)); }
  void bond(TriangleHandle a, TriangleHandle b)
  {
    triangles[a.index].neighbour[a.orientation] = b.index;
    triangles[a.index].neighbourOrientation[a.orientation] = b.orientation;
    triangles[b.index].neighbour[b.orientation] = a.index;
    triangles[b.index].neighbourOrientation[b.orientation] = a.orientation;
  }
  void dissolve(TriangleHandle h)
  {
    triangles[h.index].neighbour[h.orientation] = 0;
    triangles[h.index].neighbourOrientation[h.orientation] = 0;
  }
  int32_t subsegmentOf(TriangleHandle h) const { return triangles[h.index].subsegment[h.orientation]; }
  SubsegmentHandle subsegmentHandleOf(TriangleHandle h) const
  {
    const MeshTriangle& t = triangles[h.index];
    return {t.subsegment[h.orientation], t.subsegmentOrientation[h.orientation]};
  }
  void segmentBond(TriangleHandle h, SubsegmentHandle s);
  void segmentDissolve(TriangleHandle h)
  {
    triangles[h.index].subsegment[h.orientation] = 0;
    triangles[h.index].subsegmentOrientation[h.orientation] = 0;
  }
  TriangleHandle hullEntry() const { return {triangles[0].neighbour[0], triangles[0].neighbourOrientation[0]}; }

  // --- geometry on vertex indices ---
  // The divide and conquer works on a sorted copy of the points (numbered by
  // sorted position, which keeps the walks in cache) and renumbers the
  // triangles to input indices at its end; everything else reads vertices.
  const double* point(int32_t v) const { return &m_points[v].x; }
  bool samePoint(int32_t a, int32_t b) const
  {
    return m_points[a].x == m_points[b].x && m_points[a].y == m_points[b].y;
  }
  double ccw(int32_t a, int32_t b, int32_t c) const;
  double incircle(int32_t a, int32_t b, int32_t c, int32_t d) const;

  // --- divide and conquer ---
  void triangulateRange(int32_t first, uint32_t count, TriangleHandle& farLeft, TriangleHandle& farRight);
  void triangulateTwo(int32_t a, int32_t b, TriangleHandle& farLeft, TriangleHandle& farRight);
  void triangulateThree(int32_t a, int32_t b, int32_t c, TriangleHandle& farLeft, TriangleHandle& farRight);
  void mergeHulls(TriangleHandle& farLeft, TriangleHandle innerLeft, TriangleHandle innerRight,
                  TriangleHandle& farRight);
  enum class HullSide
  {
    Left,
    Right
  };
  // Steps of the merge: the lower common tangent of the two hulls (its left
  // and right vertex), and the deletion of one hull's edges that fail the
  // in-circle test against the base.
  std::pair<int32_t, int32_t> findLowerTangent(TriangleHandle& innerLeft, TriangleHandle& innerRight);
  // Inlined: it runs once per step of the hot merge loop.
  template <HullSide side>
  [[gnu::always_inline]] void deleteFailingEdges(TriangleHandle& candidate, int32_t lowerLeft, int32_t lowerRight,
                                                 int32_t& upper);
  void removeGhosts(TriangleHandle farLeft);
  void renumberVertices(const std::vector<int32_t>& inputIndex);

  // --- segments ---
  void buildVertexMap();
  void insertSegment(int32_t a, int32_t b);
  TriangleHandle findSegmentEnd(int32_t v, const char* failure);
  LocateResult locate(int32_t p, TriangleHandle& h);
  LocateResult preciseLocate(int32_t p, TriangleHandle& h, bool stopAtSubsegment);
  DirectionResult findDirection(TriangleHandle& h, int32_t target);
  bool scoutSegment(TriangleHandle& h, int32_t end);
  void forceSegment(TriangleHandle start, int32_t end);
  void delaunayFixup(TriangleHandle& fix, bool leftSide);
  void flip(TriangleHandle h);
  void insertSubsegment(TriangleHandle h);
  void infectHull();
  void plague();

  const MeshVertex* m_points = nullptr;
};

} // namespace Kyb
