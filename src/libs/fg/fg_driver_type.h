#pragma once

#include "fg_global.h"

#include <QString>
#include <cstdint>

namespace Kyb::FG
{
// The sensor device behind a port of the server.
enum DriverType_t : std::int32_t
{
  DEV_VEXO_OLD = 0,
  DEV_VEXO_NEW = 1,
  DEV_VEXO2 = 2,
  DEV_SERIAL_BOX = 3,
  DEV_T_BOX = 4,
  DEV_BRENN_GRAYCODE = 5,
  DEV_BRENN_GRAYCODE_SE = 6,
  DEV_BRENN_GRAYCODE_SE_HR = 7,
  DEV_BRENN_HETERODYNE = 8,
  DEV_TOLVIK_HETERODYNE = 9,
  DEV_TOLVIK_HETERODYNE_HR = 10,
  DEV_BRENN_HETERODYNE_SO4M = 11,
  DEV_SENSOR_CONTROLLER = 12,
  DEV_SENSOR_CONTROLLER_LIGHT = 13,
  DEV_NONE = 14
};

// The translated display name; "INVALID DEVICE TYPE!" for a value outside the enumeration.
KYBFGRABBER_EXPORT QString getDriverName(DriverType_t driverType);
// Whether the device runs trigger lists.
KYBFGRABBER_EXPORT bool isTriggerlistCapable(DriverType_t driverType);

} // namespace Kyb::FG
