#include "cal_synthetic_block.h"

#include "KybCALImage.h"
#include "math_transformation.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace Kyb::Cal::TestSupport
{
namespace
{
constexpr double DEG = std::numbers::pi / 180.0;
constexpr unsigned int IMAGE_WIDTH = 4096;
constexpr unsigned int IMAGE_HEIGHT = 3072;
constexpr double BORDER = 5.0;
constexpr double SPHERE_RADIUS = 2000.0;
constexpr double MIN_ELEVATION = 25.0 * DEG;
constexpr double MAX_ELEVATION = 75.0 * DEG;
constexpr double MAX_INCIDENCE = 70.0 * DEG;
constexpr int FIRST_UNCODED_ID = 100001;
const BaVec3d<double> BOX_SIZE{1000.0, 1000.0, 300.0};
const BaVec3d<double> BOX_CENTRE = BOX_SIZE * 0.5;

// Uniform and Gaussian numbers from a fixed generator, computed here so that
// they do not depend on the standard library's distributions.
class Random
{
public:
  explicit Random(std::uint32_t seed) : m_engine(seed) {}

  double uniform(double low, double high) { return low + (high - low) * unit(); }

  double gaussian(double sigma)
  {
    const double u1 = 1.0 - unit(); // (0, 1]
    const double u2 = unit();
    return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
  }

  BaVec3d<double> gaussian3(double sigma) { return {gaussian(sigma), gaussian(sigma), gaussian(sigma)}; }

private:
  double unit() { return m_engine() / 4294967296.0; } // [0, 1)

  std::mt19937 m_engine;
};

BaVec3d<double> unit(BaVec3d<double> v)
{
  v.setLength(1.0);
  return v;
}

struct Observation
{
  BaVec2d<double> pixel;
  float bigRadius;
  float smallRadius;
  float angle;
};

// The ellipse of a circular mark of the given radius lying in the plane
// normal to `normal`, from the linearised projection at its centre.
void markEllipse(const Camera& camera, const Transformation& exterior, const BaVec3d<double>& point,
                 const BaVec3d<double>& normal, double radius, const BaVec2d<double>& centre, Observation& observation)
{
  const double step = 0.01;
  const BaVec3d<double> first = unit(normal.getOrthogonal());
  const BaVec3d<double> second = normal.cross(first);
  BaVec2d<double> a, b;
  camera.computeImagePointUnchecked(exterior, point + first * step, a);
  camera.computeImagePointUnchecked(exterior, point + second * step, b);
  const BaVec2d<double> ja = (a - centre) / step;
  const BaVec2d<double> jb = (b - centre) / step;
  // Semi-axes are radius times the singular values of J = [ja jb]: eigen of J*J^T.
  const double sxx = ja.x * ja.x + jb.x * jb.x;
  const double syy = ja.y * ja.y + jb.y * jb.y;
  const double sxy = ja.x * ja.y + jb.x * jb.y;
  const double mean = 0.5 * (sxx + syy);
  const double spread = std::hypot(0.5 * (sxx - syy), sxy);
  observation.bigRadius = float(radius * std::sqrt(mean + spread));
  observation.smallRadius = float(radius * std::sqrt(std::max(0.0, mean - spread)));
  observation.angle = float(0.5 * std::atan2(2.0 * sxy, sxx - syy));
}

// The observation of a point in an image, or false when it is not seen.
bool observe(const Camera& camera, const Transformation& exterior, const BaVec3d<double>& centre,
             const BaVec3d<double>& point, const BlockOptions& options, Observation& observation)
{
  if (exterior.rotateVector(point - centre).z >= 0.0)
    return false;
  if ((centre - point).angle(options.markNormal) >= MAX_INCIDENCE)
    return false;
  BaVec2d<double> pixel;
  if (!camera.computeImagePoint(exterior, point, pixel))
    return false;
  if (pixel.x < BORDER || pixel.y < BORDER || pixel.x > IMAGE_WIDTH - BORDER || pixel.y > IMAGE_HEIGHT - BORDER)
    return false;
  observation.pixel = pixel;
  markEllipse(camera, exterior, point, unit(options.markNormal), options.markRadius, pixel, observation);
  return true;
}

BaVec3d<double> hemispherePosition(unsigned int index, unsigned int count)
{
  const double goldenAngle = std::numbers::pi * (3.0 - std::sqrt(5.0));
  const double elevation = MIN_ELEVATION + (MAX_ELEVATION - MIN_ELEVATION) * (index + 0.5) / count;
  const double azimuth = index * goldenAngle;
  return BOX_CENTRE + BaVec3d<double>(std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth),
                                      std::sin(elevation)) *
                          SPHERE_RADIUS;
}

// Six well spread points for the 3-2-1 definition: the nearest points to three
// corners of the floor (plane), to two points along x (line) and to a
// corner of the top (single point).
std::vector<int> datumPoints(const std::map<int, BaVec3d<double>>& points, int lastCodedId)
{
  const BaVec3d<double> targets[] = {{0, 0, 0},     {1000, 0, 0},     {500, 1000, 0},
                                     {0, 500, 150}, {1000, 500, 150}, {1000, 1000, 300}};
  std::vector<int> chosen;
  for (const BaVec3d<double>& target : targets)
  {
    int best = 0;
    double bestDistance = HUGE_VAL;
    for (const auto& [id, position] : points)
    {
      if (id > lastCodedId || std::find(chosen.begin(), chosen.end(), id) != chosen.end())
        continue;
      const double distance = (position - target).length();
      if (distance < bestDistance)
        bestDistance = distance, best = id;
    }
    chosen.push_back(best);
  }
  return chosen;
}

void addDatum(Calibration& calibration, const std::map<int, BaVec3d<double>>& points, int lastCodedId)
{
  const std::vector<int> ids = datumPoints(points, lastCodedId);
  CoordSystem321 cs;
  cs.mode = 0; // plane -> Z, line -> Y, point -> X
  for (unsigned int i = 0; i < CoordSystem321::NUMBER_OF_ENTRIES; ++i)
  {
    const BaVec3d<double>& p = points.at(ids[i]);
    cs.entries[i].pointId = ids[i];
    cs.entries[i].nominal = i < 3 ? p.z : i < 5 ? p.y : p.x;
  }
  CoordSystem system;
  system.setType(CoordSystem::TYPE_321);
  system.setCoordinateSystem321(cs);
  calibration.setCoordinateSystem(system);

  // Scale bars across the box.
  const std::pair<int, int> bars[] = {{ids[0], ids[5]}, {ids[1], ids[3]}};
  unsigned int n = 0;
  for (const auto& [a, b] : bars)
  {
    const double length = (points.at(a) - points.at(b)).length();
    calibration.addScaleBar(new ScaleBar(QStringLiteral("bar %1").arg(++n), a, b, length, 1.0, 0.0,
                                         calibration.getMeasurementTemperature()));
  }
}

InternalOrientation idealOrientation()
{
  InternalOrientation io;
  io.c = cameraOrientation().c;
  return io;
}
} // namespace

