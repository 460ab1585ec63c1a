// Resetting a calibration to its measured image points, so that the
// orientation can start again.
#include "KybCALAdapter.h"
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALCoordSystem.h"
#include "KybCALImage.h"
#include "KybCALInternalOrientation.h"
#include "KybCALObjectPoint.h"
#include "KybCALObservOr.h"
#include "KybCALScaleBar.h"

#include <vector>

namespace Kyb::Cal
{
namespace
{
bool isMarker(ImagePoint::Type_t type)
{
  return type == ImagePoint::CODED || type == ImagePoint::UNCODED || type == ImagePoint::UNCODED_UNIDENTIFIED;
}

// The parameters in the order of the camera's model bits.
constexpr double InternalOrientation::*PARAMETERS[Camera::MODEL_BITS] = {
    &InternalOrientation::c,  &InternalOrientation::x0, &InternalOrientation::y0, &InternalOrientation::a1,
    &InternalOrientation::a2, &InternalOrientation::a3, &InternalOrientation::b1, &InternalOrientation::b2,
    &InternalOrientation::e1, &InternalOrientation::e2};

// Parameters the model frees go back to their start values.
void resetInteriorOrientation(Camera& camera)
{
  InternalOrientation io = camera.getOrientation();
  for (unsigned int i = 0; i < Camera::MODEL_BITS; ++i)
    if (camera.getModel()[i])
      io.*PARAMETERS[i] = camera.getOrientationDefault().*PARAMETERS[i];
  camera.setOrientation(io);
}

std::vector<int> pointIds(const Image& image, bool markers, bool features)
{
  std::vector<int> ids;
  for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
    if (isMarker(it->second.type) ? markers : features)
      ids.push_back(it->first);
  return ids;
}

void resetImage(Image& image, int pointMode, bool resetBlocked)
{
  image.setPrjCenter(image.getPrjCenterDefault());
  image.setPrjCenterError(BaVec3d<double>(0.0, 0.0, 0.0));
  image.setAngles(image.getAnglesDefault());
  image.setAnglesError(BaVec3d<double>(0.0, 0.0, 0.0));
  image.setOriented(false);
  image.setUsedUnoriented(false);
  image.setBack(false);
  if (resetBlocked)
    image.setBlocked(false);

  const bool deleteMarkers =
      pointMode == Calibration::DELETE_MARKER_POINTS || pointMode == Calibration::DELETE_ALL_POINTS;
  const bool deleteFeatures =
      pointMode == Calibration::DELETE_FEATURE_POINTS || pointMode == Calibration::DELETE_ALL_POINTS;
  for (int id : pointIds(image, deleteMarkers, deleteFeatures))
    image.deletePoint(id);

  for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
  {
    it->second.deviation = {0.0, 0.0};
    it->second.outlier = false;
    it->second.blocked = false;
  }
  // Identified uncoded marks lose their ids; unidentified ones keep theirs.
  std::vector<int> uncoded;
  for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
    if (it->second.type == ImagePoint::UNCODED)
      uncoded.push_back(it->first);
  for (int id : uncoded)
    image.setPointUnidentified(id, true);
}
} // namespace

void Calibration::reset(int cameraMode, int pointMode, int blockedMode, int coordSystemMode, int scaleBarMode,
                        int otherObservationsMode)
{
  m_orientationTime = Time(0, 0);
  m_bundleAdjustmentTime = Time(0, 0);
  m_averageError = 0.0;

  const bool resetBlocked = blockedMode == RESET_BLOCKED_FLAGS;
  for (auto& [cameraId, camera] : m_cameras)
  {
    if (cameraMode == RESET_CAMERAS)
      resetInteriorOrientation(*camera);
    if (resetBlocked && !camera->isFeature())
      camera->setBlocked(false);
    camera->setOrientationError(InternalOrientation());
    for (auto it = camera->getImageBegin(); it != camera->getImageEnd(); ++it)
      resetImage(**it, pointMode, resetBlocked);
  }

  while (!m_adapters.empty())
  {
    Adapter* adapter = *m_adapters.begin();
    releaseAdapter(adapter);
    delete adapter;
  }

  std::vector<int> computed;
  for (const auto& [id, point] : m_objectPoints)
    if (point.getType() != ObjectPoint::PASS_POINT)
      computed.push_back(id);
  for (int id : computed)
    deleteObjectPoint(id);

  CoordSystem321 cs321 = m_coordSystem.getCoordinateSystem321();
  for (CoordSystem321::Entry& entry : cs321.entries)
    entry.deviation = 0.0;
  m_coordSystem.setCoordinateSystem321(cs321);
  for (auto it = m_coordSystem.getPointBegin(); it != m_coordSystem.getPointEnd(); ++it)
    it->second.deviation = {0.0, 0.0, 0.0};
  if (coordSystemMode == RESET_CS)
    m_coordSystem.setType(CoordSystem::TYPE_OBSERVATION_POINTS);

  if (scaleBarMode == DELETE_SCALE_BARS)
    while (!m_scaleBars.empty())
      delete releaseScaleBar(*m_scaleBars.begin());
  else
    for (ScaleBar* bar : m_scaleBars)
      bar->resetAllErrors();

  if (otherObservationsMode == DELETE_OBSERVATIONS)
  {
    while (!m_observPoints.empty())
      deleteObservPoint(m_observPoints.begin()->first);
    while (!m_observExtOrs.empty())
      delete releaseObservExtOr(*m_observExtOrs.begin());
    while (!m_observIntOrs.empty())
      delete releaseObservIntOr(*m_observIntOrs.begin());
  }
  else
  {
    for (auto& [id, point] : m_observPoints)
      point.deviation = {0.0, 0.0, 0.0};
    for (ObservExtOr* observation : m_observExtOrs)
    {
      observation->prjCenterError = {0.0, 0.0, 0.0};
      observation->anglesError = {0.0, 0.0, 0.0};
    }
    for (ObservIntOr* observation : m_observIntOrs)
      observation->error = InternalOrientation();
  }
}

} // namespace Kyb::Cal
