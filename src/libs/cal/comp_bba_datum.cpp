// Temporary datum of a bundle adjustment that moves the object points: a scale
// bar that keeps the network's size and 3-2-1 coordinate observations that
// keep its position, taken away again after the run.
#include "KybCALBundleAdjustment.h"
#include "KybCALCoordSystem.h"
#include "KybCALObservPoint.h"
#include "KybCALScaleBar.h"
#include "comp_bba_plan.h"

#include "Line3d.h"
#include "Plane3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Kyb::Cal
{
using namespace BundleNS;

namespace
{
constexpr double AXIS_WEIGHT = 10000.0;
constexpr ObservPoint::Type_t AXIS_FLAGS[3] = {ObservPoint::X, ObservPoint::Y, ObservPoint::Z};

BaVec3d<double> flattened(BaVec3d<double> v, unsigned int axis)
{
  v[axis] = 0.0;
  return v;
}

struct Candidate
{
  int id;
  BaVec3d<double> position;
};
} // namespace

void BundleAdjustment::supplyDatum()
{
  temporaryObservPointIds.clear();
  temporaryScaleBars.clear();
  replacedObservPoints.clear();

  std::vector<Candidate> candidates;
  for (const auto& [id, point] : *objectPoints)
    if (!point.extraObservation && wellObserved(id))
      candidates.push_back({id, point.position});
  if (candidates.size() < 2)
    return;

  bool unblockedBar = false;
  for (auto it = calibration->getScaleBarBegin(); it != calibration->getScaleBarEnd(); ++it)
    unblockedBar = unblockedBar || !(*it)->isBlocked();
  if (!unblockedBar)
  {
    // The farthest pair; of equally far pairs the last one found.
    double best = 0.0;
    std::size_t first = 0, second = 1;
    for (std::size_t i = 0; i < candidates.size(); ++i)
      for (std::size_t j = i + 1; j < candidates.size(); ++j)
      {
        const double distance = (candidates[i].position - candidates[j].position).length();
        if (distance >= best)
        {
          best = distance;
          first = i;
          second = j;
        }
      }
    auto* bar = new ScaleBar(QString(), candidates[first].id, candidates[second].id, best, 1.0, 0.0, 20.0);
    temporaryScaleBars.push_back(bar);
    calibration->addScaleBar(bar);
  }

  const CoordSystem::Type_t type = calibration->getCoordinateSystem().getType();
  if (type == CoordSystem::TYPE_321 || type == CoordSystem::TYPE_WEIGHTED_FIT)
    return;

  std::array<std::vector<int>, 3> lists;
  for (const auto& [id, observation] : *observPoints)
  {
    if (observation.blocked)
      continue;
    const bool observed[3] = {observation.isX(), observation.isY(), observation.isZ()};
    for (unsigned int axis = 0; axis < 3; ++axis)
      if (observed[axis] && lists[axis].size() < 3)
        lists[axis].push_back(id);
  }

  BaVec3d<double> normal(0.0, 0.0, 1.0);
  if (calibration->numberOfObjectPoints() >= 3)
  {
    std::vector<BaVec3d<double>> positions;
    for (const Candidate& candidate : candidates)
      positions.push_back(candidate.position);
    Plane3d plane(BaVec3d<double>(0.0, 0.0, 1.0), 0.0);
    if (plane.adjust(positions) >= 0.0)
      normal = plane.getNormal();
  }
  std::array<unsigned int, 3> order = {2, 1, 0};
  std::stable_sort(order.begin(), order.end(),
                   [&](unsigned int a, unsigned int b) { return std::fabs(normal[a]) > std::fabs(normal[b]); });

  const auto position = [&](int id) { return objectPoints->at(id).position; };
  const auto add = [&](unsigned int axis, const Candidate& candidate) {
    const int id = candidate.id;
    const bool temporary =
        std::find(temporaryObservPointIds.begin(), temporaryObservPointIds.end(), id) != temporaryObservPointIds.end();
    if (!calibration->observPointExists(id))
      calibration->createObservPoint(id, ObservPoint());
    else if (!temporary)
    {
      replacedObservPoints.emplace_back(id, calibration->getObservPoint(id));
      // A blocked point would hide the temporary observation: it gets a fresh one.
      if (calibration->getObservPoint(id).blocked)
        calibration->getObservPoint(id) = ObservPoint();
    }
    calibration->getObservPoint(id).setObservation(AXIS_FLAGS[axis], candidate.position[axis], AXIS_WEIGHT);
    temporaryObservPointIds.push_back(id);
    lists[axis].push_back(id);
  };

  for (const unsigned int a : order)
  {
    const unsigned int b = (a + 1) % 3, c = (a + 2) % 3;
    std::vector<int>& own = lists[a];
    const std::vector<int>& otherB = lists[b];
    const std::vector<int>& otherC = lists[c];

    if (own.empty())
    {
      // For the x step the smallest y, for the y and z steps the smallest x.
      const unsigned int key = a == 0 ? 1 : 0;
      const Candidate* best = nullptr;
      for (const Candidate& candidate : candidates)
        if (!best || candidate.position[key] < best->position[key])
          best = &candidate;
      add(a, *best);
    }
    if (own.size() == 1 && (otherB.size() <= 1 || otherC.size() <= 1))
    {
      const int p1 = own[0];
      const BaVec3d<double> p = position(p1);
      const Candidate* best = nullptr;
      double bestScore = std::numeric_limits<double>::lowest();
      for (const Candidate& candidate : candidates)
      {
        if (candidate.id == p1)
          continue;
        const BaVec3d<double>& q = candidate.position;
        const double db = q[b] - p[b];
        const double dc = q[c] - p[c];
        const double score = std::sqrt(db * db + dc * dc) - std::fabs(q[a] - p[a]);
        if (score > bestScore)
        {
          bestScore = score;
          best = &candidate;
        }
      }
      if (best)
        add(a, *best);
    }
    if (own.size() == 2 && otherB.size() < 3 && otherC.size() < 3)
    {
      const int p1 = own[0], p2 = own[1];
      Line3d line;
      line.createFromPoints(position(p1), position(p2));
      line.setPoint(flattened(line.getPoint(), a));
      line.setDirection(flattened(line.getDirection(), a));
      const bool degenerate = line.getDirection().length() <= 1e-50;
      const double middle = (position(p1)[a] + position(p2)[a]) / 2.0;
      const Candidate* best = nullptr;
      double bestScore = std::numeric_limits<double>::lowest();
      for (const Candidate& candidate : candidates)
      {
        if (candidate.id == p1 || candidate.id == p2)
          continue;
        const BaVec3d<double> q = flattened(candidate.position, a);
        const double distance = degenerate ? (q - line.getPoint()).length() : line.distance(q);
        const double score = distance - std::fabs(candidate.position[a] - middle);
        if (score > bestScore)
        {
          bestScore = score;
          best = &candidate;
        }
      }
      if (best)
        add(a, *best);
    }
  }
}

void BundleAdjustment::removeTemporaries()
{
  for (const int id : temporaryObservPointIds)
    if (std::none_of(replacedObservPoints.begin(), replacedObservPoints.end(),
                     [id](const auto& entry) { return entry.first == id; }))
      calibration->deleteObservPoint(id);
  for (const auto& [id, point] : replacedObservPoints)
  {
    if (calibration->observPointExists(id))
      calibration->getObservPoint(id) = point;
    else
      calibration->createObservPoint(id, point);
  }
  temporaryObservPointIds.clear();
  replacedObservPoints.clear();
  for (ScaleBar* bar : temporaryScaleBars)
    delete bar;
  temporaryScaleBars.clear();
}

} // namespace Kyb::Cal