InternalOrientation cameraOrientation()
{
  InternalOrientation io;
  io.c = 3500.0;
  io.a1 = -3e-9;
  io.a2 = 1e-16;
  io.b1 = 2e-8;
  io.e1 = 1e-5;
  return io;
}

BaVec3d<double> lookAtAngles(const BaVec3d<double>& centre, const BaVec3d<double>& target, double roll)
{
  // Camera axes in world coordinates: z points backwards, y up in the image.
  const BaVec3d<double> z = unit(centre - target);
  BaVec3d<double> up(0.0, 0.0, 1.0);
  if (up.cross(z).length() < 1e-9)
    up = {0.0, 1.0, 0.0};
  const BaVec3d<double> y0 = unit(up - z * up.dot(z));
  const BaVec3d<double> x0 = y0.cross(z);
  const BaVec3d<double> x = x0 * std::cos(roll) + y0 * std::sin(roll);
  const BaVec3d<double> y = y0 * std::cos(roll) - x0 * std::sin(roll);
  const double matrix[4][4] = {{x.x, x.y, x.z, 0.0}, {y.x, y.y, y.z, 0.0}, {z.x, z.y, z.z, 0.0}, {0, 0, 0, 1}};
  return Transformation(matrix).getAngles();
}

const ImageTruth& BlockTruth::image(const ImageKey& key) const
{
  for (const ImageTruth& image : images)
    if (image.key == key)
      return image;
  throw std::out_of_range("no such image in the block");
}

