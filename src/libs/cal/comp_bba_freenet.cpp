// Free-network bundle adjustment: a run on a minimal datum of the block's own,
// the similarity transformation into the user's coordinate system, and on
// request a second run with every well observed point as weighted reference
// and the precision of each point from the intersection of its rays.
#include "KybCALBundleAdjustment.h"
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALCoordSystem.h"
#include "KybCALIntersection.h"
#include "KybCALObjectPoint.h"
#include "comp_bba_plan.h"

#include "kyb_progress.h"

#include <QScopeGuard>

#include <functional>
#include <map>

namespace Kyb::Cal
{
using namespace BundleNS;

namespace
{
// The user's datum set aside while the network is adjusted freely: the
// coordinate system and the observation points come back on every way out.
class DatumAside
{
public:
  explicit DatumAside(Calibration& calibration)
      : calibration(calibration),
        coordinateSystem(calibration.getCoordinateSystem()),
        observPoints(calibration.getObservPointContainer())
  {
    while (calibration.numberOfObservPoints() > 0)
      calibration.deleteObservPoint(calibration.getObservPointBegin()->first);
    calibration.setCoordinateSystem(CoordSystem());
  }
  DatumAside(const DatumAside&) = delete;
  DatumAside& operator=(const DatumAside&) = delete;
  ~DatumAside() { restore(); }

  const CoordSystem& userSystem() const { return coordinateSystem; }

