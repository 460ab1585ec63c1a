#include "comp_bba_plan.h"
#include "KybCALAdapter.h"
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALObjectPoint.h"
#include "KybCALObservOr.h"
#include "KybCALScaleBar.h"

namespace Kyb::Cal::BundleNS
{

const ImageEntry* RunPlan::entry(const Image* image) const
{
  const auto it = imageIndex.find(image);
  return it == imageIndex.end() ? nullptr : &images[it->second];
}

const CameraEntry* RunPlan::entry(const Camera* camera) const
{
  const auto it = cameraIndex.find(camera);
  return it == cameraIndex.end() ? nullptr : &cameras[it->second];
}

Snapshot::Snapshot(Calibration& calibration)
{
  for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
    points.push_back({it->first, {it->second.position, it->second.deviation, it->second.normal, it->second.excluded}});
  for (auto camera = calibration.getCameraBegin(); camera != calibration.getCameraEnd(); ++camera)
  {
    cameras.push_back({*camera, camera->getOrientation(), camera->getOrientationError()});
    for (auto image = camera->getImageBegin(); image != camera->getImageEnd(); ++image)
      images.push_back(
          {*image, image->getPrjCenter(), image->getAngles(), image->getPrjCenterError(), image->getAnglesError()});
  }
  for (auto it = calibration.getAdapterBegin(); it != calibration.getAdapterEnd(); ++it)
    adapters.emplace_back(*it, (*it)->unused);
}

void Snapshot::restore(Calibration& calibration) const
{
  for (const auto& [id, values] : points)
    if (ObjectPoint* point = calibration.getObjectPointP(id))
    {
      point->position = values.position;
      point->deviation = values.deviation;
      point->normal = values.normal;
      point->excluded = values.excluded;
    }
  for (const CameraValues& values : cameras)
  {
    values.camera->setOrientation(values.orientation);
    values.camera->setOrientationError(values.error);
  }
  for (const ImageValues& values : images)
  {
    values.image->setPrjCenter(values.prjCenter);
    values.image->setAngles(values.angles);
    values.image->setPrjCenterError(values.prjCenterError);
    values.image->setAnglesError(values.anglesError);
  }
  for (const auto& [adapter, unused] : adapters)
    adapter->unused = unused;
}

bool isPointMode(Calibration::BBAMode_t mode)
{
  return mode == Calibration::BBA_ORIENTATION_POINTS || mode == Calibration::BBA_ALL;
}

bool isCameraMode(Calibration::BBAMode_t mode)
{
  return mode == Calibration::BBA_ORIENTATION_CAMERAS || mode == Calibration::BBA_ALL ||
         mode == Calibration::BBA_FEATURE_CAMERAS;
}

bool cameraOfRun(const Camera& camera, Calibration::BBAMode_t mode)
{
  return !camera.isBlocked() && camera.isFeature() == (mode == Calibration::BBA_FEATURE_CAMERAS);
}

const ObjectPoint* usableObjectPoint(const RunPlan& plan, Calibration::BBAMode_t mode, int id, const ImagePoint& point)
{
  if (point.blocked || point.outlier)
    return nullptr;
  if (mode == Calibration::BBA_FEATURE_CAMERAS)
  {
    if (point.type == ImagePoint::UNCODED_UNIDENTIFIED)
      return nullptr;
  }
  else if (point.type != ImagePoint::CODED && point.type != ImagePoint::UNCODED)
    return nullptr;
  const auto it = plan.usedPoints.find(id);
  if (it == plan.usedPoints.end())
    return nullptr;
  if (mode == Calibration::BBA_FEATURE_CAMERAS && !it->second->isFeatureFixed())
    return nullptr;
  return it->second;
}

unsigned int rowsOf(const ObservExtOr& observation, const RunPlan& plan, Calibration::BBAMode_t mode)
{
  if (observation.blocked || !observation.image || !observation.image->getCamera())
    return 0;
  if (observation.image->getCamera()->isFeature() != (mode == Calibration::BBA_FEATURE_CAMERAS))
    return 0;
  const ImageEntry* entry = plan.entry(observation.image);
  if (!entry || entry->column < 0)
    return 0;
  unsigned int rows = 0;
  for (unsigned int bit = 0; bit < 6; ++bit)
    rows += (observation.mask >> bit) & 1u;
  return rows;
}

unsigned int rowsOf(const ObservIntOr& observation, const RunPlan& plan, Calibration::BBAMode_t mode)
{
  if (observation.blocked || !observation.camera)
    return 0;
  if (observation.camera->isFeature() != (mode == Calibration::BBA_FEATURE_CAMERAS))
    return 0;
  const CameraEntry* entry = plan.entry(observation.camera);
  if (!entry || !entry->used)
    return 0;
  unsigned int rows = 0;
  for (unsigned int bit = 0; bit < Camera::MODEL_BITS; ++bit)
    rows += (observation.mask >> bit) & 1u;
  return rows;
}

std::vector<Distance> scaleBarDistances(const ScaleBar& bar)
{
  if (bar.getType() == ScaleBar::CODED)
    return {{bar.getCoded1(), bar.getCoded2(), 0, 0, bar.getValue(), bar.getWeight()}};
  std::vector<Distance> distances;
  const unsigned int count = bar.getNumberOfPoints();
  for (unsigned int i = 0; i < count; ++i)
    for (unsigned int j = i + 1; j < count; ++j)
      if (bar.getId(i) >= 0 && bar.getId(j) >= 0)
        distances.push_back({bar.getId(i), bar.getId(j), i, j, bar.getValue(i, j), bar.getWeight(i, j)});
  return distances;
}

bool adapterActive(const Adapter& adapter)
{
  return !adapter.first && !adapter.unused;
}

} // namespace Kyb::Cal::BundleNS
