#pragma once

#include "kyb_os.h"

namespace Kyb::OSDetail
{
// Where the machine's facts are read; tests point these at a small tree.
struct KYB_EXPORT SystemFiles
{
  QString drm = QStringLiteral("/sys/class/drm");
  QString modules = QStringLiteral("/sys/module");
  QString blockDevices = QStringLiteral("/sys/block");
  QString mounts = QStringLiteral("/proc/self/mounts");
  QString labels = QStringLiteral("/dev/disk/by-label");
};

KYB_EXPORT bool graphicCardInfo(const SystemFiles& files, unsigned* memoryKiB, unsigned char* accelerationLevel,
                                QString* driverVersion, QString* adapterName);
KYB_EXPORT std::vector<OS::Medium> removableMedia(const SystemFiles& files);
} // namespace Kyb::OSDetail
