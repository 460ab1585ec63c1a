// Observation rows of the bundle adjustment, linearised at the current values.
#include "KybCALAdapter.h"
#include "KybCALBundleAdjustment.h"
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALCoordSystem.h"
#include "KybCALInternalOrientation.h"
#include "KybCALObjectPoint.h"
#include "KybCALObservOr.h"
#include "KybCALObservPoint.h"
#include "KybCALScaleBar.h"
#include "cal_bundle_normal.h"
#include "comp_bba_plan.h"

#include "kyb_error.h"

#include <cmath>

namespace Kyb::Cal
{
using namespace BundleNS;

namespace
{
using Matrix = double[3][3];

struct Rotation
{
  Matrix r;
  Matrix d[3]; // derivatives by the three angles

  explicit Rotation(const BaVec3d<double>& angles)
  {
    const double so = std::sin(angles.x), co = std::cos(angles.x);
    const double sp = std::sin(angles.y), cp = std::cos(angles.y);
    const double sk = std::sin(angles.z), ck = std::cos(angles.z);
    const Matrix rotation = {{ck * cp + sp * so * sk, sk * co, cp * so * sk - ck * sp},
                             {sp * so * ck - sk * cp, ck * co, ck * cp * so + sk * sp},
                             {sp * co, -so, co * cp}};
    const Matrix byOmega = {
        {sp * co * sk, -so * sk, cp * co * sk}, {sp * co * ck, -so * ck, cp * co * ck}, {-sp * so, -co, -so * cp}};
    const Matrix byPhi = {{cp * so * sk - ck * sp, 0.0, -sp * so * sk - ck * cp},
                          {cp * so * ck + sk * sp, 0.0, sk * cp - ck * sp * so},
                          {cp * co, 0.0, -sp * co}};
    copy(rotation, r);
    copy(byOmega, d[0]);
    copy(byPhi, d[1]);
    for (unsigned int j = 0; j < 3; ++j)
    {
      d[2][0][j] = r[1][j];
      d[2][1][j] = -r[0][j];
      d[2][2][j] = 0.0;
    }
  }

