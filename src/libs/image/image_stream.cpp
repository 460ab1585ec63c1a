#include "image_pixels.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_compress.h"
#include "kyb_translator.h"

#include <QByteArray>
#include <new>

namespace Kyb
{
namespace
{
constexpr std::uint32_t STREAM_VERSION = 1;
constexpr std::uint32_t BLOCK_VERSION = 2;
constexpr std::uint32_t INFO_FIXED_SIZE = 29;

[[noreturn]] void streamError(const char* text)
{
  throw IO::StreamException(translate("Image_err", text));
}

void checkBlockVersion(const IO::InStream& stream)
{
  if (stream.getBlockVersion() > BLOCK_VERSION)
    streamError("invalid data block version");
}

} // namespace

const QString Image::FILETYPE_ZUV_IMAGE = QStringLiteral("KYB-IMAGE");
const QString Image::FILETYPE_ZUV_COMPRESSED_IMAGE = QStringLiteral("KYB-COMPRESSED-IMAGE");

std::uint32_t Image::getInfoSize() const
{
  return INFO_FIXED_SIZE + IO::Stream::sizeOf(m_comment);
}

void Image::pushInfoToStream(IO::OutStream* stream) const
{
  stream->writeInt(getType());
  stream->writeUInt(m_width);
  stream->writeUInt(m_height);
  stream->writeTime(m_time);
  stream->writeBool(m_compressed);
  stream->writeDouble(m_shutter);
  stream->writeString(m_comment);
}

void Image::popInfoFromStream(IO::InStream* stream)
{
  int type = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  stream->readInt(&type);
  stream->readUInt(&width);
  stream->readUInt(&height);
  if (!ImageNS::sizeFits(width, height, ImageNS::bytesPerPixel(getType()), stream->getBlockSize()))
    streamError("unsupported or corrupted image");
  resize(width, height);
  stream->readTime(&m_time);
  stream->readBool(&m_compressed);
  stream->readDouble(&m_shutter);
  stream->readString(&m_comment);
}

bool Image::saveStream(std::ostream* stream, ErrorLog* log, int param1, int param2)
{
  return saveStreamConst(stream, log, param1, param2);
}

bool Image::saveStreamConst(std::ostream* stream, ErrorLog* log, int, int) const
{
  try
  {
    IO::OutStream out(stream, FILETYPE_ZUV_IMAGE, STREAM_VERSION);
    if (!out.isInit())
      streamError("error writing image data");
    out.beginBlock(IO::Stream::blockSize(1 + std::uint64_t(getInfoSize()) + getRawSize()), BLOCK_VERSION);
    out.writeBool(m_alphaChannel);
    pushInfoToStream(&out);
    out.writeData(getRawData(), std::uint32_t(getRawSize()));
    out.endBlock();
    out.close();
    return true;
  }
  catch (const Exception& error)
  {
    *log << error.getText() << END_LOG;
    return false;
  }
}

void Image::loadImageStream(IO::InStream& stream)
{
  stream.openBlock();
  checkBlockVersion(stream);
  m_alphaChannel = false;
  if (stream.getBlockVersion() >= BLOCK_VERSION)
    stream.readBool(&m_alphaChannel);
  popInfoFromStream(&stream);
  stream.readData(getRawData(), std::uint32_t(getRawSize()));
  stream.closeBlock();
}

bool Image::loadCompressedStream(IO::InStream& stream)
{
  stream.openBlock();
  checkBlockVersion(stream);
  m_alphaChannel = false;
  if (stream.getBlockVersion() >= BLOCK_VERSION)
    stream.readBool(&m_alphaChannel);
  int type = 0;
  std::uint32_t length = 0;
  stream.readInt(&type);
  stream.readUInt(&length);
  if (length > stream.getBlockSize())
    streamError("cannot uncompress image data");
  StructVector<unsigned char> payload;
  payload.resize(length);
  stream.readData(payload.data(), length);
  stream.closeBlock();
  return uncompressImage(payload);
}

bool Image::loadStream(std::istream* stream, ErrorLog* log, int, int)
{
  try
  {
    IO::InStream in(stream);
    if (!in.isInit())
      streamError("invlid image file type");
    if (in.isOfType(FILETYPE_ZUV_IMAGE))
      loadImageStream(in);
    else if (!in.isOfType(FILETYPE_ZUV_COMPRESSED_IMAGE))
      streamError("invlid image file type");
    else if (!loadCompressedStream(in))
      streamError("cannot uncompress image data");
    return true;
  }
  catch (const Exception& error)
  {
    *log << error.getText() << END_LOG;
  }
  catch (const std::bad_alloc&)
  {
    *log << translate("Image_err", "out of memory") << END_LOG;
  }
  return false;
}

bool Image::saveCompressed(const QString& fileName, ErrorLog* log) const
{
  try
  {
    IO::OutStream out(fileName, FILETYPE_ZUV_COMPRESSED_IMAGE, STREAM_VERSION);
    if (!out.isInit())
      streamError("error writing image data");
    StructVector<unsigned char> payload;
    compressImage(&payload);
    out.beginBlock(IO::Stream::blockSize(std::uint64_t(payload.size()) + 9), BLOCK_VERSION);
    out.writeBool(m_alphaChannel);
    out.writeInt(getType());
    out.writeUInt(payload.size());
    out.writeData(payload.data(), payload.size());
    out.endBlock();
    out.close();
    return true;
  }
  catch (const Exception& error)
  {
    *log << error.getText() << END_LOG;
  }
  catch (const std::bad_alloc&)
  {
    *log << translate("Image_err", "out of memory") << END_LOG;
  }
  return false;
}

} // namespace Kyb

namespace Kyb
{
namespace ImageNS
{

template <class T>
std::uint32_t DeepImage<T>::getInfoSize() const
{
  return 4 + Image::getInfoSize();
}

template <class T>
void DeepImage<T>::pushInfoToStream(IO::OutStream* stream) const
{
  stream->writeUInt(m_bpp);
  Image::pushInfoToStream(stream);
}

template <class T>
void DeepImage<T>::popInfoFromStream(IO::InStream* stream)
{
  std::uint32_t bpp = 0;
  stream->readUInt(&bpp);
  // Operations compute 2^bpp - 1; other depths are damage.
  if (bpp < 1 || bpp > 8 * sizeof(T))
    streamError("unsupported or corrupted image");
  m_bpp = bpp;
  Image::popInfoFromStream(stream);
}

#define KYB_DEEP_IMAGE_STREAM(T)                                                                                       \
  template std::uint32_t DeepImage<T>::getInfoSize() const;                                                            \
  template void DeepImage<T>::pushInfoToStream(IO::OutStream*) const;                                                  \
  template void DeepImage<T>::popInfoFromStream(IO::InStream*);
KYB_DEEP_IMAGE_STREAM(unsigned short)
KYB_DEEP_IMAGE_STREAM(unsigned int)
#undef KYB_DEEP_IMAGE_STREAM

} // namespace ImageNS
} // namespace Kyb
