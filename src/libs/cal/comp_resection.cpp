// Camera resection without start values: each start shift of the object points
// turns the camera rays and the object directions into a two-bundle relative
// orientation, whose base length places the projection centre.
#include "KybCALCamera.h"
#include "KybCALOrientation.h"
#include "cal_orientation_tools.h"

#include "Plane3d.h"
#include "math_transformation.h"

#include <cmath>
#include <limits>
#include <optional>

namespace Kyb::Cal
{
using namespace OrientationNS;

namespace
{
constexpr unsigned int MIN_PAIRS = 5;
constexpr double MIN_PLANE_ANGLE = 3.14159265358979323846 / 1800.0;
constexpr double HALF_PI = 1.5707963267948966;
constexpr unsigned int MAX_SEARCH_ROUNDS = 20;
constexpr unsigned int MAX_ROUNDS_WITHOUT_GAIN = 5;
constexpr unsigned int FIRST_SEARCHED_FULL_SET = 9;

struct Pair
{
  BaVec2d<double> ideal;
  BaVec3d<double> point;
  int id;
};

// Every object point with the id of an image point makes a pair; pairs whose
// undistortion does not converge are left out.
std::vector<Pair> matchPairs(const Camera& camera, const std::vector<BaPoint2d<double>>& imagePoints,
                             const std::vector<BaPoint3d<double>>& objectPoints)
{
  std::vector<Pair> pairs;
  for (const BaPoint2d<double>& imagePoint : imagePoints)
  {
    BaVec2d<double> ideal;
    bool undistorted = false;
    bool triedUndistortion = false;
    for (const BaPoint3d<double>& objectPoint : objectPoints)
    {
      if (objectPoint.index != imagePoint.index)
        continue;
      if (!triedUndistortion)
      {
        undistorted = idealPixel(camera, imagePoint, ideal);
        triedUndistortion = true;
      }
      if (undistorted)
        pairs.push_back({ideal, objectPoint, imagePoint.index});
    }
  }
  return pairs;
}

bool settled(const BaVec3d<double>& previous, const BaVec3d<double>& next)
{
  const auto equal = [](double a, double b) {
    return b == 0.0 ? std::abs(a) <= 1e-50 : std::abs(a - b) <= 1e-12 * std::abs(b);
  };
  return equal(previous.x, next.x) && equal(previous.y, next.y) && equal(previous.z, next.z);
}

BaVec3d<double> scaledTo(BaVec3d<double> v, double length)
{
  v.setLength(length);
  return v;
}

unsigned int pointsBehind(const Camera& camera, const Transformation& exterior,
                          const std::vector<BaVec3d<double>>& points)
{
  const BaVec3d<double> row3(exterior.getMatrix(0, 2), exterior.getMatrix(1, 2), exterior.getMatrix(2, 2));
  const BaVec3d<double> axis = row3 * -camera.getOrientation().c;
  unsigned int behind = 0;
  for (const BaVec3d<double>& p : points)
    behind += axis.angle(p - exterior.getTranslation()) > HALF_PI ? 1 : 0;
  return behind;
}

// Every point lies behind the camera: the camera is mirrored through the
// plane of the object points and turned by half a turn, which keeps every ray
// line and puts the points in front. False when no plane fits or the points
// still do not lie in front.
bool findAlternateCameraPosition(const Camera& camera, const std::vector<BaVec3d<double>>& points,
                                 Transformation& exterior)
{
  Plane3d plane;
  if (plane.adjust(points) < 0.0 || !plane.normalize())
    return false;
  const BaVec3d<double> n = plane.getNormal();
  const BaVec3d<double> centre = exterior.getTranslation();
  const BaVec3d<double> mirrored = centre - n * (2.0 * plane.distance(centre));
  double m[4][4] = {};
  const double normal[3] = {n.x, n.y, n.z};
  for (unsigned int row = 0; row < 3; ++row)
    for (unsigned int column = 0; column < 3; ++column)
    {
      // -R * (I - 2 n n^T)
      double value = 0.0;
      for (unsigned int k = 0; k < 3; ++k)
        value += exterior.getMatrix(k, row) * ((k == column ? 1.0 : 0.0) - 2.0 * normal[k] * normal[column]);
      m[row][column] = -value;
    }
  m[0][3] = mirrored.x;
  m[1][3] = mirrored.y;
  m[2][3] = mirrored.z;
  m[3][3] = 1.0;
  const Transformation candidate(m);
  if (pointsBehind(camera, candidate, points) != 0)
    return false;
  exterior = candidate;
  return true;
}

// One start: the spread of the base-length estimates, or -1.
double singleOrientation(const Camera& camera, const std::vector<BaVec3d<double>>& rays,
                         const std::vector<BaVec3d<double>>& points, const BaVec3d<double>& shift,
                         Transformation& exterior)
{
  std::vector<BaVec3d<double>> shifted;
  shifted.reserve(points.size());
  for (const BaVec3d<double>& p : points)
    shifted.push_back(p + shift);
  Transformation t1;
  Transformation t2;
  if (!Orientation::adjustmentHinsken(rays, shifted, Orientation::HINSKEN_CAMERAS_HORIZTONTAL, t1, t2) ||
      !Orientation::checkHinsken(rays, shifted, t1, t2, MIN_PLANE_ANGLE, nullptr))
    return -1.0;

  std::vector<double> lambdas;
  lambdas.reserve(points.size());
  double sum = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    const BaVec3d<double> d1 = t1.rotateVector(rays[i]);
    const BaVec3d<double> d2 = t2.rotateVector(shifted[i]);
    const BaVec3d<double> n = d1.cross(d2);
    const double s = n.cross(d1).x;
    if (std::abs(s) < 1e-9)
      return -1.0;
    lambdas.push_back(n.lengthSquared() / s);
    sum += lambdas.back();
  }
  const double mean = sum / double(lambdas.size());
  double spread = 0.0;
  for (double lambda : lambdas)
    spread += std::abs(mean - lambda);
  spread /= double(lambdas.size());
  double kept = 0.0;
  unsigned int count = 0;
  for (double lambda : lambdas)
    if (std::abs(mean - lambda) < spread)
    {
      kept += lambda;
      ++count;
    }
  // All estimates equal: nothing lies strictly inside the spread.
  const double base = count == 0 ? mean : kept / count;