  static void copy(const Matrix& from, Matrix& to)
  {
    for (unsigned int i = 0; i < 3; ++i)
      for (unsigned int j = 0; j < 3; ++j)
        to[i][j] = from[i][j];
  }
};

BaVec3d<double> apply(const Matrix& m, const BaVec3d<double>& v)
{
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

BaVec3d<double> applyTransposed(const Matrix& m, const BaVec3d<double>& v)
{
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

void multiply(const Matrix& a, const Matrix& b, Matrix& out)
{
  for (unsigned int i = 0; i < 3; ++i)
    for (unsigned int j = 0; j < 3; ++j)
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

BaVec3d<double> column(const Matrix& m, unsigned int i)
{
  return {m[0][i], m[1][i], m[2][i]};
}

// The orientation of one image as the rows see it, with the derivatives of
// the camera-frame vector u by the unknowns of its columns.
struct ImageModel
{
  int dependencyClass = 0;
  Matrix r;
  BaVec3d<double> centre;
  // Classes 0 and 2: own rotation and its derivatives.
  Matrix d[3];
  // Class 1: reference and relative parts.
  int referenceColumn = -1;
  int relativeColumn = -1;
  Matrix relative;
  Matrix relativeDerivatives[3];
  Matrix reference;
  Matrix referenceDerivatives[3];
  BaVec3d<double> translation;

  ImageModel(const ImageEntry& entry, const RunPlan& plan)
  {
    dependencyClass = entry.dependencyClass;
    if (entry.dependencyClass != 1)
    {
      const Rotation own(entry.image->getAngles());
      Rotation::copy(own.r, r);
      for (unsigned int q = 0; q < 3; ++q)
        Rotation::copy(own.d[q], d[q]);
      centre = entry.image->getPrjCenter();
      return;
    }
    const ImageEntry& owner = plan.images[entry.relativeOwner];
    const Rotation ref(entry.reference->getAngles());
    const Rotation rel(owner.relativeAngles);
    Rotation::copy(ref.r, reference);
    Rotation::copy(rel.r, relative);
    for (unsigned int q = 0; q < 3; ++q)
    {
      Rotation::copy(ref.d[q], referenceDerivatives[q]);
      Rotation::copy(rel.d[q], relativeDerivatives[q]);
    }
    multiply(relative, reference, r);
    translation = owner.relativeTranslation;
    centre = entry.reference->getPrjCenter() + applyTransposed(reference, translation);
    referenceColumn = plan.entry(entry.reference)->column;
    relativeColumn = entry.column;
  }
};

class RowBuilder
{
public:
  RowBuilder(const Calibration& calibration, const RunPlan& plan, Calibration::BBAMode_t mode, double temperature,
             NormalEquation& equation, bool errors)
      : calibration(calibration),
        plan(plan),
        mode(mode),
        temperature(temperature),
        equation(equation),
        errors(errors)
  {}

  bool build()
  {
    if (!imagePoints())
      return false;
    if (isPointMode(mode))
    {
      datum();
      observationPoints();
      scaleBars();
    }
    if (isCameraMode(mode) && !interiorObservations())
      return false;
    if (!exteriorObservations())
      return false;
    if (isPointMode(mode) && !adapters())
      return false;
    if (!errors && rowsHanded != plan.numberOfRows)
      KYB_PROG_ERROR("bundle rows differ from their count");
    return true;
  }

private:
  void hand(double observation, double weight)
  {
    if (errors)
      equation.setRowErrors(row, observation);
    else
      equation.setRow(row, observation, weight);
    ++rowsHanded;
    row.clear();
  }

  bool imagePoints()
  {
    for (const CameraEntry& cameraEntry : plan.cameras)
    {
      const Camera& camera = *cameraEntry.camera;
      const InternalOrientation& io = camera.getOrientation();
      const double r02 = camera.getR0() * camera.getR0();
      const double r04 = r02 * r02;
      const double r06 = r04 * r02;
      for (const std::size_t index : cameraEntry.images)
      {
        const ImageEntry& entry = plan.images[index];
        if (entry.column < 0)
          continue;
        const ImageModel model(entry, plan);
        for (const auto& [id, point] : entry.image->getPointContainer())
        {
          const ObjectPoint* objectPoint = usableObjectPoint(plan, mode, id, point);
          if (!objectPoint)
            continue;
          if (!imagePoint(cameraEntry, io, r02, r04, r06, model, entry, point, *objectPoint))
            return false;
        }
      }
    }
    return true;
  }

  bool imagePoint(const CameraEntry& cameraEntry, const InternalOrientation& io, double r02, double r04, double r06,
                  const ImageModel& model, const ImageEntry& entry, const ImagePoint& point,
                  const ObjectPoint& objectPoint)
  {
    const Camera& camera = *cameraEntry.camera;
    const BaVec2d<double> measured = camera.toImage(point.position);
    const BaVec2d<double>& accuracy = camera.getStdAccuracy();
    const double wx = accuracy.x / point.accuracy.x;
    const double wy = accuracy.y / point.accuracy.y;
    const BaVec3d<double> d = objectPoint.position - model.centre;
    const BaVec3d<double> u = apply(model.r, d);
    if (std::fabs(u.z) < 1e-9)
      return false;
    const double c = io.c;
    const double xb = -c * u.x / u.z;
    const double yb = -c * u.y / u.z;
    const double r2 = xb * xb + yb * yb;
    const double r4 = r2 * r2;
    const double r6 = r4 * r2;
    const double radial = io.a1 * (r2 - r02) + io.a2 * (r4 - r04) + io.a3 * (r6 - r06);
    const double tx = io.x0 + xb + xb * radial + io.b1 * (r2 + 2.0 * xb * xb) + 2.0 * io.b2 * xb * yb;
    const double ty = io.y0 + yb + yb * radial + io.b2 * (r2 + 2.0 * yb * yb) + 2.0 * io.b1 * xb * yb;
    const double xModel = tx + io.e1 * tx + io.e2 * ty;
    const double yModel = ty;

    // Derivatives of the collinearity terms by a change du of u.
    const double f = -c / (u.z * u.z);
    const auto dX = [&](const BaVec3d<double>& du) { return f * (u.z * du.x - u.x * du.z); };
    const auto dY = [&](const BaVec3d<double>& du) { return f * (u.z * du.y - u.y * du.z); };

    BaVec3d<double> duCentre[3];
    BaVec3d<double> duAngles[3];
    BaVec3d<double> duTranslation[3];
    BaVec3d<double> duRelative[3];
    for (unsigned int i = 0; i < 3; ++i)
    {
      duCentre[i] = -column(model.r, i);
      if (model.dependencyClass != 1)
      {
        duAngles[i] = apply(model.d[i], d);
        continue;
      }
      Matrix referenceRotated;
      multiply(model.relative, model.referenceDerivatives[i], referenceRotated);
      duAngles[i] = apply(referenceRotated, d) -
                    apply(model.r, applyTransposed(model.referenceDerivatives[i], model.translation));
      duTranslation[i] = -column(model.relative, i);
      Matrix relativeRotated;
      multiply(model.relativeDerivatives[i], model.reference, relativeRotated);
      duRelative[i] = apply(relativeRotated, d);
    }

    for (unsigned int axis = 0; axis < 2; ++axis)
    {
      const bool isX = axis == 0;
      const auto partial = [&](const BaVec3d<double>& du) { return isX ? dX(du) : dY(du); };
      const int exterior = model.dependencyClass == 1 ? model.referenceColumn : entry.column;
      for (unsigned int i = 0; i < 3; ++i)
        row.add(exterior + int(i), partial(duCentre[i]));
      for (unsigned int i = 0; i < 3; ++i)
        row.add(exterior + 3 + int(i), partial(duAngles[i]));
      if (model.dependencyClass == 1)
      {
        for (unsigned int i = 0; i < 3; ++i)
          row.add(model.relativeColumn + int(i), partial(duTranslation[i]));
        for (unsigned int i = 0; i < 3; ++i)
          row.add(model.relativeColumn + 3 + int(i), partial(duRelative[i]));
      }
      if (isPointMode(mode))
      {
        const int columns[3] = {objectPoint.columns.x, objectPoint.columns.y, objectPoint.columns.z};
        for (unsigned int i = 0; i < 3; ++i)
          row.add(columns[i], -partial(duCentre[i]));
      }
      if (isCameraMode(mode))
        interiorEntries(cameraEntry, isX, u, xb, yb, r2, r4, r6, r02, r04, r06, tx, ty);
      hand(isX ? measured.x - xModel : measured.y - yModel, isX ? wx : wy);
    }
    return true;
  }

  void interiorEntries(const CameraEntry& cameraEntry, bool isX, const BaVec3d<double>& u, double xb, double yb,
                       double r2, double r4, double r6, double r02, double r04, double r06, double tx, double ty)
  {
    const double v = isX ? xb : yb;
    const double values[Camera::MODEL_BITS] = {isX ? -u.x / u.z : -u.y / u.z,
                                               1.0,
                                               1.0,
                                               v * (r2 - r02),
                                               v * (r4 - r04),
                                               v * (r6 - r06),
                                               isX ? r2 + 2.0 * xb * xb : 2.0 * xb * yb,
                                               isX ? 2.0 * xb * yb : r2 + 2.0 * yb * yb,
                                               tx,
                                               ty};
    for (unsigned int bit = 0; bit < Camera::MODEL_BITS; ++bit)
    {
      const int column = cameraEntry.columns[bit];
      // x0, e1 and e2 act on x only, y0 on y only.
      const bool inRow = isX ? bit != 2 : (bit != 1 && bit != 8 && bit != 9);
      if (column >= 0 && inRow)
        row.add(column, values[bit]);
    }
  }

  void coordinateRow(const ObjectPoint& point, unsigned int axis, double observed, double weight)
  {
    const int columns[3] = {point.columns.x, point.columns.y, point.columns.z};
    row.add(columns[axis], 1.0);
    hand(observed - point.position[axis], weight);
  }

  void datum()
  {
    const CoordSystem& cs = calibration.getCoordinateSystem();
    if (cs.getType() == CoordSystem::TYPE_321)
    {
      const CoordSystem321& definition = cs.getCoordinateSystem321();
      for (unsigned int k = 0; k < CoordSystem321::NUMBER_OF_ENTRIES; ++k)
      {
        const CoordSystem321::Entry& entry = definition.entries[k];
        const bool zAxis = k < 3 ? definition.isModeZZZ() : (k < 5 ? definition.isModeZZ() : definition.isModeZ());
        const bool yAxis = k < 3 ? definition.isModeYYY() : (k < 5 ? definition.isModeYY() : definition.isModeY());
        coordinateRow(calibration.getObjectPoint(entry.pointId), zAxis ? 2 : (yAxis ? 1 : 0), entry.nominal,
                      entry.weight);
      }
    }
    else if (cs.getType() == CoordSystem::TYPE_WEIGHTED_FIT)
      for (auto it = cs.getPointBegin(); it != cs.getPointEnd(); ++it)
        for (unsigned int axis = 0; axis < 3; ++axis)
          coordinateRow(calibration.getObjectPoint(it->first), axis, it->second.nominal[axis],
                        it->second.weights[axis]);
  }

  void observationPoints()
  {
    for (auto it = calibration.getObservPointBegin(); it != calibration.getObservPointEnd(); ++it)
    {
      const ObservPoint& observation = it->second;
      if (observation.blocked)
        continue;
      const bool observed[3] = {observation.isX(), observation.isY(), observation.isZ()};
      for (unsigned int axis = 0; axis < 3; ++axis)
        if (observed[axis])
          coordinateRow(calibration.getObjectPoint(it->first), axis, observation.coordinates[axis],
                        observation.weights[axis]);
    }
  }

  void scaleBars()
  {
    for (auto it = calibration.getScaleBarBegin(); it != calibration.getScaleBarEnd(); ++it)
    {
      const ScaleBar& bar = **it;
      if (bar.isBlocked())
        continue;
      for (const Distance& distance : scaleBarDistances(bar))
      {
        const ObjectPoint& a = calibration.getObjectPoint(distance.first);
        const ObjectPoint& b = calibration.getObjectPoint(distance.second);
        const BaVec3d<double> difference = a.position - b.position;
        const double length = difference.length();
        const double divisor = length < 1e-9 ? 1.0 : length;
        const int columnsA[3] = {a.columns.x, a.columns.y, a.columns.z};
        const int columnsB[3] = {b.columns.x, b.columns.y, b.columns.z};
        for (unsigned int axis = 0; axis < 3; ++axis)
        {
          row.add(columnsA[axis], difference[axis] / divisor);
          row.add(columnsB[axis], -difference[axis] / divisor);
        }
        hand(bar.correctTemperature(distance.length, temperature) - length, distance.weight);
      }
    }
  }

  bool interiorObservations()
  {
    for (auto it = calibration.getObservIntOrBegin(); it != calibration.getObservIntOrEnd(); ++it)
    {
      const ObservIntOr& observation = **it;
      if (rowsOf(observation, plan, mode) == 0)
        continue;
      const CameraEntry& cameraEntry = *plan.entry(observation.camera);
      for (unsigned int bit = 0; bit < Camera::MODEL_BITS; ++bit)
      {
        if (!(observation.mask & (1u << bit)))
          continue;
        if (cameraEntry.columns[bit] < 0)
          return false;
        row.add(cameraEntry.columns[bit], 1.0);
        hand(ioParameter(observation.orientation, bit) - ioParameter(observation.camera->getOrientation(), bit),
             ioParameter(observation.weight, bit));
      }
    }
    return true;
  }

  bool exteriorObservations()
  {
    for (auto it = calibration.getObservExtOrBegin(); it != calibration.getObservExtOrEnd(); ++it)
    {
      const ObservExtOr& observation = **it;
      if (rowsOf(observation, plan, mode) == 0)
        continue;
      if (observation.image->getDependencyMode() == Image::DEPENDENCY_MODE_1)
        return false;
      const int first = plan.entry(observation.image)->column;
      for (unsigned int k = 0; k < 6; ++k)
      {
        if (!(observation.mask & (1u << k)))
          continue;
        const unsigned int axis = k % 3;
        const bool centre = k < 3;
        const double observed = (centre ? observation.prjCenter : observation.angles)[axis];
        const double current = (centre ? observation.image->getPrjCenter() : observation.image->getAngles())[axis];
        row.add(first + int(k), 1.0);
        hand(observed - current, (centre ? observation.prjCenterWeight : observation.anglesWeight)[axis]);
      }
    }
    return true;
  }

  bool adapters()
  {
    for (auto it = calibration.getAdapterBegin(); it != calibration.getAdapterEnd(); ++it)
    {
      const Adapter& adapter = **it;
      if (!adapterActive(adapter))
        continue;
      const int type = adapter.getType();
      if (type < Adapter::POINTS_2 || type > Adapter::PLANE)
        return false;
      const unsigned int marks = type == Adapter::PLANE ? 3 : 2;
      const ObjectPoint* points[3] = {};
      for (unsigned int k = 0; k < marks; ++k)
        if (!(points[k] = calibration.getObjectPointP(adapter.pointIds[k])))
          return false;
      const ObjectPoint* result = calibration.getObjectPointP(adapter.resultId);
      if (!result)
        return false;
      const double* parameters = adapter.getParameters();
      for (unsigned int axis = 0; axis < 3; ++axis)
      {
        const auto columnOf = [&](const ObjectPoint& p, unsigned int a) {
          return a == 0 ? p.columns.x : (a == 1 ? p.columns.y : p.columns.z);
        };
        if (marks == 2)
        {
          row.add(columnOf(*points[0], axis), 1.0 - parameters[0]);
          row.add(columnOf(*points[1], axis), parameters[0]);
        }
        else
          planeEntries(points, parameters, axis, columnOf);
        row.add(columnOf(*result, axis), -1.0);
        hand(0.0, adapter.value);
      }
    }
    return true;
  }

  // D = (1 - s - t) A + s B + t C + h (B - A) x (C - A), differentiated
  // exactly; the row of axis a, with b and c the following axes cyclically.
  template <class ColumnOf>
  void planeEntries(const ObjectPoint* const points[3], const double* parameters, unsigned int a,
                    const ColumnOf& columnOf)
  {
    const double s = parameters[0], t = parameters[1], h = parameters[2];
    const unsigned int b = (a + 1) % 3, c = (a + 2) % 3;
    const BaVec3d<double>& A = points[0]->position;
    const BaVec3d<double>& B = points[1]->position;
    const BaVec3d<double>& C = points[2]->position;
    row.add(columnOf(*points[0], a), 1.0 - s - t);
    row.add(columnOf(*points[0], b), h * (B[c] - C[c]));
    row.add(columnOf(*points[0], c), h * (C[b] - B[b]));
    row.add(columnOf(*points[1], a), s);
    row.add(columnOf(*points[1], b), h * (C[c] - A[c]));
    row.add(columnOf(*points[1], c), h * (A[b] - C[b]));
    row.add(columnOf(*points[2], a), t);
    row.add(columnOf(*points[2], b), h * (A[c] - B[c]));
    row.add(columnOf(*points[2], c), h * (B[b] - A[b]));
  }

  const Calibration& calibration;
  const RunPlan& plan;
  Calibration::BBAMode_t mode;
  double temperature;
  NormalEquation& equation;
  bool errors;
  SparseRow row;
  unsigned int rowsHanded = 0;
};
} // namespace

bool BundleAdjustment::buildEquations(NormalEquation& equation, bool errors) const
{
  if (!plan)
    KYB_PROG_ERROR("unknowns are not numbered");
  return RowBuilder(*calibration, *plan, mode, temperature, equation, errors).build();
}

} // namespace Kyb::Cal
