// Segments are forced into the triangulation by edge flips only (no point is
// inserted), the Delaunay property is restored beside them, and the outside is
// removed by spreading from the hull through every edge that is no segment.
#include "delaunay_data.h"

namespace Kyb
{
namespace
{
[[noreturn]] void fail(const char* text)
{
  throw AlgorithmError(QString::fromLatin1(text));
}
} // namespace

void DelaunayData::insertSegments()
{
  if (!hasTriangleRecords())
    return;
  buildVertexMap();
  const int n = int(vertices.size());
  for (const auto& [a, b] : segments)
  {
    if (a < 0 || a >= n || b < 0 || b >= n || samePoint(a, b))
      continue;
    insertSegment(a, b);
  }
}

void DelaunayData::buildVertexMap()
{
  for (uint32_t t = 1; t < triangles.size(); ++t)
  {
    if (isDeadTriangle(int32_t(t)))
      continue;
    for (uint8_t k = 0; k < 3; ++k)
    {
      const TriangleHandle h{int32_t(t), k};
      MeshVertex& v = vertices[origin(h)];
      v.triangle = h.index;
      v.orientation = k;
    }
  }
}

// A handle with origin v: from the vertex map while it is not stale, else by
// point location from the hull.
TriangleHandle DelaunayData::findSegmentEnd(int32_t v, const char* failure)
{
  TriangleHandle h{vertices[v].triangle, vertices[v].orientation};
  if (h.index == -1 || origin(h) != v)
  {
    h = hullEntry();
    if (locate(v, h) != OnVertex)
      fail(failure);
  }
  return h;
}

void DelaunayData::insertSegment(int32_t a, int32_t b)
{
  TriangleHandle first = findSegmentEnd(a, "insert of segement failed");
  recentTriangle = first;
  if (scoutSegment(first, b))
    return;
  a = origin(first);

  TriangleHandle second = findSegmentEnd(b, "insert of segment 2 failed");
  recentTriangle = second;
  if (scoutSegment(second, a))
    return;
  b = origin(second);

  forceSegment(first, b);
}

DelaunayData::LocateResult DelaunayData::locate(int32_t p, TriangleHandle& h)
{
  const auto squaredDistance = [this](int32_t a, int32_t b) {
    const double dx = vertices[a].x - vertices[b].x, dy = vertices[a].y - vertices[b].y;
    return dx * dx + dy * dy;
  };
  const double distance = squaredDistance(p, origin(h));
  if (recentTriangle.index >= 0 && !isDeadTriangle(recentTriangle.index))
  {
    if (samePoint(origin(recentTriangle), p))
    {
      h = recentTriangle;
      return OnVertex;
    }
    if (squaredDistance(p, origin(recentTriangle)) < distance)
      h = recentTriangle;
  }
  if (samePoint(origin(h), p))
    return OnVertex;
  if (samePoint(destination(h), p))
  {
    h = lnext(h);
    return OnVertex;
  }
  const int32_t org = origin(h), dest = destination(h);
  const double ahead = ccw(org, dest, p);
  if (ahead < 0.0)
    h = sym(h);
  else if (ahead == 0.0)
  {
    const MeshVertex &o = vertices[org], &d = vertices[dest], &q = vertices[p];
    if ((o.x < q.x) == (q.x < d.x) && (o.y < q.y) == (q.y < d.y))
      return OnEdge;
  }
  return preciseLocate(p, h, false);
}

DelaunayData::LocateResult DelaunayData::preciseLocate(int32_t p, TriangleHandle& h, bool stopAtSubsegment)
{
  int32_t org = origin(h), dest = destination(h);
  for (uint32_t steps = 0; steps <= triangles.size(); ++steps)
  {
    const int32_t ap = apex(h);
    if (samePoint(ap, p))
    {
      h = lprev(h);
      return OnVertex;
    }
    const double destOrient = ccw(org, ap, p);
    const double orgOrient = ccw(ap, dest, p);
    bool moveLeft;
    if (destOrient > 0.0)
    {
      const MeshVertex &a = vertices[ap], &q = vertices[p], &o = vertices[org], &d = vertices[dest];
      moveLeft = orgOrient <= 0.0 || (a.x - q.x) * (d.x - o.x) + (a.y - q.y) * (d.y - o.y) > 0.0;
    }
    else if (orgOrient > 0.0)
      moveLeft = false;
    else
    {
      if (destOrient == 0.0)
      {
        h = lprev(h);
        return OnEdge;
      }
      if (orgOrient == 0.0)
      {
        h = lnext(h);
        return OnEdge;
      }
      return InTriangle;
    }
    TriangleHandle back;
    if (moveLeft)
    {
      back = lprev(h);
      dest = ap;
    }
    else
    {
      back = lnext(h);
      org = ap;
    }
    h = sym(back);
    if ((stopAtSubsegment && subsegmentOf(back) != 0) || h.index == 0)
    {
      h = back;
      return Outside;
    }
  }
  // Exact predicates make every walk end; this only guards a damaged store.
  return Outside;
}

DelaunayData::DirectionResult DelaunayData::findDirection(TriangleHandle& h, int32_t target)
{
  const int32_t start = origin(h);
  double leftCcw = ccw(target, start, apex(h));
  bool leftFlag = leftCcw > 0.0;
  double rightCcw = ccw(start, target, destination(h));
  bool rightFlag = rightCcw > 0.0;
  if (leftFlag && rightFlag)
  {
    if (onext(h).index == 0)
      leftFlag = false;
    else
      rightFlag = false;
  }
  // A full turn around the start vertex visits each triangle at most once.
  uint32_t turns = 0;
  while (leftFlag)
  {
    h = onext(h);
    if (h.index == 0 || ++turns > triangles.size())
      fail("unable to find direction");
    rightCcw = leftCcw;
    leftCcw = ccw(target, start, apex(h));
    leftFlag = leftCcw > 0.0;
  }
  while (rightFlag)
  {
    h = oprev(h);
    if (h.index == 0 || ++turns > triangles.size())
      fail("unable to find direction 2");
    leftCcw = rightCcw;
    rightCcw = ccw(start, target, destination(h));
    rightFlag = rightCcw > 0.0;
  }
  if (leftCcw == 0.0)
    return LeftCollinear;
  if (rightCcw == 0.0)
    return RightCollinear;
  return Within;
}

// Walks along the segment from origin(h) as long as it runs along existing
// edges; true when it reached the end.
bool DelaunayData::scoutSegment(TriangleHandle& h, int32_t end)
{
  for (;;)
  {
    const DirectionResult direction = findDirection(h, end);
    const int32_t right = destination(h), left = apex(h);
    if (samePoint(left, end) || samePoint(right, end))
    {
      if (samePoint(left, end))
        h = lprev(h);
      insertSubsegment(h);
      return true;
    }
    if (direction == LeftCollinear)
    {
      h = lprev(h);
      insertSubsegment(h);
      continue;
    }
    if (direction == RightCollinear)
    {
      insertSubsegment(h);
      h = lnext(h);
      continue;
    }
    if (subsegmentOf(lnext(h)) == 0)
      return false;
    fail("intersecting segments");
  }
}

void DelaunayData::forceSegment(TriangleHandle start, int32_t end)
{
  for (;;)
  {
    const int32_t first = origin(start);
    TriangleHandle fix = lnext(start);
    flip(fix);
    bool collision = false;
    for (bool done = false; !done;)
    {
      const int32_t far = origin(fix);
      const double area = samePoint(far, end) ? 0.0 : ccw(first, end, far);
      if (area == 0.0)
      {
        // The end, or a vertex on the segment between its ends.
        collision = !samePoint(far, end);
        TriangleHandle fix2 = oprev(fix);
        delaunayFixup(fix, false);
        delaunayFixup(fix2, true);
        done = true;
        continue;
      }
      if (area > 0.0)
      {
        TriangleHandle fix2 = oprev(fix);
        delaunayFixup(fix2, true);
        fix = lprev(fix);
      }
      else
      {
        delaunayFixup(fix, false);
        fix = oprev(fix);
      }
      if (subsegmentOf(fix) != 0)
        fail("CHECK ME FOR INTERSECTION");
      flip(fix);
    }
    insertSubsegment(fix);
    if (!collision || scoutSegment(fix, end))
      return;
    start = fix;
  }
}

void DelaunayData::delaunayFixup(TriangleHandle& fix, bool leftSide)
{
  const TriangleHandle nearEdge = lnext(fix);
  TriangleHandle farEdge = sym(nearEdge);
  if (farEdge.index == 0 || subsegmentOf(nearEdge) != 0)
    return;
  const int32_t nearV = apex(nearEdge), leftV = origin(nearEdge), rightV = destination(nearEdge);
  const int32_t farV = apex(farEdge);
  if (leftSide ? ccw(nearV, leftV, farV) <= 0.0 : ccw(farV, rightV, nearV) <= 0.0)
    return;
  // An inverted far triangle is flipped without the in-circle test.
  if (ccw(rightV, leftV, farV) > 0.0 && incircle(leftV, farV, rightV, nearV) <= 0.0)
    return;
  flip(nearEdge);
  fix = lprev(fix);
  delaunayFixup(fix, leftSide);
  delaunayFixup(farEdge, leftSide);
}

void DelaunayData::flip(TriangleHandle h)
{
  const int32_t right = origin(h), left = destination(h), bottom = apex(h);
  TriangleHandle top = sym(h);
  const int32_t far = apex(top);

  const TriangleHandle topLeft = lprev(top), topRight = lnext(top);
  const TriangleHandle botLeft = lnext(h), botRight = lprev(h);
  const TriangleHandle topLeftOuter = sym(topLeft), topRightOuter = sym(topRight);
  const TriangleHandle botLeftOuter = sym(botLeft), botRightOuter = sym(botRight);
  const SubsegmentHandle topLeftSeg = subsegmentHandleOf(topLeft), topRightSeg = subsegmentHandleOf(topRight);
  const SubsegmentHandle botLeftSeg = subsegmentHandleOf(botLeft), botRightSeg = subsegmentHandleOf(botRight);

  bond(topLeft, botLeftOuter);
  bond(botLeft, botRightOuter);
  bond(botRight, topRightOuter);
  bond(topRight, topLeftOuter);

  const auto moveSegment = [this](TriangleHandle to, SubsegmentHandle s) {
    if (s.index == 0)
      segmentDissolve(to);
    else
      segmentBond(to, s);
  };
  moveSegment(topRight, topLeftSeg);
  moveSegment(topLeft, botLeftSeg);
  moveSegment(botLeft, botRightSeg);
  moveSegment(botRight, topRightSeg);

  setOrigin(h, far), setDestination(h, bottom), setApex(h, right);
  setOrigin(top, bottom), setDestination(top, far), setApex(top, left);
}

void DelaunayData::insertSubsegment(TriangleHandle h)
{
  if (subsegmentOf(h) != 0)
    return;
  const SubsegmentHandle s = makeSubsegment();
  subsegments[s.index].vertex[0] = destination(h);
  subsegments[s.index].vertex[1] = origin(h);
  segmentBond(h, s);
  segmentBond(sym(h), {s.index, 1});
}

void DelaunayData::carve()
{
  if (!hasLiveTriangle())
    return;
  infectHull();
  plague();
}

void DelaunayData::infectHull()
{
  const TriangleHandle start = hullEntry();
  TriangleHandle h = start;
  do
  {
    MeshTriangle& t = triangles[h.index];
    if (!t.infected && subsegmentOf(h) == 0)
    {
      t.infected = 1;
      workList.push_back(h.index);
    }
    // Next hull edge: turn clockwise around the next vertex until outer space.
    h = lnext(h);
    for (TriangleHandle n = oprev(h); n.index != 0; n = oprev(h))
      h = n;
  } while (!(h == start));
}

void DelaunayData::plague()
{
  for (uint32_t i = 0; i < workList.size(); ++i)
  {
    const int32_t t = workList[i];
    triangles[t].infected = 0;
    for (uint8_t k = 0; k < 3; ++k)
    {
      const TriangleHandle edge{t, k};
      const TriangleHandle n = sym(edge);
      const SubsegmentHandle s = subsegmentHandleOf(edge);
      if (n.index != 0 && !triangles[n.index].infected)
      {
        if (s.index == 0)
        {
          triangles[n.index].infected = 1;
          workList.push_back(n.index);
        }
        else
        {
          subsegments[s.index].triangle[s.orientation] = 0;
          subsegments[s.index].triangleOrientation[s.orientation] = 0;
        }
      }
      else if (s.index != 0)
      {
        subsegments[s.index].vertex[0] = -1;
        subsegments[s.index].link[1] = -1;
        if (n.index != 0)
          segmentDissolve(n);
      }
    }
    triangles[t].infected = 1;
  }
  for (const int32_t t : workList)
  {
    for (uint8_t k = 0; k < 3; ++k)
    {
      const TriangleHandle n = sym({t, k});
      if (n.index != 0)
        dissolve(n);
    }
    killTriangle(t);
  }
  workList.resize(0);
}

} // namespace Kyb
