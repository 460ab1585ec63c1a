#include "fg_info.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_record.h"

#include "kyb_camera_type.h"
#include "kyb_error.h"

#include <bit>
#include <iostream>

namespace Kyb::FG
{
namespace
{
struct BoardTypeLimits
{
  const char* name;
  std::uint32_t maxCameras;
  bool shutter;
};

constexpr BoardTypeLimits boardTypeLimits[] = {{"none", 0, false},  {"amvs", 4, false},      {"ampv", 4, false},
                                               {"amcmp", 4, false}, {"vmpcd", 1, true},      {"firewire", 1, true},
                                               {"vmx64", 1, true},  {"baumer1394", 1, true}, {"bgapi", 1, true}};

const BoardTypeLimits& limitsOf(BoardTypes_t type)
{
  static constexpr BoardTypeLimits unknown{"", 0, false};
  if (type < BOARD_NONE || type > BOARD_BGAPI)
    return unknown;
  return boardTypeLimits[type];
}

void reportTooManyCameras(BoardTypes_t type, std::uint32_t numberOfCameras)
{
  std::cerr << "Board type: " << limitsOf(type).name << "  Max cameras: " << limitsOf(type).maxCameras
            << "  Cameras:" << numberOfCameras << std::endl;
}
} // namespace

BoardTypes_t& operator++(BoardTypes_t& type)
{
  type = type == BOARD_VMPCD ? BOARD_NONE : static_cast<BoardTypes_t>(type + 1);
  return type;
}

TString Info::getBoardTypeNames(BoardTypes_t type)
{
  return limitsOf(type).name;
}

bool Info::shutterAvailableForBoardType(BoardTypes_t type)
{
  return limitsOf(type).shutter;
}

std::uint32_t Info::getMaxCamerasPerBoard(BoardTypes_t type)
{
  return limitsOf(type).maxCameras;
}

bool Info::isBoardPossible(BoardTypes_t type, std::uint32_t numberOfCameras, bool shutter)
{
  if (numberOfCameras > getMaxCamerasPerBoard(type))
  {
    reportTooManyCameras(type, numberOfCameras);
    std::cerr << "Number of cameras is not allowed for board type!" << std::endl;
    return false;
  }
  if (shutter && !shutterAvailableForBoardType(type))
  {
    std::cerr << "Board type: " << limitsOf(type).name << std::endl
              << "No shutter available for board type!" << std::endl;
    return false;
  }
  return true;
}

unsigned int Info::addBoard(std::uint32_t boardNumber, BoardTypes_t type, std::uint32_t numberOfCameras,
                            std::uint32_t cameraBitCoding, bool shutterAvailable)
{
  if (!isBoardPossible(type, numberOfCameras, shutterAvailable))
    KYB_PROG_ERROR("Board is not possible!");
  m_boards.push_back({boardNumber, type, CAMERA_UNKNOWN, numberOfCameras, cameraBitCoding, shutterAvailable});
  return getNumberOfBoards() - 1;
}

BoardType& Info::board(unsigned int index)
{
  return const_cast<BoardType&>(static_cast<const Info*>(this)->board(index));
}

const BoardType& Info::board(unsigned int index) const
{
  if (index >= m_boards.size())
  {
    std::cerr << "Index: " << index << "  Size: " << m_boards.size() << std::endl;
    KYB_PROG_ERROR("Wrong index!");
  }
  return m_boards[index];
}

void Info::setBoardNumber(unsigned int index, std::uint32_t boardNumber)
{
  board(index).boardNumber = boardNumber;
}
std::uint32_t Info::getBoardNumber(unsigned int index) const
{
  return board(index).boardNumber;
}
void Info::setBoardType(unsigned int index, BoardTypes_t type)
{
  board(index).boardType = type;
}
BoardTypes_t Info::getBoardType(unsigned int index) const
{
  return board(index).boardType;
}
void Info::setCameraType(unsigned int index, CameraTypes_t type)
{
  board(index).cameraType = type;
}
CameraTypes_t Info::getCameraType(unsigned int index) const
{
  return board(index).cameraType;
}
std::uint32_t Info::getNumberOfCamerasPerBoard(unsigned int index) const
{
  return board(index).numberOfCameras;
}
std::uint32_t Info::getCameraBitCoding(unsigned int index) const
{
  return board(index).cameraBitCoding;
}
bool Info::shutterAvailableForBoard(unsigned int index) const
{
  return board(index).shutterAvailable;
}
BoardType Info::getRawBoardData(unsigned int index) const
{
  return board(index);
}

void Info::setNumberOfCamerasPerBoard(unsigned int index, std::uint32_t numberOfCameras, std::uint32_t cameraBitCoding)
{
  BoardType& entry = board(index);
  const std::uint32_t maxCameras = getMaxCamerasPerBoard(entry.boardType);
  if (numberOfCameras > maxCameras)
  {
    reportTooManyCameras(entry.boardType, numberOfCameras);
    KYB_PROG_ERROR("Number of cameras is not allowed for board type!");
  }
  if (numberOfCameras == 0)
    entry.cameraBitCoding = 0;
  else
  {
    // Only the bits of the board's camera slots count.
    const std::uint32_t slotMask = (1u << maxCameras) - 1u;
    if (static_cast<std::uint32_t>(std::popcount(cameraBitCoding & slotMask)) != numberOfCameras)
    {
      std::cerr << "Camera bit coding: " << cameraBitCoding << "  Number of cameras: " << numberOfCameras << std::endl;
      KYB_PROG_ERROR("Camera bit coding does not match number of cameras!");
    }
    entry.cameraBitCoding = cameraBitCoding;
  }
  entry.numberOfCameras = numberOfCameras;
}

void Info::setShutterAvailableForBoard(unsigned int index, bool available)
{
  BoardType& entry = board(index);
  if (available && !shutterAvailableForBoardType(entry.boardType))
  {
    std::cerr << "Board type: " << limitsOf(entry.boardType).name << std::endl;
    KYB_PROG_ERROR("No shutter available for board type!");
  }
  entry.shutterAvailable = available;
}

void Info::setPortData(std::uint32_t port, bool busy, bool deviceConnected, bool errorOnPort, DriverType_t driverType)
{
  m_ports[port] = {true, busy, deviceConnected, errorOnPort, driverType};
}

const Info::PortData& Info::portData(std::uint32_t port) const
{
  const auto found = m_ports.find(port);
  if (found == m_ports.end())
    KYB_PROG_ERROR("Port does not exist!");
  return found->second;
}

bool Info::isPortBusy(std::uint32_t port) const
{
  return portData(port).busy;
}
bool Info::isDeviceConnected(std::uint32_t port) const
{
  return portData(port).deviceConnected;
}
bool Info::isErrorOnPort(std::uint32_t port) const
{
  return portData(port).errorOnPort;
}
DriverType_t Info::getDriverType(std::uint32_t port) const
{
  return portData(port).driverType;
}

} // namespace Kyb::FG

