// Unknowns, observation counts, definition checks and the write-back of a
// bundle adjustment run.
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

#include "math_transformation.h"

#include <cmath>
#include <functional>

namespace Kyb::Cal
{
using namespace BundleNS;

namespace
{
BaVec3d<double> anglesOf(const Transformation& transformation)
{
  return transformation.getAngles();
}

Transformation rotation(const BaVec3d<double>& angles)
{
  return Transformation(BaVec3d<double>(), angles, 1.0);
}

bool dependent(const Image& image, bool useDependencies)
{
  return useDependencies && image.getDependencyMode() != Image::DEPENDENCY_NONE;
}

unsigned int countAxes(const ObservPoint& point)
{
  return unsigned(point.isX()) + point.isY() + point.isZ();
}
} // namespace

namespace BundleNS
{
double& ioParameter(InternalOrientation& io, unsigned int bit)
{
  double* values[Camera::MODEL_BITS] = {&io.c, &io.x0, &io.y0, &io.a1, &io.a2, &io.a3, &io.b1, &io.b2, &io.e1, &io.e2};
  return *values[bit];
}

double ioParameter(const InternalOrientation& io, unsigned int bit)
{
  return ioParameter(const_cast<InternalOrientation&>(io), bit);
}
} // namespace BundleNS

void BundleAdjustment::setRunParameters(Calibration::BBAMode_t runMode, bool dependencies, double runTemperature)
{
  mode = runMode;
  useDependencies = dependencies;
  temperature = runTemperature;
}

bool BundleAdjustment::wellObserved(int id) const
{
  const auto it = objectPoints->find(id);
  if (it == objectPoints->end())
    return false;
  const ObjectPoint& point = it->second;
  return !point.excluded && point.useForBBA() &&
         (point.getType() == ObjectPoint::CODED_POINT || point.getType() == ObjectPoint::UNCODED_POINT) &&
         point.numberOfObservations(id, false, false, false) >= 2;
}

void BundleAdjustment::clearUnmodelledParameters()
{
  for (auto camera = calibration->getCameraBegin(); camera != calibration->getCameraEnd(); ++camera)
  {
    const auto& model = camera->getModel();
    if (camera->isBlocked() || model.none())
      continue;
    InternalOrientation io = camera->getOrientation();
    InternalOrientation errors = camera->getOrientationError();
    for (unsigned int bit = 3; bit < Camera::MODEL_BITS; ++bit)
      if (!model.test(bit))
        ioParameter(io, bit) = ioParameter(errors, bit) = 0.0;
    camera->setOrientation(io);
    camera->setOrientationError(errors);
  }
}

bool BundleAdjustment::checkDefinition(Error_t& code) const
{
  code = ERROR_INVALID_CONSTRAINTS;
  if (isPointMode(mode))
  {
    const CoordSystem& cs = calibration->getCoordinateSystem();
    if (cs.getType() == CoordSystem::TYPE_321)
      for (const CoordSystem321::Entry& entry : cs.getCoordinateSystem321().entries)
        if (!wellObserved(entry.pointId))
          return false;
    if (cs.getType() == CoordSystem::TYPE_WEIGHTED_FIT)
      for (auto it = cs.getPointBegin(); it != cs.getPointEnd(); ++it)
        if (!wellObserved(it->first))
          return false;
    for (const auto& [id, point] : *observPoints)
      if (!point.blocked && !wellObserved(id))
        return false;
    bool anyBar = false;
    bool anyWeight = false;
    for (auto it = calibration->getScaleBarBegin(); it != calibration->getScaleBarEnd(); ++it)
    {
      const ScaleBar& bar = **it;
      if (bar.isBlocked())
        continue;
      anyBar = true;
      const std::vector<Distance> distances = scaleBarDistances(bar);
      if (bar.getType() != ScaleBar::CODED)
      {
        unsigned int valid = 0;
        for (unsigned int i = 0; i < bar.getNumberOfPoints(); ++i)
          if (bar.getId(i) >= 0 && (++valid, !wellObserved(bar.getId(i))))
            return false;
        if (valid < 2)
          return false;
      }
      else if (!wellObserved(bar.getCoded1()) || !wellObserved(bar.getCoded2()))
        return false;
      for (const Distance& distance : distances)
        anyWeight = anyWeight || distance.weight > 0.0;
    }
    if (anyBar && !anyWeight)
      return false;
  }
  const bool featureRun = mode == Calibration::BBA_FEATURE_CAMERAS;
  if (isCameraMode(mode))
    for (auto it = calibration->getObservIntOrBegin(); it != calibration->getObservIntOrEnd(); ++it)
    {
      const ObservIntOr& observation = **it;
      if (observation.blocked || (observation.camera && observation.camera->isFeature() != featureRun))
        continue;
      if (!observation.camera || !calibration->cameraExists(observation.camera))
        return false;
    }
  for (auto it = calibration->getObservExtOrBegin(); it != calibration->getObservExtOrEnd(); ++it)
  {
    const ObservExtOr& observation = **it;
    if (observation.blocked)
      continue;
    const Camera* camera = observation.image ? observation.image->getCamera() : nullptr;
    if (camera && camera->isFeature() != featureRun)
      continue;
    if (!observation.image || !calibration->imageExists(observation.image))
      return false;
  }
  code = ERROR_INVALID_ADAPTER;
  if (isPointMode(mode))
    for (auto it = calibration->getAdapterBegin(); it != calibration->getAdapterEnd(); ++it)
    {
      const Adapter& adapter = **it;
      if (!adapterActive(adapter))
        continue;
      const bool threePoints = adapter.getType() != Adapter::POINTS_2;
      if (!wellObserved(adapter.pointIds[0]) || !wellObserved(adapter.pointIds[1]) ||
          (threePoints && !wellObserved(adapter.pointIds[2])) || !wellObserved(adapter.resultId))
        return false;
    }
  code = ERROR_NONE;
  return true;
}

namespace
{
// The image whose orientation an image of the same-orientation kind takes,
// following chains; null when the chain leaves the run or loops.
const Image* sameOrientationSource(const Image* image, const RunPlan& plan)
{
  for (std::size_t steps = 0; steps <= plan.images.size(); ++steps)
  {
    const Image* source = image->getDependencyImage();
    const ImageEntry* entry = source ? plan.entry(source) : nullptr;
    if (!entry)
      return nullptr;
    if (entry->column >= 0)
      return source;
    image = source;
  }
  return nullptr;
}

// A reference image must keep an orientation of its own in the run.
bool validReference(const Image* reference, Calibration::BBAMode_t mode)
{
  return reference && !reference->isBlocked() && reference->getCamera() && cameraOfRun(*reference->getCamera(), mode) &&
         reference->getDependencyMode() == Image::DEPENDENCY_NONE;
}

// Numbers the unknowns of a run and counts its observation rows, phase by
// phase, into the run plan.
class ColumnNumbering
{
public:
  ColumnNumbering(Calibration& calibration, RunPlan& plan, Calibration::BBAMode_t mode, bool useDependencies,
                  unsigned int& unknowns, unsigned int& observations)
      : m_calibration(calibration),
        m_plan(plan),
        m_mode(mode),
        m_useDependencies(useDependencies),
        m_unknowns(unknowns),
        m_rows(observations)
  {}

