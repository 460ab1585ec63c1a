#pragma once

#include "fg_global.h"

#include "BaPoint2d.h"
#include "BaVec2d.h"
#include "BaVec3d.h"
#include "math_transformation.h"

#include <QMetaType>
#include <array>
#include <cstdint>
#include <vector>

namespace Kyb::FG
{
// The records the server pushes with its real-time messages and that the
// online functions send or fetch, in their byte forms. Their field meanings
// are the server's; the client keeps positions and defaults.

// Why the server's reference-shutter adjustment failed; its values are the server's.
enum ShutterAdjustError_t : std::int32_t
{
};

// The sensor movement the server reports; the client only passes it on.
struct KYBFGRABBER_EXPORT MovementInformation
{
  static constexpr std::uint32_t SIZE = 56;
  std::array<char, SIZE> bytes{};
};

// The sensor position the server computed: two numbers, eight vectors, an
// opaque block and the sensor's transformation.
struct KYBFGRABBER_EXPORT SensorPosition
{
  static constexpr std::uint32_t SIZE = 360;

  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
  std::array<BaVec3d<double>, 8> vectors{};
  std::array<char, 32> opaque{};
  Transformation transformation; // the identity

  void toBytes(char* data) const;
  void fromBytes(const char* data);
};

// Parameters of the server's check of the calibration object's position.
struct KYBFGRABBER_EXPORT CalPositionParams
{
  static constexpr std::uint32_t SIZE = 40;

  std::int32_t objectType = 4;
  double parameter1 = 1.0;
  double nominalAngle = 0.0;
  double parameter2 = 1.5707963267948966;
  std::int32_t parameter3 = 0;
  std::int32_t parameter4 = 0;

  void toBytes(char* data) const;
};

// Result of the check of the calibration object's position.
struct KYBFGRABBER_EXPORT CalPositionInfo
{
  static constexpr std::uint32_t SIZE = 88;
  enum Status : std::int32_t
  {
    STATUS_DETERMINED = 1,
    STATUS_NOT_DETERMINED = 2,
    STATUS_TILT_NOT_DETERMINABLE = 3,
    STATUS_ANGLE_NOT_DETERMINABLE = 4
  };

  BaVec2d<double> center;
  std::int32_t centerStatus = 2;
  double angle = 0.0;
  double angleDifference = 0.0;
  std::int32_t angleStatus = 2;
  double distanceRatio = 1.0;
  std::int32_t distanceRatioStatus = 2;
  double tiltAngle1 = 0.0;
  double tiltAngle2 = 0.0;
  std::int32_t tiltStatus = 2;

  void toBytes(char* data) const;
  void fromBytes(const char* data);
};

// The angle minus the nominal angle, brought into [-pi, pi].
KYBFGRABBER_EXPORT double normalizedAngleDifference(double angle, double nominal);

// Checks the position of the calibration object from its marks in the image
// (and, when given, against a second set of marks); the second argument is unused.
KYBFGRABBER_EXPORT void checkCalObjectPosition(const CalPositionParams& params, int, int tiltParameter,
                                               const std::vector<BaPoint2d<double>>& points,
                                               const std::vector<BaPoint2d<double>>& secondPoints,
                                               CalPositionInfo* info);

// One marker of a tracker frame: its number, one image point per camera,
// three values and one opaque 8-byte value.
struct KYBFGRABBER_EXPORT NetTrackSignalMarker
{
  static constexpr std::int32_t MAX_CAMERAS = 2;

  std::int32_t id = 0;
  std::vector<BaVec2d<double>> imagePoints;
  std::array<double, 3> values{};
  std::array<char, 8> extra{};
};

} // namespace Kyb::FG

Q_DECLARE_METATYPE(Kyb::FG::MovementInformation)
Q_DECLARE_METATYPE(Kyb::FG::SensorPosition)
Q_DECLARE_METATYPE(Kyb::FG::CalPositionInfo)
Q_DECLARE_METATYPE(Kyb::FG::ShutterAdjustError_t)
