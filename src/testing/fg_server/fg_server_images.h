#pragma once

#include "fg_server_global.h"

#include <cstdint>
#include <map>
#include <vector>

namespace FGStandIn
{
// The stand-in's image buffers: allocated, snapped with a deterministic ramp,
// read back through the transfer memory piece by piece. Each operation takes
// the request record and returns the result code, filling the result record.
class FGSERVER_EXPORT ImageStore
{
public:
  using Bytes = std::vector<char>;

  int allocate(const Bytes& request);
  int free(const Bytes& request);
  int lock(const Bytes& request);
  int multiSnap(const Bytes& request, Bytes* result);
  // Functions 19, 128 and 131: per camera, images into consecutive buffers.
  int fetchIntoBuffers(const Bytes& request, Bytes* result);
  int readPixel(const Bytes& request, Bytes* result);
  int header(const Bytes& request, Bytes* result);
  // Copies the next piece of the buffer of the last header to target.
  int nextPiece(char* target, std::uint32_t capacity);

  // Snaps from now on show the smooth texture moved by (x, y) pixels; without it the ramp.
  void useTexture(bool texture, double x, double y);

  // The grey value the ramp gives a pixel of a buffer.
  static std::uint32_t rampValue(std::uint32_t buffer, std::uint32_t x, std::uint32_t y, std::uint32_t bpp);
  // The texture's grey value at a (sub-)pixel position: smooth, so that a
  // shift of the pattern is a shift of the image.
  static std::uint32_t textureValue(double x, double y, std::uint32_t bpp);

private:
  struct Buffer
  {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bpp = 8;
    std::uint32_t type = 0;
    bool imageList = false;
    bool locked = false;
    std::uint32_t seconds = 0;
    std::uint32_t microseconds = 0;
    Bytes pixels;
  };

  Buffer* find(std::uint32_t number);
  int snap(std::uint32_t number);

  std::map<std::uint32_t, Buffer> m_buffers;
  std::uint32_t m_snaps = 0;
  bool m_texture = false;
  double m_textureX = 0.0;
  double m_textureY = 0.0;
  std::uint32_t m_readBuffer = 0;
  std::uint64_t m_readPosition = 0;
};

} // namespace FGStandIn
