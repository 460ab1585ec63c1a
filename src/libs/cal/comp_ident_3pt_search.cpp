// The search of the point identification: a start point's ray, a partner in a
// second image whose ray meets it, and a third image that confirms the pair.
// The search returns after each candidate and resumes where it stopped.
#include "KybCALCalibration.h"
#include "KybCALIntersection.h"
#include "KybPointIdentification.h"

#include "KybCALIterator.h"
#include "comp_ident_3pt.h"

#include "Line3d.h"
#include "kyb_progress.h"
#include "kyb_translator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Kyb::Cal
{
namespace
{
constexpr double MIN_RAY_ANGLE = Calibration::IDENT_MIN_ANGLE;
constexpr double MAX_RAY_ANGLE = 3.01941960595019;
constexpr double FAILED_RESIDUAL = 1e6;
constexpr unsigned int CELLS = PointIdentificationNS::ClusterImage::CELLS;

bool isSearchable(int id, const ImagePoint& point)
{
  return point.type == ImagePoint::UNCODED_UNIDENTIFIED || (point.type == ImagePoint::ELLIPSE_FEATURE && id < 0);
}

bool pairsRays(const BaVec3d<double>& a, const BaVec3d<double>& b)
{
  const double angle = rayAngle(a, b);
  return angle >= MIN_RAY_ANGLE && angle <= MAX_RAY_ANGLE;
}
} // namespace

void PointIdentification::showSearchProgress() const
{
  const unsigned int count = static_cast<unsigned int>(m_images.size());
  Progress::setProgressString(translate("CalIdentPoints_progress", "point identification image: %1 / %2")
                                  .arg(m_imagesDone + 1, 0, 10, QChar(' '))
                                  .arg(count + 1, 0, 10, QChar(' ')));
  Progress::setProgress(m_calibration->getProgressMin(), m_calibration->getProgressMax(),
                        count == 0 ? 100 : std::min(100u, m_imagesDone * 85 / count));
}

void PointIdentification::identifyImages()
{
  if (m_images.empty())
    return;
  showSearchProgress();
  while (nextStart())
  {
    const bool featureMode =
        m_mode == Calibration::IDENT_FEATURE_CAMERAS || m_mode == Calibration::IDENT_PER_FEATURE_CAMERA;
    acceptPoint(m_weakTriple || featureMode);
    if (Progress::getAbortFlag())
      throw UserAbort();
  }
  if (Progress::getAbortFlag())
    throw UserAbort();
  assignUnusedImagePoints();
}

bool PointIdentification::nextStart()
{
  while (m_first < m_images.size())
  {
    Image* image = m_images[m_first];
    ClusterImage& grid = getClusterImage(image);
    while (m_firstRow < CELLS)
    {
      std::vector<ClusterEntry>& entries = grid.clusters(m_firstRow, m_firstColumn).entries;
      ++m_firstEntryIndex;
      if (m_firstEntryIndex >= static_cast<int>(entries.size()))
      {
        m_firstEntryIndex = -1;
        if (++m_firstColumn == CELLS)
        {
          m_firstColumn = 0;
          ++m_firstRow;
        }
        continue;
      }
      m_startEntry = &entries[static_cast<size_t>(m_firstEntryIndex)];
      const ImagePoint* point = pointOf(*m_startEntry);
      if (point && isSearchable(m_startEntry->pointId, *point))
      {
        if (searchSecondImage())
          return true;
        if (Progress::getAbortFlag())
          return false;
      }
    }
    m_firstRow = 0;
    m_firstColumn = 0;
    m_firstEntryIndex = -1;
    ++m_first;
    ++m_imagesDone;
    showSearchProgress();
  }
  return false;
}

// Searches the cells of the second image row by row, leaving out one cell.
bool PointIdentification::searchWholeImage(unsigned int image, unsigned int skipRow, unsigned int skipColumn)
{
  m_second = image;
  for (unsigned int row = 0; row < CELLS; ++row)
    for (unsigned int column = 0; column < CELLS; ++column)
    {
      if (row == skipRow && column == skipColumn)
        continue;
      m_secondRow = row;
      m_secondColumn = column;
      if (searchCluster())
        return true;
    }
  return false;
}

bool PointIdentification::searchSecondImage()
{
  unsigned int searched = NONE;
  if (m_resumeSecond)
  {
    searched = m_keptSecond;
    // The kept image is searched once more, without the base test; in the
    // start point's own image no pair can form.
    if (searched != m_first)
    {
      m_second = searched;
      m_secondRow = m_keptSecondRow;
      m_secondColumn = m_keptSecondColumn;
      if (searchCluster() || searchWholeImage(searched, m_keptSecondRow, m_keptSecondColumn))
        return true;
    }
  }
  m_resumeSecond = false;
  const BaVec3d<double>& firstCentre = m_images[m_first]->getPrjCenter();
  for (unsigned int second = m_first + 1; second < m_images.size(); ++second)
  {
    if (second == searched)
      continue;
    if (Progress::getAbortFlag())
      return false;
    if ((m_images[second]->getPrjCenter() - firstCentre).length() < m_settings.minBaseLength)
      continue;
    if (searchWholeImage(second, CELLS, CELLS))
      return true;
  }
  return false;
}

bool PointIdentification::searchCluster()
{
  Image* image = m_images[m_second];
  ClusterImage& grid = getClusterImage(image);
  Cluster& cell = grid.clusters(m_secondRow, m_secondColumn);
  if (cell.entries.empty())
    return false;
  // One intersection with the cell's centre ray refuses the whole cell.
  const double halfDiagonal =
      0.5 * std::sqrt(double(grid.cellWidth) * grid.cellWidth + double(grid.cellHeight) * grid.cellHeight);
  if (halfDiagonal + 2.0 * m_settings.maxImageDistance < pairResidual(cell.centre, cell.direction))
    return false;
  for (m_secondEntryIndex = 0; m_secondEntryIndex < cell.entries.size(); ++m_secondEntryIndex)
  {
    ClusterEntry& entry = cell.entries[m_secondEntryIndex];
    if (!pairsRays(m_startEntry->direction, entry.direction))
      continue;
    const ImagePoint* point = pointOf(entry);
    if (!point || !isSearchable(entry.pointId, *point))
      continue;
    if (!(pairResidual(entry.pixel, entry.direction) <= m_settings.maxImageDistance))
      continue;
    if (matchExistingObjectPoint(entry))
      return true;
    m_secondEntry = &entry;
    if (searchThirdImage())
    {
      m_keptSecond = m_second;
      m_keptSecondRow = m_secondRow;
      m_keptSecondColumn = m_secondColumn;
      m_resumeSecond = true;
      return true;
    }
  }
  return false;
}

// A pair that meets an existing object point takes its id at once, unless
// one of its images already holds that id.
bool PointIdentification::matchExistingObjectPoint(ClusterEntry& second)
{
  if (!(m_objectTolerance > 0.0))
    return false;
  Image* firstImage = m_images[m_first];
  Image* secondImage = m_images[m_second];
  const double toleranceSquared = m_objectTolerance * m_objectTolerance;
  for (const auto& [id, objectPoint] : m_calibration->getObjectPointContainer())
  {
    if (!selectsObjectPoint(objectPoint))
      continue;
    if (!((objectPoint.position - m_candidatePoint).lengthSquared() < toleranceSquared))
      continue;
    if (firstImage->pointExists(id) || secondImage->pointExists(id))
      continue;
    for (ClusterEntry* entry : {m_startEntry, &second})
    {
      ImagePoint& point = entry->image->getPoint(entry->pointId);
      if (point.type == ImagePoint::UNCODED_UNIDENTIFIED)
        point.type = identifiedType(*entry->image);
      entry->image->changePointId(entry->pointId, id);
      entry->pointId = id;
    }
    m_weakTriple = false;
    return true;
  }
  return false;
}

bool PointIdentification::searchThirdImage()
{
  unsigned int searched = NONE;
  if (m_resumeThird)
  {
    searched = m_keptThird;
    m_third = searched;
    if (searched != m_first && searched != m_second && testThird())
      return true;
  }
  m_resumeThird = false;
  const BaVec3d<double>& firstCentre = m_images[m_first]->getPrjCenter();
  const BaVec3d<double>& secondCentre = m_images[m_second]->getPrjCenter();
  for (unsigned int third = m_second + 1; third < m_images.size(); ++third)
  {
    if (third == searched || third == m_first)
      continue;
    const BaVec3d<double>& centre = m_images[third]->getPrjCenter();
    if ((centre - firstCentre).length() < m_settings.minBaseLength ||
        (centre - secondCentre).length() < m_settings.minBaseLength)
      continue;
    m_third = third;
    if (testThird())
      return true;
  }
  return false;
}

bool PointIdentification::testThird()
{
  const BaVec3d<double> normal = m_startEntry->direction.cross(m_secondEntry->direction);
  Image* image = m_images[m_third];
  BaVec2d<double> pixel;
  if (!project(image, m_candidatePoint, pixel))
    return false;
  const double radius = 2.0 * m_settings.maxImageDistance;
  int column = -1;
  int row = -1;
  int index = -1;
  ClusterEntry* found = getClusterImage(image).findEntryNear(pixel.x, pixel.y, radius * radius, &column, &row, &index);
  if (!found)
    return false;
  // A third ray nearly in the plane of the first two confirms little.
  const double angle = found->direction.angle(normal);
  constexpr double halfPi = 1.5707963267948966;
  if (angle > halfPi - MIN_RAY_ANGLE && angle < halfPi + MIN_RAY_ANGLE)
    m_weakTriple = true;
  else
    m_weakTriple = !m_settings.strongTriples;
  if (m_weakTriple && !m_settings.acceptWeak)
    return false;
  const ImagePoint* point = pointOf(*found);
  if (!point || !(tripleResidual(*point) <= m_settings.maxImageDistance))
    return false;
  m_thirdEntry = found;
  m_thirdColumn = column;
  m_thirdRow = row;
  m_thirdEntryIndex = index;
  m_keptThird = m_third;
  m_resumeThird = true;
  return true;
}

double PointIdentification::pairResidual(const BaVec2d<double>& pixel, const BaVec3d<double>& direction)
{
  Image* first = m_images[m_first];
  Image* second = m_images[m_second];
  const Line3d startRay(first->getPrjCenter(), m_startEntry->direction);
  const Line3d secondRay(second->getPrjCenter(), direction);
  BaVec3d<double> point;
  if (!startRay.intersect(secondRay, &point))
    return FAILED_RESIDUAL;
  BaVec2d<double> firstPixel;
  BaVec2d<double> secondPixel;
  const ImagePoint* start = pointOf(*m_startEntry);
  if (!start || !project(first, point, firstPixel) || !project(second, point, secondPixel))
    return FAILED_RESIDUAL;
  m_candidatePoint = point;
  return ((start->position - firstPixel).length() + (pixel - secondPixel).length()) / 2.0;
}

double PointIdentification::tripleResidual(const ImagePoint& third)
{
  const ImagePoint* start = pointOf(*m_startEntry);
  const ImagePoint* second = pointOf(*m_secondEntry);
  if (!start || !second)
    return FAILED_RESIDUAL;
  const std::vector<Intersection> rays{intersectionOf(*m_startEntry->image, *start),
                                       intersectionOf(*m_secondEntry->image, *second),
                                       intersectionOf(*m_images[m_third], third)};
  double error = FAILED_RESIDUAL;
  if (!Intersection::compute(rays, m_candidatePoint, error))
    return FAILED_RESIDUAL;
  return error;
}

// ---------------------------------------------------------------------------
// Pair search: a start point whose ray meets exactly one other unidentified
// point's ray.

void PointIdentification::searchPairs()
{
  const double toleranceSquared = m_objectTolerance * m_objectTolerance;
  const auto nearObjectPoint = [&](const BaVec3d<double>& position) {
    for (const auto& entry : m_calibration->getObjectPointContainer())
      if ((entry.second.position - position).lengthSquared() < toleranceSquared)
        return true;
    return false;
  };
  const auto searchable = [this](const ClusterEntry& entry) {
    const ImagePoint* point = pointOf(entry);
    return point && point->type == ImagePoint::UNCODED_UNIDENTIFIED && !point->blocked;
  };
  for (unsigned int i = 0; i < m_images.size(); ++i)
    for (Cluster& startCell : getClusterImage(m_images[i]).clusters)
      for (ClusterEntry& start : startCell.entries)
      {
        if (Progress::getAbortFlag())
          return;
        if (!searchable(start))
          continue;
        const Intersection startRay = intersectionOf(*m_images[i], *pointOf(start));
        unsigned int count = 0;
        BaVec3d<double> kept;
        for (unsigned int j = i + 1; j < m_images.size(); ++j)
          for (Cluster& cell : getClusterImage(m_images[j]).clusters)
            for (ClusterEntry& partner : cell.entries)
            {
              if (!searchable(partner) || !pairsRays(start.direction, partner.direction))
                continue;
              const std::vector<Intersection> rays{startRay, intersectionOf(*m_images[j], *pointOf(partner))};
              double error = FAILED_RESIDUAL;
              if (!Intersection::compute(rays, m_candidatePoint, error))
                continue;
              if (error <= m_settings.maxImageDistance && !nearObjectPoint(m_candidatePoint))
              {
                ++count;
                kept = m_candidatePoint;
              }
            }
        if (count == 1)
        {
          m_candidatePoint = kept;
          acceptPoint(true);
        }
      }
}

} // namespace Kyb::Cal
