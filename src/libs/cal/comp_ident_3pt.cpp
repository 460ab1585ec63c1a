// The point identification work object: entry points, settings, the search
// grids of the images, and the steps before and after the search.
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALInternalOrientation.h"
#include "KybCALIntersection.h"
#include "KybCALObjectPoint.h"
#include "KybPointIdentification.h"

#include "KybCALIterator.h"
#include "comp_ident_3pt.h"

#include "kyb_error.h"
#include "kyb_progress.h"
#include "kyb_translator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace Kyb::Cal
{
namespace
{
PointIdentification::Settings makeSettings(double maxImageDistance, double minBaseLength, unsigned int spareCount,
                                           const EllipseParameter& ellipseParameter, bool strongTriples,
                                           bool acceptWeak, double thicknessCoded, double thicknessUncoded,
                                           double thicknessFeature)
{
  PointIdentification::Settings settings;
  settings.maxImageDistance = maxImageDistance;
  settings.minBaseLength = minBaseLength;
  settings.spareCount = spareCount;
  settings.ellipseParameter = ellipseParameter;
  settings.strongTriples = strongTriples;
  settings.acceptWeak = acceptWeak;
  settings.thicknessCoded = thicknessCoded;
  settings.thicknessUncoded = thicknessUncoded;
  settings.thicknessFeature = thicknessFeature;
  return settings;
}

// Ids below this are left to coded marks.
constexpr int FIRST_NEW_ID = 1000;

// The largest distance between two object points; 0 with fewer than two.
double objectDiameter(const Calibration& calibration)
{
  std::vector<BaVec3d<double>> positions;
  positions.reserve(calibration.numberOfObjectPoints());
  for (const auto& entry : calibration.getObjectPointContainer())
    positions.push_back(entry.second.position);
  double largest = 0.0;
  for (size_t i = 0; i < positions.size(); ++i)
    for (size_t k = i + 1; k < positions.size(); ++k)
      largest = std::max(largest, (positions[i] - positions[k]).lengthSquared());
  return std::sqrt(largest);
}

// The ids of an image's points that a visit in id order would treat one by
// one; each treatment moves the point to a negative id, where no later test
// looks at it again.
std::vector<int> idsToTreat(const Image& image, const std::function<bool(int, const ImagePoint&)>& test)
{
  std::vector<int> ids;
  for (const auto& [id, point] : image.getPointContainer())
    if (test(id, point))
      ids.push_back(id);
  return ids;
}
} // namespace

// ---------------------------------------------------------------------------
// Shared geometry

bool isUsableForIdentification(const Image& image)
{
  return !image.isBlocked() && image.isOriented();
}

RayDirections::RayDirections(const Camera& camera, const BaVec3d<double>& angles)
    : m_camera(camera),
      m_toWorld(Transformation({0.0, 0.0, 0.0}, angles, 1.0).inverse())
{}

BaVec3d<double> RayDirections::of(const BaVec2d<double>& pixel) const
{
  const InternalOrientation& io = m_camera.getOrientation();
  // Where the undistortion does not converge, the measured pixel gives the ray.
  BaVec2d<double> ideal = pixel;
  Camera::uncorrectedPixel(pixel, ideal, m_camera.getCompressionMode(), m_camera.getHPXOffset(),
                           m_camera.getHPYOffset(), m_camera.getImageWidth(), m_camera.getImageHeight(),
                           m_camera.getR0(), io);
  const BaVec2d<double> xy =
      Camera::toImage(ideal, m_camera.getCompressionMode(), m_camera.getHPXOffset(), m_camera.getHPYOffset(),
                      m_camera.getImageWidth(), m_camera.getImageHeight());
  BaVec3d<double> direction = m_toWorld.rotateVector(BaVec3d<double>{xy.x - io.x0, xy.y - io.y0, -io.c});
  direction.setLength(1.0);
  return direction;
}

bool projectInFront(const Image& image, const Transformation& exterior, const BaVec3d<double>& point,
                    BaVec2d<double>& pixel)
{
  if (!(exterior.rotateVector(point - image.getPrjCenter()).z < 0.0))
    return false;
  return image.getCamera()->computeImagePoint(exterior, point, pixel);
}

Intersection intersectionOf(const Image& image, const ImagePoint& point)
{
  return Intersection(point.position, point.accuracy, image.getPrjCenter(), image.getAngles(), image.getCamera());
}

PointIdentification& attachedPointIdentification(Calibration& calibration)
{
  if (!calibration.getPointIdentification())
    new PointIdentification(&calibration);
  return *calibration.getPointIdentification();
}

// ---------------------------------------------------------------------------
// Entry points of the calibration

unsigned int Calibration::pointIdentification(double maxImageDistance, double minBaseLength, unsigned int spareCount,
                                              const EllipseParameter& ellipseParameter, bool resetIdentification,
                                              bool blockRejected, bool strongTriples, bool acceptWeak,
                                              double thicknessCoded, double thicknessUncoded, double thicknessFeature)
{
  PointIdentification& work = attachedPointIdentification(*this);
  work.setSettings(makeSettings(maxImageDistance, minBaseLength, spareCount, ellipseParameter, strongTriples,
                                acceptWeak, thicknessCoded, thicknessUncoded, thicknessFeature),
                   IDENT_ALL);
  return work.runThreePoint(resetIdentification, blockRejected);
}

unsigned int Calibration::pointIdentificationFeature(const PointIdentMode_t& mode, unsigned int cameraId,
                                                     double maxImageDistance, double minBaseLength,
                                                     unsigned int spareCount, const EllipseParameter& ellipseParameter,
                                                     bool resetIdentification, bool blockRejected, bool strongTriples,
                                                     bool acceptWeak, double thicknessCoded, double thicknessUncoded,
                                                     double thicknessFeature)
{
  if (mode == IDENT_PER_FEATURE_CAMERA)
  {
    if (!cameraExists(cameraId))
      throw ProgError("Kyb::Cal::Calibration::pointIdentificationFeature", "comp_ident_3pt", 201,
                      "invalid feature camera id");
    if (!getCameraById(cameraId)->isFeature())
      throw ProgError("Kyb::Cal::Calibration::pointIdentificationFeature", "comp_ident_3pt", 204,
                      "feature camera expected");
  }
  PointIdentification& work = attachedPointIdentification(*this);
  work.setSettings(makeSettings(maxImageDistance, minBaseLength, spareCount, ellipseParameter, strongTriples,
                                acceptWeak, thicknessCoded, thicknessUncoded, thicknessFeature),
                   mode);
  if (mode == IDENT_PER_FEATURE_CAMERA)
    work.setFeatureCamera(getCameraById(cameraId));
  return work.runThreePoint(resetIdentification, blockRejected);
}

unsigned int Calibration::pointIdentificationFeature(const PointIdentMode_t& mode, double maxImageDistance,
                                                     double minBaseLength, unsigned int spareCount,
                                                     const EllipseParameter& ellipseParameter, bool resetIdentification,
                                                     bool blockRejected, bool strongTriples, bool acceptWeak,
                                                     double thicknessCoded, double thicknessUncoded,
                                                     double thicknessFeature)
{
  PointIdentification& work = attachedPointIdentification(*this);
  work.setSettings(makeSettings(maxImageDistance, minBaseLength, spareCount, ellipseParameter, strongTriples,
                                acceptWeak, thicknessCoded, thicknessUncoded, thicknessFeature),
                   mode);
  if (mode != IDENT_PER_FEATURE_CAMERA)
    return work.runThreePoint(resetIdentification, blockRejected);
  unsigned int created = 0;
  for (Camera* camera : getCameras())
  {
    if (!camera->isFeature())
      continue;
    work.setFeatureCamera(camera);
    created += work.runThreePoint(resetIdentification, blockRejected);
  }
  return created;
}

unsigned int Calibration::pointIdentification2(double maxImageDistance, unsigned int minFeatureImages)
{
  return attachedPointIdentification(*this).runPairs(maxImageDistance, minFeatureImages);
}

// ---------------------------------------------------------------------------
// Work object

PointIdentification::PointIdentification(Calibration* calibration)
    : m_calibration(calibration),
      m_mode(Calibration::IDENT_ALL)
{
  if (calibration->getPointIdentification())
    throw ProgError("Kyb::Cal::PointIdentification::PointIdentification", "comp_ident_3pt", 262,
                    "this calibration has already a point identification attached");
  calibration->setPointIdentification(this);
}

PointIdentification::PointIdentification(const PointIdentification& other)
    : m_calibration(other.m_calibration),
      m_mode(other.m_mode)
{
  throw ProgError("Kyb::Cal::PointIdentification::PointIdentification", "comp_ident_3pt", 236,
                  "Copyconstructor is not allowed");
}

PointIdentification& PointIdentification::operator=(const PointIdentification&)
{
  throw ProgError("Kyb::Cal::PointIdentification::operator =", "comp_ident_3pt", 244, "Copyoperator is not allowed");
}

PointIdentification::~PointIdentification()
{
  if (m_calibration->getPointIdentification() == this)
    m_calibration->setPointIdentification(nullptr);
}

void PointIdentification::setSettings(const Settings& settings, Mode mode)
{
  m_settings = settings;
  m_mode = mode;
  m_featureCamera = nullptr;
}

unsigned int PointIdentification::runThreePoint(bool resetIdentification, bool blockRejected)
{
  prepare(resetIdentification, false, true);
  try
  {
    identifyImages();
  }
  catch (const UserAbort&)
  {
    // What was identified so far is kept and finished.
  }
  finish(blockRejected, true, 3);
  return m_newPointCount;
}

unsigned int PointIdentification::runPairs(double maxImageDistance, unsigned int minFeatureImages)
{
  m_settings.maxImageDistance = maxImageDistance;
  m_settings.spareCount = minFeatureImages;
  prepare(false, true, false);
  m_newPointCount = 0;
  searchPairs();
  finish(false, false, minFeatureImages);
  return m_newPointCount;
}

bool PointIdentification::takesPart(const Image* image) const
{
  if (!isUsableForIdentification(*image))
    return false;
  const Camera* camera = image->getCamera();
  switch (m_mode)
  {
  case Calibration::IDENT_NO_FEATURE_CAMERAS:
    return !camera->isFeature();
  case Calibration::IDENT_FEATURE_CAMERAS:
    return camera->isFeature();
  case Calibration::IDENT_PER_FEATURE_CAMERA:
    return camera == m_featureCamera;
  default:
    return true;
  }
}

bool PointIdentification::selectsObjectPoint(const ObjectPoint& point) const
{
  switch (m_mode)
  {
  case Calibration::IDENT_FEATURE_CAMERAS:
    return point.isOnlyFromFeatureCamera() && point.getType() != ObjectPoint::PASS_POINT;
  case Calibration::IDENT_PER_FEATURE_CAMERA:
    return point.isOnlyFromCamera(m_featureCamera) && point.getType() != ObjectPoint::PASS_POINT;
  default:
    return true;
  }
}

ImagePoint* PointIdentification::pointOf(const ClusterEntry& entry) const
{
  return entry.image->getPointP(entry.pointId);
}

PointIdentification::ClusterImage& PointIdentification::getClusterImage(const Image* image)
{
  return m_clusterImages.try_emplace(image).first->second;
}

bool PointIdentification::project(const Image* image, const BaVec3d<double>& point, BaVec2d<double>& pixel)
{
  return projectInFront(*image, getClusterImage(image).transformation, point, pixel);
}

// ---------------------------------------------------------------------------
// Preparation

void PointIdentification::prepare(bool resetIdentification, bool markRare, bool showProgress)
{
  Progress::setAbortFlag(false);
  if (showProgress)
  {
    Progress::reset();
    Progress::setProgressString(translate("CalIdentPoints_progress", "initialization point identification"));
  }
  m_nextFreeId = FIRST_NEW_ID;
  m_clusterImages.clear();
  m_images.clear();
  unsigned int largestCandidates = 0;
  for (auto it = m_calibration->getImageBegin(false); it != m_calibration->getImageEnd(); ++it)
  {
    Image* image = *it;
    if (!isUsableForIdentification(*image))
      continue;
    if (m_mode == Calibration::IDENT_PER_FEATURE_CAMERA)
      m_nextFreeId = FIRST_NEW_ID * static_cast<int>(m_calibration->getCameraId(m_featureCamera));
    if (!takesPart(image))
      continue;
    m_images.push_back(image);
    prepareImage(image, resetIdentification, &largestCandidates);
  }
  if (resetIdentification || markRare)
  {
    if (m_mode == Calibration::IDENT_ALL || m_mode == Calibration::IDENT_NO_FEATURE_CAMERAS)
      m_calibration->markRareObjectPoints(true);
    else
      m_calibration->markRareFeaturePoints();
  }
  collectUsedIds();
  if (m_mode == Calibration::IDENT_PER_FEATURE_CAMERA)
    findFreeIdRun(largestCandidates);
  m_newPointId = m_nextFreeId;
  computeObjectTolerance();

  m_first = 0;
  m_firstRow = 0;
  m_firstColumn = 0;
  m_firstEntryIndex = -1;
  m_startEntry = nullptr;
  m_resumeSecond = false;
  m_resumeThird = false;
  m_keptSecond = m_keptThird = m_second = m_third = NONE;
  m_secondEntry = m_thirdEntry = nullptr;
  m_imagesDone = 0;
  m_newPointCount = 0;
}

void PointIdentification::prepareImage(Image* image, bool resetIdentification, unsigned int* largestCandidates)
{
  const Camera& camera = *image->getCamera();
  ClusterImage& grid = getClusterImage(image);
  grid.transformation.set(image->getPrjCenter(), image->getAngles(), 1.0);
  // A cell of at least one pixel keeps images narrower than the grid usable.
  grid.cellWidth = std::max(1u, camera.getImageWidth() / 15);
  grid.cellHeight = std::max(1u, camera.getImageHeight() / 15);
  grid.clusters.resize(ClusterImage::CELLS, ClusterImage::CELLS);
  const RayDirections rays(camera, image->getAngles());
  for (unsigned int row = 0; row < ClusterImage::CELLS; ++row)
    for (unsigned int column = 0; column < ClusterImage::CELLS; ++column)
    {
      Cluster& cell = grid.clusters(row, column);
      cell.centre = {double(column * grid.cellWidth + grid.cellWidth / 2),
                     double(row * grid.cellHeight + grid.cellHeight / 2)};
      cell.direction = rays.of(cell.centre);
    }

  const bool featureCamera = camera.isFeature();
  if (resetIdentification)
  {
    const auto mustReset = [&](int id, const ImagePoint& point) {
      if (point.type != ImagePoint::UNCODED && point.type != ImagePoint::ELLIPSE_FEATURE)
        return false;
      if (!m_calibration->objectPointExists(id))
        return false;
      if (m_mode == Calibration::IDENT_ALL)
        return !(point.featurePassPoint && featureCamera);
      if (m_mode == Calibration::IDENT_FEATURE_CAMERAS || m_mode == Calibration::IDENT_PER_FEATURE_CAMERA)
        return !(point.type == ImagePoint::UNCODED && point.featurePassPoint);
      return true;
    };
    for (int id : idsToTreat(*image, mustReset))
      image->setPointUnidentified(id, true);
  }

  unsigned int candidates = 0;
  for (const auto& [id, point] : image->getPointContainer())
  {
    if (point.blocked)
      continue;
    if (isCandidate(id, point, featureCamera))
    {
      ClusterEntry entry;
      entry.image = image;
      entry.pointId = id;
      entry.direction = rays.of(point.position);
      entry.pixel = point.position;
      grid.clusters(grid.rowOf(point.position.y), grid.columnOf(point.position.x)).entries.push_back(entry);
      ++candidates;
    }
    else if (id >= m_nextFreeId)
    {
      m_nextFreeId = id == std::numeric_limits<int>::max() ? id : id + 1;
    }
  }
  *largestCandidates = std::max(*largestCandidates, candidates);
}

bool PointIdentification::isCandidate(int id, const ImagePoint& point, bool featureCamera) const
{
  const bool feature = m_mode == Calibration::IDENT_FEATURE_CAMERAS || m_mode == Calibration::IDENT_PER_FEATURE_CAMERA;
  switch (point.type)
  {
  case ImagePoint::UNCODED_UNIDENTIFIED:
    return true;
  case ImagePoint::UNCODED:
    if (id >= 0)
      return false;
    if (m_mode == Calibration::IDENT_ALL)
      return !featureCamera;
    if (m_mode == Calibration::IDENT_NO_FEATURE_CAMERAS)
      return true;
    return !point.featurePassPoint;
  case ImagePoint::ELLIPSE_FEATURE:
    return id < 0 && (feature || m_settings.acceptWeak);
  default:
    return false;
  }
}

// Every id that an object point or any image point (blocked images and
// cameras included) carries; new ids are kept clear of them.
void PointIdentification::collectUsedIds()
{
  m_usedIds.clear();
  for (const auto& entry : m_calibration->getObjectPointContainer())
    m_usedIds.insert(entry.first);
  for (auto it = m_calibration->getImageBegin(true); it != m_calibration->getImageEnd(); ++it)
    for (const auto& entry : it->getPointContainer())
      if (entry.first >= 0)
        m_usedIds.insert(entry.first);
}

// Moves the first free id to the start of a run of `length` unused ids within
// its block of 1000; past the largest object point id when the block is full.
void PointIdentification::findFreeIdRun(unsigned int length)
{
  std::int64_t next = m_nextFreeId;
  std::int64_t i = 0;
  while (length > 0)
  {
    const bool used = m_usedIds.count(static_cast<int>(next + i)) > 0;
    ++i;
    if (used)
    {
      next += i;
      i = 0;
    }
    const std::int64_t blockEnd = (next / 1000 + 1) * 1000;
    if (blockEnd < 0 || next + i < 0 || next + i >= blockEnd || next + i > std::numeric_limits<int>::max())
    {
      const auto& points = m_calibration->getObjectPointContainer();
      if (!points.empty() && points.rbegin()->first >= next)
        next = (std::int64_t(points.rbegin()->first) / 1000 + 1) * 1000;
      break;
    }
    if (i >= length)
      break;
  }
  m_nextFreeId = static_cast<int>(std::min<std::int64_t>(next, std::numeric_limits<int>::max()));
}

void PointIdentification::computeObjectTolerance()
{
  const auto cameras = m_calibration->getCameras();
  const unsigned int width = cameras.empty() ? 0 : cameras.front()->getImageWidth();
  // A first camera without width counts like no camera.
  const double scale = width == 0 ? 30000.0 : 30.0 * width;
  m_objectTolerance = 5.0 * objectDiameter(*m_calibration) / scale;
}

int PointIdentification::takeNewPointId()
{
  while (m_usedIds.count(m_newPointId) > 0 && m_newPointId < std::numeric_limits<int>::max())
    ++m_newPointId;
  return m_newPointId;
}

// ---------------------------------------------------------------------------
// Finishing

void PointIdentification::finish(bool blockRejected, bool showProgress, unsigned int minFeatureImages)
{
  const int progressMin = m_calibration->getProgressMin();
  const int progressMax = m_calibration->getProgressMax();
  if (showProgress)
  {
    Progress::setProgressString(translate("CalIdentPoints_progress", "compute change object points"));
    Progress::setProgress(progressMin, progressMax, 90);
  }
  for (Image* image : m_images)
    for (Cluster& cell : getClusterImage(image).clusters)
      for (ClusterEntry& entry : cell.entries)
      {
        ImagePoint* point = pointOf(entry);
        if (entry.usable || !point)
          continue;
        if (blockRejected)
          point->blocked = true;
        entry.pointId = image->setPointUnidentified(entry.pointId, true)->first;
      }
  if (m_mode == Calibration::IDENT_ALL || m_mode == Calibration::IDENT_NO_FEATURE_CAMERAS)
    for (auto it = m_calibration->getObjectPointBegin(m_nextFreeId); it != m_calibration->getObjectPointEnd(); ++it)
      it->second.setUseForBBA(true);
  if (m_mode == Calibration::IDENT_PER_FEATURE_CAMERA)
    m_calibration->computeFeatureObjectPoints(minFeatureImages, true, m_settings.thicknessUncoded,
                                              m_settings.thicknessFeature);
  else
    m_calibration->computeObjectPoints(true, false, m_settings.thicknessCoded, m_settings.thicknessUncoded,
                                       m_settings.thicknessFeature);
  const auto withoutObjectPoint = [this](int id, const ImagePoint& point) {
    const bool identifiable =
        point.type == ImagePoint::UNCODED || (m_settings.acceptWeak && point.type == ImagePoint::ELLIPSE_FEATURE);
    return identifiable && id >= 0 && !m_calibration->objectPointExists(id);
  };
  for (Image* image : m_images)
    for (int id : idsToTreat(*image, withoutObjectPoint))
    {
      if (blockRejected)
        image->getPoint(id).blocked = true;
      image->setPointUnidentified(id, true);
    }
  m_calibration->checkPointTypes(m_settings.acceptWeak);
  Progress::setProgressString(translate("CalIdentPoints_progress", "point identification done"));
  Progress::setProgress(progressMin, progressMax, 100);
}

// ---------------------------------------------------------------------------
// Search grid of an image

namespace PointIdentificationNS
{
ClusterImage::ClusterImage(const ClusterImage& other)
    : cellWidth(other.cellWidth),
      cellHeight(other.cellHeight),
      transformation(other.transformation)
{
  if (other.clusters.getWidth() != 0 || other.clusters.getHeight() != 0)
    throw ProgError("Kyb::Cal::PointIdentificationNS::ClusterImage::ClusterImage", "PointIdentification", 384,
                    "Copie of filled ImageInfo");
}

namespace
{
unsigned int cellOf(double coordinate, unsigned int cellSize)
{
  if (cellSize == 0)
    return 0;
  const double cell = std::trunc(coordinate / cellSize);
  if (!(cell >= 0.0))
    return 0;
  return cell >= ClusterImage::CELLS - 1 ? ClusterImage::CELLS - 1 : static_cast<unsigned int>(cell);
}
} // namespace

unsigned int ClusterImage::columnOf(double u) const
{
  return cellOf(u, cellWidth);
}

unsigned int ClusterImage::rowOf(double v) const
{
  return cellOf(v, cellHeight);
}

ClusterEntry* ClusterImage::findInCell(unsigned int row, unsigned int column, double u, double v, double radiusSquared,
                                       int* entryIndex)
{
  std::vector<ClusterEntry>& entries = clusters(row, column).entries;
  for (size_t i = 0; i < entries.size(); ++i)
  {
    const double du = entries[i].pixel.x - u;
    const double dv = entries[i].pixel.y - v;
    if (du * du + dv * dv <= radiusSquared && entries[i].image->pointExists(entries[i].pointId))
    {
      if (entryIndex)
        *entryIndex = static_cast<int>(i);
      return &entries[i];
    }
  }
  return nullptr;
}

ClusterEntry* ClusterImage::findEntryNear(double u, double v, double radiusSquared, int* column, int* row,
                                          int* entryIndex)
{
  const auto report = [&](unsigned int r, unsigned int c, ClusterEntry* entry) {
    if (column)
      *column = entry ? static_cast<int>(c) : -1;
    if (row)
      *row = entry ? static_cast<int>(r) : -1;
    return entry;
  };
  if (clusters.getWidth() != CELLS || clusters.getHeight() != CELLS)
    return report(0, 0, nullptr);
  const unsigned int c = columnOf(u);
  const unsigned int r = rowOf(v);
  if (ClusterEntry* entry = findInCell(r, c, u, v, radiusSquared, entryIndex))
    return report(r, c, entry);
  for (unsigned int i = r == 0 ? 0 : r - 1; i <= std::min(r + 1, CELLS - 1); ++i)
    for (unsigned int k = c == 0 ? 0 : c - 1; k <= std::min(c + 1, CELLS - 1); ++k)
      if (i != r || k != c)
        if (ClusterEntry* entry = findInCell(i, k, u, v, radiusSquared, entryIndex))
          return report(i, k, entry);
  return report(0, 0, nullptr);
}
} // namespace PointIdentificationNS

} // namespace Kyb::Cal