  // Clears the point columns and finds the object points the run uses.
  void collectUsedPoints()
  {
    for (auto it = m_calibration.getObjectPointBegin(); it != m_calibration.getObjectPointEnd(); ++it)
    {
      it->second.columns = BaVec3d<int>(-1, -1, -1);
      if (m_calibration.objectPointUsedInBBA(Calibration::ObjectPointContainer::const_iterator(it), m_mode))
        m_plan.usedPoints.emplace(it->first, &it->second);
    }
  }

  // Three columns for each well observed point, then the rows of the datum,
  // observation points, scale bars and adapters; points that a distance or
  // an adapter couples with another point are kept in the reduced system.
  template <class WellObserved>
  void numberPoints(const WellObserved& wellObserved, const Calibration::ObservPointContainer& observPoints)
  {
    for (auto it = m_calibration.getObjectPointBegin(); it != m_calibration.getObjectPointEnd(); ++it)
    {
      if (!wellObserved(it->first))
        continue;
      it->second.columns = BaVec3d<int>(int(m_unknowns), int(m_unknowns + 1), int(m_unknowns + 2));
      m_pointBlock[it->first] = m_plan.pointIds.size();
      m_plan.pointIds.push_back(it->first);
      m_unknowns += 3;
    }
    m_plan.keptPoints.assign(m_plan.pointIds.size(), false);
    const CoordSystem& cs = m_calibration.getCoordinateSystem();
    if (cs.getType() == CoordSystem::TYPE_321)
      m_rows += CoordSystem321::NUMBER_OF_ENTRIES;
    if (cs.getType() == CoordSystem::TYPE_WEIGHTED_FIT)
      m_rows += 3 * cs.numberOfPoints();
    for (const auto& [id, point] : observPoints)
      if (!point.blocked)
        m_rows += countAxes(point);
    for (auto it = m_calibration.getScaleBarBegin(); it != m_calibration.getScaleBarEnd(); ++it)
      if (!(*it)->isBlocked())
        for (const Distance& distance : scaleBarDistances(**it))
        {
          ++m_rows;
          keep(distance.first);
          keep(distance.second);
        }
    for (auto it = m_calibration.getAdapterBegin(); it != m_calibration.getAdapterEnd(); ++it)
      if (adapterActive(**it))
      {
        m_rows += 3;
        for (const int id : {(*it)->pointIds[0], (*it)->pointIds[1], (*it)->pointIds[2], (*it)->resultId})
          keep(id);
      }
  }

