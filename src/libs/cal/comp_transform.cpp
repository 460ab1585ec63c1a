// Moving a calibration into the frame and scale its definition prescribes: one
// similarity transformation is built step by step on the stored positions,
// and only a complete one is applied.
#include "KybCALCalibration.h"
#include "KybCALCoordSystem.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALScaleBar.h"

#include "Identification.h"
#include "Line3d.h"
#include "Plane3d.h"
#include "kyb_translator.h"
#include "math_transformation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace Kyb::Cal
{
namespace
{
using Vec = BaVec3d<double>;
using Points = std::vector<BaPoint3d<double>>;

constexpr char CONTEXT[] = "CalTransform_err";
constexpr double ZERO = 1e-50;
// Least separation of the primary points, along and across the primary axis,
// for the construction to be determined.
constexpr double START_SEPARATION = 0.001;
constexpr double START_TURN = 0.17;
constexpr int MAX_START_TURNS = 4;
constexpr double SCALE_BAR_TOLERANCE = 0.05;
constexpr double MAX_SCALE_RAISE = 2.0;
constexpr double AUTOMATIC_TOLERANCE_DIVISOR = 2500.0;

Vec unit(int axis)
{
  Vec v(0.0, 0.0, 0.0);
  v[axis] = 1.0;
  return v;
}

Vec withoutAxis(Vec v, int axis)
{
  v[axis] = 0.0;
  return v;
}

Transformation translationAlong(int axis, double amount)
{
  return Transformation(unit(axis) * amount, Vec(0.0, 0.0, 0.0), 1.0);
}

int primaryAxis(const CoordSystem321& cs)
{
  return cs.isModeZZZ() ? 2 : cs.isModeYYY() ? 1 : 0;
}
int secondaryAxis(const CoordSystem321& cs)
{
  return cs.isModeZZ() ? 2 : cs.isModeYY() ? 1 : 0;
}
int tertiaryAxis(const CoordSystem321& cs)
{
  return cs.isModeZ() ? 2 : cs.isModeY() ? 1 : 0;
}

// Whether an object point counts as a marker: observed by a coded or uncoded
// image point that is neither blocked nor an outlier, in a usable oriented image.
std::map<int, bool> markerMap(const Calibration& calibration)
{
  std::map<int, bool> markers;
  for (const auto& entry : calibration.getObjectPointContainer())
    markers.emplace(entry.first, false);
  for (auto it = calibration.getImagePointBegin(false, false, false); it != calibration.getImagePointEnd(); ++it)
  {
    const ImagePoint& point = it->second;
    if ((point.type == ImagePoint::CODED || point.type == ImagePoint::UNCODED) && !point.blocked && !point.outlier)
    {
      const auto marker = markers.find(it->first);
      if (marker != markers.end())
        marker->second = true;
    }
  }
  return markers;
}

// The transformation under construction with the data its steps share.
class Builder
{
public:
  Builder(const Calibration& calibration, QString& error)
      : m_calibration(calibration),
        m_error(error),
        m_markers(markerMap(calibration))
  {}

  void scale(double temperature, bool checkScaleBars);
  void primary(int axis);
  void secondary(int axis, int rotationAxis);
  void tertiary(int axis);
  void observationPointFit();
  void weightedPointFit();
  // Returns the point list renumbered after the identified points.
  CoordSystem unweightedPointFit(double identificationTolerance);

  const Transformation& result() const { return m_transformation; }

private:
  [[noreturn]] void fail(const char* text) const;
  [[noreturn]] void fail(const char* text, int id) const;
  void checkPoint(int id) const;
  Vec stored(int id) const { return m_calibration.getObjectPoint(id).position; }
  Vec current(int id) const { return m_transformation.transformPoint(stored(id)); }
  double entryValue(int entry) const { return cs321().entries[entry].nominal; }
  int entryId(int entry) const { return cs321().entries[entry].pointId; }
  const CoordSystem321& cs321() const { return m_calibration.getCoordinateSystem().getCoordinateSystem321(); }
  double raisedScale(double scale) const;
  bool usableStart(const Vec (&p)[3], int axis) const;
  // Of the turns by -angle and +angle about the axis line, the one that
  // brings `moved` nearer to `value` along `axis`; -angle on a tie.
  Transformation nearerTurn(const Vec& point, const Vec& direction, double angle, const Vec& moved, int axis,
                            double value) const;
  void turnThirdPrimaryPoint(int axis);
  void fit(const Points& actual, const Points& nominal, const Points& weights, const unsigned int (&counts)[3]);

  const Calibration& m_calibration;
  QString& m_error;
  const std::map<int, bool> m_markers;
  Transformation m_transformation;
};

void Builder::fail(const char* text) const
{
  m_error += translate(CONTEXT, text);
  throw Calibration::TransformError();
}

void Builder::fail(const char* text, int id) const
{
  m_error += translate(CONTEXT, text).arg(id);
  throw Calibration::TransformError();
}

void Builder::checkPoint(int id) const
{
  const auto marker = m_markers.find(id);
  if (marker == m_markers.end())
    fail("object point %1 does not exist.", id);
  if (!marker->second)
    fail("the point %1 is a feature point.", id);
}

void Builder::scale(double temperature, bool checkScaleBars)
{
  struct Pair
  {
    int a, b;
    double nominal;
    const ScaleBar* bar;
  };
  std::vector<Pair> pairs;
  for (auto it = m_calibration.getScaleBarBegin(); it != m_calibration.getScaleBarEnd(); ++it)
  {
    const ScaleBar* bar = *it;
    if (bar->isBlocked())
      continue;
    if (bar->getType() == ScaleBar::CODED)
    {
      pairs.push_back({bar->getCoded1(), bar->getCoded2(), bar->getValue(), bar});
      continue;
    }
    for (unsigned int i = 0; i < bar->getNumberOfPoints(); ++i)
      for (unsigned int j = i + 1; j < bar->getNumberOfPoints(); ++j)
        if (bar->getId(i) >= 0 && bar->getId(j) >= 0)
          pairs.push_back({bar->getId(i), bar->getId(j), bar->getValue(i, j), bar});
  }

  double sum = 0.0;
  double reference = -1.0;
  for (const Pair& pair : pairs)
  {
    checkPoint(pair.a);
    checkPoint(pair.b);
    const double nominal = pair.bar->correctTemperature(pair.nominal, temperature);
    // A bar without length cannot give a scale.
    if (std::fabs(nominal) <= ZERO)
      fail("the scale bars do not math the object points.");
    const double ratio = (stored(pair.a) - stored(pair.b)).length() / nominal;
    if (std::fabs(ratio) <= ZERO)
      fail("some points are identical.");
    sum += 1.0 / ratio;
    if (reference < 0.0)
      reference = ratio;
    else if (checkScaleBars &&
             (reference / ratio < 1.0 - SCALE_BAR_TOLERANCE || reference / ratio > 1.0 + SCALE_BAR_TOLERANCE))
      fail("the scale bars do not math the object points.");
  }
  if (pairs.empty())
    fail("there are no scale bars defined.");

  double scale = sum / double(pairs.size());
  if (m_calibration.getCoordinateSystem().getType() == CoordSystem::TYPE_321)
    scale = raisedScale(scale);
  m_transformation = Transformation(Vec(0.0, 0.0, 0.0), Vec(0.0, 0.0, 0.0), scale);
}

// The least scale at which the 3-2-1 targets can be reached at all.
double Builder::raisedScale(double scale) const
{
  for (int entry = 0; entry < 5; ++entry)
    checkPoint(entryId(entry));
  const auto distance = [this](int i, int j) { return (stored(entryId(i)) - stored(entryId(j))).length(); };
  const auto needed = [&](int i, int j, double span) {
    const double d = distance(i, j);
    return d > ZERO ? span / d : 0.0;
  };

  double raised = scale;
  for (const auto& [i, j] : {std::pair{0, 1}, {0, 2}, {1, 2}})
    raised = std::max(raised, needed(i, j, std::fabs(entryValue(i) - entryValue(j))));
  const double secondarySpan = entryValue(3) - entryValue(4);
  raised = std::max(raised, needed(3, 4, std::fabs(secondarySpan)));
  // The secondary pair on two primary points must reach both targets at once.
  for (const auto& [i, j] : {std::pair{0, 1}, {0, 2}, {1, 2}})
  {
    const int a = entryId(i), b = entryId(j), c = entryId(3), d = entryId(4);
    if ((a == c && b == d) || (a == d && b == c))
    {
      const double primarySpan = entryValue(i) - entryValue(j);
      raised = std::max(raised, needed(i, j, std::sqrt(primarySpan * primarySpan + secondarySpan * secondarySpan)));
    }
  }
  if (raised > MAX_SCALE_RAISE * scale)
    fail("the scaling is too large.");
  return raised;
}

bool Builder::usableStart(const Vec (&p)[3], int axis) const
{
  const int b = (axis + 1) % 3, c = (axis + 2) % 3;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
    {
      const Vec d = p[i] - p[j];
      const bool across = std::fabs(d[b]) >= START_SEPARATION || std::fabs(d[c]) >= START_SEPARATION;
      if (!across || std::fabs(d[axis]) < START_SEPARATION)
        return false;
    }
  return true;
}

Transformation Builder::nearerTurn(const Vec& point, const Vec& direction, double angle, const Vec& moved, int axis,
                                   double value) const
{
  Transformation minus, plus;
  if (!minus.computeTransformationRotateAxis(point, direction, -angle) ||
      !plus.computeTransformationRotateAxis(point, direction, angle))
    fail("error computing point.");
  const double minusMiss = std::fabs(minus.transformPoint(moved)[axis] - value);
  const double plusMiss = std::fabs(plus.transformPoint(moved)[axis] - value);
  return plusMiss < minusMiss ? plus : minus;
}

void Builder::primary(int axis)
{
  const auto positions = [this](Vec(&p)[3]) {
    for (int k = 0; k < 3; ++k)
      p[k] = current(entryId(k));
  };
  Vec p[3];
  positions(p);
  for (int turns = 0; !usableStart(p, axis);)
  {
    m_transformation.append(Transformation(Vec(0.0, 0.0, 0.0), Vec(START_TURN, START_TURN, START_TURN), 1.0));
    if (++turns == MAX_START_TURNS)
      fail("error computing start values.");
    positions(p);
  }

  const double t1 = entryValue(0), t2 = entryValue(1);
  m_transformation.append(translationAlong(axis, t1 - p[0][axis]));
  positions(p);

  // Second point onto its target with the first one fixed.
  const Vec t = p[1] - p[0];
  Vec u = withoutAxis(t, axis);
  const double m = t.lengthSquared() - (t1 - t2) * (t1 - t2);
  if (m < 0.0)
    fail("point distance too large.");
  if (!u.normalize())
    fail("error computing point.");
  const Vec w = unit(axis) * (t2 - t1) + u * std::sqrt(m);
  m_transformation.append(nearerTurn(p[0], unit(axis).cross(u), t.angle(w), p[1], axis, t2));

  turnThirdPrimaryPoint(axis);
}

// Third point onto its target by a turn about the line of the first two.
void Builder::turnThirdPrimaryPoint(int axis)
{
  const Vec p1 = current(entryId(0)), p2 = current(entryId(1)), p3 = current(entryId(2));
  const double t3 = entryValue(2);
  const Vec d = p1 - p2;
  Vec centre, reach;
  if (!Plane3d(d, p3).intersect(Line3d(p1, d), &centre))
    fail("error computing point.");
  const Vec steepest = unit(axis) - d * (d[axis] / d.lengthSquared());
  if (!Plane3d(unit(axis), unit(axis) * t3).intersect(Line3d(centre, steepest), &reach))
    fail("error computing point.");
  const double h2 = (p3 - centre).lengthSquared() - (reach - centre).lengthSquared();
  if (h2 < 0.0)
    return; // The circle of the third point does not reach the target plane.

  Vec across = unit(axis).cross(d);
  if (!across.normalize())
    fail("error computing point.");
  const double h = std::sqrt(h2);
  Transformation turns[2];
  const Vec solutions[2] = {reach + across * h, reach - across * h};
  for (int k = 0; k < 2; ++k)
    turns[k] = nearerTurn(p1, d, (p3 - centre).angle(solutions[k] - centre), p3, axis, t3);

  const double normalAlongAxis = (p2 - p1).cross(turns[0].transformPoint(p3) - p1)[axis];
  const bool first = cs321().flag1 ? normalAlongAxis >= 0.0 : normalAlongAxis < 0.0;
  m_transformation.append(turns[first ? 0 : 1]);
}

void Builder::secondary(int axis, int rotationAxis)
{
  const int other = 3 - axis - rotationAxis;
  const double t4 = entryValue(3), t5 = entryValue(4);
  m_transformation.append(translationAlong(axis, t4 - current(entryId(3))[axis]));
  const Vec p4 = current(entryId(3)), p5 = current(entryId(4));

  const Vec delta = p4 - p5;
  const double m = delta[axis] * delta[axis] + delta[other] * delta[other] - (t5 - t4) * (t5 - t4);
  if (m < 0.0)
    fail("point distance too large.");
  Vec target = p4;
  target[axis] = t5;
  target[other] = p4[other] + (cs321().flag2 ? std::sqrt(m) : -std::sqrt(m));

  const Vec q = withoutAxis(delta, rotationAxis);
  const Vec r = withoutAxis(p4 - target, rotationAxis);
  if (q.length() * r.length() <= ZERO)
    fail("some points are identical.");
  m_transformation.append(nearerTurn(p4, unit(rotationAxis), q.angle(r), p5, axis, t5));
}

void Builder::tertiary(int axis)
{
  const int id = entryId(5);
  checkPoint(id);
  m_transformation.append(translationAlong(axis, entryValue(5) - current(id)[axis]));
}

// The 3-2-1 rule on the numbers of observed coordinates per axis.
bool enoughCoordinates(const unsigned int (&counts)[3])
{
  const auto atLeast = [&counts](unsigned int n) {
    return std::count_if(std::begin(counts), std::end(counts), [n](unsigned int c) { return c >= n; });
  };
  return atLeast(1) == 3 && atLeast(2) >= 2 && atLeast(3) >= 1;
}

void Builder::fit(const Points& actual, const Points& nominal, const Points& weights, const unsigned int (&counts)[3])
{
  if (!enoughCoordinates(counts))
    fail("there are not enough measured coordinates.");
  Transformation fitted;
  if (fitted.computeWeightedTransformation(actual, nominal, weights, false) < 0.0)
    fail("the transformation cannot be computed.");
  m_transformation.append(fitted);
}

void Builder::observationPointFit()
{
  Points actual, nominal, weights;
  unsigned int counts[3] = {0, 0, 0};
  for (const auto& [id, observation] : m_calibration.getObservPointContainer())
  {
    const bool observed[3] = {observation.isX(), observation.isY(), observation.isZ()};
    Vec weight = observation.weights;
    for (int axis = 0; axis < 3; ++axis)
    {
      if (observed[axis])
        ++counts[axis];
      else
        weight[axis] = 0.0;
    }
    checkPoint(id);
    nominal.emplace_back(observation.coordinates, id);
    weights.emplace_back(weight, id);
    actual.emplace_back(current(id), id);
  }
  fit(actual, nominal, weights, counts);
}

void Builder::weightedPointFit()
{
  const CoordSystem& cs = m_calibration.getCoordinateSystem();
  if (cs.numberOfPoints() < 3)
    fail("there are not enough points.");
  Points actual, nominal, weights;
  unsigned int counts[3] = {0, 0, 0};
  for (auto it = cs.getPointBegin(); it != cs.getPointEnd(); ++it)
  {
    const int id = it->first;
    for (int axis = 0; axis < 3; ++axis)
      if (std::fabs(it->second.weights[axis]) > ZERO)
        ++counts[axis];
    checkPoint(id);
    nominal.emplace_back(it->second.nominal, id);
    weights.emplace_back(it->second.weights, id);
    actual.emplace_back(current(id), id);
  }
  fit(actual, nominal, weights, counts);
}

double largestDistance(const Points& points)
{
  double largest = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j)
      largest = std::max(largest, (points[i] - points[j]).length());
  return largest;
}

// Gives every list point the id of the object point it was identified with,
// -1 when it was not identified.
void renumberIdentified(CoordSystem& cs, const Points& matchedNominal)
{
  const auto identifiedId = [&matchedNominal](const Vec& nominal) {
    for (const BaPoint3d<double>& match : matchedNominal)
      if ((match - nominal).length() <= ZERO)
        return match.index;
    return -1;
  };
  // Each entry's target id depends on its coordinates alone, so every entry
  // changes at most once and the walks end.
  for (bool changed = true; changed;)
  {
    changed = false;
    for (auto it = cs.getPointBegin(); it != cs.getPointEnd(); ++it)
    {
      const int id = identifiedId(it->second.nominal);
      if (id != it->first)
      {
        cs.changePointId(it, id);
        changed = true;
        break;
      }
    }
  }
}

CoordSystem Builder::unweightedPointFit(double identificationTolerance)
{
  CoordSystem cs = m_calibration.getCoordinateSystem();
  if (cs.numberOfPoints() < 3 || m_calibration.numberOfObjectPoints() < 3)
    fail("there are not enough points.");
  Points actual, nominal;
  for (const auto& entry : m_calibration.getObjectPointContainer())
    actual.emplace_back(m_transformation.transformPoint(entry.second.position), entry.first);
  for (auto it = cs.getPointBegin(); it != cs.getPointEnd(); ++it)
    nominal.emplace_back(it->second.nominal, it->first);

  const double tolerance =
      identificationTolerance >= 0.0 ? identificationTolerance : largestDistance(nominal) / AUTOMATIC_TOLERANCE_DIVISOR;
  Points matchedActual, matchedNominal;
  if (Identification::subset(actual, nominal, &matchedActual, &matchedNominal, 3, tolerance) < 0.0)
    fail("the transformation points cannot be identified.");
  Transformation fitted;
  if (fitted.computeTransformation(matchedActual, matchedNominal, false) < 0.0)
    fail("the transformation cannot be computed.");
  m_transformation.append(fitted);
  renumberIdentified(cs, matchedNominal);
  return cs;
}
} // namespace