  double m[4][4] = {};
  for (unsigned int row = 0; row < 3; ++row)
    for (unsigned int column = 0; column < 3; ++column)
      for (unsigned int k = 0; k < 3; ++k)
        m[row][column] += t1.getMatrix(row, k) * t2.getMatrix(column, k);
  const BaVec3d<double> centre =
      BaVec3d<double>(t2.getMatrix(0, 0), t2.getMatrix(1, 0), t2.getMatrix(2, 0)) * base - shift;
  m[0][3] = centre.x;
  m[1][3] = centre.y;
  m[2][3] = centre.z;
  m[3][3] = 1.0;
  exterior = Transformation(m);

  const unsigned int behind = pointsBehind(camera, exterior, points);
  if (behind != 0 && (behind != points.size() || !findAlternateCameraPosition(camera, points, exterior)))
    return -1.0;
  return spread;
}

// Mean distance in the ideal image between the rays and the projections.
std::optional<double> meanImageError(const Camera& camera, const std::vector<BaVec3d<double>>& rays,
                                     const std::vector<BaVec3d<double>>& points, const Transformation& exterior)
{
  double sum = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    BaVec2d<double> position;
    if (!idealImagePosition(camera, exterior, points[i], position, nullptr))
      return std::nullopt;
    sum += std::hypot(position.x - rays[i].x, position.y - rays[i].y);
  }
  return sum / double(points.size());
}

struct StartResult
{
  double spread = -1.0;
  Transformation exterior;
};

class StartSearch
{
public:
  StartSearch(const Camera& camera, const std::vector<BaVec3d<double>>& rays,
              const std::vector<BaVec3d<double>>& points, unsigned int* trials)
      : m_camera(camera),
        m_rays(rays),
        m_points(points),
        m_trials(trials)
  {}