  // Images camera by camera; an image of the same-orientation kind gets its
  // columns once all images with columns of their own are known.
  void numberImages()
  {
    for (auto camera = m_calibration.getCameraBegin(); camera != m_calibration.getCameraEnd(); ++camera)
    {
      if (!cameraOfRun(**camera, m_mode))
        continue;
      m_plan.cameraIndex[*camera] = m_plan.cameras.size();
      m_plan.cameras.emplace_back();
      m_plan.cameras.back().camera = *camera;
      const std::size_t cameraEntry = m_plan.cameras.size() - 1;
      for (auto image = camera->getImageBegin(); image != camera->getImageEnd(); ++image)
      {
        if (image->isBlocked())
          continue;
        ImageEntry entry;
        entry.image = *image;
        if (dependent(**image, m_useDependencies))
        {
          if (!numberDependentImage(**image, cameraEntry, entry))
            continue;
        }
        else
        {
          entry.column = int(m_unknowns);
          m_unknowns += 6;
        }
        m_plan.imageIndex[*image] = m_plan.images.size();
        m_plan.cameras[cameraEntry].images.push_back(m_plan.images.size());
        m_plan.images.push_back(entry);
      }
    }
  }

  // Same-orientation images take their source's columns; one whose source has
  // none leaves the run like an image with a blocked source.
  void resolveSameOrientation()
  {
    std::vector<std::size_t> dropped;
    for (const std::size_t index : m_pendingSame)
    {
      ImageEntry& entry = m_plan.images[index];
      const Image* source = sameOrientationSource(entry.image, m_plan);
      const ImageEntry* sourceEntry = source ? m_plan.entry(source) : nullptr;
      if (!sourceEntry)
      {
        dropped.push_back(index);
        continue;
      }
      entry.column = sourceEntry->column;
      if (sourceEntry->dependencyClass == 1)
      {
        entry.dependencyClass = 1;
        entry.relativeImage = sourceEntry->relativeImage;
        entry.reference = sourceEntry->reference;
        entry.relativeOwner = sourceEntry->relativeOwner;
      }
    }
    for (const std::size_t index : dropped)
    {
      m_plan.imageIndex.erase(m_plan.images[index].image);
      m_plan.images[index].column = -1;
    }
  }

  // Two rows per usable image point; false when an image of the run has none.
  bool countImagePointRows()
  {
    for (CameraEntry& cameraEntry : m_plan.cameras)
    {
      for (const std::size_t index : cameraEntry.images)
      {
        const ImageEntry& entry = m_plan.images[index];
        if (entry.column < 0)
          continue;
        cameraEntry.used = true;
        unsigned int usable = 0;
        for (const auto& [id, point] : entry.image->getPointContainer())
          if (usableObjectPoint(m_plan, m_mode, id, point))
            ++usable;
        if (usable == 0)
          return false;
        m_rows += 2 * usable;
      }
    }
    return true;
  }

