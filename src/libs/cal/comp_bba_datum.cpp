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
using Candidates = std::vector<Candidate>;
// Per axis, the observation points that observe it.
using AxisLists = std::array<std::vector<int>, 3>;

bool hasUnblockedScaleBar(const Calibration& calibration)
{
  for (auto it = calibration.getScaleBarBegin(); it != calibration.getScaleBarEnd(); ++it)
    if (!(*it)->isBlocked())
      return true;
  return false;
}

// A bar between the farthest pair; of equally far pairs the last one found.
ScaleBar* sizeKeepingBar(const Candidates& candidates)
{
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
  return new ScaleBar(QString(), candidates[first].id, candidates[second].id, best, 1.0, 0.0, 20.0);
}

// The unblocked observation points, at most three per axis.
AxisLists observedAxes(const Calibration::ObservPointContainer& observPoints)
{
  AxisLists lists;
  for (const auto& [id, observation] : observPoints)
  {
    if (observation.blocked)
      continue;
    const bool observed[3] = {observation.isX(), observation.isY(), observation.isZ()};
    for (unsigned int axis = 0; axis < 3; ++axis)
      if (observed[axis] && lists[axis].size() < 3)
        lists[axis].push_back(id);
  }
  return lists;
}

// The axes by the share of the network's plane normal, largest first.
std::array<unsigned int, 3> axisOrder(const Calibration& calibration, const Candidates& candidates)
{
  BaVec3d<double> normal(0.0, 0.0, 1.0);
  if (calibration.numberOfObjectPoints() >= 3)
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
  return order;
}

// The first point of axis a: for the x step the smallest y, for the y and z
// steps the smallest x.
const Candidate& firstAxisPoint(const Candidates& candidates, unsigned int a)
{
  const unsigned int key = a == 0 ? 1 : 0;
  const Candidate* best = &candidates.front();
  for (const Candidate& candidate : candidates)
    if (candidate.position[key] < best->position[key])
      best = &candidate;
  return *best;
}

// The second point of axis a: far from p1 across the axis, near it along the axis.
const Candidate* secondAxisPoint(const Candidates& candidates, int p1, const BaVec3d<double>& p, unsigned int a)
{
  const unsigned int b = (a + 1) % 3, c = (a + 2) % 3;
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
  return best;
}

// The third point of axis a: far from the line through the first two across
// the axis, near their middle along it.
const Candidate* thirdAxisPoint(const Candidates& candidates, int p1, int p2, const BaVec3d<double>& position1,
                                const BaVec3d<double>& position2, unsigned int a)
{
  Line3d line;
  line.createFromPoints(position1, position2);
  line.setPoint(flattened(line.getPoint(), a));
  line.setDirection(flattened(line.getDirection(), a));
  const bool degenerate = line.getDirection().length() <= 1e-50;
  const double middle = (position1[a] + position2[a]) / 2.0;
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
  return best;
}

// Gives points temporary axis observations, keeping what they replace.
class TemporaryObservations
{
public:
  TemporaryObservations(Calibration& calibration, std::vector<int>& ids,
                        std::vector<std::pair<int, ObservPoint>>& replaced, AxisLists& lists)
      : m_calibration(calibration),
        m_ids(ids),
        m_replaced(replaced),
        m_lists(lists)
  {}

  void add(unsigned int axis, const Candidate& candidate)
  {
    const int id = candidate.id;
    const bool temporary = std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
    if (!m_calibration.observPointExists(id))
      m_calibration.createObservPoint(id, ObservPoint());
    else if (!temporary)
    {
      m_replaced.emplace_back(id, m_calibration.getObservPoint(id));
      // A blocked point would hide the temporary observation: it gets a fresh one.
      if (m_calibration.getObservPoint(id).blocked)
        m_calibration.getObservPoint(id) = ObservPoint();
    }
    m_calibration.getObservPoint(id).setObservation(AXIS_FLAGS[axis], candidate.position[axis], AXIS_WEIGHT);
    m_ids.push_back(id);
    m_lists[axis].push_back(id);
  }

private:
  Calibration& m_calibration;
  std::vector<int>& m_ids;
  std::vector<std::pair<int, ObservPoint>>& m_replaced;
  AxisLists& m_lists;
};
} // namespace

void BundleAdjustment::supplyDatum()
{
  temporaryObservPointIds.clear();
  temporaryScaleBars.clear();
  replacedObservPoints.clear();

  Candidates candidates;
  for (const auto& [id, point] : *objectPoints)
    if (!point.extraObservation && wellObserved(id))
      candidates.push_back({id, point.position});
  if (candidates.size() < 2)
    return;

  if (!hasUnblockedScaleBar(*calibration))
  {
    ScaleBar* bar = sizeKeepingBar(candidates);
    temporaryScaleBars.push_back(bar);
    calibration->addScaleBar(bar);
  }

  const CoordSystem::Type_t type = calibration->getCoordinateSystem().getType();
  if (type == CoordSystem::TYPE_321 || type == CoordSystem::TYPE_WEIGHTED_FIT)
    return;

  // Up to three observed points per axis: a plane, a line and a point.
  AxisLists lists = observedAxes(*observPoints);
  TemporaryObservations temporaries(*calibration, temporaryObservPointIds, replacedObservPoints, lists);
  const auto position = [&](int id) { return objectPoints->at(id).position; };
  for (const unsigned int a : axisOrder(*calibration, candidates))
  {
    const unsigned int b = (a + 1) % 3, c = (a + 2) % 3;
    const std::vector<int>& own = lists[a];
    if (own.empty())
      temporaries.add(a, firstAxisPoint(candidates, a));
    if (own.size() == 1 && (lists[b].size() <= 1 || lists[c].size() <= 1))
      if (const Candidate* best = secondAxisPoint(candidates, own[0], position(own[0]), a))
        temporaries.add(a, *best);
    if (own.size() == 2 && lists[b].size() < 3 && lists[c].size() < 3)
      if (const Candidate* best = thirdAxisPoint(candidates, own[0], own[1], position(own[0]), position(own[1]), a))
        temporaries.add(a, *best);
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