  StartResult tryShift(const BaVec3d<double>& shift) const
  {
    if (m_trials)
      ++*m_trials;
    StartResult result;
    result.spread = singleOrientation(m_camera, m_rays, m_points, shift, result.exterior);
    return result;
  }

private:
  const Camera& m_camera;
  const std::vector<BaVec3d<double>>& m_rays;
  const std::vector<BaVec3d<double>>& m_points;
  unsigned int* m_trials;
};

// The six start shifts of one search round around the seed.
std::vector<BaVec3d<double>> roundShifts(const BaVec3d<double>& seed, const BaVec3d<double>& half)
{
  const BaVec3d<double> d = seed - half;
  const double length = d.length();
  const BaVec3d<double> u =
      scaledTo(d.x != 0.0 ? BaVec3d<double>(-d.y, d.x, 0.0) : BaVec3d<double>(0.0, -d.z, d.y), length);
  const BaVec3d<double> w = scaledTo(d.cross(u), length);
  const BaVec3d<double> m = (u + d + w) * (1.0 / 3.0);
  const BaVec3d<double> v = scaledTo((u + d).cross(m) * 0.5, m.length());
  const BaVec3d<double> z = scaledTo(v.cross(m), m.length());
  return {u - half, w - half, seed, m - half, v - half, z - half};
}