  // Camera mode: the rows of the observed interior orientations and the
  // columns of the modelled parameters of the cameras in use; then the rows of
  // the observed exterior orientations.
  void numberCamerasAndOrientations()
  {
    if (isCameraMode(m_mode))
    {
      for (auto it = m_calibration.getObservIntOrBegin(); it != m_calibration.getObservIntOrEnd(); ++it)
        m_rows += rowsOf(**it, m_plan, m_mode);
      for (CameraEntry& cameraEntry : m_plan.cameras)
        if (cameraEntry.used)
          for (unsigned int bit = 0; bit < Camera::MODEL_BITS; ++bit)
            if (cameraEntry.camera->getModel().test(bit))
              cameraEntry.columns[bit] = int(m_unknowns++);
    }
    for (auto it = m_calibration.getObservExtOrBegin(); it != m_calibration.getObservExtOrEnd(); ++it)
      m_rows += rowsOf(**it, m_plan, m_mode);
  }

private:
  void keep(int id)
  {
    const auto it = m_pointBlock.find(id);
    if (it != m_pointBlock.end())
      m_plan.keptPoints[it->second] = true;
  }

  // An image that depends on another; false when it leaves the run.
  bool numberDependentImage(Image& image, std::size_t cameraEntry, ImageEntry& entry)
  {
    const Image* source = image.getDependencyImage();
    if (!source || source->isBlocked() || !source->getCamera() || !cameraOfRun(*source->getCamera(), m_mode))
      return false;
    if (image.getDependencyMode() != Image::DEPENDENCY_MODE_1)
    {
      entry.dependencyClass = 2;
      m_pendingSame.push_back(m_plan.images.size());
      return true;
    }
    if (!validReference(source, m_mode))
      return false;
    entry.dependencyClass = 1;
    entry.relativeImage = &image;
    entry.reference = const_cast<Image*>(source);
    // Share the relative orientation of an earlier image of this camera
    // whose reference lies in the same camera (a rigid pair).
    for (const std::size_t earlier : m_plan.cameras[cameraEntry].images)
    {
      const ImageEntry& other = m_plan.images[earlier];
      if (other.ownsRelative && other.reference->getCamera() == source->getCamera())
      {
        entry.relativeOwner = earlier;
        entry.column = other.column;
        break;
      }
    }
    if (entry.column < 0)
    {
      entry.ownsRelative = true;
      entry.relativeOwner = m_plan.images.size();
      entry.column = int(m_unknowns);
      m_unknowns += 6;
      const Transformation reference = rotation(source->getAngles());
      Transformation relative = reference.inverse();
      relative.append(rotation(image.getAngles()));
      entry.relativeAngles = anglesOf(relative);
      entry.relativeTranslation = reference.transformPoint(image.getPrjCenter() - source->getPrjCenter());
    }
    return true;
  }

