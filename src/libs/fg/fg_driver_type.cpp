#include "fg_driver_type.h"

#include "kyb_translator.h"

#include <QtGlobal>
#include <iterator>

namespace Kyb::FG
{
namespace
{
constexpr const char* driverNames[] = {
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. Vexo_old not longer supported"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. Vexo_new not longer supported"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. Vexo2"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. serial box"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. t box"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. brenn graycode"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. brenn graycode single eye"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. brenn graycode high resolution single eye"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. brenn heterodyne"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. tolvik heterodyne"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. tolvik heterodyne high resolution"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "dev. brenn heterodyne so 4m"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "sensor controller"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "sensor controller light"),
    QT_TRANSLATE_NOOP("FG_DriverNames", "no device")};
static_assert(std::size(driverNames) == DEV_NONE + 1);
} // namespace

QString getDriverName(DriverType_t driverType)
{
  if (driverType < 0 || driverType > DEV_NONE)
    return QStringLiteral("INVALID DEVICE TYPE!");
  return translate("FG_DriverNames", driverNames[driverType]);
}

bool isTriggerlistCapable(DriverType_t driverType)
{
  return driverType == DEV_T_BOX || driverType == DEV_SENSOR_CONTROLLER;
}

} // namespace Kyb::FG