  void restore()
  {
    if (restored)
      return;
    restored = true;
    calibration.setCoordinateSystem(coordinateSystem);
    while (calibration.numberOfObservPoints() > 0)
      calibration.deleteObservPoint(calibration.getObservPointBegin()->first);
    for (const auto& [id, point] : observPoints)
      calibration.createObservPoint(id, point);
  }

private:
  Calibration& calibration;
  CoordSystem coordinateSystem;
  Calibration::ObservPointContainer observPoints;
  bool restored = false;
};

bool anyUnblockedScaleBar(const Calibration& calibration)
{
  for (auto it = calibration.getScaleBarBegin(); it != calibration.getScaleBarEnd(); ++it)
    if (!(*it)->isBlocked())
      return true;
  return false;
}

bool codedOrUncoded(const ImagePoint& point)
{
  return point.type == ImagePoint::CODED || point.type == ImagePoint::UNCODED;
}

// Calls work(camera, image) for the unblocked images of unblocked cameras,
// oriented or not.
template <class Work>
void forUnblockedImages(Calibration& calibration, const Work& work)
{
  for (auto camera = calibration.getCameraBegin(); camera != calibration.getCameraEnd(); ++camera)
    if (!camera->isBlocked())
      for (auto image = camera->getImageBegin(); image != camera->getImageEnd(); ++image)
        if (!image->isBlocked())
          work(**camera, **image);
}

// Every well observed point as reference at its current position, weighted by
// the mean accuracy of its image points.
CoordSystem referencePoints(Calibration& calibration, const std::function<bool(int)>& wellObserved)
{
  std::map<int, std::pair<double, unsigned int>> accuracy;
  forUnblockedImages(calibration, [&](const Camera& camera, const Image& image) {
    for (const auto& [id, point] : image.getPointContainer())
      if (!point.blocked && !point.outlier && codedOrUncoded(point) && calibration.objectPointExists(id))
      {
        auto& [sum, count] = accuracy[id];
        sum += camera.getStdAccuracy().x / point.accuracy.x + camera.getStdAccuracy().y / point.accuracy.y;
        ++count;
      }
  });
  CoordSystem system;
  system.setType(CoordSystem::TYPE_WEIGHTED_FIT);
  for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
  {
    const auto found = accuracy.find(it->first);
    if (found == accuracy.end() || !wellObserved(it->first))
      continue;
    const double weight = found->second.first / (2.0 * found->second.second);
    system.createPoint(it->first, it->second.position, BaVec3d<double>(weight, weight, weight));
  }
  return system;
}
} // namespace

bool BundleAdjustment::runFreeNet(Calibration::BBAMode_t runMode, unsigned int reserved, unsigned int maxIterations,
                                  double runTemperature, double identificationTolerance, bool dependencies,
                                  bool computeErrors, unsigned int* failedPoints, int progressMin, int progressMax)
{
  const Time start = Time::actualTime();
  temperature = runTemperature;
  if (!anyUnblockedScaleBar(*calibration))
  {
    error = ERROR_INVALID_CONSTRAINTS;
    return false;
  }
  // A run restores only what it changed itself; every failure after the first
  // run, an exception included, takes the whole call back, the first run's
  // adjustment and the transformation with it.
  const Snapshot before(*calibration);
  auto restoreBefore = qScopeGuard([&] { before.restore(*calibration); });
  DatumAside datum(*calibration);
  const int firstEnd = computeErrors ? Progress::max(progressMin, progressMax, 7, 1) : progressMax;
  if (!run(runMode, reserved, maxIterations, runTemperature, dependencies, false, progressMin, firstEnd))
    return false;

  calibration->setCoordinateSystem(datum.userSystem());
  QString message;
  const bool transformed =
      calibration->transformCoordinateSystem(runTemperature, identificationTolerance, true, message);
  calibration->setCoordinateSystem(CoordSystem());
  if (!transformed)
  {
    error = ERROR_INVALID_CONSTRAINTS;
    return false;
  }

  if (computeErrors)
  {
    calibration->setCoordinateSystem(referencePoints(*calibration, [this](int id) { return wellObserved(id); }));
    const int secondEnd = Progress::max(progressMin, progressMax, 7, 5);
    if (!run(runMode, reserved, maxIterations, runTemperature, dependencies, true, firstEnd, secondEnd))
      return false;
    datum.restore();
    computeFreeNetStatistics(runMode, failedPoints, secondEnd, progressMax);
  }
  else if (failedPoints)
    *failedPoints = 0;
  restoreBefore.dismiss();
  datum.restore();
  calibration->setBundleAdjustmentTime(start.absoluteDifference(Time::actualTime()));
  return true;
}

bool BundleAdjustment::computeFreeNetStatistics(Calibration::BBAMode_t runMode, unsigned int* failedPoints,
                                                int progressMin, int progressMax)
{
  constexpr unsigned int POINTS_PER_STEP = 100;
  Progress::splitProgress(progressMin, progressMax, calibration->numberOfObjectPoints() / POINTS_PER_STEP);
  unsigned int failed = 0;
  unsigned int visited = 0;
  for (auto it = calibration->getObjectPointBegin(); it != calibration->getObjectPointEnd(); ++it)
  {
    if (++visited % POINTS_PER_STEP == 0)
      Progress::addProgressSteps(1);
    ObjectPoint& point = it->second;
    if (point.extraObservation || point.getType() == ObjectPoint::GRAY_MATCHING_POINT)
      continue;
    const bool ellipse = point.getType() == ObjectPoint::ELLIPSE_FEATURE_POINT;
    std::vector<Intersection> rays;
    forUnblockedImages(*calibration, [&](const Camera& camera, const Image& image) {
      const ImagePoint* observation = image.getPointP(it->first);
      if (observation && !observation->blocked && !observation->outlier &&
          (codedOrUncoded(*observation) || (ellipse && observation->type == ImagePoint::ELLIPSE_FEATURE)))
        rays.emplace_back(observation->position, observation->accuracy, image.getPrjCenter(), image.getAngles(),
                          &camera);
    });
    if (rays.size() < 2)
      continue;
    point.deviation = BaVec3d<double>(0.0, 0.0, 0.0);
    BaVec3d<double> position = point.position;
    BaVec3d<double> deviation;
    double meanError = 0.0;
    if (Intersection::compute(rays, position, deviation, meanError))
      point.deviation = deviation;
    else
    {
      ++failed;
      point.deviation = BaVec3d<double>(-1.0, -1.0, -1.0);
    }
  }
  computeObservationResiduals(*calibration, runMode, temperature, true);
  if (failedPoints)
    *failedPoints = failed;
  return true;
}

bool Calibration::bundleAdjustmentFreeNet(BBAMode_t mode, unsigned int reserved, unsigned int maxIterations,
                                          double temperature, double identificationTolerance, bool useDependencies,
                                          bool computeErrors, unsigned int* failedPoints, double& deviation,
                                          Error_t& error, int progressMin, int progressMax)
{
  return runOnWorkObject(*this, deviation, error, [&](BundleAdjustment& bundle) {
    return bundle.runFreeNet(mode, reserved, maxIterations, temperature, identificationTolerance, useDependencies,
                             computeErrors, failedPoints, progressMin, progressMax);
  });
}

} // namespace Kyb::Cal