  Calibration& m_calibration;
  RunPlan& m_plan;
  const Calibration::BBAMode_t m_mode;
  const bool m_useDependencies;
  unsigned int& m_unknowns; // numbered so far
  unsigned int& m_rows;     // counted so far
  std::unordered_map<int, std::size_t> m_pointBlock;
  std::vector<std::size_t> m_pendingSame;
};
} // namespace

bool BundleAdjustment::numberUnknowns()
{
  plan = std::make_unique<RunPlan>();
  numberOfUnknowns = 0;
  numberOfObservations = 0;
  ColumnNumbering numbering(*calibration, *plan, mode, useDependencies, numberOfUnknowns, numberOfObservations);
  numbering.collectUsedPoints();
  if (isPointMode(mode))
    numbering.numberPoints([this](int id) { return wellObserved(id); }, *observPoints);
  numbering.numberImages();
  numbering.resolveSameOrientation();
  if (!numbering.countImagePointRows())
    return false;
  numbering.numberCamerasAndOrientations();
  plan->numberOfRows = numberOfObservations;
  return true;
}

int BundleAdjustment::getImageColumn(const Image* image) const
{
  const ImageEntry* entry = plan ? plan->entry(image) : nullptr;
  return entry ? entry->column : -1;
}

std::vector<int> BundleAdjustment::getCameraColumns(const Camera* camera) const
{
  const CameraEntry* entry = plan ? plan->entry(camera) : nullptr;
  if (!entry)
    return std::vector<int>(Camera::MODEL_BITS, -1);
  return std::vector<int>(std::begin(entry->columns), std::end(entry->columns));
}

void BundleAdjustment::applyCorrections(const NormalEquation& equation)
{
  const auto dx = [&](int column) { return equation.getXValue(unsigned(column)); };
  for (ImageEntry& entry : plan->images)
  {
    if (entry.column < 0 || entry.dependencyClass != 0 || dependent(*entry.image, useDependencies))
      continue;
    const int c = entry.column;
    entry.image->setPrjCenter(entry.image->getPrjCenter() + BaVec3d<double>(dx(c), dx(c + 1), dx(c + 2)));
    entry.image->setAngles(entry.image->getAngles() + BaVec3d<double>(dx(c + 3), dx(c + 4), dx(c + 5)));
  }
  if (isCameraMode(mode))
    for (const CameraEntry& cameraEntry : plan->cameras)
    {
      if (!cameraEntry.used)
        continue;
      InternalOrientation io = cameraEntry.camera->getOrientation();
      for (unsigned int bit = 0; bit < Camera::MODEL_BITS; ++bit)
        if (cameraEntry.columns[bit] >= 0)
          ioParameter(io, bit) += dx(cameraEntry.columns[bit]);
      cameraEntry.camera->setOrientation(io);
    }
  if (useDependencies)
  {
    for (ImageEntry& entry : plan->images)
    {
      if (entry.column < 0 || entry.image->getDependencyMode() != Image::DEPENDENCY_MODE_1)
        continue;
      if (entry.ownsRelative)
      {
        const int c = entry.column;
        entry.relativeTranslation = entry.relativeTranslation + BaVec3d<double>(dx(c), dx(c + 1), dx(c + 2));
        entry.relativeAngles = entry.relativeAngles + BaVec3d<double>(dx(c + 3), dx(c + 4), dx(c + 5));
      }
      const ImageEntry& owner = plan->images[entry.relativeOwner];
      const Image* reference = entry.reference;
      Transformation composed = rotation(reference->getAngles());
      composed.append(rotation(owner.relativeAngles));
      entry.image->setAngles(anglesOf(composed));
      entry.image->setPrjCenter(reference->getPrjCenter() +
                                rotation(reference->getAngles()).inverse().transformPoint(owner.relativeTranslation));
    }
    // Chains of the same-orientation kind settle in at most as many passes as images.
    for (std::size_t pass = 0; pass < plan->images.size(); ++pass)
    {
      bool changed = false;
      for (ImageEntry& entry : plan->images)
      {
        if (entry.column < 0 || entry.image->getDependencyMode() != Image::DEPENDENCY_MODE_2)
          continue;
        const Image* source = entry.image->getDependencyImage();
        if (entry.image->getPrjCenter() != source->getPrjCenter() || entry.image->getAngles() != source->getAngles())
        {
          entry.image->setPrjCenter(source->getPrjCenter());
          entry.image->setAngles(source->getAngles());
          changed = true;
        }
      }
      if (!changed)
        break;
    }
  }
  if (isPointMode(mode))
    for (const int id : plan->pointIds)
    {
      ObjectPoint& point = calibration->getObjectPoint(id);
      point.position = point.position + BaVec3d<double>(dx(point.columns.x), dx(point.columns.y), dx(point.columns.z));
    }
}

void BundleAdjustment::storeErrors(const NormalEquation& equation)
{
  const auto s = [&](int column) { return equation.getXError(unsigned(column)); };
  for (const ImageEntry& entry : plan->images)
  {
    if (entry.column < 0)
      continue;
    const int c = entry.column;
    entry.image->setPrjCenterError({s(c), s(c + 1), s(c + 2)});
    entry.image->setAnglesError({s(c + 3), s(c + 4), s(c + 5)});
  }
  if (isCameraMode(mode))
    for (const CameraEntry& cameraEntry : plan->cameras)
    {
      if (!cameraEntry.used)
        continue;
      InternalOrientation errors = cameraEntry.camera->getOrientationError();
      for (unsigned int bit = 0; bit < Camera::MODEL_BITS; ++bit)
        if (cameraEntry.columns[bit] >= 0)
          ioParameter(errors, bit) = s(cameraEntry.columns[bit]);
      cameraEntry.camera->setOrientationError(errors);
    }
  if (isPointMode(mode))
    for (const int id : plan->pointIds)
    {
      ObjectPoint& point = calibration->getObjectPoint(id);
      point.deviation = {s(point.columns.x), s(point.columns.y), s(point.columns.z)};
    }
}

namespace
{
// Residuals of the datum, the observation points and the scale bars; the
// object points need only exist.
void computeDefinitionResiduals(Calibration& calibration, double temperature)
{
  CoordSystem cs = calibration.getCoordinateSystem();
  if (cs.getType() == CoordSystem::TYPE_321)
  {
    CoordSystem321 definition = cs.getCoordinateSystem321();
    for (unsigned int k = 0; k < CoordSystem321::NUMBER_OF_ENTRIES; ++k)
    {
      CoordSystem321::Entry& entry = definition.entries[k];
      entry.deviation = 0.0;
      const ObjectPoint* point = calibration.getObjectPointP(entry.pointId);
      if (!point)
        continue;
      const bool zAxis = k < 3 ? definition.isModeZZZ() : (k < 5 ? definition.isModeZZ() : definition.isModeZ());
      const bool yAxis = k < 3 ? definition.isModeYYY() : (k < 5 ? definition.isModeYY() : definition.isModeY());
      entry.deviation = entry.nominal - (zAxis ? point->position.z : (yAxis ? point->position.y : point->position.x));
    }
    cs.setCoordinateSystem321(definition);
  }
  for (auto it = cs.getPointBegin(); it != cs.getPointEnd(); ++it)
  {
    it->second.deviation = BaVec3d<double>();
    if ((cs.getType() == CoordSystem::TYPE_WEIGHTED_FIT || cs.getType() == CoordSystem::TYPE_IDENTIFIED_FIT))
      if (const ObjectPoint* point = calibration.getObjectPointP(it->first))
        it->second.deviation = it->second.nominal - point->position;
  }
  calibration.setCoordinateSystem(cs);

  for (auto it = calibration.getObservPointBegin(); it != calibration.getObservPointEnd(); ++it)
  {
    ObservPoint& observation = it->second;
    observation.deviation = BaVec3d<double>();
    const ObjectPoint* point = calibration.getObjectPointP(it->first);
    if (observation.blocked || !point)
      continue;
    const bool observed[3] = {observation.isX(), observation.isY(), observation.isZ()};
    for (unsigned int axis = 0; axis < 3; ++axis)
      if (observed[axis])
        observation.deviation[axis] = observation.coordinates[axis] - point->position[axis];
  }

  for (auto it = calibration.getScaleBarBegin(); it != calibration.getScaleBarEnd(); ++it)
  {
    ScaleBar& bar = **it;
    bar.resetAllErrors();
    if (bar.isBlocked())
      continue;
    for (const Distance& distance : scaleBarDistances(bar))
    {
      const ObjectPoint* a = calibration.getObjectPointP(distance.first);
      const ObjectPoint* b = calibration.getObjectPointP(distance.second);
      if (!a || !b)
        continue;
      const double error = bar.correctTemperature(distance.length, temperature) - (a->position - b->position).length();
      if (bar.getType() == ScaleBar::CODED)
        bar.setError(error);
      else
        bar.setError(distance.i, distance.j, error);
    }
  }
}

void computeIntOrResiduals(Calibration& calibration, const std::function<bool(const ObservIntOr&)>& take)
{
  for (auto it = calibration.getObservIntOrBegin(); it != calibration.getObservIntOrEnd(); ++it)
  {
    ObservIntOr& observation = **it;
    observation.error = InternalOrientation();
    if (observation.blocked || !observation.camera || !take(observation))
      continue;
    for (unsigned int bit = 0; bit < Camera::MODEL_BITS; ++bit)
      if (observation.mask & (1u << bit))
        ioParameter(observation.error, bit) =
            ioParameter(observation.orientation, bit) - ioParameter(observation.camera->getOrientation(), bit);
  }
}

void computeExtOrResiduals(Calibration& calibration, const std::function<bool(const ObservExtOr&)>& take)
{
  for (auto it = calibration.getObservExtOrBegin(); it != calibration.getObservExtOrEnd(); ++it)
  {
    ObservExtOr& observation = **it;
    observation.prjCenterError = BaVec3d<double>();
    observation.anglesError = BaVec3d<double>();
    if (observation.blocked || !observation.image || !take(observation))
      continue;
    for (unsigned int axis = 0; axis < 3; ++axis)
    {
      if (observation.mask & (1u << axis))
        observation.prjCenterError[axis] = observation.prjCenter[axis] - observation.image->getPrjCenter()[axis];
      if (observation.mask & (1u << (axis + 3)))
        observation.anglesError[axis] = observation.angles[axis] - observation.image->getAngles()[axis];
    }
  }
}
} // namespace

namespace BundleNS
{
void computeObservationResiduals(Calibration& calibration, Calibration::BBAMode_t mode, double temperature,
                                 bool anyCameraKind)
{
  const bool featureRun = mode == Calibration::BBA_FEATURE_CAMERAS;
  if (isPointMode(mode))
    computeDefinitionResiduals(calibration, temperature);
  if (isCameraMode(mode) && (!anyCameraKind || mode != Calibration::BBA_FEATURE_CAMERAS))
    computeIntOrResiduals(calibration, [&](const ObservIntOr& observation) {
      return anyCameraKind ? calibration.cameraExists(observation.camera)
                           : observation.camera->isFeature() == featureRun;
    });
  computeExtOrResiduals(calibration, [&](const ObservExtOr& observation) {
    if (anyCameraKind)
      return calibration.imageExists(observation.image);
    const Camera* camera = observation.image->getCamera();
    return camera && camera->isFeature() == featureRun;
  });
}
} // namespace BundleNS

double BundleAdjustment::computeResiduals()
{
  computeObservationResiduals(*calibration, mode, temperature, false);
  double sum = 0.0;
  unsigned int count = 0;
  for (auto camera = calibration->getCameraBegin(); camera != calibration->getCameraEnd(); ++camera)
  {
    if (camera->isBlocked())
      continue;
    for (auto image = camera->getImageBegin(); image != camera->getImageEnd(); ++image)
    {
      if (image->isBlocked())
        continue;
      for (auto it = image->getPointBegin(); it != image->getPointEnd(); ++it)
      {
        ImagePoint& point = it->second;
        point.deviation = BaVec2d<double>(0.0, 0.0);
        const ObjectPoint* objectPoint = calibration->getObjectPointP(it->first);
        if (!objectPoint || !objectPoint->useForBBA() || (camera->isFeature() && !objectPoint->isFeatureFixed()))
          continue;
        BaVec2d<double> projection;
        if (!camera->computeImagePoint(image->getPrjCenter(), image->getAngles(), objectPoint->position, projection))
          continue;
        point.deviation = point.position - projection;
        if (!point.blocked && !point.outlier && !camera->isFeature() &&
            (point.type == ImagePoint::CODED || point.type == ImagePoint::UNCODED))
        {
          sum += point.deviation.length();
          ++count;
        }
      }
    }
  }
  const double mean = count ? sum / count : 0.0;
  calibration->setAverageError(mean);
  return mean;
}

double Calibration::computeBBADeviation()
{
  double sum = 0.0;
  unsigned int count = 0;
  for (auto camera = getCameraBegin(); camera != getCameraEnd(); ++camera)
  {
    if (camera->isBlocked() || camera->isFeature())
      continue;
    for (auto image = camera->getImageBegin(); image != camera->getImageEnd(); ++image)
    {
      if (image->isBlocked() || !image->isOriented())
        continue;
      for (const auto& [id, point] : image->getPointContainer())
        if (!point.blocked && !point.outlier &&
            (point.type == ImagePoint::CODED || point.type == ImagePoint::UNCODED) && objectPointExists(id))
        {
          sum += point.deviation.length();
          ++count;
        }
    }
  }
  const double mean = count ? sum / count : 0.0;
  setAverageError(mean);
  return mean;
}

} // namespace Kyb::Cal
