// Normals, code directions and radii of object points. Every ellipse of a
// circular mark fits two circle orientations; the images vote for the
// consistent ones, a robust mean follows, and a small adjustment of the mark's
// frame refines normal and code direction together.
#include "KybCALCalibration.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"

#include "Line3d.h"
#include "Plane3d.h"
#include "eqn_manage.h"
#include "math_transformation.h"

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace Kyb::Cal
{
namespace
{
constexpr double DEG = std::numbers::pi / 180.0;
constexpr double HALF_PI = std::numbers::pi / 2.0;
constexpr double MIN_ELLIPSE_RADIUS = 0.01;
constexpr double MIN_VOTE_ANGLE = 5.0 * DEG;
constexpr double MIN_TILT = 30.0 * DEG;
constexpr double MAX_TILT = 80.0 * DEG;
constexpr double MID_TILT = 55.0 * DEG;
constexpr double HALF_TILT_RANGE = 25.0 * DEG;
constexpr double OUTLIER_DEVIATIONS = 4.0;
constexpr double MIN_SQUARED_LENGTH = 0.5;
constexpr double LENGTH_ZERO = 1e-50;
constexpr unsigned int MAX_ITERATIONS = 25;
constexpr double CONVERGED = 0.00017453292519943296; // 0.01 degrees
constexpr double AMBIGUOUS_WEIGHT = 0.1;
constexpr double DERIVATIVE_STEP = 1e-7;

using V3 = BaVec3d<double>;

struct Observation
{
  const Image* image;
  ImagePoint point;
};

struct EllipseRecord
{
  const Image* image = nullptr;
  ImagePoint point;
  bool valid = false;
  double tilt = 0.0;
  bool unambiguous = true;
  V3 candidates[2];
  unsigned int votes[2] = {0, 0};
  V3 chosen;
  bool hasCode = false;
  V3 codeAxis;
};

V3 unit(V3 v)
{
  v.setLength(1.0);
  return v;
}

bool inTiltRange(double angle)
{
  return angle >= MIN_TILT && angle <= MAX_TILT;
}

Transformation rotation(const V3& angles)
{
  return Transformation(V3(0.0, 0.0, 0.0), angles, 1.0);
}

// The two circle normals that project to the record's ellipse.
void candidateNormals(const V3& position, EllipseRecord& record)
{
  const Transformation r = rotation(record.image->getAngles());
  const V3 w = r.rotateVector(position - record.image->getPrjCenter());
  const double alpha = record.point.angle;
  const V3 a(std::cos(alpha), -std::sin(alpha), 0.0);
  const V3 u = a.cross(w);
  const V3 b = u.cross(w);
  const Transformation back = r.inverse();
  for (int k = 0; k < 2; ++k)
  {
    Transformation turn;
    turn.computeTransformationRotateAxis(V3(0.0, 0.0, 0.0), b, k == 0 ? record.tilt : -record.tilt);
    record.candidates[k] = unit(back.rotateVector(turn.rotateVector(u).cross(b)));
  }
}

std::vector<EllipseRecord> ellipseRecords(const V3& position, const std::vector<Observation>& observations)
{
  std::vector<EllipseRecord> records;
  for (const Observation& observation : observations)
  {
    if (observation.point.type == ImagePoint::PIXEL_FEATURE || observation.point.type == ImagePoint::LINE_FEATURE)
      continue;
    EllipseRecord record;
    record.image = observation.image;
    record.point = observation.point;
    const float big = observation.point.bigRadius;
    const float small = observation.point.smallRadius;
    record.valid = big >= MIN_ELLIPSE_RADIUS && small >= MIN_ELLIPSE_RADIUS;
    if (record.valid)
    {
      record.tilt = std::acos(std::min(1.0f, small / big));
      candidateNormals(position, record);
    }
    records.push_back(record);
  }
  return records;
}

// Each pair of records far enough apart votes for the candidates that agree
// best; a record is decided once it has met every later one.
void vote(const V3& position, std::vector<EllipseRecord>& records)
{
  for (std::size_t j = 0; j < records.size(); ++j)
  {
    EllipseRecord& rj = records[j];
    if (!rj.valid)
      continue;
    const V3 dj = rj.image->getPrjCenter() - position;
    for (std::size_t i = j + 1; i < records.size(); ++i)
    {
      EllipseRecord& ri = records[i];
      if (!ri.valid || dj.angle(ri.image->getPrjCenter() - position) < MIN_VOTE_ANGLE)
        continue;
      // Partners of N1j and N2j among the candidates of record i.
      double toPartner[2];
      int partner[2];
      for (int k = 0; k < 2; ++k)
      {
        const double first = rj.candidates[k].angle(ri.candidates[0]);
        const double second = rj.candidates[k].angle(ri.candidates[1]);
        partner[k] = first < second ? 0 : 1;
        toPartner[k] = first < second ? first : second;
      }
      const int winner = toPartner[0] < toPartner[1] ? 0 : 1;
      ++rj.votes[winner];
      ++ri.votes[partner[winner]];
    }
    if (rj.votes[0] == 0 && rj.votes[1] == 0)
      rj.valid = false;
    else if (inTiltRange(rj.tilt) && (rj.votes[0] == 0 || rj.votes[1] == 0))
      rj.chosen = rj.candidates[rj.votes[0] > 0 ? 0 : 1];
    else
    {
      rj.unambiguous = false;
      rj.chosen = rj.candidates[rj.votes[0] > rj.votes[1] ? 0 : 1];
    }
  }
}

class NormalEstimator
{
public:
  NormalEstimator(const V3& position, const std::vector<Observation>& observations)
      : m_position(position),
        m_records(ellipseRecords(position, observations))
  {
    vote(position, m_records);
  }

  bool estimate()
  {
    if (meanNormal(true) && adjust(true))
      return true;
    if (!meanNormal(false))
      return false;
    adjust(false);
    return true;
  }

  const V3& normal() const { return m_normal; }
  const V3& codeDirection() const { return m_code; }

private:
  bool counts(const EllipseRecord& record, bool strict) const
  {
    return record.valid && (!strict || record.unambiguous);
  }

  V3 towardsCamera(const EllipseRecord& record) const { return record.image->getPrjCenter() - m_position; }

  // Robust mean of the chosen normals; the strict mode drops records seen at
  // a bad angle or far off the mean, and uses unambiguous records only.
  bool meanNormal(bool strict)
  {
    for (;;)
    {
      V3 sum(0.0, 0.0, 0.0);
      std::vector<EllipseRecord*> used;
      for (EllipseRecord& record : m_records)
        if (counts(record, strict))
        {
          sum += record.chosen;
          used.push_back(&record);
        }
      if (used.empty())
        return false;
      sum.normalize();
      m_normal = sum;

      double angleSum = 0.0;
      bool changed = false;
      for (EllipseRecord* record : used)
      {
        angleSum += m_normal.angle(record->chosen);
        if (strict && !inTiltRange(towardsCamera(*record).angle(m_normal)))
          record->unambiguous = false, changed = true;
      }
      const double meanAngle = angleSum / used.size();
      if (changed)
        continue;

      double deviationSum = 0.0;
      for (const EllipseRecord* record : used)
        deviationSum += std::fabs(m_normal.angle(record->chosen) - meanAngle);
      const double meanDeviation = deviationSum / used.size();
      if (!strict)
        return true;

      const double limit = meanAngle + OUTLIER_DEVIATIONS * meanDeviation;
      for (EllipseRecord* record : used)
        if (m_normal.angle(record->chosen) > limit)
          record->unambiguous = false, changed = true;
      if (!changed)
        return true;
    }
  }

  // The code direction from the pixels one pixel off the centre towards the
  // code, carried onto the plane of the mark.
  bool determineCodeDirection()
  {
    const Plane3d plane(m_normal, m_position);
    V3 sum(0.0, 0.0, 0.0);
    for (EllipseRecord& record : m_records)
    {
      record.hasCode = false;
      const ImagePoint& p = record.point;
      if (!record.valid || p.bcAngle < 0.0f)
        continue;
      const double beta = p.bcAngle;
      const double alpha = p.angle;
      const double x = std::cos(beta);
      const double y = (double(p.smallRadius) / p.bigRadius) * std::sin(beta);
      const BaVec2d<double> offCentre = p.position + BaVec2d<double>(x * std::cos(alpha) - y * std::sin(alpha),
                                                                     x * std::sin(alpha) + y * std::cos(alpha));
      V3 meeting;
      if (!plane.intersect(record.image->computePixelRay(offCentre), &meeting))
        continue;
      const V3 direction = unit(meeting - m_position);
      sum += direction;
      record.hasCode = true;
      record.codeAxis = unit(direction.cross(towardsCamera(record)));
    }
    m_code = sum;
    if (sum.lengthSquared() < MIN_SQUARED_LENGTH)
      return false;
    m_code.normalize();
    return true;
  }

  struct Rows
  {
    std::vector<std::vector<double>> coefficients;
    std::vector<double> observed;
    std::vector<double> weights;
  };

  // Rows of one record at the frame angles: the chosen normal along the
  // mark's y axis, and the code axis perpendicular to the mark's z axis.
  void recordRows(const EllipseRecord& record, const V3& angles, bool withNormal, bool withCode, bool ambiguous,
                  Rows& rows) const
  {
    const unsigned int unknowns = withCode ? 3 : 2;
    auto frameAngles = [&](unsigned int unknown, double step) {
      V3 moved = angles;
      (unknown == 0 ? moved.x : unknown == 1 ? moved.z : moved.y) += step;
      return moved;
    };
    auto normalInFrame = [&](const V3& a) { return rotation(a).inverse().rotateVector(record.chosen); };
    auto codeAngle = [&](const V3& a) {
      return rotation(a).rotateVector(V3(0.0, 0.0, 1.0)).angle(record.codeAxis) - HALF_PI;
    };
    if (withNormal)
    {
      const double h = (record.tilt - MID_TILT) / HALF_TILT_RANGE;
      const double weight = std::exp(-h * h / 2.0) * (ambiguous ? AMBIGUOUS_WEIGHT : 1.0);
      const V3 q = normalInFrame(angles);
      std::vector<double> dx(unknowns), dz(unknowns);
      for (unsigned int k = 0; k < unknowns; ++k)
      {
        const V3 plus = normalInFrame(frameAngles(k, DERIVATIVE_STEP));
        const V3 minus = normalInFrame(frameAngles(k, -DERIVATIVE_STEP));
        dx[k] = (plus.x - minus.x) / (2.0 * DERIVATIVE_STEP);
        dz[k] = (plus.z - minus.z) / (2.0 * DERIVATIVE_STEP);
      }
      rows.coefficients.push_back(dx), rows.observed.push_back(-q.x), rows.weights.push_back(weight);
      rows.coefficients.push_back(dz), rows.observed.push_back(-q.z), rows.weights.push_back(weight);
    }
    if (withCode)
    {
      std::vector<double> d(unknowns);
      for (unsigned int k = 0; k < unknowns; ++k)
        d[k] = (codeAngle(frameAngles(k, DERIVATIVE_STEP)) - codeAngle(frameAngles(k, -DERIVATIVE_STEP))) /
               (2.0 * DERIVATIVE_STEP);
      rows.coefficients.push_back(d), rows.observed.push_back(-codeAngle(angles)), rows.weights.push_back(1.0);
    }
  }

  // The mark frame: rows x, y, z map object into mark coordinates, y along
  // the normal, z along the code direction when there is one.
  Transformation markFrame(bool withCode, V3& g) const
  {
    V3 x, z;
    if (withCode)
    {
      z = m_code;
      x = unit(m_normal.cross(m_code));
    }
    else
    {
      g = m_normal.cross(V3(0.0, 0.0, 1.0));
      if (!g.normalize())
        g = unit(m_normal.getOrthogonal());
      x = g;
      z = unit(g.cross(m_normal));
    }
    const V3 y = z.cross(x);
    const double matrix[4][4] = {{x.x, x.y, x.z, 0.0}, {y.x, y.y, y.z, 0.0}, {z.x, z.y, z.z, 0.0}, {0, 0, 0, 1}};
    return Transformation(matrix);
  }

  // Refines the mark frame; on success normal and code direction are the
  // adjusted ones, otherwise the normal stays the mean and the code direction
  // is what the code pixels gave.
  bool adjust(bool strict)
  {
    m_code = V3(0.0, 0.0, 0.0);
    if (m_normal.lengthSquared() < MIN_SQUARED_LENGTH)
      return false;
    const bool withCode = determineCodeDirection();
    V3 g;
    V3 angles = markFrame(withCode, g).inverse().getAngles();
    const unsigned int unknowns = withCode ? 3 : 2;
    double correction = 0.0;
    double meanResidual = 0.0;
    unsigned int iteration = 0;
    do
    {
      ++iteration;
      EQN::EquationAdjust equation(unknowns);
      double residualSum = 0.0;
      unsigned int contributing = 0;
      for (const EllipseRecord& record : m_records)
      {
        if (!record.valid)
          continue;
        const bool codeRow = withCode && record.hasCode;
        const bool normalRows = !strict || record.unambiguous;
        if (!normalRows && !codeRow)
          continue;
        Rows rows;
        recordRows(record, angles, normalRows, codeRow, !record.unambiguous, rows);
        double absolute = 0.0;
        for (std::size_t r = 0; r < rows.observed.size(); ++r)
        {
          equation.setObservation(rows.coefficients[r], rows.observed[r], rows.weights[r]);
          absolute += std::fabs(rows.observed[r]);
        }
        residualSum += absolute / rows.observed.size();
        ++contributing;
      }
      if (contributing == 0 || !equation.solve())
        return false;
      meanResidual = residualSum / contributing;
      const V3 step(equation.getXValue(0), withCode ? equation.getXValue(2) : 0.0, equation.getXValue(1));
      angles += step;
      correction = std::fabs(step.x) + std::fabs(step.y) + std::fabs(step.z);
    } while (correction > CONVERGED && iteration < MAX_ITERATIONS && meanResidual < HALF_PI);
    if (meanResidual >= HALF_PI || correction > CONVERGED)
      return false;
    const Transformation m = rotation(angles);
    m_normal = m.rotateVector(V3(0.0, 1.0, 0.0));
    m_code = withCode ? m.rotateVector(V3(0.0, 0.0, 1.0)) : g;
    return true;
  }

  V3 m_position;
  std::vector<EllipseRecord> m_records;
  V3 m_normal;
  V3 m_code;
};

// Mean direction from the point to the cameras that see it.
V3 cameraDirection(const V3& position, const std::vector<Observation>& observations)
{
  V3 sum(0.0, 0.0, 0.0);
  for (const Observation& observation : observations)
    sum += unit(observation.image->getPrjCenter() - position);
  sum.normalize();
  return sum;
}

bool countsForRadius(const ImagePoint& point)
{
  const bool marker = point.type == ImagePoint::CODED || point.type == ImagePoint::UNCODED ||
                      point.type == ImagePoint::ELLIPSE_FEATURE || point.type == ImagePoint::UNCODED_UNIDENTIFIED;
  return marker && !point.blocked && !point.outlier && point.bigRadius > MIN_ELLIPSE_RADIUS;
}

// Mark radius in object units from the ellipses' big radii.
double markRadius(const V3& position, const V3& normal, const std::vector<Observation>& observations)
{
  if (normal.lengthSquared() < MIN_SQUARED_LENGTH)
    return 0.0;
  double sum = 0.0;
  unsigned int count = 0;
  for (const Observation& observation : observations)
    if (countsForRadius(observation.point))
    {
      const double distance = (observation.image->getPrjCenter() - position).length();
      sum += observation.point.bigRadius * distance / observation.image->getCamera()->getOrientation().c;
      ++count;
    }
  return count ? sum / count : 0.0;
}

void applyObservations(ObjectPoint& point, const std::vector<Observation>& observations)
{
  const V3& position = point.position;
  if (observations.size() == 1)
  {
    const V3 normal = unit(observations.front().image->getPrjCenter() - position);
    point.normal = BaVec3d<float>(float(normal.x), float(normal.y), float(normal.z));
    return;
  }
  NormalEstimator estimator(position, observations);
  V3 normal, code(0.0, 0.0, 0.0);
  if (estimator.estimate())
  {
    normal = estimator.normal();
    code = estimator.codeDirection();
  }
  else
    normal = cameraDirection(position, observations);
  point.normal = BaVec3d<float>(float(normal.x), float(normal.y), float(normal.z));
  point.setBCOrientation(code);
  point.setRadius(markRadius(position, normal, observations));
}

bool isUsableObservation(const ImagePoint& point)
{
  return !point.blocked && !point.outlier;
}
} // namespace

void Calibration::computeNormal(int id)
{
  ObjectPoint* point = getObjectPointP(id);
  if (!point)
    return;
  point->normal = BaVec3d<float>(0.0f, 0.0f, 0.0f);
  if (point->excluded || point->extraObservation)
    return;
  std::vector<Observation> observations;
  for (auto it = getImagePointBegin(false, false, false, id); it != getImagePointEnd(); ++it)
    if (isUsableObservation(it->second))
      observations.push_back({it.getImage(), it->second});
  if (!observations.empty())
    applyObservations(*point, observations);
}

void Calibration::computeNormals()
{
  std::map<int, std::vector<Observation>> observations;
  for (auto it = getImagePointBegin(false, false, false); it != getImagePointEnd(); ++it)
  {
    const ObjectPoint* point = getObjectPointP(it->first);
    if (point && !point->excluded && !point->extraObservation && isUsableObservation(it->second))
      observations[it->first].push_back({it.getImage(), it->second});
  }
  for (const auto& [id, pointObservations] : observations)
    applyObservations(m_objectPoints.at(id), pointObservations);
}

} // namespace Kyb::Cal
