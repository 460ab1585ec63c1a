#pragma once

#include "fg_global.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Kyb
{
namespace Cal
{
class Calibration;
class Sensor;
} // namespace Cal

namespace FG
{
class RefPointIdParameter;

constexpr std::uint32_t SENSOR_PARAMETER_RECORD_SIZE = 688;
constexpr std::uint32_t SENSOR_RECORD_SIZE = 984;
constexpr std::uint32_t SHUTTER_PARAMETER_RECORD_SIZE = 32;

// The sensor's calibration for the server's online functions: four doubles
// in the order c, a, b, d, then the first four cameras of the calibration
// with the orientation of their first image, then the flag.
KYBFGRABBER_EXPORT std::array<char, SENSOR_PARAMETER_RECORD_SIZE>
sensorParameterRecord(double a, double b, double c, double d, const Cal::Calibration& calibration, bool flag);
// The memory form of a two-camera sensor: validity, dimensions and per camera
// its calibration values, projection centre and angles. The places where the
// sending process kept its object references stay zero.
KYBFGRABBER_EXPORT std::array<char, SENSOR_RECORD_SIZE> sensorRecord(const Cal::Sensor& sensor);
// The count, all coordinates point by point, then all indices.
KYBFGRABBER_EXPORT std::vector<char> refPointBlock(const std::vector<BaPoint3d<double>>& points);
KYBFGRABBER_EXPORT std::vector<char> calRefPointBlock(std::uint32_t value,
                                                      const std::vector<BaPoint2d<double>>& points);
KYBFGRABBER_EXPORT std::vector<char> refPointIdParameterBlock(const std::vector<RefPointIdParameter>& parameters);
KYBFGRABBER_EXPORT std::array<char, SHUTTER_PARAMETER_RECORD_SIZE> shutterParameterRecord(double a, double b, double c,
                                                                                          double d);

} // namespace FG
} // namespace Kyb
