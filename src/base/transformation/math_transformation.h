#pragma once

#include "transformation_global.h"

#include "BaMatrix4x4.h"
#include "BaPoint3d.h"
#include "BaVec3d.h"

#include <vector>

class QString;

namespace Kyb
{
class Box3d;
class Line3d;
class Plane3d;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// Homogeneous 4x4 coordinate transformation: rotation, translation and uniform
// scale. Points are columns, p' = (R*p + t) / w with w = M[3][3] = 1/scale.
// The matrix is stored row by row (storage index 4*row + column).
class KYBTRANSFORMATION_EXPORT Transformation
{
public:
  // Order in which the three single-axis rotations are applied to a point.
  enum RotationOrder_t
  {
    ORDER_XYZ = 0,
    ORDER_XZY = 1,
    ORDER_YXZ = 2,
    ORDER_YZX = 3,
    ORDER_ZXY = 4,
    ORDER_ZYX = 5
  };

  // The identity, so that no value is ever read uninitialised.
  Transformation();
  explicit Transformation(const double matrix[4][4]);
  Transformation(const BaVec3d<double>& translation, const BaVec3d<double>& angles, double scale);
  // Per-axis scaling with zero translation and w = 1.
  explicit Transformation(const BaVec3d<double>& scale);

  static Transformation identity();

  // Rotation part in the default order ORDER_YXZ.
  void set(const BaVec3d<double>& translation, const BaVec3d<double>& angles, double scale);
  void set(const BaVec3d<double>& translation, const BaVec3d<double>& angles, RotationOrder_t order, double scale);

  // Note the argument order: column first.
  double getMatrix(unsigned int column, unsigned int row) const;
  BaMatrix4x4<double> getMatrix() const;
  // Column by column, as OpenGL expects.
  void getGLTransformation(double* out) const;
  BaVec3d<double> getTranslation() const { return {m[3], m[7], m[11]}; }
  double getScale() const { return 1.0 / m[15]; }
  Transformation getRotationMatrix() const;

  // this <- b * this: b is applied after the current transformation.
  void append(const Transformation& b);
  // this <- this * b: b is applied before the current transformation.
  void prepend(const Transformation& b);
  // Exact only when the 3x3 part is a rotation.
  Transformation inverse() const;
  static Transformation lerp(const Transformation& a, double t, const Transformation& b);

  double transformX(const BaVec3d<double>& p) const { return row(0, p) / m[15]; }
  double transformY(const BaVec3d<double>& p) const { return row(1, p) / m[15]; }
  double transformZ(const BaVec3d<double>& p) const { return row(2, p) / m[15]; }
  double transformW(const BaVec3d<double>& p) const { return row(3, p) / m[15]; }

  BaVec3d<double> transformPoint(const BaVec3d<double>& p) const
  {
    return {transformX(p), transformY(p), transformZ(p)};
  }
  BaVec3d<float> transformPoint(const BaVec3d<float>& p) const
  {
    const BaVec3d<double> result = transformPoint(BaVec3d<double>(p.x, p.y, p.z));
    return {float(result.x), float(result.y), float(result.z)};
  }
  BaPoint3d<double> transformPoint(const BaPoint3d<double>& p) const
  {
    const BaVec3d<double> result = transformPoint(static_cast<const BaVec3d<double>&>(p));
    return {result.x, result.y, result.z, p.index};
  }

  BaVec3d<double> rotateVector(const BaVec3d<double>& v) const { return {rotate(0, v), rotate(1, v), rotate(2, v)}; }
  BaVec3d<float> rotateVector(const BaVec3d<float>& v) const
  {
    const BaVec3d<double> result = rotateVector(BaVec3d<double>(v.x, v.y, v.z));
    return {float(result.x), float(result.y), float(result.z)};
  }
  // Like a point without the translation: the scale applies, signs are kept.
  BaVec3d<double> transformError(BaVec3d<double> e) const
  {
    return {rotate(0, e) / m[15], rotate(1, e) / m[15], rotate(2, e) / m[15]};
  }