// The orientation of one set of pairs: the best of many starts.
std::optional<Transformation> orientPairs(const Camera& camera, const std::vector<Pair>& pairs, unsigned int* trials,
                                          double& error)
{
  std::vector<BaVec3d<double>> rays;
  std::vector<BaVec3d<double>> points;
  for (const Pair& pair : pairs)
  {
    rays.push_back(cameraRay(camera, pair.ideal));
    points.push_back(pair.point);
  }
  BaVec3d<double> low = points.front();
  BaVec3d<double> high = points.front();
  for (const BaVec3d<double>& p : points)
  {
    low = BaVec3d<double>(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = BaVec3d<double>(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  const BaVec3d<double> half = (high - low) * 0.5;

  const StartSearch search(camera, rays, points, trials);
  StartResult best = search.tryShift(BaVec3d<double>(0.0, 0.0, 0.0));
  BaVec3d<double> seed(1.0, 1.0, 1.0);
  if (best.spread >= 0.0)
    seed = best.exterior.getTranslation();
  else
    best.spread = std::numeric_limits<double>::max();
  const StartResult opposite = search.tryShift(half * -1.0);
  if (opposite.spread > 0.0 && opposite.spread < best.spread)
    best = opposite;

  unsigned int withoutGain = 0;
  for (unsigned int round = 0; round < MAX_SEARCH_ROUNDS && withoutGain < MAX_ROUNDS_WITHOUT_GAIN; ++round)
  {
    std::optional<StartResult> roundBest;
    for (const BaVec3d<double>& shift : roundShifts(seed, half))
    {
      StartResult result = search.tryShift(shift);
      if (result.spread >= 0.0 && (!roundBest || result.spread < roundBest->spread))
        roundBest = result;
    }
    if (!roundBest)
      return std::nullopt;
    if (roundBest->spread < best.spread)
    {
      best = *roundBest;
      withoutGain = 0;
    }
    else
      ++withoutGain;
    const BaVec3d<double> next = roundBest->exterior.getTranslation();
    const bool done = settled(seed, next);
    seed = next;
    if (done)
      break;
  }

  const std::optional<double> mean = meanImageError(camera, rays, points, best.exterior);
  if (!mean)
    return std::nullopt;
  error = *mean;
  return best.exterior;
}

double orientAndWrite(const Camera& camera, const std::vector<Pair>& pairs, BaVec3d<double>& prjCenter,
                      BaVec3d<double>& angles, unsigned int* trials, Transformation* exterior = nullptr)
{
  double error = -1.0;
  const std::optional<Transformation> result = orientPairs(camera, pairs, trials, error);
  if (!result)
    return -1.0;
  prjCenter = result->getTranslation();
  angles = result->getAngles();
  if (exterior)
    *exterior = *result;
  return error;
}

template <class Point>
bool checkPointDistances(const Camera& camera, const std::vector<Point>& pixels)
{
  if (pixels.size() < 2)
    return false;
  const double diagonal = std::hypot(double(camera.getImageWidth()), double(camera.getImageHeight()));
  const auto distance = [&pixels](std::size_t a, std::size_t b) {
    return std::hypot(pixels[a].x - pixels[b].x, pixels[a].y - pixels[b].y);
  };
  std::size_t first = 0;
  std::size_t second = 1;
  double farthest = -1.0;
  for (std::size_t i = 0; i < pixels.size(); ++i)
    for (std::size_t j = i + 1; j < pixels.size(); ++j)
    {
      const double d = distance(i, j);
      if (d < Camera::MIN_DISTANCE * diagonal)
        return false;
      if (d >= farthest)
      {
        farthest = d;
        first = i;
        second = j;
      }
    }
  if (farthest < Camera::MAX_DISTANCE * diagonal)
    return false;
  for (std::size_t k = 0; k < pixels.size(); ++k)
    if (k != first && k != second && distance(k, first) + distance(k, second) > 1.2 * farthest)
      return true;
  return false;
}

std::vector<BaVec2d<double>> idealPixels(const std::vector<Pair>& pairs)
{
  std::vector<BaVec2d<double>> pixels;
  for (const Pair& pair : pairs)
    pixels.push_back(pair.ideal);
  return pixels;
}
} // namespace

bool Camera::checkDistances(const std::vector<BaVec2d<double>>& pixels) const
{
  return checkPointDistances(*this, pixels);
}

bool Camera::checkDistances(const std::vector<BaPoint2d<double>>& pixels) const
{
  return checkPointDistances(*this, pixels);
}

double Camera::resection(const std::vector<BaPoint2d<double>>& imagePoints,
                         const std::vector<BaPoint3d<double>>& objectPoints, BaVec3d<double>& prjCenter,
                         BaVec3d<double>& angles) const
{
  const std::vector<Pair> pairs = matchPairs(*this, imagePoints, objectPoints);
  if (pairs.size() < MIN_PAIRS)
    return -1.0;
  return orientAndWrite(*this, pairs, prjCenter, angles, nullptr);
}

double Camera::resection(const std::vector<BaPoint2d<double>>& imagePoints,
                         const std::vector<BaPoint3d<double>>& objectPoints, double maxError, bool,
                         BaVec3d<double>& prjCenter, BaVec3d<double>& angles, std::vector<int>& outliers,
                         unsigned int* trials) const
{
  outliers.clear();
  const std::vector<Pair> pairs = matchPairs(*this, imagePoints, objectPoints);
  const auto n = static_cast<unsigned int>(pairs.size());
  if (n < MIN_PAIRS)
    return -1.0;
  const auto count = [trials] {
    if (trials)
      ++*trials;
  };

  count();
  Transformation accepted;
  double value = orientAndWrite(*this, pairs, prjCenter, angles, trials, &accepted);
  if (!(value >= 0.0 && value < maxError))
  {
    const SearchEnd end =
        searchSubsets(n, MIN_PAIRS, n < FIRST_SEARCHED_FULL_SET, [&](const std::vector<unsigned int>& indices) {
          count();
          const std::vector<Pair> subset = pick(pairs, indices);
          if (!checkDistances(idealPixels(subset)))
            return false;
          value = orientAndWrite(*this, subset, prjCenter, angles, trials, &accepted);
          return value >= 0.0 && value < maxError;
        });
    if (end != SearchEnd::FOUND)
      return -1.0;
  }

  // The measured pairs hold ideal pixels: they are compared with the
  // distortion-free projection.
  std::vector<Pair> retained;
  for (const Pair& pair : pairs)
  {
    BaVec2d<double> position;
    bool inside = false;
    const BaVec3d<double> ray = cameraRay(*this, pair.ideal);
    if (idealImagePosition(*this, accepted, pair.point, position, &inside) && inside &&
        std::hypot(position.x - ray.x, position.y - ray.y) < 2.0 * maxError)
      retained.push_back(pair);
    else
      outliers.push_back(pair.id);
  }
  if (retained.size() < MIN_PAIRS || retained.size() < n / 2)
    return -1.0;
  if (outliers.empty())
    return value;
  count();
  const double refined = orientAndWrite(*this, retained, prjCenter, angles, trials);
  return refined < 0.0 || refined > maxError ? -1.0 : refined;
}

} // namespace Kyb::Cal
