#pragma once

#include "fg_driver_type.h"
#include "fg_global.h"

#include "kyb_time.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

namespace Kyb::FG
{
class Info;

constexpr std::uint32_t ANALYZE_HARDWARE_REQUEST_SIZE = 8268;
constexpr std::uint32_t ANALYZE_HARDWARE_RESULT_SIZE = 1196;
constexpr std::uint32_t INIT_REQUEST_SIZE = 11824;
constexpr std::uint32_t INIT_RESULT_SIZE = 34928;

// The request of the hardware analysis: the first 16 drivers of the list, the
// texts in the field order 1, 3, 4, 2, the flag and the value.
KYBFGRABBER_EXPORT std::vector<char> analyzeHardwareRequest(const std::vector<DriverType_t>& drivers, bool flag,
                                                            std::uint32_t value, const QString& text1,
                                                            const QString& text2, const QString& text3,
                                                            const QString& text4);
// Fills info from the server's hardware report; false, with info partly
// filled, when the server reports a board its type cannot have.
KYBFGRABBER_EXPORT bool takeHardwareReport(const std::vector<char>& result, Info* info);

// What the initialisation sends; the pass-through values are the server's.
struct InitRequest
{
  bool p1 = false;
  std::uint32_t p2 = 0;
  QString p4;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cameras; // board, camera
  std::int32_t fgCameraType = 0;
  std::uint32_t serialPort = 0;
  DriverType_t driverType = DEV_NONE;
  QString p8, p9, p10, p11;
  bool p12 = false;
  bool setRowsAndCols = false;
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  std::int32_t frameMode = 0;
};
KYBFGRABBER_EXPORT std::vector<char> initRequest(const InitRequest& request);

// What the server reports at the initialisation.
struct InitResult
{
  bool retroLight = false;
  bool laser = false;
  bool fp = false;
  bool brennDevice = false;
  bool brennCameras = false;
  double lightFactor = 0.0;
  double lightFactor50 = 0.0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerPixel = 0;
  bool shutterAvailable = false;
  std::int32_t frameMode = 0;
  Time minShutter, maxShutter, extendedMaxShutter, defaultShutter;
  bool externalTrigger = false;
  bool autoSnapByCounter = false;
  bool fastSnap = false;
  bool ringBuffer = false;
  bool sequenceMode = false;
  bool versionMismatch = false;
  std::uint32_t requestedVersion = 0;
  std::uint32_t deviceVersion = 0;
  std::uint32_t adChannels = 0;
  bool identifiersValid = false;
  // One per requested camera; the record holds 16, further cameras get empty texts.
  QStringList cameraIdentifiers;
  QString sensorIdentifier;
  bool loadOrSaveServer = false;
};
KYBFGRABBER_EXPORT InitResult takeInitResult(const std::vector<char>& result, std::size_t numberOfCameras);

} // namespace Kyb::FG
