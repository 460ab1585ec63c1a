// Scale-bar identification, the points a thinning must keep, the thinning of
// object points for the bundle adjustment and the nearest image point.
#include "KybCALAdapter.h"
#include "KybCALCalibration.h"
#include "KybCALCoordSystem.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"
#include "KybCALScaleBar.h"

#include "kyb_error.h"
#include "kyb_translator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Kyb::Cal
{
namespace
{
using Vec = BaVec3d<double>;

constexpr char CONTEXT[] = "CalScaleBar_Ident";
// Thinning candidates are the points of a bundle adjustment of every parameter.
constexpr auto THINNING_MODE = static_cast<Calibration::BBAMode_t>(3);
constexpr double MIN_CODED_SPACING = 1e-9;
constexpr double ZERO = 1e-50;
// The thinning distance is never searched below this part of the diagonal.
constexpr double DISTANCE_FLOOR_DIVISOR = 150.0;

// ---------------------------------------------------------------------------
// Scale bars.

void logEntry(ErrorLog* log, const QString& text)
{
  if (log)
    *log << text << END_LOG;
}

// A place on the bar known in space: a coded target's axis point or an
// identified uncoded target. Index -2 and -1 stand for the first and second
// coded target.
struct Reference
{
  double position;
  Vec point;
  int index;
};

enum Search_t
{
  NOT_FOUND,
  FOUND,
  AMBIGUOUS
};

class BarIdentification
{
public:
  BarIdentification(const Calibration& calibration, const ScaleBar& bar, double tolerance, ErrorLog* log)
      : m_calibration(calibration),
        m_bar(bar),
        m_tolerance(tolerance),
        m_log(log),
        m_table(bar.getNumberOfPoints(), -1)
  {}

  // Fills the table; false when the coded targets give no axis.
  bool run();
  const std::vector<int>& table() const { return m_table; }

private:
  bool twoPositions() const { return m_table.size() == 2; }
  int codedIdFor(unsigned int position) const { return position == 0 ? m_bar.getCoded1() : m_bar.getCoded2(); }
  unsigned int nextOpen(unsigned int from) const;
  Search_t search(unsigned int i, const Vec& expected, double radius, Vec* found);
  void update(unsigned int i, const Vec& point);

  const Calibration& m_calibration;
  const ScaleBar& m_bar;
  const double m_tolerance;
  ErrorLog* const m_log;
  std::vector<int> m_table;
  Reference m_lower{};
  Reference m_upper{};
};

unsigned int BarIdentification::nextOpen(unsigned int from) const
{
  while (from < m_table.size() && m_table[from] != -1)
    ++from;
  return from;
}

// Whether the object point's first marker observation is an uncoded one.
bool observedAsUncoded(const Calibration& calibration, int id)
{
  for (auto it = calibration.getImagePointBegin(false, false, false, id); it != calibration.getImagePointEnd(); ++it)
  {
    if (it->second.type == ImagePoint::CODED)
      return false;
    if (it->second.type == ImagePoint::UNCODED)
      return true;
  }
  return false;
}

Search_t BarIdentification::search(unsigned int i, const Vec& expected, double radius, Vec* found)
{
  int first = -1;
  for (const auto& [id, point] : m_calibration.getObjectPointContainer())
  {
    if (point.excluded || !((point.position - expected).length() <= radius) || !observedAsUncoded(m_calibration, id))
      continue;
    if (first < 0)
    {
      first = id;
      *found = point.position;
      continue;
    }
    if (twoPositions())
      logEntry(m_log, translate(CONTEXT, "uncoded point near coded point %1 is ambiguous. object points %2 and %3 "
                                         "are suitable.")
                          .arg(codedIdFor(i))
                          .arg(first)
                          .arg(id));
    else
      logEntry(m_log, translate(CONTEXT, "uncoded point %1 is ambiguous. object points %2 and %3 are suitable. "
                                         "#only vdi scale bars#")
                          .arg(i)
                          .arg(first)
                          .arg(id));
    m_table[i] = -2;
    return AMBIGUOUS;
  }
  if (first < 0)
    return NOT_FOUND;
  m_table[i] = first;
  return FOUND;
}

// An identified position replaces the reference it widens the span beyond,
// else one that is derived from a coded target.
void BarIdentification::update(unsigned int i, const Vec& point)
{
  const Reference found{m_bar.getPointPos(i), point, int(i)};
  if (found.position > m_upper.position)
    m_upper = found;
  else if (found.position < m_lower.position)
    m_lower = found;
  else if (m_lower.index >= 0 && m_upper.index >= 0)
    return;
  else if (m_lower.index >= 0)
    m_upper = found;
  else if (m_upper.index >= 0)
    m_lower = found;
  else if (found.position - m_lower.position >= m_upper.position - found.position)
    m_upper = found;
  else
    m_lower = found;
}

bool BarIdentification::run()
{
  const ObjectPoint& coded1 = m_calibration.getObjectPoint(m_bar.getCoded1());
  const ObjectPoint& coded2 = m_calibration.getObjectPoint(m_bar.getCoded2());
  const double s1 = m_bar.isSymetric() ? m_bar.getSymUncodedDistance() : m_bar.getCodedPosition1();
  const double s2 = m_bar.isSymetric() ? m_bar.getValue() - s1 : m_bar.getCodedPosition2();
  const double spacing = std::fabs(s2 - s1);
  if (spacing < MIN_CODED_SPACING)
  {
    logEntry(m_log, translate(CONTEXT, "bad scale bar definition: there is no distance between the coded points"));
    return false;
  }

  // The coded targets stand on the bar at their height; their normals give
  // the axis points below them.
  const double height = m_bar.getCodedHeight();
  const double alpha = coded1.normal.angle(coded2.normal);
  const double nominal = std::sqrt(2.0 * height * height * (1.0 - std::cos(alpha)) + spacing * spacing);
  const double scale = (coded2.position - coded1.position).length() / nominal;
  const auto normal = [](const BaVec3d<float>& n) { return Vec(n.x, n.y, n.z); };
  m_lower = {s1, coded1.position - normal(coded1.normal) * (scale * height), -2};
  m_upper = {s2, coded2.position - normal(coded2.normal) * (scale * height), -1};
  if (s1 > s2)
    std::swap(m_lower, m_upper);

  // After each identification the search starts again from the first open
  // position with the narrower references; every round fills one position.
  for (unsigned int i = nextOpen(0); i < m_table.size(); i = nextOpen(0))
  {
    const double span = m_upper.position - m_lower.position;
    if (span <= ZERO)
      break;
    Vec u = m_upper.point - m_lower.point;
    const double lengthPerUnit = u.length() / span;
    if (!u.setLength(lengthPerUnit))
      u = Vec(0.0, 0.0, 0.0);
    const Vec base = m_lower.point - u * m_lower.position;
    const double radius = lengthPerUnit * m_tolerance;

    bool found = false;
    for (; i < m_table.size(); i = nextOpen(i + 1))
    {
      Vec point;
      if (search(i, base + u * m_bar.getPointPos(i), radius, &point) == FOUND)
      {
        update(i, point);
        found = true;
        break;
      }
    }
    if (!found)
      break;
  }

  for (unsigned int j = 0; j < m_table.size(); ++j)
  {
    if (m_table[j] != -1)
      continue;
    if (twoPositions())
      logEntry(m_log, translate(CONTEXT, "no uncoded point near coded point %1 found").arg(codedIdFor(j)));
    else
      logEntry(m_log,
               translate(CONTEXT, "no uncoded point found for scale bar point %1. #only vdi scale bars#").arg(j));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Thinning.

struct Candidate
{
  int id;
  Vec position;
  bool keep;
  bool gone;
};

void keepIfCandidate(std::map<int, bool>& keep, int id)
{
  const auto it = keep.find(id);
  if (it != keep.end())
    it->second = true;
}

// One entry per thinning candidate: whether it must stay because it is coded
// or a datum, a scale bar, an observation or an adapter needs it.
std::map<int, bool> mustStayMap(const Calibration& calibration)
{
  std::map<int, bool> keep;
  for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
    if (calibration.objectPointUsedInBBA(it, THINNING_MODE))
      keep[it->first] = it->second.getType() == ObjectPoint::CODED_POINT;

  const CoordSystem& cs = calibration.getCoordinateSystem();
  switch (cs.getType())
  {
  case CoordSystem::TYPE_321:
    for (const CoordSystem321::Entry& entry : cs.getCoordinateSystem321().entries)
      keepIfCandidate(keep, entry.pointId);
    break;
  case CoordSystem::TYPE_WEIGHTED_FIT:
  case CoordSystem::TYPE_IDENTIFIED_FIT:
    for (auto it = cs.getPointBegin(); it != cs.getPointEnd(); ++it)
      keepIfCandidate(keep, it->first);
    break;
  default:
    break;
  }
  for (auto it = calibration.getScaleBarBegin(); it != calibration.getScaleBarEnd(); ++it)
  {
    const ScaleBar* bar = *it;
    if (bar->isBlocked())
      continue;
    keepIfCandidate(keep, bar->getCoded1());
    keepIfCandidate(keep, bar->getCoded2());
    if (bar->getType() == ScaleBar::UNCODED)
      for (unsigned int k = 0; k < bar->getNumberOfPoints(); ++k)
        keepIfCandidate(keep, bar->getId(k));
  }
  for (const auto& [id, observation] : calibration.getObservPointContainer())
    if (!observation.blocked)
      keepIfCandidate(keep, id);
  // An adapter's first flag keeps it out of use.
  for (auto it = calibration.getAdapterBegin(); it != calibration.getAdapterEnd(); ++it)
  {
    const Adapter* adapter = *it;
    if (adapter->first)
      continue;
    keepIfCandidate(keep, adapter->pointIds[0]);
    keepIfCandidate(keep, adapter->pointIds[1]);
    if (adapter->getType() != Adapter::POINTS_2)
      keepIfCandidate(keep, adapter->pointIds[2]);
    keepIfCandidate(keep, adapter->resultId);
  }
  return keep;
}

// The candidates in id order, with whether they must stay.
std::vector<Candidate> thinningCandidates(const Calibration& calibration)
{
  const std::map<int, bool> keep = mustStayMap(calibration);
  std::vector<Candidate> candidates;
  for (const auto& [id, mustStay] : keep)
    candidates.push_back({id, calibration.getObjectPoint(id).position, mustStay, false});
  return candidates;
}

// The corners of the box around the candidates; an empty list gives the
// largest double as minimum and its negative as maximum.
std::pair<Vec, Vec> boundingBox(const std::vector<Candidate>& candidates)
{
  Vec min(DBL_MAX, DBL_MAX, DBL_MAX), max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
  for (const Candidate& c : candidates)
  {
    min = Vec(std::min(min.x, c.position.x), std::min(min.y, c.position.y), std::min(min.z, c.position.z));
    max = Vec(std::max(max.x, c.position.x), std::max(max.y, c.position.y), std::max(max.z, c.position.z));
  }
  return {min, max};
}

// Candidates by cells of the thinning distance, so that a centre meets only
// the candidates of its own and the adjacent cells.
class CandidateGrid
{
public:
  CandidateGrid(const std::vector<Candidate>& candidates, double distance);
  // Calls f with the index of every candidate within the distance of the
  // centre, bound included.
  template <class F>
  void forNeighbours(const Vec& centre, F f) const;

private:
  using Key = std::int64_t;
  static constexpr Key AXIS_CELLS = 1 << 20;
  Key cellOf(double value, double min) const;
  Key key(Key ix, Key iy, Key iz) const { return (ix * AXIS_CELLS + iy) * AXIS_CELLS + iz; }

  const std::vector<Candidate>& m_candidates;
  const double m_distanceSquared;
  Vec m_min;
  double m_cell = 1.0;
  std::unordered_map<Key, std::vector<std::size_t>> m_cells;
};

CandidateGrid::CandidateGrid(const std::vector<Candidate>& candidates, double distance)
    : m_candidates(candidates),
      m_distanceSquared(distance * distance)
{
  Vec max;
  std::tie(m_min, max) = boundingBox(candidates);
  // Cells no smaller than the distance, and few enough per axis that keys do
  // not overflow.
  const double extent = std::max({max.x - m_min.x, max.y - m_min.y, max.z - m_min.z, 0.0});
  m_cell = std::max(distance, extent / double(AXIS_CELLS - 2));
  if (!(m_cell > 0.0))
    m_cell = 1.0;
  for (std::size_t k = 0; k < candidates.size(); ++k)
  {
    const Vec& p = candidates[k].position;
    m_cells[key(cellOf(p.x, m_min.x), cellOf(p.y, m_min.y), cellOf(p.z, m_min.z))].push_back(k);
  }
}

CandidateGrid::Key CandidateGrid::cellOf(double value, double min) const
{
  return std::min(Key((value - min) / m_cell), AXIS_CELLS - 2);
}

template <class F>
void CandidateGrid::forNeighbours(const Vec& centre, F f) const
{
  const Key cx = cellOf(centre.x, m_min.x), cy = cellOf(centre.y, m_min.y), cz = cellOf(centre.z, m_min.z);
  for (Key ix = cx - 1; ix <= cx + 1; ++ix)
    for (Key iy = cy - 1; iy <= cy + 1; ++iy)
      for (Key iz = cz - 1; iz <= cz + 1; ++iz)
      {
        const auto cell = m_cells.find(key(ix, iy, iz));
        if (cell == m_cells.end())
          continue;
        for (std::size_t k : cell->second)
          if ((m_candidates[k].position - centre).lengthSquared() <= m_distanceSquared)
            f(k);
      }
}

// Marks the candidates a thinning at the distance removes: the points that
// must stay are centres first, then the remaining free points, each in id
// order; a centre removes every other free point within the distance.
unsigned int thin(std::vector<Candidate>& candidates, double distance)
{
  for (Candidate& c : candidates)
    c.gone = false;
  const CandidateGrid grid(candidates, distance);
  unsigned int removed = 0;
  const auto removeAround = [&](std::size_t centre) {
    grid.forNeighbours(candidates[centre].position, [&](std::size_t k) {
      if (k != centre && !candidates[k].keep && !candidates[k].gone)
      {
        candidates[k].gone = true;
        ++removed;
      }
    });
  };
  for (std::size_t k = 0; k < candidates.size(); ++k)
    if (candidates[k].keep)
      removeAround(k);
  for (std::size_t k = 0; k < candidates.size(); ++k)
    if (!candidates[k].keep && !candidates[k].gone)
      removeAround(k);
  return removed;
}
} // namespace

bool Calibration::scaleBarIdentification(ScaleBar* bar, double tolerance, ErrorLog* log)
{
  bar->setBlocked(true);
  bool missing = false;
  for (int id : {bar->getCoded1(), bar->getCoded2()})
    if (!objectPointExists(id))
    {
      logEntry(log, translate(CONTEXT, "coded point %1 not found").arg(id));
      missing = true;
    }
  if (missing)
    return false;
  if (bar->getType() == ScaleBar::CODED)
  {
    bar->setBlocked(false);
    return true;
  }

  BarIdentification identification(*this, *bar, tolerance, log);
  if (!identification.run())
    return false;
  const std::vector<int>& table = identification.table();
  if (std::count_if(table.begin(), table.end(), [](int id) { return id >= 0; }) < 2)
    return false;
  for (unsigned int k = 0; k < table.size(); ++k)
    bar->setId(k, std::max(table[k], -1));
  bar->setBlocked(false);
  return true;
}

unsigned int Calibration::scaleBarIdentification(double tolerance, bool all, ErrorLog* log)
{
  unsigned int identified = 0;
  for (ScaleBar* bar : m_scaleBars)
  {
    if (bar->isBlocked() && !all)
      continue;
    ErrorLog barLog(false);
    if (scaleBarIdentification(bar, tolerance, &barLog))
    {
      ++identified;
      continue;
    }
    logEntry(log, barLog.getLog());
    logEntry(log, translate(CONTEXT, "failed to identify scale bar %1").arg(bar->getName()));
  }
  return identified;
}

unsigned int Calibration::objectPointThinning(double distance)
{
  if (m_objectPoints.empty())
    return 0;
  std::vector<Candidate> candidates = thinningCandidates(*this);
  const unsigned int removed = thin(candidates, distance);
  for (const Candidate& c : candidates)
    if (c.gone)
      getObjectPoint(c.id).setUseForBBA(false);
  return removed;
}

double Calibration::computeThinningDistance(unsigned int maxPoints, unsigned int& count) const
{
  if (maxPoints == 0)
    throw ProgError("Kyb::Cal::Calibration::computeThinningDistance", "comp_thinning", 249,
                    "max_points has to be at least one");
  count = numberOfObjectPoints();
  if (maxPoints >= count)
    return 0.0;

  std::vector<Candidate> candidates = thinningCandidates(*this);
  const unsigned int all = static_cast<unsigned int>(candidates.size());
  const unsigned int mustStay = static_cast<unsigned int>(
      std::count_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.keep; }));
  if (mustStay == all)
  {
    count = mustStay;
    return 0.0;
  }
  if (mustStay > maxPoints)
  {
    count = mustStay;
    return DBL_MAX;
  }

  const auto [min, max] = boundingBox(candidates);
  const double diagonal = (max - min).length();
  // Coincident candidates: no distance makes a difference, and the search
  // below would never end.
  if (diagonal <= ZERO)
  {
    count = all - thin(candidates, 0.0);
    return 0.0;
  }

  const double floor = diagonal / DISTANCE_FLOOR_DIVISOR;
  const double f = std::max(1.0, std::exp(std::log(double(maxPoints)) / 3.0));
  double distance = diagonal / (THINNING_STEP * f);
  bool clamped = false;
  if (floor > THINNING_STEP * distance)
  {
    distance = floor / THINNING_STEP;
    clamped = true;
  }
  unsigned int previous = all;
  unsigned int remaining = all;
  for (;;)
  {
    distance *= THINNING_STEP;
    if (distance < floor)
    {
      if (clamped)
      {
        count = remaining <= maxPoints ? remaining : previous;
        return distance / THINNING_STEP;
      }
      clamped = true;
      distance = floor;
    }
    previous = remaining;
    remaining = all - thin(candidates, distance);
    if (remaining > maxPoints)
    {
      count = previous;
      return distance / THINNING_STEP;
    }
  }
}

Image::iterator Image::getPoint(const BaVec2d<double>& pixel)
{
  const auto nearest = std::as_const(*this).getPoint(pixel);
  // An empty erase turns the position into a mutable one.
  return m_points.erase(nearest, nearest);
}

Image::const_iterator Image::getPoint(const BaVec2d<double>& pixel) const
{
  const_iterator nearest = m_points.end();
  double smallest = DBL_MAX;
  for (auto it = m_points.begin(); it != m_points.end(); ++it)
  {
    const double d = (it->second.position - pixel).lengthSquared();
    if (d < smallest)
    {
      smallest = d;
      nearest = it;
    }
  }
  return nearest;
}

} // namespace Kyb::Cal
