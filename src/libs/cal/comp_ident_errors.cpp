// Error identification: blocked and outlier image points are given back to
// the one object point projecting onto them, and object points closer than a
// join distance are merged.
#include "KybCALAdapter.h"
#include "KybCALCalibration.h"
#include "KybCALCoordSystem.h"
#include "KybCALScaleBar.h"
#include "KybPointIdentification.h"

#include "KybCALIterator.h"
#include "comp_ident_3pt.h"
#include "comp_ident_errors.h"

#include "kyb_progress.h"
#include "kyb_translator.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <map>
#include <set>

namespace Kyb::Cal
{
namespace
{
// The image point type that the observations of each object point call for.
std::map<int, int> imagePointTypes(const Calibration& calibration)
{
  std::map<int, ObjPointType> types;
  calibration.computeObjPointTypes(types);
  std::map<int, int> result;
  for (const auto& [id, type] : types)
    result.emplace_hint(result.end(), id, static_cast<int>(type.type));
  return result;
}

void log(Calibration& calibration, const QString& text)
{
  calibration.addToLog(text);
  calibration.addToLog(QStringLiteral("\n"));
}

QString logText(const char* text)
{
  return translate("CalErrorIdent_log", text);
}

// Of an unblocked camera, neither blocked nor disabled; oriented or not.
bool isUsableForErrors(const Image& image)
{
  return !image.isBlocked();
}

bool isRejected(const ImagePoint& point)
{
  return point.blocked || point.outlier;
}

unsigned int percent(std::uint64_t part, std::uint64_t whole)
{
  return whole == 0 ? 100u : static_cast<unsigned int>(std::min<std::uint64_t>(100, 100 * part / whole));
}

// The object points that project into one image, sorted by pixel column, so
// that the points near a pixel are found by a binary search.
class Projections
{
public:
  Projections(const Calibration& calibration, const Image& image)
  {
    const Transformation exterior(image.getPrjCenter(), image.getAngles(), 1.0);
    for (const auto& [id, objectPoint] : calibration.getObjectPointContainer())
    {
      BaVec2d<double> pixel;
      if (projectInFront(image, exterior, objectPoint.position, pixel))
        m_points.push_back({pixel, id});
    }
    std::sort(m_points.begin(), m_points.end(), [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
  }

  // The one object point within the distance; false when none or several.
  bool findUnique(const BaVec2d<double>& pixel, double distance, int* id) const
  {
    auto it = std::lower_bound(m_points.begin(), m_points.end(), pixel.x - distance,
                               [](const auto& entry, double x) { return entry.first.x < x; });
    int found = 0;
    for (; it != m_points.end() && it->first.x <= pixel.x + distance; ++it)
      if ((it->first - pixel).lengthSquared() <= distance * distance)
      {
        if (++found > 1)
          return false;
        *id = it->second;
      }
    return found == 1;
  }

private:
  std::vector<std::pair<BaVec2d<double>, int>> m_points;
};

int typeOf(const std::map<int, int>& types, int id)
{
  const auto it = types.find(id);
  return it == types.end() ? int(ImagePoint::UNCODED) : it->second;
}
} // namespace

// ---------------------------------------------------------------------------
// Entry points of the calibration

unsigned int Calibration::errorIdentificationThreshold(double joinDistance, double maxPixelDistance, int progressMin,
                                                       int progressMax)
{
  return attachedPointIdentification(*this).identifyErrors(joinDistance, maxPixelDistance, progressMin, progressMax);
}

unsigned int Calibration::errorIdentification(double maxPixelDistance, int progressMin, int progressMax)
{
  return errorIdentificationMaxTH(DBL_MAX, maxPixelDistance, progressMin, progressMax);
}

unsigned int Calibration::errorIdentificationMaxTH(double maxJoinDistance, double maxPixelDistance, int progressMin,
                                                   int progressMax)
{
  PointIdentification& work = attachedPointIdentification(*this);
  const int split = Progress::max(progressMin, progressMax, 100, 40);
  const double joinDistance = std::min(work.computeErrorIdentThreshold(progressMin, split), maxJoinDistance);
  return work.identifyErrors(joinDistance, maxPixelDistance, split, progressMax);
}

// ---------------------------------------------------------------------------
// Work object

double PointIdentification::computeErrorIdentThreshold(int progressMin, int progressMax)
{
  const unsigned int count = m_calibration->numberOfObjectPoints();
  BaVec3d<double> min{DBL_MAX, DBL_MAX, DBL_MAX};
  BaVec3d<double> max{-DBL_MAX, -DBL_MAX, -DBL_MAX};
  unsigned int index = 0;
  for (const auto& entry : m_calibration->getObjectPointContainer())
  {
    if (index % 1000 == 0)
      Progress::setProgress(progressMin, progressMax, percent(index, count));
    ++index;
    const BaVec3d<double>& p = entry.second.position;
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  const double diagonal = min.x <= max.x ? (max - min).length() : 0.0;
  const auto cameras = m_calibration->getCameras();
  const unsigned int width = cameras.empty() ? 0 : cameras.front()->getImageWidth();
  const double scale = width == 0 ? 30000.0 : 10.0 * width;
  Progress::setProgress(progressMin, progressMax, 100);
  return 20.0 * diagonal / scale;
}

unsigned int PointIdentification::identifyErrors(double joinDistance, double maxPixelDistance, int progressMin,
                                                 int progressMax)
{
  Calibration& calibration = *m_calibration;
  std::uint64_t rejected = 0;
  for (auto it = calibration.getImageBegin(false); it != calibration.getImageEnd(); ++it)
    if (isUsableForErrors(**it))
      for (const auto& entry : it->getPointContainer())
        rejected += isRejected(entry.second) ? 1 : 0;
  const std::uint64_t objectPoints = calibration.numberOfObjectPoints();
  if (objectPoints == 0)
    return 0;
  const int split = Progress::max(progressMin, progressMax, 100,
                                  static_cast<unsigned int>(rejected * 100 / (rejected + objectPoints)));
  const std::map<int, int> types = imagePointTypes(calibration);
  unsigned int count = 0;

  if (rejected > 0)
  {
    std::uint64_t met = 0;
    for (auto it = calibration.getImageBegin(false); it != calibration.getImageEnd(); ++it)
    {
      Image& image = **it;
      if (!isUsableForErrors(image))
        continue;
      met += reidentifyImage(image, types, maxPixelDistance, &count);
      Progress::setProgress(progressMin, split, percent(met, rejected));
    }
    Progress::setProgress(progressMin, split, 100);
  }

  joinObjectPoints(types, joinDistance, split, progressMax, &count);
  return count;
}

// Walks the image's points in id order; a renamed point restarts the walk.
// Returns the rejected points met in the last walk.
unsigned int PointIdentification::reidentifyImage(Image& image, const std::map<int, int>& types,
                                                  double maxPixelDistance, unsigned int* count)
{
  Calibration& calibration = *m_calibration;
  const Projections projections(calibration, image);
  const unsigned int cameraId = calibration.getCameraId(image.getCamera());
  const unsigned int imageId = image.getCamera()->getImageId(&image);
  unsigned int met = 0;
  // Each restart follows an unblocked point, so the walks are bounded.
  for (auto it = image.getPointBegin(); it != image.getPointEnd();)
  {
    const int id = it->first;
    ImagePoint& point = it->second;
    ++it;
    if (!isRejected(point))
      continue;
    ++met;
    int candidate = 0;
    if (!projections.findUnique(point.position, maxPixelDistance, &candidate))
      continue;
    if (candidate != id && image.pointExists(candidate))
      continue;
    ++*count;
    point.blocked = false;
    point.outlier = false;
    point.type = static_cast<ImagePoint::Type_t>(typeOf(types, candidate));
    if (candidate == id)
    {
      log(calibration, logText("accepting point %1 from image %2 (%3)").arg(id).arg(imageId).arg(cameraId));
      continue;
    }
    log(calibration,
        logText("changing point %1 to %2 in image %3 (%4)").arg(id).arg(candidate).arg(imageId).arg(cameraId));
    image.changePointId(id, candidate);
    it = image.getPointBegin();
    met = 0;
  }
  return met;
}

void PointIdentification::joinObjectPoints(const std::map<int, int>& types, double joinDistance, int progressMin,
                                           int progressMax, unsigned int* count)
{
  Calibration& calibration = *m_calibration;
  auto first = calibration.getObjectPointBegin();
  auto last = calibration.getObjectPointEnd();
  BaVec3d<double> min, max;
  if (!ErrorIdentNS::ObjectPointGrid::computeBox(first, last, min, max))
    return;
  // A grid needs a box and a cell size it can divide; without them nothing
  // is joined.
  const double diagonal = (max - min).length();
  if (!(diagonal >= 1e-50) || !std::isfinite(diagonal) || !(2.0 * joinDistance >= 1e-10 * diagonal))
    return;
  ErrorIdentNS::ObjectPointGrid grid;
  grid.reset(2.0 * joinDistance, min, max);
  grid.insert(first, last);
  const std::uint64_t total = calibration.numberOfObjectPoints();
  std::set<int> absorbed;
  std::uint64_t index = 0;
  for (auto it = first; it != last; ++it, ++index)
  {
    if (index % 1000 == 0)
      Progress::setProgress(progressMin, progressMax, percent(index, total));
    const int id = it->first;
    if (absorbed.count(id))
      continue;
    for (int neighbour : grid.findNeighbours(it->second.position, joinDistance))
    {
      const int other = grid.getItem(neighbour)->first;
      if (other == id || absorbed.count(other))
        continue;
      if (renumberPoint(typeOf(types, id), other, id))
      {
        log(calibration, logText("joining object points %1 and %2").arg(other).arg(id));
        absorbed.insert(other);
        ++*count;
      }
      else
        log(calibration,
            logText("can't join object points %1 and %2 #renumberation of point %1 failed#").arg(other).arg(id));
    }
  }
  for (int id : absorbed)
    calibration.deleteObjectPoint(id);
  Progress::setProgress(progressMin, progressMax, 100);
}

// Every image takes part, blocked ones included: an image that kept the old
// id would later observe whatever point gets that id next.
bool PointIdentification::renumberPoint(int type, int oldId, int newId)
{
  if (oldId == newId)
    return true;
  Calibration& calibration = *m_calibration;
  for (auto it = calibration.getImageBegin(true); it != calibration.getImageEnd(); ++it)
    if (it->pointExists(oldId) && it->pointExists(newId))
      return false;
  for (auto it = calibration.getImageBegin(true); it != calibration.getImageEnd(); ++it)
    if (ImagePoint* point = it->getPointP(oldId))
    {
      point->type = static_cast<ImagePoint::Type_t>(type);
      it->changePointId(oldId, newId);
    }

  CoordSystem coordSystem = calibration.getCoordinateSystem();
  if (coordSystem.getType() == CoordSystem::TYPE_321)
  {
    CoordSystem321 cs321 = coordSystem.getCoordinateSystem321();
    for (CoordSystem321::Entry& entry : cs321.entries)
      if (entry.pointId == oldId)
        entry.pointId = newId;
    coordSystem.setCoordinateSystem321(cs321);
  }
  else if (coordSystem.getType() == CoordSystem::TYPE_WEIGHTED_FIT ||
           coordSystem.getType() == CoordSystem::TYPE_IDENTIFIED_FIT)
  {
    coordSystem.changePointId(oldId, newId);
  }
  calibration.setCoordinateSystem(coordSystem);

  for (auto it = calibration.getScaleBarBegin(); it != calibration.getScaleBarEnd(); ++it)
  {
    ScaleBar* bar = *it;
    if (bar->isBlocked())
      continue;
    if (bar->getCoded1() == oldId)
      bar->setCoded1(newId);
    if (bar->getCoded2() == oldId)
      bar->setCoded2(newId);
    if (bar->getType() == ScaleBar::UNCODED)
      for (unsigned int i = 0; i < bar->getNumberOfPoints(); ++i)
        if (bar->getId(i) == oldId)
          bar->setId(i, newId);
  }

  if (calibration.observPointExists(oldId))
    calibration.changeObservPointId(oldId, newId);

  for (auto it = calibration.getAdapterBegin(); it != calibration.getAdapterEnd(); ++it)
  {
    Adapter* adapter = *it;
    if (adapter->first || adapter->unused)
      continue;
    const int marks = adapter->getType() == Adapter::POINTS_2 ? 2 : 3;
    for (int i = 0; i < marks; ++i)
      if (adapter->pointIds[i] == oldId)
        adapter->pointIds[i] = newId;
    if (adapter->resultId == oldId)
      adapter->resultId = newId;
  }
  return true;
}

} // namespace Kyb::Cal
