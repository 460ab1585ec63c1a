#include "KybGrabber.h"
#include "fg_server_functions.h"

#include "fg_client_connections.h"
#include "fg_record.h"

#include "kyb_error.h"

#include <algorithm>
#include <iostream>

namespace Kyb
{
namespace
{
constexpr unsigned int MAX_SNAP_CAMERAS = 192;
constexpr int SNAP_ERROR_CODE = 6;
constexpr int SNAP_ATTEMPTS = 3;
} // namespace

std::uint32_t Grabber::cameraBufferType() const
{
  return m_bitsPerPixel > 16 ? 2 : m_bitsPerPixel > 8 ? 1 : 0;
}

bool Grabber::allocateBuffer(unsigned int buffer, unsigned int width, unsigned int height, unsigned int bitsPerPixel,
                             std::uint32_t type, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::allocateBuffer", "fg_buffer");
  FG::Record request(24);
  request.put<std::uint32_t>(0, buffer);
  request.put<std::uint32_t>(4, width);
  request.put<std::uint32_t>(8, height);
  request.put<std::uint32_t>(12, bitsPerPixel);
  request.put<std::uint32_t>(16, type);
  return callServer(FG::Function::ALLOCATE_BUFFER, request.bytes(), {}, log);
}

bool Grabber::freeBuffer(unsigned int buffer, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::freeBuffer", "fg_buffer");
  FG::Record request(4);
  request.put<std::uint32_t>(0, buffer);
  return callServer(FG::Function::FREE_BUFFER, request.bytes(), {}, log);
}

bool Grabber::lockBuffer(unsigned int buffer, bool lock, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::lockBuffer", "fg_buffer");
  FG::Record request(8);
  request.put<std::uint32_t>(0, buffer);
  request.put<std::uint8_t>(4, lock ? 1 : 0);
  return callServer(FG::Function::LOCK_BUFFER, request.bytes(), {}, log);
}

bool Grabber::multiSnapBuffers(unsigned int first, const std::vector<Camera>& cameras, bool firstFlag, ErrorLog* log,
                               bool secondFlag)
{
  FG::requireInitialized(*this, "Kyb::Grabber::multiSnapBuffers", "fg_buffer");
  for (const Camera& camera : cameras)
  {
    if (std::find(m_cameras.begin(), m_cameras.end(), camera) == m_cameras.end())
    {
      std::cerr << "Board: " << camera.board << "Camera: " << camera.camera << std::endl;
      throw ProgError("Kyb::Grabber::multiSnapBuffers", "fg_buffer", __LINE__, "invalid camera");
    }
  }
  if (cameras.size() > MAX_SNAP_CAMERAS)
    throw ProgError("Kyb::Grabber::multiSnapBuffers", "fg_buffer", __LINE__, "Too many cameras for one snap");

  FG::Record request(1548);
  request.put<std::uint32_t>(0, first);
  for (std::size_t i = 0; i < cameras.size(); ++i)
  {
    request.put<std::uint32_t>(4 + 8 * i, cameras[i].board);
    request.put<std::uint32_t>(8 + 8 * i, cameras[i].camera);
  }
  request.put<std::uint32_t>(1540, std::uint32_t(cameras.size()));
  request.put<std::uint8_t>(1544, firstFlag ? 1 : 0);
  request.put<std::uint8_t>(1545, secondFlag ? 1 : 0);

  for (int attempt = 1; attempt <= SNAP_ATTEMPTS; ++attempt)
  {
    FG::Record detail(4);
    int code = 0;
    if (getCommandConnection()->callServer(FG::Function::MULTI_SNAP, request.bytes(), detail.bytes(), &code))
      return true;
    if (code != SNAP_ERROR_CODE)
    {
      translateResultCode(detail.get<std::int32_t>(0), log, true);
      translateResultCode(code, log, false);
      return false;
    }
    std::cerr << "Retry snapping the image" << std::endl;
  }
  return false;
}

bool Grabber::snapBuffer(unsigned int buffer, const Camera& camera, bool firstFlag, ErrorLog* log, bool secondFlag)
{
  FG::requireInitialized(*this, "Kyb::Grabber::snapBuffer", "fg_buffer");
  return multiSnapBuffers(buffer, {camera}, firstFlag, log, secondFlag);
}

bool Grabber::readPixel(unsigned int buffer, const BaVec2d<unsigned int>& corner1, const BaVec2d<unsigned int>& corner2,
                        unsigned int* value, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::readPixel", "fg_buffer");
  FG::Record request(20);
  request.put<std::uint32_t>(0, buffer);
  request.put<std::uint32_t>(4, corner1.x);
  request.put<std::uint32_t>(8, corner1.y);
  request.put<std::uint32_t>(12, corner2.x);
  request.put<std::uint32_t>(16, corner2.y);
  FG::Record result(4);
  if (!callServer(FG::Function::READ_PIXEL, request.bytes(), result.bytes(), log))
    return false;
  *value = result.get<std::uint32_t>(0);
  return true;
}

bool Grabber::getCameraTemperature(bool* firstFlag, bool* secondFlag, int* firstValue, int* secondValue, ErrorLog* log)
{
  FG::Record result(12);
  if (!callServer(FG::Function::CAMERA_TEMPERATURE, {}, result.bytes(), log))
    return false;
  // The server's flags come in the opposite order.
  *firstFlag = result.get<std::uint8_t>(1) != 0;
  *secondFlag = result.get<std::uint8_t>(0) != 0;
  *firstValue = result.get<std::int32_t>(4);
  *secondValue = result.get<std::int32_t>(8);
  return true;
}

} // namespace Kyb