namespace Kyb
{
// The extended-information record: four words, then a time.
bool Grabber::extendedInfo(int function, const std::uint32_t (&words)[4], std::uint32_t (*reply)[4], Time* time,
                           ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::extendedInfo", "fg_info");
  FG::Record request(24);
  for (unsigned int i = 0; i < 4; ++i)
    request.put<std::uint32_t>(4 * i, words[i]);
  FG::Record result(24);
  if (!callServer(function, request.bytes(), result.bytes(), log))
    return false;
  for (unsigned int i = 0; i < 4; ++i)
    (*reply)[i] = result.get<std::uint32_t>(4 * i);
  *time = Time(result.get<std::uint32_t>(16), result.get<std::uint32_t>(20));
  return true;
}

bool Grabber::getMaxShutterTimeByFPS(unsigned int a, unsigned int b, Time* time, ErrorLog* log)
{
  std::uint32_t reply[4];
  return extendedInfo(FG::Function::MAX_SHUTTER_TIME_BY_FPS, {0, b, a, 0}, &reply, time, log);
}

bool Grabber::getMaxFPS(unsigned int a, unsigned int* fps, ErrorLog* log)
{
  std::uint32_t reply[4];
  Time time;
  if (!extendedInfo(FG::Function::MAX_FPS, {0, a, 0, 0}, &reply, &time, log))
    return false;
  *fps = reply[2];
  return true;
}

bool Grabber::getMaxResolution(unsigned int a, unsigned int* resolution, ErrorLog* log)
{
  std::uint32_t reply[4];
  Time time;
  if (!extendedInfo(FG::Function::MAX_RESOLUTION, {0, 0, a, 0}, &reply, &time, log))
    return false;
  *resolution = reply[1];
  return true;
}

bool Grabber::getMaxImagesInMemory(unsigned int a, unsigned int b, unsigned int* images, ErrorLog* log)
{
  std::uint32_t reply[4];
  Time time;
  if (!extendedInfo(FG::Function::MAX_IMAGES_IN_MEMORY, {a, b, 0, 0}, &reply, &time, log))
    return false;
  *images = reply[3];
  return true;
}

bool Grabber::getFastSnapLimitFPS(unsigned int a, unsigned int* fps, ErrorLog* log)
{
  std::uint32_t reply[4];
  Time time;
  if (!extendedInfo(FG::Function::FAST_SNAP_LIMIT_FPS, {0, a, 0, 0}, &reply, &time, log))
    return false;
  *fps = reply[2];
  return true;
}

bool Grabber::getFastSnapMaxImagesInMemory(unsigned int a, unsigned int b, unsigned int* images, ErrorLog* log)
{
  std::uint32_t reply[4];
  Time time;
  if (!extendedInfo(FG::Function::FAST_SNAP_MAX_IMAGES_IN_MEMORY, {a, b, 0, 0}, &reply, &time, log))
    return false;
  *images = reply[3];
  return true;
}

} // namespace Kyb
