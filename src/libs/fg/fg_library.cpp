#include "fg_library.h"

#include "kyb_translator.h"

#include <algorithm>

namespace Kyb::FG
{
namespace
{
std::vector<DriverType_t>& checkedDrivers()
{
  static std::vector<DriverType_t> drivers;
  return drivers;
}
} // namespace

void InitLibrary(const std::vector<DriverType_t>& drivers)
{
  installTranslator("KybFGrabber");
  checkedDrivers() = drivers;
}

std::vector<DriverType_t> getCheckedDriver()
{
  return checkedDrivers();
}

bool needSerialPort()
{
  const std::vector<DriverType_t>& drivers = checkedDrivers();
  return std::any_of(drivers.begin(), drivers.end(),
                     [](DriverType_t driver) { return driver >= DEV_VEXO_OLD && driver <= DEV_SERIAL_BOX; });
}

} // namespace Kyb::FG
