#include "fg_server_images.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FGStandIn
{
namespace
{
constexpr int CODE_OK = 0;
constexpr int CODE_NO_IMAGE = 5; // "no image to copy found!"
constexpr int CODE_BAD_REQUEST = 1;
constexpr std::uint64_t MAX_BUFFER_BYTES = 1ull << 28;

std::uint32_t u32At(const std::vector<char>& bytes, std::size_t offset)
{
  std::uint32_t value = 0;
  if (offset + 4 <= bytes.size())
    std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

void putU32(std::vector<char>* bytes, std::uint32_t value)
{
  const char* raw = reinterpret_cast<const char*>(&value);
  bytes->insert(bytes->end(), raw, raw + 4);
}

std::uint32_t elementSize(std::uint32_t type)
{
  return type == 0 ? 1 : type == 1 ? 2 : 4;
}
} // namespace

std::uint32_t ImageStore::rampValue(std::uint32_t buffer, std::uint32_t x, std::uint32_t y, std::uint32_t bpp)
{
  const std::uint64_t value = x + 3ull * y + 7ull * buffer;
  return bpp >= 32 ? std::uint32_t(value) : std::uint32_t(value % (1ull << bpp));
}

std::uint32_t ImageStore::textureValue(double x, double y, std::uint32_t bpp)
{
  const double level = 0.5 + 0.25 * std::sin(0.9 * x) * std::cos(0.7 * y) + 0.2 * std::sin(0.23 * x + 0.41 * y);
  const double maximum = std::ldexp(1.0, int(std::min<std::uint32_t>(bpp, 32))) - 1.0;
  return std::uint32_t(std::lround(level * maximum));
}

void ImageStore::useTexture(bool texture, double x, double y)
{
  m_texture = texture;
  m_textureX = x;
  m_textureY = y;
}

ImageStore::Buffer* ImageStore::find(std::uint32_t number)
{
  const auto found = m_buffers.find(number);
  return found == m_buffers.end() ? nullptr : &found->second;
}

int ImageStore::allocate(const Bytes& request)
{
  if (request.size() < 21)
    return CODE_BAD_REQUEST;
  Buffer buffer;
  buffer.width = u32At(request, 4);
  buffer.height = u32At(request, 8);
  buffer.bpp = u32At(request, 12);
  buffer.type = u32At(request, 16);
  buffer.imageList = request[20] != 0;
  const std::uint64_t bytes = std::uint64_t(buffer.width) * buffer.height * elementSize(buffer.type);
  if (buffer.type > 3 || bytes > MAX_BUFFER_BYTES)
    return CODE_BAD_REQUEST;
  buffer.pixels.assign(bytes, 0);
  m_buffers[u32At(request, 0)] = std::move(buffer);
  return CODE_OK;
}

int ImageStore::free(const Bytes& request)
{
  return m_buffers.erase(u32At(request, 0)) ? CODE_OK : CODE_NO_IMAGE;
}

int ImageStore::lock(const Bytes& request)
{
  Buffer* buffer = find(u32At(request, 0));
  if (!buffer || request.size() < 5)
    return CODE_NO_IMAGE;
  buffer->locked = request[4] != 0;
  return CODE_OK;
}

int ImageStore::snap(std::uint32_t number)
{
  Buffer* buffer = find(number);
  if (!buffer)
    return CODE_NO_IMAGE;
  const std::uint32_t size = elementSize(buffer->type);
  char* at = buffer->pixels.data();
  for (std::uint32_t y = 0; y < buffer->height; ++y)
    for (std::uint32_t x = 0; x < buffer->width; ++x, at += size)
    {
      const std::uint32_t bpp = buffer->type == 3 ? 24 : buffer->bpp;
      const std::uint32_t value =
          m_texture ? textureValue(x - m_textureX, y - m_textureY, bpp) : rampValue(number, x, y, bpp);
      std::memcpy(at, &value, size);
    }
  buffer->seconds = 100 + m_snaps++;
  buffer->microseconds = 250;
  return CODE_OK;
}

int ImageStore::multiSnap(const Bytes& request, Bytes* result)
{
  if (request.size() < 1548)
    return CODE_BAD_REQUEST;
  const std::uint32_t first = u32At(request, 0);
  const std::uint32_t count = std::min<std::uint32_t>(u32At(request, 1540), 192);
  int code = CODE_OK;
  for (std::uint32_t i = 0; i < count && code == CODE_OK; ++i)
    code = snap(first + i);
  putU32(result, 0); // detail code
  return code;
}

int ImageStore::fetchIntoBuffers(const Bytes& request, Bytes* result)
{
  if (request.size() < 200)
    return CODE_BAD_REQUEST;
  const std::uint32_t cameras = std::min<std::uint32_t>(u32At(request, 192), 48);
  const std::uint32_t perCamera = u32At(request, 196);
  for (std::uint32_t k = 0; k < cameras; ++k)
    for (std::uint32_t i = 0; i < perCamera; ++i)
      if (const int code = snap(u32At(request, 4 * k) + i))
        return code;
  putU32(result, perCamera);
  return CODE_OK;
}

int ImageStore::readPixel(const Bytes& request, Bytes* result)
{
  const Buffer* buffer = find(u32At(request, 0));
  if (!buffer || request.size() < 20)
    return CODE_NO_IMAGE;
  const std::uint32_t x1 = std::min(u32At(request, 4), u32At(request, 12));
  const std::uint32_t x2 = std::max(u32At(request, 4), u32At(request, 12));
  const std::uint32_t y1 = std::min(u32At(request, 8), u32At(request, 16));
  const std::uint32_t y2 = std::max(u32At(request, 8), u32At(request, 16));
  const std::uint32_t size = elementSize(buffer->type);
  std::uint32_t maximum = 0;
  for (std::uint32_t y = y1; y <= y2 && y < buffer->height; ++y)
    for (std::uint32_t x = x1; x <= x2 && x < buffer->width; ++x)
    {
      std::uint32_t value = 0;
      std::memcpy(&value, buffer->pixels.data() + (std::uint64_t(y) * buffer->width + x) * size, size);
      maximum = std::max(maximum, value);
    }
  putU32(result, maximum);
  return CODE_OK;
}

int ImageStore::header(const Bytes& request, Bytes* result)
{
  const Buffer* buffer = find(u32At(request, 0));
  if (!buffer)
    return CODE_NO_IMAGE;
  for (std::uint32_t value :
       {buffer->bpp, buffer->seconds, buffer->microseconds, buffer->width, buffer->height, buffer->type})
    putU32(result, value);
  m_readBuffer = u32At(request, 0);
  m_readPosition = 0;
  return CODE_OK;
}

int ImageStore::nextPiece(char* target, std::uint32_t capacity)
{
  const Buffer* buffer = find(m_readBuffer);
  if (!buffer || !target)
    return CODE_NO_IMAGE;
  const std::uint32_t size = elementSize(buffer->type);
  const std::uint64_t left = buffer->pixels.size() - std::min<std::uint64_t>(m_readPosition, buffer->pixels.size());
  const std::uint64_t piece = std::min<std::uint64_t>(left, capacity - capacity % size);
  std::memcpy(target, buffer->pixels.data() + m_readPosition, piece);
  m_readPosition += piece;
  return CODE_OK;
}

} // namespace FGStandIn