bool Calibration::transformCoordinateSystem(double temperature, double identificationTolerance, bool checkScaleBars,
                                            QString& error)
{
  error.clear();
  if (std::none_of(m_scaleBars.begin(), m_scaleBars.end(), [](const ScaleBar* bar) { return !bar->isBlocked(); }))
    return true;
  const bool observationPoints = std::any_of(m_observPoints.begin(), m_observPoints.end(),
                                             [](const auto& entry) { return !entry.second.blocked; });

  Builder builder(*this, error);
  const CoordSystem321& cs = m_coordSystem.getCoordinateSystem321();
  try
  {
    switch (m_coordSystem.getType())
    {
    case CoordSystem::TYPE_OBSERVATION_POINTS:
      builder.scale(temperature, checkScaleBars);
      if (observationPoints)
        builder.observationPointFit();
      break;
    case CoordSystem::TYPE_321:
      builder.scale(temperature, checkScaleBars);
      builder.primary(primaryAxis(cs));
      builder.secondary(secondaryAxis(cs), primaryAxis(cs));
      builder.tertiary(tertiaryAxis(cs));
      break;
    case CoordSystem::TYPE_WEIGHTED_FIT:
      builder.scale(temperature, checkScaleBars);
      builder.weightedPointFit();
      break;
    case CoordSystem::TYPE_IDENTIFIED_FIT:
      builder.scale(temperature, checkScaleBars);
      m_coordSystem = builder.unweightedPointFit(identificationTolerance);
      break;
    }
  }
  catch (const TransformError&)
  {
    return false;
  }
  transform(builder.result());
  return true;
}

// Every image moves with the object, blocked ones included: they are in the
// old frame otherwise once unblocked.
bool Calibration::transform(const Transformation& transformation)
{
  for (auto it = getImageBegin(true); it != getImageEnd(); ++it)
  {
    Image* image = it.getImage();
    image->setPrjCenter(transformation.transformPoint(image->getPrjCenter()));
    image->setAngles(transformation.transformAngles(image->getAngles()));
    image->setPrjCenterError(transformation.transformError(image->getPrjCenterError()));
    image->setAnglesError(transformation.transformAngles(image->getAnglesError()));
  }
  const Transformation rotation(Vec(0.0, 0.0, 0.0), transformation.getAngles(), 1.0);
  for (auto& [id, point] : m_objectPoints)
  {
    point.position = transformation.transformPoint(point.position);
    point.normal = rotation.rotateVector(point.normal);
    point.deviation = transformation.transformError(point.deviation);
  }
  return true;
}

} // namespace Kyb::Cal
