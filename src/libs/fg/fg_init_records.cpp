#include "fg_init_records.h"

#include "fg_bytes.h"
#include "fg_info.h"
#include "fg_text_field.h"
#include "kyb_error.h"

#include <algorithm>

namespace Kyb::FG
{
namespace
{
constexpr std::size_t maxDrivers = 16;
constexpr std::size_t maxCameras = 192;
constexpr std::size_t boardEntries = 48;
constexpr std::size_t boardEntrySize = 24;
constexpr std::size_t ports = 4;
constexpr std::size_t maxIdentifiers = 16;

template <typename T>
T valueAt(const std::vector<char>& record, std::size_t at)
{
  T value;
  takeValue(record.data() + at, &value);
  return value;
}

bool flagAt(const std::vector<char>& record, std::size_t at)
{
  return record[at] != 0;
}

Time timeAt(const std::vector<char>& record, std::size_t at)
{
  return Time(valueAt<std::uint32_t>(record, at), valueAt<std::uint32_t>(record, at + 4));
}
} // namespace

std::vector<char> analyzeHardwareRequest(const std::vector<DriverType_t>& drivers, bool flag, std::uint32_t value,
                                         const QString& text1, const QString& text2, const QString& text3,
                                         const QString& text4)
{
  std::vector<char> record(ANALYZE_HARDWARE_REQUEST_SIZE);
  const std::size_t count = std::min(drivers.size(), maxDrivers);
  char* at = record.data();
  for (std::size_t i = 0; i < count; ++i)
    at = putValue(at, static_cast<std::int32_t>(drivers[i]));
  putValue(record.data() + 64, static_cast<std::int32_t>(count));
  putTextField(record.data() + 68, text1);
  putTextField(record.data() + 2116, text3);
  putTextField(record.data() + 4164, text4);
  putTextField(record.data() + 6212, text2);
  putValue(record.data() + 8260, flag);
  putValue(record.data() + 8264, value);
  return record;
}

bool takeHardwareReport(const std::vector<char>& result, Info* info)
{
  info->deleteBoards();
  info->deletePorts();
  info->setDeviceOverIP(DEV_NONE);
  for (std::size_t entry = 0; entry < boardEntries; ++entry)
  {
    const std::size_t at = entry * boardEntrySize;
    const auto type = static_cast<BoardTypes_t>(valueAt<std::int32_t>(result, at + 4));
    if (type == BOARD_NONE)
      continue;
    const auto cameras = valueAt<std::uint32_t>(result, at + 12);
    const bool shutter = flagAt(result, at + 20);
    // The server's report is outside input: an impossible board is its fault, not ours.
    if (!Info::isBoardPossible(type, cameras, shutter))
      return false;
    const unsigned int index = info->addBoard(valueAt<std::uint32_t>(result, at), type, cameras,
                                              valueAt<std::uint32_t>(result, at + 16), shutter);
    info->setCameraType(index, static_cast<CameraTypes_t>(valueAt<std::int32_t>(result, at + 8)));
  }
  for (std::uint32_t port = 0; port < ports; ++port)
  {
    const std::size_t at = 1152 + 8 * port;
    if (flagAt(result, at))
      info->setPortData(port, flagAt(result, at + 1), flagAt(result, at + 2), flagAt(result, at + 3),
                        static_cast<DriverType_t>(valueAt<std::int32_t>(result, at + 4)));
  }
  const auto overIP = static_cast<DriverType_t>(valueAt<std::int32_t>(result, 1184));
  info->setDeviceOverIP(overIP);
  if (isTriggerlistCapable(overIP))
  {
    info->setNumberTBoxADChannels(valueAt<std::uint32_t>(result, 1192));
    info->setSlaveControllerPresent(flagAt(result, 1188));
  }
  else
    info->setSlaveControllerPresent(false);
  return true;
}

std::vector<char> initRequest(const InitRequest& request)
{
  if (request.cameras.size() > maxCameras)
    KYB_PROG_ERROR("Too much cameras!");
  std::vector<char> record(INIT_REQUEST_SIZE);
  putValue(record.data(), request.p1);
  putValue(record.data() + 4, request.p2);
  putTextField(record.data() + 8, request.p4);
  char* at = record.data() + 2056;
  for (const auto& [board, camera] : request.cameras)
    at = putValue(putValue(at, board), camera);
  putValue(record.data() + 3592, static_cast<std::uint32_t>(request.cameras.size()));
  putValue(record.data() + 3596, request.fgCameraType);
  putValue(record.data() + 3600, request.serialPort);
  putValue(record.data() + 3604, static_cast<std::int32_t>(request.driverType));
  putTextField(record.data() + 3608, request.p8);
  putTextField(record.data() + 5656, request.p9);
  putTextField(record.data() + 7704, request.p10);
  putTextField(record.data() + 9752, request.p11);
  putValue(record.data() + 11800, request.p12);
  putValue(record.data() + 11804, std::int32_t{8});
  putValue(record.data() + 11808, request.setRowsAndCols);
  putValue(record.data() + 11812, request.height);
  putValue(record.data() + 11816, request.width);
  putValue(record.data() + 11820, request.frameMode);
  return record;
}

InitResult takeInitResult(const std::vector<char>& result, std::size_t numberOfCameras)
{
  InitResult init;
  init.retroLight = flagAt(result, 1);
  init.laser = flagAt(result, 2);
  init.fp = flagAt(result, 3);
  init.brennDevice = flagAt(result, 4);
  init.brennCameras = flagAt(result, 5);
  init.lightFactor = valueAt<double>(result, 8);
  init.lightFactor50 = valueAt<double>(result, 16);
  init.width = valueAt<std::uint32_t>(result, 32);
  init.height = valueAt<std::uint32_t>(result, 36);
  init.bitsPerPixel = valueAt<std::uint32_t>(result, 40);
  init.shutterAvailable = flagAt(result, 44);
  init.frameMode = valueAt<std::int32_t>(result, 48);
  init.minShutter = timeAt(result, 52);
  init.maxShutter = timeAt(result, 60);
  init.extendedMaxShutter = timeAt(result, 68);
  init.defaultShutter = timeAt(result, 76);
  init.externalTrigger = flagAt(result, 84);
  init.autoSnapByCounter = flagAt(result, 85);
  init.fastSnap = flagAt(result, 86);
  init.ringBuffer = flagAt(result, 87);
  init.sequenceMode = flagAt(result, 88);
  init.versionMismatch = flagAt(result, 89);
  init.requestedVersion = valueAt<std::uint32_t>(result, 92);
  init.deviceVersion = valueAt<std::uint32_t>(result, 96);
  init.adChannels = valueAt<std::uint32_t>(result, 100);
  init.identifiersValid = flagAt(result, 32872);
  if (init.identifiersValid)
    for (std::size_t camera = 0; camera < numberOfCameras; ++camera)
      init.cameraIdentifiers.append(
          camera < maxIdentifiers ? takeLocal8BitField(result.data() + 104 + TEXT_FIELD_SIZE * camera) : QString());
  init.sensorIdentifier = takeLocal8BitField(result.data() + 32873);
  init.loadOrSaveServer = flagAt(result, 34921);
  return init;
}

} // namespace Kyb::FG
