#include "fg_online_sensor.h"

#include "KybCALImage.h"
#include "KybCalibration.h"
#include "fg_bytes.h"
#include "fg_ref_point_id.h"
#include "kyb_error.h"

#include <algorithm>
#include <limits>

namespace Kyb::FG
{
namespace
{
constexpr std::uint32_t maxSensorCameras = 4;
// Offsets of the per-camera arrays of the sensor parameter record.
constexpr std::size_t cameraCountAt = 32;
constexpr std::size_t orientationAt = 40;
constexpr std::size_t accuracyAt = 360;
constexpr std::size_t r0At = 424;
constexpr std::size_t hpxAt = 456;
constexpr std::size_t hpyAt = 472;
constexpr std::size_t anglesAt = 488;
constexpr std::size_t prjCenterAt = 584;
constexpr std::size_t flagAt = 680;

char* putOrientation(char* at, const Cal::InternalOrientation& io)
{
  for (double value : {io.c, io.x0, io.y0, io.a1, io.a2, io.a3, io.b1, io.b2, io.e1, io.e2})
    at = putValue(at, value);
  return at;
}

char* putVec3d(char* at, const BaVec3d<double>& v)
{
  return putValue(putValue(putValue(at, v.x), v.y), v.z);
}

std::uint32_t checkedCount(std::size_t count)
{
  if (count > std::numeric_limits<std::int32_t>::max() / 28)
    KYB_PROG_ERROR("Too many reference points!");
  return static_cast<std::uint32_t>(count);
}

// Coordinates of all points first, then their indices.
template <typename Point, typename PutCoordinates>
char* putPoints(char* at, const std::vector<Point>& points, PutCoordinates putCoordinates)
{
  for (const Point& point : points)
    at = putCoordinates(at, point);
  for (const Point& point : points)
    at = putValue(at, static_cast<std::int32_t>(point.getIndex()));
  return at;
}
} // namespace

std::array<char, SENSOR_PARAMETER_RECORD_SIZE> sensorParameterRecord(double a, double b, double c, double d,
                                                                     const Cal::Calibration& calibration, bool flag)
{
  std::array<char, SENSOR_PARAMETER_RECORD_SIZE> record{};
  putValue(putValue(putValue(putValue(record.data(), c), a), b), d);
  const std::uint32_t cameras = std::min(calibration.numberOfCameras(), maxSensorCameras);
  putValue(record.data() + cameraCountAt, cameras);
  auto camera = calibration.getCameraBegin();
  for (std::uint32_t slot = 0; slot < cameras; ++slot, ++camera)
  {
    const Cal::Camera& cam = **camera;
    putOrientation(record.data() + orientationAt + 80 * slot, cam.getOrientation());
    putValue(putValue(record.data() + accuracyAt + 16 * slot, cam.getStdAccuracy().x), cam.getStdAccuracy().y);
    putValue(record.data() + r0At + 8 * slot, cam.getR0());
    putValue(record.data() + hpxAt + 4 * slot, static_cast<std::int32_t>(cam.getHPXOffset()));
    putValue(record.data() + hpyAt + 4 * slot, static_cast<std::int32_t>(cam.getHPYOffset()));
    // A camera without images leaves its exterior orientation zero.
    if (cam.getImageBegin() != cam.getImageEnd())
    {
      const Cal::Image& image = **cam.getImageBegin();
      putVec3d(record.data() + anglesAt + 24 * slot, image.getAngles());
      putVec3d(record.data() + prjCenterAt + 24 * slot, image.getPrjCenter());
    }
  }
  putValue(record.data() + flagAt, flag);
  return record;
}

std::vector<char> refPointBlock(const std::vector<BaPoint3d<double>>& points)
{
  const std::uint32_t count = checkedCount(points.size());
  std::vector<char> block(4 + 28 * std::size_t{count});
  putPoints(putValue(block.data(), static_cast<std::int32_t>(count)), points,
            [](char* at, const BaPoint3d<double>& p) { return putValue(putValue(putValue(at, p.x), p.y), p.z); });
  return block;
}

std::vector<char> calRefPointBlock(std::uint32_t value, const std::vector<BaPoint2d<double>>& points)
{
  const std::uint32_t count = checkedCount(points.size());
  std::vector<char> block(8 + 20 * std::size_t{count});
  putPoints(putValue(putValue(block.data(), value), count), points,
            [](char* at, const BaPoint2d<double>& p) { return putValue(putValue(at, p.x), p.y); });
  return block;
}

std::vector<char> refPointIdParameterBlock(const std::vector<RefPointIdParameter>& parameters)
{
  std::size_t size = 4;
  for (const RefPointIdParameter& parameter : parameters)
    size += parameter.getNetworkSize();
  std::vector<char> block(size);
  char* at = putValue(block.data(), checkedCount(parameters.size()));
  for (const RefPointIdParameter& parameter : parameters)
    at = parameter.serialize(at);
  return block;
}

std::array<char, SHUTTER_PARAMETER_RECORD_SIZE> shutterParameterRecord(double a, double b, double c, double d)
{
  std::array<char, SHUTTER_PARAMETER_RECORD_SIZE> record{};
  putValue(putValue(putValue(putValue(record.data(), a), b), c), d);
  return record;
}

} // namespace Kyb::FG
