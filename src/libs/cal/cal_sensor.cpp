// A small stand-alone copy of a calibrated one- or two-camera sensor.
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALInternalOrientation.h"
#include "KybCALIntersection.h"
#include "KybCALSensor.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <cmath>

namespace Kyb::Cal
{
namespace
{
constexpr std::uint32_t SENSOR_BLOCK_VERSION = 1;
constexpr std::uint32_t CAMERA_DATA_SIZE = InternalOrientation::FILE_SIZE + 8 + 4 * 4 + 6 * 8;
constexpr std::uint32_t SENSOR_BLOCK_SIZE = 1 + 2 * CAMERA_DATA_SIZE;

bool fail(ErrorLog* log, const char* text)
{
  *log << translate("CAL_err", text) << END_LOG;
  return false;
}

void writeVector(IO::OutStream* stream, const BaVec3d<double>& v)
{
  stream->writeDouble(v.x);
  stream->writeDouble(v.y);
  stream->writeDouble(v.z);
}

void readVector(IO::InStream* stream, BaVec3d<double>* v)
{
  stream->readDouble(&v->x);
  stream->readDouble(&v->y);
  stream->readDouble(&v->z);
}
} // namespace

// The vectors start at zero, the values a plane sensor uses, so that a sensor
// never set up still writes and copies defined bytes.
Sensor::Camera_t::Camera_t() : camera(nullptr), projectionCenter(0.0, 0.0, 0.0), angles(0.0, 0.0, 0.0) {}

Sensor::Camera_t::Camera_t(const Camera_t& other)
    : camera(other.camera, false),
      projectionCenter(other.projectionCenter),
      angles(other.angles)
{}

Sensor::Camera_t& Sensor::Camera_t::operator=(const Camera_t& other)
{
  camera.setOrientation(other.camera.getOrientation());
  camera.setR0(other.camera.getR0());
  camera.setImageSize(other.camera.getImageWidth(), other.camera.getImageHeight());
  camera.setHPOffset(other.camera.getHPXOffset(), other.camera.getHPYOffset());
  projectionCenter = other.projectionCenter;
  angles = other.angles;
  return *this;
}

Sensor::Sensor() = default;
Sensor::Sensor(const Sensor& other) = default;
Sensor& Sensor::operator=(const Sensor& other) = default;
Sensor::~Sensor() = default;

void Sensor::getData(const Camera* camera, Camera_t* target) const
{
  target->camera.setOrientation(camera->getOrientation());
  target->camera.setR0(camera->getR0());
  target->camera.setHPOffset(camera->getHPXOffset(), camera->getHPYOffset());
  target->camera.setImageSize(camera->getImageWidth(), camera->getImageHeight());
  const Image* first = *camera->getImageBegin();
  target->projectionCenter = first->getPrjCenter();
  target->angles = first->getAngles();
}

bool Sensor::initializeFromCalibration(const Calibration& calibration, ErrorLog* log)
{
  m_valid = false;
  if (calibration.numberOfCameras() == 0)
    return fail(log, "calibration must have at least one camera.");
  m_dimensions = calibration.numberOfCameras() == 1 ? PLANE : SPATIAL;
  auto camera = calibration.getCameraBegin();
  if ((*camera)->numberOfImages() == 0)
    return fail(log, "left camera must have at least one image.");
  getData(*camera, &m_left);
  if (m_dimensions == SPATIAL)
  {
    ++camera;
    if ((*camera)->numberOfImages() == 0)
      return fail(log, "right camera must have at least one image.");
    getData(*camera, &m_right);
  }
  m_valid = true;
  return true;
}

bool Sensor::initializeFor2D(std::uint32_t width, std::uint32_t height, ErrorLog*)
{
  m_valid = true;
  m_dimensions = PLANE;
  m_left.camera.setOrientation(InternalOrientation());
  m_left.camera.setR0(0.0);
  m_left.camera.setHPOffset(0, 0);
  m_left.camera.setImageSize(width, height);
  m_left.projectionCenter = BaVec3d<double>(0.0, 0.0, 0.0);
  m_left.angles = BaVec3d<double>(0.0, 0.0, 0.0);
  return true;
}

bool Sensor::resectLeftPoint(const BaVec3d<double>& point, BaVec2d<double>* out) const
{
  if (m_dimensions == PLANE)
  {
    *out = BaVec2d<double>(point.x, point.y);
    return true;
  }
  if (m_dimensions != SPATIAL)
    return false;
  return m_left.camera.computeImagePoint(m_left.projectionCenter, m_left.angles, point, *out);
}

bool Sensor::resectRightPoint(const BaVec3d<double>& point, BaVec2d<double>* out) const
{
  if (m_dimensions != SPATIAL)
    return false;
  return m_right.camera.computeImagePoint(m_right.projectionCenter, m_right.angles, point, *out);
}

std::vector<BaVec2d<double>> Sensor::computeLeftEpipolarLine(const BaVec2d<double>& imagePoint,
                                                             double maxPixelDistance) const
{
  return computeEpipolarLine(m_right, imagePoint, m_left, maxPixelDistance);
}

std::vector<BaVec2d<double>> Sensor::computeRightEpipolarLine(const BaVec2d<double>& imagePoint,
                                                              double maxPixelDistance) const
{
  return computeEpipolarLine(m_left, imagePoint, m_right, maxPixelDistance);
}

std::vector<BaVec2d<double>> Sensor::computeEpipolarLine(const Camera_t& pointCamera, const BaVec2d<double>& imagePoint,
                                                         const Camera_t& lineCamera, double maxPixelDistance) const
{
  std::vector<BaVec2d<double>> line;
  if (!m_valid || m_dimensions != SPATIAL)
    return line;
  const BaVec3d<double>& a = pointCamera.projectionCenter;
  const BaVec3d<double>& b = lineCamera.projectionCenter;
  const double base = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  pointCamera.camera.computeEpipolarLinePoints(a, pointCamera.angles, lineCamera.camera, b, lineCamera.angles,
                                               imagePoint, base, maxPixelDistance, line);
  return line;
}

bool Sensor::computePoint(const BaVec2d<double>& leftPoint, const BaVec2d<double>& rightPoint, BaVec3d<double>* out,
                          double* residual) const
{
  if (!m_valid)
    return false;
  if (m_dimensions == PLANE)
  {
    *out = BaVec3d<double>(leftPoint.x, leftPoint.y, 0.0);
    *residual = 0.0;
    return true;
  }
  if (m_dimensions != SPATIAL)
    return false;
  const BaVec2d<double> unchanged(1.0, 1.0);
  const std::vector<Intersection> observations = {
      Intersection(leftPoint, unchanged, m_left.projectionCenter, m_left.angles, &m_left.camera),
      Intersection(rightPoint, unchanged, m_right.projectionCenter, m_right.angles, &m_right.camera)};
  return Intersection::compute(observations, *out, *residual);
}

void Sensor::writeData(IO::OutStream* stream, const Camera_t* data) const
{
  data->camera.getOrientation().save(stream);
  stream->writeDouble(data->camera.getR0());
  stream->writeInt(data->camera.getHPXOffset());
  stream->writeInt(data->camera.getHPYOffset());
  stream->writeUInt(data->camera.getImageWidth());
  stream->writeUInt(data->camera.getImageHeight());
  writeVector(stream, data->projectionCenter);
  writeVector(stream, data->angles);
}

void Sensor::readData(IO::InStream* stream, Camera_t* data) const
{
  InternalOrientation orientation;
  orientation.load(stream);
  double r0 = 0.0;
  int hpx = 0, hpy = 0;
  unsigned int width = 0, height = 0;
  stream->readDouble(&r0);
  stream->readInt(&hpx);
  stream->readInt(&hpy);
  stream->readUInt(&width);
  stream->readUInt(&height);
  BaVec3d<double> centre, angles;
  readVector(stream, &centre);
  readVector(stream, &angles);
  data->camera.setOrientation(orientation);
  data->camera.setR0(r0);
  data->camera.setHPOffset(hpx, hpy);
  data->camera.setImageSize(width, height);
  data->projectionCenter = centre;
  data->angles = angles;
}

void Sensor::writeBlock(IO::OutStream* stream) const
{
  stream->beginBlock(SENSOR_BLOCK_SIZE, SENSOR_BLOCK_VERSION);
  stream->writeBool(m_valid);
  writeData(stream, &m_left);
  writeData(stream, &m_right);
  stream->endBlock();
}

void Sensor::readBlock(IO::InStream* stream)
{
  stream->openBlock();
  const std::uint32_t version = stream->getBlockVersion();
  if (version != SENSOR_BLOCK_VERSION)
  {
    stream->skipBlock();
    throw IO::StreamException(translate("CAL_err", "invalid sensor camera block version %1!").arg(version));
  }
  // Read into a copy first: a block that ends early leaves the sensor as it was.
  bool valid = false;
  Camera_t left(m_left);
  Camera_t right(m_right);
  stream->readBool(&valid);
  readData(stream, &left);
  readData(stream, &right);
  stream->closeBlock();
  m_valid = valid;
  m_left = left;
  m_right = right;
}

} // namespace Kyb::Cal
