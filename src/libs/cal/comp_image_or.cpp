// Exterior orientation of one image from its coded marks and the object points.
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALObjectPoint.h"

#include "kyb_error.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace Kyb::Cal
{
namespace
{
// Auxiliary points lie this many mark radii along the code direction.
constexpr double CODE_DISTANCE = 10.3;
constexpr int MIN_ID_OFFSET = 499;
constexpr std::size_t MIN_RESECTION_POINTS = 6;

bool usesObjectPoint(const Camera& camera, const ObjectPoint& point)
{
  return !camera.isFeature() || point.isFeatureFixed();
}

// Where the code direction of a mark points in the image: 10.3 radii along
// the angle bcAngle on the mark's ellipse.
BaVec2d<double> codePixel(const ImagePoint& point)
{
  const double beta = point.bcAngle;
  const double x = CODE_DISTANCE * point.bigRadius * std::cos(beta);
  const double y = CODE_DISTANCE * point.smallRadius * std::sin(beta);
  const double c = std::cos(double(point.angle));
  const double s = std::sin(double(point.angle));
  return point.position + BaVec2d<double>(x * c - y * s, x * s + y * c);
}

struct ResectionPoints
{
  std::vector<BaPoint2d<double>> pixels;
  std::vector<BaPoint3d<double>> positions;
};

ResectionPoints collectPoints(const Image& image, const Calibration& calibration)
{
  ResectionPoints points;
  std::vector<const ObjectPoint*> objectPoints;
  int offset = MIN_ID_OFFSET;
  for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
  {
    if (it->second.type != ImagePoint::CODED || it->second.blocked)
      continue;
    points.pixels.emplace_back(it->second.position.x, it->second.position.y, it->first);
    offset = std::max(offset, it->first);
    const ObjectPoint* point = calibration.getObjectPointP(it->first);
    if (point && usesObjectPoint(*image.getCamera(), *point))
    {
      points.positions.emplace_back(point->position.x, point->position.y, point->position.z, it->first);
      objectPoints.push_back(point);
    }
  }
  if (points.pixels.empty() || points.positions.size() >= MIN_RESECTION_POINTS)
    return points;

  // Too few points for a resection: the code directions of the marks add
  // one point each.
  ++offset;
  const std::size_t marks = points.pixels.size();
  for (std::size_t i = 0; i < marks; ++i)
  {
    const int id = points.pixels[i].index;
    const ImagePoint& mark = image.getPoint(id);
    if (mark.bcAngle >= 0.0f)
    {
      const BaVec2d<double> pixel = codePixel(mark);
      points.pixels.emplace_back(pixel.x, pixel.y, id + offset);
    }
  }
  const std::size_t positions = points.positions.size();
  for (std::size_t i = 0; i < positions; ++i)
  {
    const ObjectPoint& point = *objectPoints[i];
    BaVec3d<double> direction;
    if (!point.getBCOrientation(&direction))
      continue;
    const BaVec3d<double> position = point.position + direction * (CODE_DISTANCE * point.getRadius());
    points.positions.emplace_back(position.x, position.y, position.z, points.positions[i].index + offset);
  }
  return points;
}
// Runs the resection and, on success, takes its orientation and blocks the
// points it rejects.
double applyResection(Image& image, const std::vector<BaPoint2d<double>>& imagePoints,
                      const std::vector<BaPoint3d<double>>& objectPoints, double maxError, bool flag,
                      std::vector<int>& rejected)
{
  BaVec3d<double> prjCenter;
  BaVec3d<double> angles;
  const double result =
      image.getCamera()->resection(imagePoints, objectPoints, maxError, flag, prjCenter, angles, rejected, nullptr);
  if (result < 0.0)
    return result;
  image.setPrjCenter(prjCenter);
  image.setAngles(angles);
  image.setPrjCenterError(BaVec3d<double>());
  image.setAnglesError(BaVec3d<double>());
  image.setOriented(true);
  for (int id : rejected)
    if (ImagePoint* point = image.getPointP(id))
      point->blocked = true;
  return result;
}

} // namespace

double Image::resect(double maxError, bool flag)
{
  const Calibration* calibration = getCalibration();
  if (!calibration)
    KYB_PROG_ERROR("This image doesn't belong to a Calibration");
  if (calibration->numberOfObjectPoints() == 0 || m_points.empty())
    return -1.0;
  checkPoints();
  const ResectionPoints points = collectPoints(*this, *calibration);
  if (points.pixels.empty())
    return -1.0;

  std::vector<int> rejected;
  const double result = applyResection(*this, points.pixels, points.positions, maxError, flag, rejected);
  if (result < 0.0)
    return result;
  const std::set<int> rejectedIds(rejected.begin(), rejected.end());
  for (const BaPoint2d<double>& pixel : points.pixels)
    if (ImagePoint* point = getPointP(pixel.index); point && !rejectedIds.count(pixel.index))
      point->outlier = false;
  return result;
}

double Image::resectFeature(const std::vector<BaPoint2d<double>>& imagePoints,
                            const std::vector<BaPoint3d<double>>& objectPoints, double maxError, bool flag)
{
  if (!getCalibration())
    KYB_PROG_ERROR("This image doesn't belong to a Calibration");
  if (!m_camera->isFeature())
    KYB_PROG_ERROR("this function is only for images from feature cameras");
  std::vector<int> rejected;
  return applyResection(*this, imagePoints, objectPoints, maxError, flag, rejected);
}

} // namespace Kyb::Cal
