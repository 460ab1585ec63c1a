#pragma once

#include "fg_driver_type.h"
#include "fg_global.h"

#include <vector>

namespace Kyb::FG
{
// Installs the library's translations and keeps the sensor drivers the
// installation allows, replacing an earlier list.
KYBFGRABBER_EXPORT void InitLibrary(const std::vector<DriverType_t>& drivers);
KYBFGRABBER_EXPORT std::vector<DriverType_t> getCheckedDriver();
// True when an allowed driver talks over the serial port (types 0 to 3).
KYBFGRABBER_EXPORT bool needSerialPort();
} // namespace Kyb::FG
