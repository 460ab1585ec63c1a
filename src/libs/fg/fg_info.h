#pragma once

#include "fg_driver_type.h"
#include "fg_global.h"

#include "kyb_tstring.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Kyb::FG
{
enum CameraTypes_t : std::int32_t;

// The kinds of grabber boards.
enum BoardTypes_t : std::int32_t
{
  BOARD_NONE = 0,
  BOARD_AMVS = 1,
  BOARD_AMPV = 2,
  BOARD_AMCMP = 3,
  BOARD_VMPCD = 4,
  BOARD_FIREWIRE = 5,
  BOARD_VMX64 = 6,
  BOARD_BAUMER1394 = 7,
  BOARD_BGAPI = 8
};

// Steps to the next type; the frame-grabber boards cycle, so "vmpcd" wraps to "none".
KYBFGRABBER_EXPORT BoardTypes_t& operator++(BoardTypes_t& type);

// One grabber board the server found.
struct BoardType
{
  std::uint32_t boardNumber = 0;
  BoardTypes_t boardType = BOARD_NONE;
  CameraTypes_t cameraType{}; // unknown
  std::uint32_t numberOfCameras = 0;
  std::uint32_t cameraBitCoding = 0; // bit i set: camera slot i + 1 is used
  bool shutterAvailable = false;
};

// The acquisition hardware the server found: boards, ports with their
// devices, the device over the network and the trigger box's channels.
// Misuse (a wrong board index, a missing port, an impossible board) is a
// programming error.
class KYBFGRABBER_EXPORT Info
{
public:
  unsigned int addBoard(std::uint32_t boardNumber, BoardTypes_t type, std::uint32_t numberOfCameras,
                        std::uint32_t cameraBitCoding, bool shutterAvailable);
  unsigned int getNumberOfBoards() const { return static_cast<unsigned int>(m_boards.size()); }
  void deleteBoards() { m_boards.clear(); }
  void deletePorts() { m_ports.clear(); }

  void setBoardNumber(unsigned int index, std::uint32_t boardNumber);
  std::uint32_t getBoardNumber(unsigned int index) const;
  void setBoardType(unsigned int index, BoardTypes_t type);
  BoardTypes_t getBoardType(unsigned int index) const;
  void setCameraType(unsigned int index, CameraTypes_t type);
  CameraTypes_t getCameraType(unsigned int index) const;
  void setNumberOfCamerasPerBoard(unsigned int index, std::uint32_t numberOfCameras, std::uint32_t cameraBitCoding);
  std::uint32_t getNumberOfCamerasPerBoard(unsigned int index) const;
  std::uint32_t getCameraBitCoding(unsigned int index) const;
  void setShutterAvailableForBoard(unsigned int index, bool available);
  bool shutterAvailableForBoard(unsigned int index) const;
  BoardType getRawBoardData(unsigned int index) const;

  void setPortData(std::uint32_t port, bool busy, bool deviceConnected, bool errorOnPort, DriverType_t driverType);
  bool existPort(std::uint32_t port) const { return m_ports.contains(port); }
  bool isPortBusy(std::uint32_t port) const;
  bool isDeviceConnected(std::uint32_t port) const;
  bool isErrorOnPort(std::uint32_t port) const;
  DriverType_t getDriverType(std::uint32_t port) const;

  void setDeviceOverIP(DriverType_t driverType) { m_deviceOverIP = driverType; }
  DriverType_t getDeviceOverIP() const { return m_deviceOverIP; }
  void setSlaveControllerPresent(bool present) { m_slaveControllerPresent = present; }
  bool isSlaveControllerPresent() const { return m_slaveControllerPresent; }
  void setNumberTBoxADChannels(std::uint32_t channels) { m_tboxADChannels = channels; }
  std::uint32_t getNumberTBoxADChannels() const { return m_tboxADChannels; }

  static TString getBoardTypeNames(BoardTypes_t type);
  static bool shutterAvailableForBoardType(BoardTypes_t type);
  static std::uint32_t getMaxCamerasPerBoard(BoardTypes_t type);
  // Explains a refusal on standard error.
  static bool isBoardPossible(BoardTypes_t type, std::uint32_t numberOfCameras, bool shutter);

private:
  struct PortData
  {
    bool exists = true;
    bool busy = false;
    bool deviceConnected = false;
    bool errorOnPort = false;
    DriverType_t driverType = DEV_NONE;
  };

  BoardType& board(unsigned int index);
  const BoardType& board(unsigned int index) const;
  const PortData& portData(std::uint32_t port) const;

  std::vector<BoardType> m_boards;
  std::map<std::uint32_t, PortData> m_ports;
  bool m_slaveControllerPresent = false;
  std::uint32_t m_tboxADChannels = 0;
  DriverType_t m_deviceOverIP = DEV_NONE;
};

} // namespace Kyb::FG
