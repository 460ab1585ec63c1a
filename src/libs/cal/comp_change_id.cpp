// Common coded points of image pairs, and point ids across the whole calibration.
#include "KybCALAdapter.h"
#include "KybCALCalibration.h"
#include "KybCALCoordSystem.h"
#include "KybCALIterator.h"
#include "KybCALScaleBar.h"

#include "kyb_error.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Kyb::Cal
{
namespace
{
// Ids of the coded, unblocked points of an image, ascending.
std::vector<int> codedIds(const Image& image)
{
  std::vector<int> ids;
  for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
    if (it->first >= 0 && it->second.type == ImagePoint::CODED && !it->second.blocked)
      ids.push_back(it->first);
  return ids;
}

std::uint32_t countCommon(const std::vector<int>& a, const std::vector<int>& b)
{
  std::uint32_t count = 0;
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end())
  {
    if (*i < *j)
      ++i;
    else if (*j < *i)
      ++j;
    else
    {
      ++count;
      ++i;
      ++j;
    }
  }
  return count;
}

void replaceId(int& stored, int oldId, int newId)
{
  if (stored == oldId)
    stored = newId;
}
} // namespace

void Calibration::computeCommonPoints()
{
  std::vector<Image*> usable;
  for (auto it = getImageBegin(false); it != getImageEnd(); ++it)
    if (!it->isBlocked())
      usable.push_back(*it);

  std::vector<std::vector<int>> ids;
  ids.reserve(usable.size());
  for (const Image* image : usable)
    ids.push_back(codedIds(*image));

  for (std::size_t a = 0; a < usable.size(); ++a)
    for (std::size_t b = a + 1; b < usable.size(); ++b)
      usable[a]->setCommonPoints(usable[b], countCommon(ids[a], ids[b]));
}

void Calibration::freeCommonPoints()
{
  for (auto it = getImageBegin(false); it != getImageEnd(); ++it)
    if (!it->isBlocked())
      it->removeAllCommonPoints();
}

bool Calibration::idExistsGlobally(unsigned int id) const
{
  const int pointId = static_cast<int>(id);
  // Negative ids mark unidentified points and never equal one another.
  if (pointId >= 0 && getImagePointBegin(false, false, false, pointId) != getImagePointEnd())
    return true;
  return objectPointExists(pointId);
}

bool Calibration::idUsedAnywhere(int id) const
{
  if (objectPointExists(id))
    return true;
  for (const auto& [cameraId, camera] : m_cameras)
    for (const auto& [imageId, image] : camera->getImageContainer())
      if (image->pointExists(id))
        return true;
  return false;
}

// Image points of blocked cameras and of blocked or disabled images are renamed
// too: left behind under the old id they would later observe whichever point
// takes that id over.
void Calibration::changeIdGlobally(unsigned int oldIdValue, unsigned int newIdValue)
{
  const int oldId = static_cast<int>(oldIdValue);
  const int newId = static_cast<int>(newIdValue);
  if (idUsedAnywhere(newId))
    KYB_PROG_ERROR("the new id does already exist.");

  if (objectPointExists(oldId))
    changeObjectPointId(oldId, newId);

  for (const auto& [cameraId, camera] : m_cameras)
    for (const auto& [imageId, image] : camera->getImageContainer())
      if (image->pointExists(oldId))
        image->changePointId(oldId, newId);

  for (Adapter* adapter : m_adapters)
  {
    if (adapter->first)
      continue;
    for (int& id : adapter->pointIds)
      replaceId(id, oldId, newId);
    replaceId(adapter->resultId, oldId, newId);
  }

  if (estimatedObjectPointExists(oldId))
  {
    const BaVec3d<double> position = getEstimatedObjectPoint(oldId);
    deleteEstimatedObjectPoint(oldId);
    if (estimatedObjectPointExists(newId))
      deleteEstimatedObjectPoint(newId);
    createEstimatedObjectPoint(newId, position);
  }

  // The 3-2-1 entries name object points as well as the point list does.
  if (m_coordSystem.pointExists(oldId))
    m_coordSystem.changePointId(oldId, newId);
  CoordSystem321 cs321 = m_coordSystem.getCoordinateSystem321();
  for (CoordSystem321::Entry& entry : cs321.entries)
    replaceId(entry.pointId, oldId, newId);
  m_coordSystem.setCoordinateSystem321(cs321);

  for (ScaleBar* bar : m_scaleBars)
  {
    if (bar->isBlocked())
      continue;
    if (bar->getCoded1() == oldId)
      bar->setCoded1(newId);
    if (bar->getCoded2() == oldId)
      bar->setCoded2(newId);
    if (bar->getType() != ScaleBar::CODED)
      for (unsigned int i = 0; i < bar->getNumberOfPoints(); ++i)
        if (bar->getId(i) == oldId)
          bar->setId(i, newId);
  }
}

} // namespace Kyb::Cal
