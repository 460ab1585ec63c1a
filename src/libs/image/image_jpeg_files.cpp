// JPEG files and JPEG buffers of the image classes.

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "image_jpeg.h"
#include "image_limits.h"
#include "imagecolor.h"

#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_struct_vector.h"
#include "kyb_translator.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace Kyb
{
namespace
{
using ImageNS::JpegDecoder;
using ImageNS::JpegEncoder;
using ImageNS::PixelImage;

enum class JpegFailure
{
  NONE,
  NO_HEADER,
  COLOR_SPACE,
  UNSUPPORTED
};

void logError(ErrorLog* log, const char* text, const char* context = "Image_err")
{
  *log << translate(context, text) << END_LOG;
}

// ---------------------------------------------------------------------------
// Decoding

// The output colour space in which a class takes a stored one, JCS_UNKNOWN when it cannot.
J_COLOR_SPACE outputSpace(const PixelImage<unsigned char>&, J_COLOR_SPACE stored, bool)
{
  return stored == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_UNKNOWN;
}

J_COLOR_SPACE outputSpace(const PixelImage<Color>&, J_COLOR_SPACE stored, bool withCmyk)
{
  if (stored == JCS_GRAYSCALE || stored == JCS_UNKNOWN)
    return JCS_UNKNOWN;
  if (stored == JCS_CMYK || stored == JCS_YCCK)
    return withCmyk ? JCS_CMYK : JCS_UNKNOWN;
  return JCS_RGB;
}

int componentsOf(J_COLOR_SPACE space)
{
  return space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
}

bool readRows(JpegDecoder& decoder, PixelImage<unsigned char>& image)
{
  StorageMatrix<unsigned char>& matrix = *image.getMatrix();
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    if (!decoder.readScanline(matrix[y]))
      return false;
  return true;
}

bool readRows(JpegDecoder& decoder, PixelImage<Color>& image)
{
  const int components = decoder.outputComponents();
  std::vector<unsigned char> row(std::size_t(image.getWidth()) * components);
  StorageMatrix<Color>& matrix = *image.getMatrix();
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
  {
    if (!decoder.readScanline(row.data()))
      return false;
    Color* pixels = matrix[y];
    const unsigned char* in = row.data();
    for (std::uint32_t x = 0; x < image.getWidth(); ++x, in += components)
    {
      if (components == 4)
      {
        const unsigned black = in[3];
        pixels[x] = Color(std::uint8_t(in[0] * black / 255), std::uint8_t(in[1] * black / 255),
                          std::uint8_t(in[2] * black / 255), 0);
      }
      else
      {
        pixels[x] = Color(in[0], in[1], in[2], 0);
      }
    }
  }
  return true;
}

// Reads the header, sizes the image and, unless headerOnly, reads every row.
// A colour stream for a grey class, or the reverse, is unsupported rather
// than a program error: the file may have changed since it was detected.
template <class T>
JpegFailure decodeJpeg(JpegDecoder& decoder, PixelImage<T>& image, bool headerOnly, bool withCmyk)
{
  if (!decoder.readHeader())
    return JpegFailure::NO_HEADER;
  if (std::is_same_v<T, Color> && decoder.colorSpace() == JCS_UNKNOWN)
    return JpegFailure::COLOR_SPACE;
  const J_COLOR_SPACE output = outputSpace(image, decoder.colorSpace(), withCmyk);
  if (output == JCS_UNKNOWN || !decoder.setOutput(output) || decoder.outputComponents() != componentsOf(output) ||
      !ImageNS::fitsReadLimit(decoder.outputWidth(), decoder.outputHeight()))
    return JpegFailure::UNSUPPORTED;
  try
  {
    image.newsize(decoder.outputWidth(), decoder.outputHeight());
  }
  catch (const std::bad_alloc&)
  {
    return JpegFailure::UNSUPPORTED;
  }
  if (headerOnly)
    return JpegFailure::NONE;
  if (!decoder.start() || !readRows(decoder, image))
  {
    image.newsize(0, 0);
    return JpegFailure::UNSUPPORTED;
  }
  if (decoder.hasWarnings())
    image.setCorruptedData(true);
  // The rows are complete; a stream that ends without its end marker is still an image.
  decoder.finish();
  return JpegFailure::NONE;
}

// A C stream on a duplicate of the descriptor, so that closing it leaves the caller's descriptor open.
FILE* openDuplicate(int fileDescriptor)
{
  const int duplicate = ::dup(fileDescriptor);
  if (duplicate < 0)
    return nullptr;
  FILE* file = ::fdopen(duplicate, "rb");
  if (!file)
    ::close(duplicate);
  return file;
}

template <class T>
bool loadJpegFile(PixelImage<T>& image, int fileDescriptor, ErrorLog* log, bool headerOnly)
{
  FILE* file = openDuplicate(fileDescriptor);
  if (!file)
  {
    logError(log, "error loading image");
    return false;
  }
  JpegFailure failure;
  {
    JpegDecoder decoder;
    failure = decoder.setSource(file) ? decodeJpeg(decoder, image, headerOnly, true) : JpegFailure::NO_HEADER;
  }
  std::fclose(file);
  if (failure == JpegFailure::COLOR_SPACE)
  {
    logError(log, "cannot handle color space of jpeg file", "Image_JPEG_err");
    return false;
  }
  if (failure != JpegFailure::NONE)
  {
    logError(log, "unsupported or corrupted image");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Buffer attribute header: type, time, shutter, comment length and UTF-8 comment.

void writeAttributeHeader(ImageNS::JPEGOutputBuffer& buffer, const Image& image)
{
  const std::int32_t type = image.getType() == Image::TYPE_IMAGE_COLOR ? Image::TYPE_IMAGE_COLOR : Image::TYPE_IMAGE8;
  const std::uint32_t seconds = image.getTime().getSec();
  const std::uint32_t microseconds = image.getTime().getUSec();
  const double shutter = image.getShutter();
  const QByteArray comment = image.getComment().toUtf8();
  const std::uint32_t length = std::uint32_t(comment.size());
  buffer.write4(&type);
  buffer.write4(&seconds);
  buffer.write4(&microseconds);
  buffer.write8(&shutter);
  buffer.write4(&length);
  buffer.writeBytes(comment.constData(), length);
}

template <class T>
bool readJpegBuffer(PixelImage<T>& image, const StructVector<unsigned char>& vector)
{
  ImageNS::JPEGInputBuffer buffer(vector.data(), vector.size());
  std::int32_t type = -1;
  std::uint32_t seconds = 0, microseconds = 0, length = 0;
  double shutter = 0.0;
  if (!buffer.read4(&type) || !buffer.read4(&seconds) || !buffer.read4(&microseconds) || !buffer.read8(&shutter) ||
      !buffer.read4(&length) || length > buffer.bytesLeft())
    return false;
  const std::int32_t ownType =
      image.getType() == Image::TYPE_IMAGE_COLOR ? Image::TYPE_IMAGE_COLOR : Image::TYPE_IMAGE8;
  if (type != ownType)
    return false;
  QByteArray comment(qsizetype(length), Qt::Uninitialized);
  buffer.readBytes(comment.data(), length);
  image.setTime(Time(seconds, microseconds));
  image.setShutter(shutter);
  image.setComment(QString::fromUtf8(comment));
  JpegDecoder decoder;
  return decoder.setSource(buffer) && decodeJpeg(decoder, image, false, false) == JpegFailure::NONE;
}

// ---------------------------------------------------------------------------
// Encoding

// The bytes of one row as the compressor takes them.
const unsigned char* jpegRow(const unsigned char* pixels, std::uint32_t, unsigned, unsigned char*)
{
  return pixels;
}

template <class T>
const unsigned char* jpegRow(const T* pixels, std::uint32_t width, unsigned shift, unsigned char* row)
{
  for (std::uint32_t x = 0; x < width; ++x)
    row[x] = static_cast<unsigned char>(pixels[x] >> shift);
  return row;
}

// The compressor takes colour pixels as they are and leaves their alpha byte out.
static_assert(sizeof(Color) == 4 && offsetof(Color, r) == 0 && offsetof(Color, b) == 2, "colour pixels are RGBX");
const unsigned char* jpegRow(const Color* pixels, std::uint32_t, unsigned, unsigned char*)
{
  return reinterpret_cast<const unsigned char*>(pixels);
}

// Deep pixels keep their top 8 significant bits; bit depths outside the
// pixel width are clamped to it.
template <class T>
unsigned reductionShift(const ImageNS::DeepImage<T>& image)
{
  const std::uint32_t bpp = std::min<std::uint32_t>(image.getBpp(), 8 * sizeof(T));
  return bpp > 8 ? bpp - 8 : 0;
}

// Starts the compressor and writes every row; stops at the first row that fails.
template <class T>
bool encodeRows(JpegEncoder& encoder, const PixelImage<T>& image, int quality, unsigned shift)
{
  constexpr bool deep = std::is_same_v<T, unsigned short> || std::is_same_v<T, unsigned int>;
  if (!encoder.start(image.getWidth(), image.getHeight(), std::is_same_v<T, Color> ? 4 : 1, quality))
    return false;
  std::vector<unsigned char> row(deep ? image.getWidth() : 0);
  const StorageMatrix<T>& matrix = *image.getMatrix();
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    if (!encoder.writeScanline(jpegRow(matrix[y], image.getWidth(), shift, row.data())))
      return false;
  return true;
}

template <class T>
void writeJpegBuffer(const PixelImage<T>& image, StructVector<unsigned char>* vector, int quality, unsigned shift)
{
  try
  {
    ImageNS::JPEGOutputBuffer buffer(vector);
    writeAttributeHeader(buffer, image);
    JpegEncoder encoder;
    if (encoder.setDestination(buffer))
      encodeRows(encoder, image, quality, shift);
    encoder.finish();
  }
  catch (const std::bad_alloc&)
  {
    // The vector keeps what it could take.
  }
}

template <class T>
bool saveJpegFile(const PixelImage<T>& image, const QString& fileName, int quality, ErrorLog* log)
{
  FILE* file = OS::openFileStream(fileName, OS::WRITE_BINARY);
  if (!file)
  {
    logError(log, "cant open file for writing");
    return false;
  }
  bool written;
  {
    JpegEncoder encoder;
    written = encoder.setDestination(file) && encodeRows(encoder, image, quality, 0);
    written = encoder.finish() && written;
  }
  written = std::fclose(file) == 0 && written;
  if (!written)
    logError(log, "error saving image");
  return written;
}
} // namespace

// ---------------------------------------------------------------------------

bool Image8::loadJPEG(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadJpegFile(*this, fileDescriptor, log, false);
  if (loaded)
    setHasAlphaChannel(false);
  return loaded;
}

bool Image8::loadJPEGHeader(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadJpegFile(*this, fileDescriptor, log, true);
  if (loaded)
    setHasAlphaChannel(false);
  return loaded;
}

bool Image8::saveJPEG(const QString& fileName, int quality, ErrorLog* log) const
{
  return saveJpegFile(*this, fileName, quality, log);
}

void Image8::writeJPEGToBuffer(StructVector<unsigned char>* buffer, int quality) const
{
  writeJpegBuffer(*this, buffer, quality, 0);
}

bool Image8::readJPEGFromBuffer(const StructVector<unsigned char>& buffer)
{
  const bool loaded = readJpegBuffer(*this, buffer);
  if (loaded)
    setHasAlphaChannel(false);
  return loaded;
}

void Image16::writeJPEGToBuffer(StructVector<unsigned char>* buffer, int quality) const
{
  writeJpegBuffer(*this, buffer, quality, reductionShift(*this));
}

void Image32::writeJPEGToBuffer(StructVector<unsigned char>* buffer, int quality) const
{
  writeJpegBuffer(*this, buffer, quality, reductionShift(*this));
}

bool ImageColor::loadJPEG(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadJpegFile(*this, fileDescriptor, log, false);
  if (loaded)
    setHasAlphaChannel(false);
  return loaded;
}

bool ImageColor::loadJPEGHeader(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadJpegFile(*this, fileDescriptor, log, true);
  if (loaded)
    setHasAlphaChannel(false);
  return loaded;
}

bool ImageColor::saveJPEG(const QString& fileName, int quality, ErrorLog* log) const
{
  return saveJpegFile(*this, fileName, quality, log);
}

void ImageColor::writeJPEGToBuffer(StructVector<unsigned char>* buffer, int quality) const
{
  writeJpegBuffer(*this, buffer, quality, 0);
}

bool ImageColor::readJPEGFromBuffer(const StructVector<unsigned char>& buffer)
{
  const bool loaded = readJpegBuffer(*this, buffer);
  if (loaded)
    setHasAlphaChannel(false);
  return loaded;
}

} // namespace Kyb