  // The axis-parallel box around the eight transformed corners.
  Box3d transformBox(const Box3d& box) const;

  // The angles (default order) of A * this^-1, A being the default rotation of
  // the given angles.
  BaVec3d<double> transformAngles(const BaVec3d<double>& angles) const;

  // Angles for which set() in the same order reproduces the rotation part;
  // an order outside the six values gives zero angles.
  BaVec3d<double> getAngles(RotationOrder_t order) const;
  // Angles of the default order, by a formula that needs no gimbal branch.
  BaVec3d<double> getAngles() const;

  // Axes fixed by the plane group, the line group and the single point.
  enum TransformMode_t
  {
    PLANE_Z_LINE_Y_POINT_X = 0,
    PLANE_Z_LINE_X_POINT_Y = 1,
    PLANE_Y_LINE_Z_POINT_X = 2,
    PLANE_Y_LINE_X_POINT_Z = 3,
    PLANE_X_LINE_Y_POINT_Z = 4,
    PLANE_X_LINE_Z_POINT_Y = 5
  };

  // How plane-line-point alignment makes each configuration consistent.
  enum TrafoPLPMode_t
  {
    PLP_PROJECT_LINE_AND_POINT = 0,
    PLP_PROJECT_POINT_AND_LINE = 1,
    PLP_LINE_IN_PLANE = 2,
    PLP_LINE_IN_PLANE_AGAIN = 3,
    PLP_PLANE_THROUGH_POINT = 4,
    PLP_LINE_THROUGH_POINT = 5
  };

  // Alignment constructions. Each replaces the transformation and returns
  // true; on false the transformation (and any target vector) is unchanged.
  // Rotations by an angle about an axis turn points by -angle.
  bool computeTransformationAngle(BaVec3d<double> translation, BaVec3d<double> axis, double angle);
  // Points on the line stay fixed.
  bool computeTransformationRotateAxis(BaVec3d<double> point, BaVec3d<double> axis, double angle);
  bool computeTransformationRotateAxis(const Line3d& line, double angle);
  // Rows axes[0], axes[1] and their cross product, all normalised; the second
  // axis is not made perpendicular to the first.
  bool computeTransformationCSToCartesian(const std::vector<BaVec3d<double>>& axes, const BaVec3d<double>& origin);
  // Frame on the plane whose z axis points toward the point (or away from it).
  bool computeTransformationPointAndPlane(Plane3d plane, BaVec3d<double> point, bool towardPoint);
  // x = the direction projected into the plane, z = the plane normal.
  bool computeTransformationPointAndPlane(const Plane3d& plane, const BaVec3d<double>& direction,
                                          BaVec3d<double> origin);
  bool computeTransformationPointAndPlane(const Plane3d& plane, const BaVec3d<double>& origin);
  // Frame at the common point of three planes: x along the line of planes 1
  // and 2 (toward q1 when side1), z in plane 2 (toward q2 when side2).
  bool computeTransformation3Planes(Plane3d p1, Plane3d p2, Plane3d p3, BaVec3d<double> q1, bool side1,
                                    BaVec3d<double> q2, bool side2);
  // x from a to b, z the plane normal; a is carried to target.
  bool computeTransformationXAxisAndPlane(Plane3d plane, BaVec3d<double> a, BaVec3d<double> b, BaVec3d<double> target);
  // Frame in the plane for drawing, z toward a viewer looking along view;
  // origin is carried to (0, 0, 0).
  bool compute3d2dTransformation(Plane3d plane, BaVec3d<double> view, BaVec3d<double> origin);
  bool computeMirrorTransformation(Plane3d plane);
  bool computeLineToLineTransformation(const Line3d& source, const Line3d& target);
  // Completes the target triangle (D1.x, D2.x, D2.y are computed so that it
  // has the source's side lengths) and carries the source triangle onto it.
  bool computeTransformation3Points(const std::vector<BaPoint3d<double>>& source,
                                    std::vector<BaPoint3d<double>>& target, bool side1, bool side2);
  bool computeTransformation3Points(const std::vector<BaVec3d<double>>& source, std::vector<BaVec3d<double>>& target,
                                    bool side1, bool side2);

