#pragma once

#include "KybCALBase.h"

#include <QString>

namespace Kyb
{
namespace Cal
{
// Files.
KYBCALIBRATION_EXPORT bool loadCalibration(const QString& fileName, Calibration** calibration,
                                           Information** information, ErrorLog* log);
KYBCALIBRATION_EXPORT bool saveCalibration(const QString& fileName, const Calibration* calibration,
                                           const Information* information, ErrorLog* log);
} // namespace Cal
} // namespace Kyb
