// One numbering for several calibrations of one object: uncoded and ellipse
// feature points take the ids of the same points in reference calibrations,
// other points that are neither coded nor pass points take fresh ids.
#include "KybCALAdapter.h"
#include "KybCALCalibration.h"
#include "KybCALCoordSystem.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"
#include "KybCALScaleBar.h"

#include "kyb_error.h"
#include "math_transformation.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>

namespace Kyb::Cal
{
namespace
{
using Mapping = std::map<unsigned int, unsigned int>;

constexpr int ID_BLOCK = 1000;

struct WorkingEntry
{
  int id;
  BaVec3d<double> position;
  int matched;
  bool skip;
  bool ambiguous;
};

std::vector<WorkingEntry> workingEntries(const Calibration& calibration, const Transformation& transformation,
                                         bool corrected)
{
  std::vector<WorkingEntry> entries;
  for (const auto& [id, point] : calibration.getObjectPointContainer())
  {
    const ObjectPoint::Type_t type = point.getType();
    const bool skip = type == ObjectPoint::CODED_POINT || type == ObjectPoint::PASS_POINT;
    const bool candidate = type == ObjectPoint::UNCODED_POINT || type == ObjectPoint::ELLIPSE_FEATURE_POINT;
    entries.push_back(
        {id, transformation.transformPoint(point.getPointPosition(corrected)), -1, skip, !skip && !candidate});
  }
  return entries;
}

std::vector<BaPoint3d<double>> referencePoints(const std::vector<const Calibration*>& references,
                                               const std::vector<BaPoint3d<double>>& points,
                                               const std::vector<bool>& referenceCorrected)
{
  std::vector<BaPoint3d<double>> collected;
  for (std::size_t k = 0; k < references.size(); ++k)
  {
    const bool corrected = k < referenceCorrected.size() && referenceCorrected[k];
    for (const auto& [id, point] : references[k]->getObjectPointContainer())
      collected.emplace_back(point.getPointPosition(corrected), id);
  }
  for (const BaPoint3d<double>& point : points)
    if (point.index >= 0)
      collected.push_back(point);
  return collected;
}

// Ids this calibration keeps: its coded and pass points, and image points of
// any image, blocked ones included, that have no object point.
std::set<int> usedIds(const Calibration& calibration, const std::vector<WorkingEntry>& entries)
{
  std::set<int> used;
  for (const WorkingEntry& entry : entries)
    if (entry.skip)
      used.insert(entry.id);
  for (auto image = calibration.getImageBegin(true); image != calibration.getImageEnd(); ++image)
    for (auto it = image->getPointBegin(); it != image->getPointEnd(); ++it)
      if (it->first >= 0 && !calibration.objectPointExists(it->first))
        used.insert(it->first);
  return used;
}

bool isKey(const Mapping& mapping, int id)
{
  return id >= 0 && mapping.count(static_cast<unsigned int>(id)) != 0;
}

int newIdOf(const Mapping& mapping, int id)
{
  return isKey(mapping, id) ? static_cast<int>(mapping.at(static_cast<unsigned int>(id))) : id;
}

// Renames the image's points by way of negative temporary ids below its own,
// so that ids may be exchanged.
void renameImagePoints(Image& image, const Mapping& mapping)
{
  if (image.getPointBegin() == image.getPointEnd())
    return;
  const int smallest = image.getPointBegin()->first;
  int temporary = smallest < 0 ? smallest - 1 : -1;
  struct Renaming
  {
    int oldId, temporaryId, newId;
  };
  std::vector<Renaming> renamings;
  for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
    if (isKey(mapping, it->first) && newIdOf(mapping, it->first) != it->first)
      renamings.push_back({it->first, temporary--, newIdOf(mapping, it->first)});
  for (const Renaming& r : renamings)
    image.changePointId(r.oldId, r.temporaryId);
  for (const Renaming& r : renamings)
    image.changePointId(r.temporaryId, r.newId);
}

// Renames the definition's points by way of ids shifted by the offset, which
// no point holds.
void renamePointList(CoordSystem& cs, const Mapping& mapping, std::int64_t offset)
{
  for (const auto& [key, newId] : mapping)
    while (cs.pointExists(int(key)))
      cs.changePointId(int(key), int(key + offset));
  for (const auto& [key, newId] : mapping)
    while (cs.pointExists(int(key + offset)))
      cs.changePointId(int(key + offset), int(newId));
}
} // namespace

void Calibration::findIdenticalPoints(const Transformation& transformation,
                                      const std::vector<const Calibration*>& references,
                                      const std::vector<BaPoint3d<double>>& points, double maxDistance, bool corrected,
                                      const std::vector<bool>& referenceCorrected,
                                      std::map<unsigned int, unsigned int>* mapping, unsigned int* firstNewId) const
{
  mapping->clear();
  *firstNewId = 0;
  std::vector<WorkingEntry> entries = workingEntries(*this, transformation, corrected);
  if (std::all_of(entries.begin(), entries.end(), [](const WorkingEntry& e) { return e.skip || e.ambiguous; }))
    return;
  const std::vector<BaPoint3d<double>> candidatesInReference = referencePoints(references, points, referenceCorrected);
  if (candidatesInReference.empty())
    return;

  const double maxSquared = maxDistance * maxDistance;
  for (WorkingEntry& entry : entries)
  {
    if (entry.skip || entry.ambiguous)
      continue;
    for (const BaPoint3d<double>& reference : candidatesInReference)
    {
      if ((reference - entry.position).lengthSquared() > maxSquared)
        continue;
      if (entry.matched < 0)
        entry.matched = reference.index;
      else
        entry.ambiguous = true;
    }
  }

  const std::set<int> used = usedIds(*this, entries);
  int largest = used.empty() ? 0 : std::max(0, *used.rbegin());
  for (const BaPoint3d<double>& reference : candidatesInReference)
    largest = std::max(largest, reference.index);
  *firstNewId = static_cast<unsigned int>((largest / ID_BLOCK + 1) * ID_BLOCK);

  std::set<unsigned int> taken;
  unsigned int fresh = *firstNewId;
  for (const WorkingEntry& entry : entries)
  {
    if (entry.skip)
      continue;
    const auto matched = static_cast<unsigned int>(entry.matched);
    const bool takesMatch =
        !entry.ambiguous && entry.matched >= 0 && used.count(entry.matched) == 0 && taken.count(matched) == 0;
    const unsigned int newId = takesMatch ? matched : fresh++;
    (*mapping)[static_cast<unsigned int>(entry.id)] = newId;
    if (takesMatch)
      taken.insert(matched);
  }
}

// Every image and every scale bar and adapter is renamed, blocked ones
// included: they would otherwise name other points once the ids are reused.
void Calibration::applyIdenticalPoints(const std::map<unsigned int, unsigned int>& mapping)
{
  for (auto image = getImageBegin(true); image != getImageEnd(); ++image)
    renameImagePoints(*image.getImage(), mapping);

  std::int64_t largest = 0;
  for (const auto& [key, newId] : mapping)
    largest = std::max<std::int64_t>(largest, newId);
  if (!m_objectPoints.empty())
    largest = std::max<std::int64_t>(largest, m_objectPoints.rbegin()->first);
  const std::int64_t offset = largest + 1;
  if (!mapping.empty() && std::int64_t(mapping.rbegin()->first) + offset > INT_MAX)
    KYB_PROG_ERROR("point ids too large for renaming");

  // Object point renaming would carry some observation points along; they
  // are renamed by themselves, all at once.
  std::vector<ObservPointContainer::node_type> observations;
  while (!m_observPoints.empty())
    observations.push_back(m_observPoints.extract(m_observPoints.begin()));
  for (const auto& [key, newId] : mapping)
    changeObjectPointId(int(key), int(key + offset));
  for (const auto& [key, newId] : mapping)
    changeObjectPointId(int(key + offset), int(newId));
  for (auto& node : observations)
  {
    node.key() = newIdOf(mapping, node.key());
    if (!m_observPoints.insert(std::move(node)).inserted)
      KYB_PROG_ERROR("two observation points would share an id");
  }

  if (m_coordSystem.getType() == CoordSystem::TYPE_321)
  {
    CoordSystem321 cs = m_coordSystem.getCoordinateSystem321();
    for (CoordSystem321::Entry& entry : cs.entries)
      entry.pointId = newIdOf(mapping, entry.pointId);
    m_coordSystem.setCoordinateSystem321(cs);
  }
  else if (m_coordSystem.getType() == CoordSystem::TYPE_WEIGHTED_FIT ||
           m_coordSystem.getType() == CoordSystem::TYPE_IDENTIFIED_FIT)
    renamePointList(m_coordSystem, mapping, offset);

  for (ScaleBar* bar : m_scaleBars)
  {
    bar->setCoded1(newIdOf(mapping, bar->getCoded1()));
    bar->setCoded2(newIdOf(mapping, bar->getCoded2()));
    if (bar->getType() == ScaleBar::UNCODED)
      for (unsigned int k = 0; k < bar->getNumberOfPoints(); ++k)
        bar->setId(k, newIdOf(mapping, bar->getId(k)));
  }

  for (Adapter* adapter : m_adapters)
  {
    for (int k = 0; k < (adapter->getType() == Adapter::POINTS_2 ? 2 : 3); ++k)
      adapter->pointIds[k] = newIdOf(mapping, adapter->pointIds[k]);
    adapter->resultId = newIdOf(mapping, adapter->resultId);
  }
}

} // namespace Kyb::Cal
