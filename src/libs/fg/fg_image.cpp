#include "KybGrabber.h"
#include "fg_server_functions.h"

#include "fg_client.h"
#include "fg_record.h"

#include "ext_shared_memory.h"
#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <cstring>
#include <iostream>
#include <memory>

namespace Kyb
{
namespace
{
// The header comes from the server: larger images are a broken header, not a request.
constexpr std::uint64_t MAX_IMAGE_BYTES = std::uint64_t(1) << 31;

struct ImageHeader
{
  std::uint32_t bpp;
  Time time;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t type;
};

ImageHeader readHeader(const FG::Record& reply)
{
  return {reply.get<std::uint32_t>(0), Time(reply.get<std::uint32_t>(4), reply.get<std::uint32_t>(8)),
          reply.get<std::uint32_t>(12), reply.get<std::uint32_t>(16), reply.get<std::uint32_t>(20)};
}

std::uint32_t elementSize(std::uint32_t type)
{
  return type == Image::TYPE_IMAGE8 ? 1 : type == Image::TYPE_IMAGE16 ? 2 : 4;
}

std::unique_ptr<Image> makeImage(const ImageHeader& header, const QString& name)
{
  switch (header.type)
  {
  case Image::TYPE_IMAGE8:
    return std::make_unique<Image8>(header.width, header.height, name);
  case Image::TYPE_IMAGE16:
  {
    auto image = std::make_unique<Image16>(header.width, header.height, name);
    image->setBpp(header.bpp);
    return image;
  }
  case Image::TYPE_IMAGE32:
  {
    auto image = std::make_unique<Image32>(header.width, header.height, name);
    image->setBpp(header.bpp);
    return image;
  }
  default:
    return std::make_unique<ImageColor>(header.width, header.height, name);
  }
}

// A header the client cannot turn into an image: an unknown type, no pixels,
// or more than a sane image holds.
bool headerUsable(const ImageHeader& header, ErrorLog* log)
{
  if (header.type > Image::TYPE_IMAGE_COLOR)
  {
    std::cerr << "Type: " << header.type << std::endl;
    *log << translate("FG_err", "the server sent an unknown image type (%1).").arg(header.type) << END_LOG;
    return false;
  }
  const std::uint64_t bytes = std::uint64_t(header.width) * header.height * elementSize(header.type);
  if (bytes == 0 || bytes > MAX_IMAGE_BYTES)
  {
    *log << translate("FG_err", "the server sent an invalid image size (%1 x %2).").arg(header.width).arg(header.height)
         << END_LOG;
    return false;
  }
  return true;
}
} // namespace

Image* Grabber::getImage(unsigned int buffer, const QString& name, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::getImage", "fg_image");
  FG::Record request(4);
  request.put<std::uint32_t>(0, buffer);
  FG::Record reply(24);
  if (!callServer(FG::Function::IMAGE_HEADER, request.bytes(), reply.bytes(), log))
    return nullptr;
  const ImageHeader header = readHeader(reply);
  if (!headerUsable(header, log))
    return nullptr;

  const ExtModule::SharedMemory& memory = m_client->getTransferMemory();
  const std::uint32_t element = elementSize(header.type);
  if (!memory.isValid())
    return nullptr;
  if (memory.getSize() < element)
  {
    *log << translate("FG_err", "the transfer memory cannot hold one pixel.") << END_LOG;
    return nullptr;
  }
  std::unique_ptr<Image> image = makeImage(header, name);
  const std::uint64_t pieceElements = memory.getSize() / element;
  std::uint64_t left = image->getRawSize() / element;
  char* target = static_cast<char*>(image->getRawData());
  while (left > 0)
  {
    if (!callServer(FG::Function::IMAGE_PIECE, {}, {}, log))
      return nullptr;
    const std::uint64_t count = std::min(left, pieceElements);
    std::memcpy(target, memory.getDataPointer(), count * element);
    target += count * element;
    left -= count;
  }
  image->setTime(header.time);
  return image.release();
}

} // namespace Kyb