  // 3-2-1 alignment: three plane points get their nominal values along the
  // plane axis, two line points along the line axis, the point along the
  // point axis. Constructive, not a fit. On false the transformation is
  // unchanged; errorText is cleared.
  bool computeTransformation321(TransformMode_t mode, const std::vector<BaVec3d<double>>& planePoints,
                                const std::vector<double>& planeValues, bool planeSide,
                                const std::vector<BaVec3d<double>>& linePoints, const std::vector<double>& lineValues,
                                bool lineSide, BaVec3d<double> point, double pointValue, QString& errorText);

  // Carries the source point onto the reference point, the source plane's
  // normal onto the reference normal and the in-plane line direction onto the
  // reference's. On false the transformation is unchanged and errorText (if
  // not null) names the configuration whose line stands on its plane.
  bool computeTransformationPlaneLinePoint(TrafoPLPMode_t mode, Plane3d sourcePlane, Plane3d referencePlane,
                                           Line3d sourceLine, Line3d referenceLine, BaVec3d<double> sourcePoint,
                                           BaVec3d<double> referencePoint, QString* errorText);

  // Least-squares fits of source onto target points: rotation, translation
  // and, when estimateScale, a uniform scale. Pairs are matched by point
  // index, or by position for the NoId form. The result is the mean weighted
  // point distance after the fit, or -1.0 when no fit was obtained (the
  // transformation is then unchanged).
  double computeTransformation(const std::vector<BaPoint3d<double>>& source,
                               const std::vector<BaPoint3d<double>>& target, bool estimateScale);
  // With the scale fixed at `scale` unless it is estimated.
  double computeTransformation(const std::vector<BaPoint3d<double>>& source,
                               const std::vector<BaPoint3d<double>>& target, bool estimateScale, double scale);
  // Weights per point index (x, y, z weights); missing indices weigh 1.
  double computeWeightedTransformation(const std::vector<BaPoint3d<double>>& source,
                                       const std::vector<BaPoint3d<double>>& target,
                                       const std::vector<BaPoint3d<double>>& weights, bool estimateScale);
  double computeTransformationNoId(const std::vector<BaPoint3d<double>>& source,
                                   const std::vector<BaPoint3d<double>>& target, bool estimateScale);

  void saveData(IO::OutStream& stream, int, int) const;
  void loadData(IO::InStream& stream, int, int);

  static void InitLibrary();

private:
  double computeWeightedTransformation(const std::vector<BaPoint3d<double>>& source,
                                       const std::vector<BaPoint3d<double>>& target,
                                       const std::vector<BaPoint3d<double>>& weights, bool estimateScale, double scale);
  double computeWeightedTransformationNoId(const std::vector<BaPoint3d<double>>& source,
                                           const std::vector<BaPoint3d<double>>& target,
                                           const std::vector<BaPoint3d<double>>& weights, bool estimateScale,
                                           double scale);

  // Rows r0, r1, r2 with the origin o: carries p to the frame coordinates of p - o.
  static Transformation frame(const BaVec3d<double>& r0, const BaVec3d<double>& r1, const BaVec3d<double>& r2,
                              const BaVec3d<double>& origin);
  static Transformation translation(const BaVec3d<double>& t);
  // Unit axis.
  static Transformation axisRotation(const BaVec3d<double>& axis, double angle);

  double element(int r, int c) const { return m[4 * r + c]; }
  double row(int r, const BaVec3d<double>& p) const
  {
    return m[4 * r] * p.x + m[4 * r + 1] * p.y + m[4 * r + 2] * p.z + m[4 * r + 3];
  }
  double rotate(int r, const BaVec3d<double>& v) const
  {
    return m[4 * r] * v.x + m[4 * r + 1] * v.y + m[4 * r + 2] * v.z;
  }

  double m[16];
};

} // namespace Kyb
