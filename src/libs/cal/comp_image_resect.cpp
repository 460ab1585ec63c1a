// Assignment of an oriented image's unidentified marks to the object points
// whose projections fall next to them.
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALObjectPoint.h"

#include "KybStorageMatrix.h"
#include "comp_points_internal.h"
#include "kyb_error.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Kyb::Cal
{
namespace
{
constexpr std::uint32_t GRID_CELLS = 16;

struct ClusterEntry
{
  int id;
  bool keep;
};

// The points of one grid cell, in the order they were put in.
struct Cluster
{
  std::vector<ClusterEntry> entries;
};

// A 16 x 16 grid over the image whose cells are a fifteenth of its width and
// height; the last row and column take the rest and whatever lies outside.
class PointGrid
{
public:
  explicit PointGrid(const Camera& camera)
      : m_cellWidth(std::max(1u, camera.getImageWidth() / 15)),
        m_cellHeight(std::max(1u, camera.getImageHeight() / 15))
  {
    m_cells.resize(GRID_CELLS, GRID_CELLS);
  }

  void insert(int id, const BaVec2d<double>& pixel)
  {
    m_cells(row(pixel.y), column(pixel.x)).entries.push_back({id, true});
  }

  // The entry nearest to the pixel within maxDistance among the 3 x 3 cells
  // around it; of equally near entries the last one searched.
  ClusterEntry* nearest(const Image& image, const BaVec2d<double>& pixel, double maxDistance)
  {
    const int r = int(row(pixel.y));
    const int c = int(column(pixel.x));
    ClusterEntry* best = nullptr;
    double bestSquared = maxDistance * maxDistance;
    for (int i = std::max(r - 1, 0); i <= std::min(r + 1, int(GRID_CELLS) - 1); ++i)
      for (int k = std::max(c - 1, 0); k <= std::min(c + 1, int(GRID_CELLS) - 1); ++k)
        for (ClusterEntry& entry : m_cells(std::uint32_t(i), std::uint32_t(k)).entries)
        {
          const double squared = (image.getPoint(entry.id).position - pixel).lengthSquared();
          if (squared <= bestSquared)
          {
            bestSquared = squared;
            best = &entry;
          }
        }
    return best;
  }

  std::vector<int> rejectedIds() const
  {
    std::vector<int> ids;
    for (const Cluster& cell : m_cells)
      for (const ClusterEntry& entry : cell.entries)
        if (!entry.keep)
          ids.push_back(entry.id);
    return ids;
  }

private:
  static std::uint32_t cell(double value, std::uint32_t size)
  {
    const double index = std::trunc(value / size);
    if (!(index > 0.0))
      return 0;
    return index >= GRID_CELLS - 1 ? GRID_CELLS - 1 : std::uint32_t(index);
  }
  std::uint32_t row(double y) const { return cell(y, m_cellHeight); }
  std::uint32_t column(double x) const { return cell(x, m_cellWidth); }

  std::uint32_t m_cellWidth;
  std::uint32_t m_cellHeight;
  StorageMatrix<Cluster> m_cells;
};

// Ids of the image's points that pass, ascending.
std::vector<int> selectIds(const Image& image, const std::function<bool(int, const ImagePoint&)>& pass)
{
  std::vector<int> ids;
  for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
    if (pass(it->first, it->second))
      ids.push_back(it->first);
  return ids;
}

// Every object point that passes claims the nearest candidate within
// maxDistance of its projection; a candidate claimed twice, or by a point the
// image already holds, is unidentified again at the end.
void assignByProjection(Image& image, const Calibration& calibration, double maxDistance,
                        const std::function<bool(const ImagePoint&)>& isCandidate,
                        const std::function<bool(const ObjectPoint&)>& claims, bool asPassPoint, bool renumber)
{
  PointGrid grid(*image.getCamera());
  for (int id : selectIds(image, [&](int, const ImagePoint& p) { return isCandidate(p) && !p.blocked; }))
    grid.insert(id, image.getPoint(id).position);

  for (const auto& [objectId, object] : calibration.getObjectPointContainer())
  {
    BaVec2d<double> projection;
    if (!claims(object) || !CalNS::isInFront(image, object.position) ||
        !image.getCamera()->computeImagePoint(image.getPrjCenter(), image.getAngles(), object.position, projection))
      continue;
    ClusterEntry* candidate = grid.nearest(image, projection, maxDistance);
    if (!candidate)
      continue;
    ImagePoint& point = image.getPoint(candidate->id);
    if (!isCandidate(point) || image.pointExists(objectId))
    {
      candidate->keep = false;
      continue;
    }
    point.type = ImagePoint::UNCODED;
    if (asPassPoint)
      point.featurePassPoint = true;
    image.changePointId(candidate->id, objectId);
    candidate->id = objectId;
  }

  for (int id : grid.rejectedIds())
    image.setPointUnidentified(id, renumber);
}
} // namespace

void Image::resectAllObjectPoints(double maxDistance)
{
  const Calibration* calibration = getCalibration();
  if (!calibration)
    KYB_PROG_ERROR("This image doesn't belong to a Calibration");
  for (int id : selectIds(*this, [](int, const ImagePoint& p) { return p.type == ImagePoint::UNCODED && !p.blocked; }))
    setPointUnidentified(id, true);
  assignByProjection(
      *this, *calibration, maxDistance, [](const ImagePoint& p) { return p.type == ImagePoint::UNCODED_UNIDENTIFIED; },
      [](const ObjectPoint&) { return true; }, false, true);
}

void Image::resectFeaturePassPoints(double maxDistance)
{
  Calibration* calibration = getCalibration();
  if (!calibration)
    KYB_PROG_ERROR("This image doesn't belong to a Calibration");
  if (!m_camera->isFeature())
    KYB_PROG_ERROR("this image does not belong to a feature camera");

  const auto fixedPoint = [&](int id) {
    const ObjectPoint* point = calibration->getObjectPointP(id);
    return point && point->isFeatureFixed();
  };
  for (int id : selectIds(*this, [&](int id, const ImagePoint&p) {
         return (p.type == ImagePoint::UNCODED || p.type == ImagePoint::ELLIPSE_FEATURE) && !p.blocked &&
                calibration->objectPointExists(id);
       }))
    setPointUnidentified(id, true)->second.featurePassPoint = false;
  for (auto it = m_points.begin(); it != m_points.end(); ++it)
    if (it->second.type == ImagePoint::CODED && fixedPoint(it->first))
      it->second.featurePassPoint = true;

  assignByProjection(
      *this, *calibration, maxDistance,
      [](const ImagePoint& p) {
        return p.type == ImagePoint::UNCODED_UNIDENTIFIED || p.type == ImagePoint::ELLIPSE_FEATURE;
      },
      [](const ObjectPoint& point) { return point.isFeatureFixed(); }, true, false);
  calibration->markRareFeaturePoints();
}

} // namespace Kyb::Cal
