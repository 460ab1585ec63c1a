// Plane-line-point alignment: both configurations are made consistent, then
// the source frame is carried onto the reference frame.
#include "math_transformation.h"

#include "Line3d.h"
#include "Plane3d.h"
#include "kyb_translator.h"

#include <QString>

namespace Kyb
{
namespace
{
using Vec = BaVec3d<double>;

constexpr double PERPENDICULAR = 1e-6;

// One configuration of plane, line and point.
struct Configuration
{
  Plane3d plane;
  Line3d line;
  Vec point;

  // Fails when the line stands perpendicular to the plane.
  bool projectLineIntoPlane()
  {
    const Vec first = plane.perpend(line.getPoint());
    const Vec second = plane.perpend(line.getPoint() + line.getDirection());
    line.createFromPoints(first, second);
    return line.getDirection().length() > PERPENDICULAR;
  }

  // The plane turned about the line until it contains it; keeps the normal's side.
  bool turnPlaneToLine()
  {
    const Vec& direction = line.getDirection();
    const Vec c = direction.cross(plane.getNormal());
    if (c.length() <= PERPENDICULAR)
      return false;
    plane = Plane3d(c.cross(direction), line.getPoint());
    return true;
  }

  bool makeConsistent(Transformation::TrafoPLPMode_t mode)
  {
    switch (mode)
    {
    case Transformation::PLP_PROJECT_LINE_AND_POINT:
      if (!projectLineIntoPlane())
        return false;
      point = line.perpend(point);
      return true;
    case Transformation::PLP_PROJECT_POINT_AND_LINE:
      point = plane.perpend(point);
      if (!projectLineIntoPlane())
        return false;
      line.setPoint(point);
      return true;
    case Transformation::PLP_LINE_IN_PLANE:
    case Transformation::PLP_LINE_IN_PLANE_AGAIN:
      point = line.perpend(point);
      return turnPlaneToLine();
    case Transformation::PLP_PLANE_THROUGH_POINT:
      plane = Plane3d(plane.getNormal(), point);
      return projectLineIntoPlane();
    case Transformation::PLP_LINE_THROUGH_POINT:
      line.setPoint(point);
      return turnPlaneToLine();
    }
    return true;
  }
};
} // namespace

bool Transformation::computeTransformationPlaneLinePoint(TrafoPLPMode_t mode, Plane3d sourcePlane,
                                                         Plane3d referencePlane, Line3d sourceLine,
                                                         Line3d referenceLine, Vec sourcePoint, Vec referencePoint,
                                                         QString* errorText)
{
  Configuration source{sourcePlane, sourceLine, sourcePoint};
  Configuration reference{referencePlane, referenceLine, referencePoint};
  const char* failure = nullptr;
  if (!source.makeConsistent(mode))
    failure = "src line is perpendicular to src plane";
  else if (!reference.makeConsistent(mode))
    failure = "ref line is perpendicular to ref plane";
  if (failure)
  {
    if (errorText)
      *errorText = Kyb::translate("TransformationPLP_err", failure);
    return false;
  }

  Transformation result, referenceFrame;
  if (!result.computeTransformationPointAndPlane(source.plane, source.line.getDirection(), source.point) ||
      !referenceFrame.computeTransformationPointAndPlane(reference.plane, reference.line.getDirection(),
                                                         reference.point))
    return false;
  result.append(referenceFrame.inverse());
  *this = result;
  return true;
}

} // namespace Kyb