SyntheticBlock::SyntheticBlock(const BlockOptions& options)
    : m_options(options),
      m_calibration(std::make_unique<Calibration>(QStringLiteral("synthetic.cal")))
{
  if (options.cameras < 1 || options.cameras > 2)
    throw std::invalid_argument("a synthetic block has one or two cameras");
  Random random(options.seed);

  const int lastCodedId = options.firstPointId + int(options.points) - 1;
  for (unsigned int i = 0; i < options.points; ++i)
    m_truth.points[options.firstPointId + int(i)] = {random.uniform(0.0, BOX_SIZE.x), random.uniform(0.0, BOX_SIZE.y),
                                                     random.uniform(0.0, BOX_SIZE.z)};
  for (unsigned int i = 0; i < options.uncodedPoints; ++i)
    m_truth.points[FIRST_UNCODED_ID + int(i)] = {random.uniform(0.0, BOX_SIZE.x), random.uniform(0.0, BOX_SIZE.y),
                                                 random.uniform(0.0, BOX_SIZE.z)};

  std::vector<Camera*> cameras;
  for (unsigned int i = 0; i < options.cameras; ++i)
  {
    auto* camera = new Camera(m_calibration.get());
    camera->setName(QStringLiteral("camera %1").arg(i + 1));
    camera->setImageSize(IMAGE_WIDTH, IMAGE_HEIGHT);
    camera->setR0(BLOCK_R0);
    camera->setOrientation(cameraOrientation());
    camera->setOrientationDefault(cameraOrientation());
    m_truth.cameras[m_calibration->getCameraId(camera)] = cameraOrientation();
    cameras.push_back(camera);
  }

  for (unsigned int k = 0; k < options.images; ++k)
  {
    Camera* camera = cameras[k % cameras.size()];
    const BaVec3d<double> centre = hemispherePosition(k, options.images);
    const double roll = ((k / cameras.size()) % 4) * 90.0 * DEG;
    const BaVec3d<double> angles = lookAtAngles(centre, BOX_CENTRE, roll);
    auto* image = new Image(camera, centre, angles, false);
    image->setOriented(options.oriented);
    const ImageKey key{m_calibration->getCameraId(camera), camera->getImageId(image)};
    m_truth.images.push_back({key, centre, angles});

    const Transformation exterior(centre, angles, 1.0);
    int nextUncoded = -1;
    for (const auto& [id, position] : m_truth.points)
    {
      Observation seen;
      if (!observe(*camera, exterior, centre, position, options, seen))
        continue;
      const bool coded = id <= lastCodedId;
      const int pointId = coded ? id : nextUncoded--;
      m_truth.pixels[{key, pointId}] = seen.pixel;
      if (!coded)
        m_truth.uncodedIds[{key, pointId}] = id;
      BaVec2d<double> measured =
          seen.pixel + BaVec2d<double>(random.gaussian(options.noise), random.gaussian(options.noise));
      if (random.uniform(0.0, 1.0) < options.grossErrorFraction)
      {
        const double direction = random.uniform(0.0, 2.0 * std::numbers::pi);
        measured += BaVec2d<double>(std::cos(direction), std::sin(direction)) * random.uniform(5.0, 20.0);
        m_truth.grossErrors.insert({key, pointId});
      }
      image->createPoint(pointId, ImagePoint(coded ? ImagePoint::CODED : ImagePoint::UNCODED_UNIDENTIFIED, measured,
                                             BaVec2d<double>(1.0, 1.0), false, false, seen.bigRadius, seen.smallRadius,
                                             seen.angle));
    }
    if (options.perturbStartValues)
    {
      image->setPrjCenter(centre + random.gaussian3(10.0));
      image->setAngles(angles + random.gaussian3(0.5 * DEG));
    }
  }

  if (options.withObjectPoints)
    for (int id = options.firstPointId; id <= lastCodedId; ++id)
    {
      const BaVec3d<double> start =
          m_truth.points[id] + (options.perturbStartValues ? random.gaussian3(2.0) : BaVec3d<double>(0.0, 0.0, 0.0));
      m_calibration->createObjectPoint(start, false, id).setType(ObjectPoint::CODED_POINT);
    }

  if (options.perturbInteriorOrientation)
    for (Camera* camera : cameras)
      camera->setOrientation(idealOrientation());

  if (options.datum321)
    addDatum(*m_calibration, m_truth.points, lastCodedId);
}

SyntheticBlock::~SyntheticBlock() = default;

Image& SyntheticBlock::image(const ImageKey& key)
{
  Image* image = m_calibration->getCameraById(key.first)->getImageById(key.second);
  if (!image)
    throw std::out_of_range("no such image in the block");
  return *image;
}

double SyntheticBlock::maxPointError() const
{
  double largest = 0.0;
  for (const auto& [id, point] : m_calibration->getObjectPointContainer())
  {
    const auto truth = m_truth.points.find(id);
    if (truth != m_truth.points.end())
      largest = std::max(largest, (point.position - truth->second).length());
  }
  return largest;
}

} // namespace Kyb::Cal::TestSupport
