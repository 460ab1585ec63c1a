#include "fg_online_records.h"

#include "fg_bytes.h"

#include "KybCalibration.h"

#include <cmath>
#include <cstring>

namespace Kyb::FG
{
namespace
{
// The transformation's memory form: its 16 values row after row.
char* putTransformation(char* data, const Transformation& transformation)
{
  for (unsigned int k = 0; k < 16; ++k)
    data = putValue(data, transformation.getMatrix(k % 4, k / 4));
  return data;
}

const char* takeTransformation(const char* data, Transformation* transformation)
{
  double matrix[4][4];
  for (unsigned int k = 0; k < 16; ++k)
    data = takeValue(data, &matrix[k / 4][k % 4]);
  *transformation = Transformation(matrix);
  return data;
}
} // namespace

void SensorPosition::toBytes(char* data) const
{
  data = putValue(data, value1);
  data = putValue(data, value2);
  for (const BaVec3d<double>& vector : vectors)
    for (double component : {vector.x, vector.y, vector.z})
      data = putValue(data, component);
  std::memcpy(data, opaque.data(), opaque.size());
  putTransformation(data + opaque.size(), transformation);
}

void SensorPosition::fromBytes(const char* data)
{
  data = takeValue(data, &value1);
  data = takeValue(data, &value2);
  for (BaVec3d<double>& vector : vectors)
  {
    data = takeValue(data, &vector.x);
    data = takeValue(data, &vector.y);
    data = takeValue(data, &vector.z);
  }
  std::memcpy(opaque.data(), data, opaque.size());
  takeTransformation(data + opaque.size(), &transformation);
}

void CalPositionParams::toBytes(char* data) const
{
  std::memset(data, 0, SIZE);
  putValue(data, objectType);
  putValue(data + 8, parameter1);
  putValue(data + 16, nominalAngle);
  putValue(data + 24, parameter2);
  putValue(data + 32, parameter3);
  putValue(data + 36, parameter4);
}

void CalPositionInfo::toBytes(char* data) const
{
  std::memset(data, 0, SIZE);
  putValue(data, center.x);
  putValue(data + 8, center.y);
  putValue(data + 16, centerStatus);
  putValue(data + 24, angle);
  putValue(data + 32, angleDifference);
  putValue(data + 40, angleStatus);
  putValue(data + 48, distanceRatio);
  putValue(data + 56, distanceRatioStatus);
  putValue(data + 64, tiltAngle1);
  putValue(data + 72, tiltAngle2);
  putValue(data + 80, tiltStatus);
}

void CalPositionInfo::fromBytes(const char* data)
{
  takeValue(data, &center.x);
  takeValue(data + 8, &center.y);
  takeValue(data + 16, &centerStatus);
  takeValue(data + 24, &angle);
  takeValue(data + 32, &angleDifference);
  takeValue(data + 40, &angleStatus);
  takeValue(data + 48, &distanceRatio);
  takeValue(data + 56, &distanceRatioStatus);
  takeValue(data + 64, &tiltAngle1);
  takeValue(data + 72, &tiltAngle2);
  takeValue(data + 80, &tiltStatus);
}

double normalizedAngleDifference(double angle, double nominal)
{
  double difference = angle - nominal;
  while (difference < -M_PI)
    difference += 2.0 * M_PI;
  while (difference > M_PI)
    difference -= 2.0 * M_PI;
  return difference;
}

void checkCalObjectPosition(const CalPositionParams& params, int, int tiltParameter,
                            const std::vector<BaPoint2d<double>>& points,
                            const std::vector<BaPoint2d<double>>& secondPoints, CalPositionInfo* info)
{
  using Cal::CalObject;
  const auto type = Cal::Object_t(params.objectType);
  info->centerStatus = info->angleStatus = info->distanceRatioStatus = info->tiltStatus =
      CalPositionInfo::STATUS_NOT_DETERMINED;
  // The checks know only the real objects; the default type (4) is none of them.
  if (params.objectType < 0 || params.objectType > std::int32_t(Cal::OBJ_CROSS2))
    return;
  if (CalObject::getObjectCenter(type, points, &info->center) == CalObject::POS_OK)
    info->centerStatus = CalPositionInfo::STATUS_DETERMINED;
  const CalObject::PosError_t angle = CalObject::getObjectAngle(type, points, &info->angle);
  if (angle == CalObject::POS_OK)
  {
    info->angleStatus = CalPositionInfo::STATUS_DETERMINED;
    info->angleDifference = normalizedAngleDifference(info->angle, params.nominalAngle);
  }
  else if (angle == CalObject::POS_AXES_DISAGREE)
  {
    info->angleStatus = CalPositionInfo::STATUS_ANGLE_NOT_DETERMINABLE;
    info->angleDifference = 0.0;
  }
  if (secondPoints.empty())
  {
    info->distanceRatio = 1.0;
    info->distanceRatioStatus = CalPositionInfo::STATUS_DETERMINED;
  }
  else if (CalObject::getDistanceRatio(type, points, secondPoints, &info->distanceRatio) == CalObject::POS_OK)
    info->distanceRatioStatus = CalPositionInfo::STATUS_DETERMINED;
  const CalObject::PosError_t tilt =
      CalObject::getTiltAngles(type, points, tiltParameter, &info->tiltAngle1, &info->tiltAngle2);
  if (tilt == CalObject::POS_OK)
    info->tiltStatus = CalPositionInfo::STATUS_DETERMINED;
  else if (tilt == CalObject::POS_NO_QUADS)
    info->tiltStatus = CalPositionInfo::STATUS_TILT_NOT_DETERMINABLE;
}

} // namespace Kyb::FG
