#include "image_detect.h"

#include "image.h"
#include "image_jpeg.h"
#include "image_pixels.h"
#include "image_png.h"
#include "image_tiff.h"

#include "io_istream.h"
#include "kyb_error.h"
#include "kyb_os.h"

#include <QString>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <tiffio.h>
#include <utility>
#include <vector>

namespace Kyb
{
namespace ImageNS
{
namespace
{
using File = std::unique_ptr<FILE, decltype(&std::fclose)>;

File openBinary(const QString& fileName)
{
  return File(OS::openFileStream(fileName, OS::READ_BINARY), &std::fclose);
}

bool readSignature(const QString& fileName, unsigned char (&signature)[4])
{
  const File file = openBinary(fileName);
  struct stat status;
  return file && ::fstat(fileno(file.get()), &status) == 0 &&
         std::fread(signature, 1, sizeof signature, file.get()) == sizeof signature;
}

FileKind_t detectJpeg(const QString& fileName)
{
  const File file = openBinary(fileName);
  if (!file)
    return KIND_UNKNOWN;
  JpegDecoder decoder;
  if (!decoder.setSource(file.get()) || !decoder.readHeader())
    return KIND_UNKNOWN;
  return decoder.colorSpace() == JCS_GRAYSCALE ? KIND_JPEG_GRAY : KIND_JPEG_COLOR;
}

// No value: not one of the accepted TIFF layouts, the other tests follow.
std::optional<FileKind_t> detectTiff(const QString& fileName)
{
  const int descriptor = OS::openFile(fileName, OS::READ_BINARY);
  if (descriptor < 0)
    return KIND_UNKNOWN;
  const TiffHandle tiff = openTiffForReading(descriptor);
  OS::closeFile(descriptor);
  if (!tiff)
    return KIND_UNKNOWN;
  for (const auto& [prefix, kind] : {std::pair{"DCS420", KIND_DCS420}, std::pair{"DCS460", KIND_DCS460},
                                     std::pair{"DCS660", KIND_DCS660}, std::pair{"NIKON D1", KIND_NIKON_D1}})
    if (tiffModelStartsWith(tiff.get(), prefix))
      return kind;
  if (tiffModelStartsWith(tiff.get(), "DCS760"))
  {
    std::uint16_t count = 0;
    std::uint64_t* offsets = nullptr;
    return TIFFGetField(tiff.get(), TIFFTAG_SUBIFD, &count, &offsets) && count == 3 ? KIND_DCS760_DCR : KIND_UNKNOWN;
  }
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  switch (photometric)
  {
  case PHOTOMETRIC_MINISBLACK:
    break;
  case PHOTOMETRIC_RGB:
    return KIND_TIFF_RGB;
  case PHOTOMETRIC_PALETTE:
  case PHOTOMETRIC_MASK:
  case PHOTOMETRIC_SEPARATED:
  case PHOTOMETRIC_YCBCR:
  case PHOTOMETRIC_CIELAB:
  case PHOTOMETRIC_ICCLAB:
  case PHOTOMETRIC_ITULAB:
  case PHOTOMETRIC_LOGL:
  case PHOTOMETRIC_LOGLUV:
    return KIND_TIFF_COLOR;
  default:
    return KIND_UNKNOWN;
  }
  std::uint16_t bits = 1;
  std::uint16_t samples = 1;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (bits == 8 && samples == 1)
    return KIND_TIFF_GRAY8;
  if ((bits == 8 && samples == 2) || (bits == 16 && samples == 1))
    return KIND_TIFF_GRAY16;
  if (bits == 8 && samples == 4)
    return KIND_TIFF_GRAY32;
  return std::nullopt;
}

std::optional<FileKind_t> detectPng(const QString& fileName, ErrorLog* log)
{
  int colorType = -1;
  if (!readPNGColorType(fileName, log, &colorType))
    return std::nullopt;
  switch (colorType)
  {
  case PNG_COLOR_TYPE_GRAY:
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    return KIND_PNG_GRAY;
  case PNG_COLOR_TYPE_RGB:
  case PNG_COLOR_TYPE_PALETTE:
  case PNG_COLOR_TYPE_RGB_ALPHA:
    return KIND_PNG_COLOR;
  default:
    return std::nullopt;
  }
}

template <class V>
V wordAt(const unsigned char* bytes, std::size_t offset)
{
  V value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// Whether an image stream block laid out as its class writes it (with or
// without the bit depth in front of the info) has exactly this content size.
bool fitsImageStream(const unsigned char* info, std::uint64_t available, bool withBpp, std::uint64_t alphaBytes,
                     std::uint64_t blockSize)
{
  const std::size_t offset = withBpp ? 4 : 0;
  if (available < offset + 33)
    return false;
  const std::int32_t type = wordAt<std::int32_t>(info, offset);
  if (type < Image::TYPE_IMAGE8 || type > Image::TYPE_IMAGE_COLOR ||
      withBpp != (type == Image::TYPE_IMAGE16 || type == Image::TYPE_IMAGE32))
    return false;
  const std::uint64_t width = wordAt<std::uint32_t>(info, offset + 4);
  const std::uint64_t height = wordAt<std::uint32_t>(info, offset + 8);
  const std::uint64_t commentUnits = wordAt<std::uint32_t>(info, offset + 29) & 0x7FFFFFFFu;
  return alphaBytes + offset + 33 + 2 * commentUnits + width * height * bytesPerPixel(Image::Type(type)) == blockSize;
}

FileKind_t kindOfStreamType(std::int32_t type)
{
  switch (type)
  {
  case Image::TYPE_IMAGE8:
    return KIND_STREAM_8;
  case Image::TYPE_IMAGE16:
    return KIND_STREAM_16;
  case Image::TYPE_IMAGE32:
    return KIND_STREAM_32;
  case Image::TYPE_IMAGE_COLOR:
    return KIND_STREAM_COLOR;
  default:
    return KIND_UNKNOWN;
  }
}

// Own stream files: the image type follows the alpha byte, except in the
// image stream of Image16 and Image32, where the bit depth comes first. The
// content size tells the two layouts apart. Only the start of the block is
// read, never the pixels.
FileKind_t detectOwnStream(const QString& fileName, ErrorLog* log)
{
  std::ifstream file;
  OS::openStdStream(file, fileName, OS::READ_BINARY);
  // Foreign files are no stream error: only our own file types go on.
  std::vector<char> start(48);
  file.read(start.data(), std::streamsize(start.size()));
  start.resize(std::size_t(file.gcount()));
  const bool plain = IO::Stream::isOfFileType(start, Image::FILETYPE_ZUV_IMAGE);
  if (!plain && !IO::Stream::isOfFileType(start, Image::FILETYPE_ZUV_COMPRESSED_IMAGE))
    return KIND_UNKNOWN;
  file.seekg(0);
  try
  {
    const IO::InStream stream(&file);
    if (!stream.isInit())
      return KIND_UNKNOWN;
    unsigned char block[8 + 1 + 4 + 33] = {};
    file.read(reinterpret_cast<char*>(block), sizeof block);
    const std::uint64_t read = std::uint64_t(file.gcount());
    if (read < 8 + 4)
      return KIND_UNKNOWN;
    const std::uint64_t blockSize = wordAt<std::uint32_t>(block, 4);
    const std::uint64_t alphaBytes = wordAt<std::uint16_t>(block, 2) > 1 ? 1 : 0;
    const unsigned char* info = block + 8 + alphaBytes;
    const std::uint64_t available = read - 8 - alphaBytes;
    if (available < 4)
      return KIND_UNKNOWN;
    if (!plain)
      return kindOfStreamType(wordAt<std::int32_t>(info, 0));
    for (const bool withBpp : {false, true})
      if (fitsImageStream(info, available, withBpp, alphaBytes, blockSize))
        return kindOfStreamType(wordAt<std::int32_t>(info, withBpp ? 4 : 0));
    return KIND_UNKNOWN;
  }
  catch (const Exception& error)
  {
    *log << error.getText() << END_LOG;
    return KIND_UNKNOWN;
  }
}

} // namespace

FileKind_t detectFileKind(const QString& fileName, ErrorLog* log)
{
  unsigned char signature[4];
  if (!readSignature(fileName, signature))
    return KIND_UNKNOWN;
  const bool jpeg = signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF;
  const bool tiff = (signature[0] == 'M' && signature[1] == 'M') || (signature[0] == 'I' && signature[1] == 'I');
  if (jpeg)
    return detectJpeg(fileName);
  if (tiff)
    if (const std::optional<FileKind_t> kind = detectTiff(fileName))
      return *kind;
  if (const std::optional<FileKind_t> kind = detectPng(fileName, log))
    return *kind;
  return detectOwnStream(fileName, log);
}

} // namespace ImageNS

Image::Type ImageNS::classOfKind(FileKind_t kind)
{
  switch (kind)
  {
  case KIND_TIFF_GRAY16:
  case KIND_DCS660:
  case KIND_DCS760_DCR:
  case KIND_STREAM_16:
    return Image::TYPE_IMAGE16;
  case KIND_TIFF_GRAY32:
  case KIND_STREAM_32:
    return Image::TYPE_IMAGE32;
  case KIND_TIFF_RGB:
  case KIND_TIFF_COLOR:
  case KIND_JPEG_COLOR:
  case KIND_NIKON_D1:
  case KIND_STREAM_COLOR:
  case KIND_PNG_COLOR:
    return Image::TYPE_IMAGE_COLOR;
  default:
    return Image::TYPE_IMAGE8;
  }
}

namespace
{
Image::FileType formatOfKind(ImageNS::FileKind_t kind)
{
  using namespace ImageNS;
  switch (kind)
  {
  case KIND_TIFF_GRAY8:
  case KIND_TIFF_GRAY16:
  case KIND_TIFF_GRAY32:
  case KIND_TIFF_RGB:
  case KIND_TIFF_COLOR:
    return Image::TIFF_FILE;
  case KIND_JPEG_GRAY:
  case KIND_JPEG_COLOR:
    return Image::JPEG_FILE;
  case KIND_PNG_GRAY:
  case KIND_PNG_COLOR:
    return Image::PNG_FILE;
  default:
    return Image::OTHER_FILE;
  }
}
} // namespace

bool Image::getFileType(const QString& fileName, FileType* fileType)
{
  ErrorLog discarded;
  const ImageNS::FileKind_t kind = ImageNS::detectFileKind(fileName, &discarded);
  *fileType = formatOfKind(kind);
  return kind != ImageNS::KIND_UNKNOWN;
}

bool Image::getFileType(const QString& fileName, Type* type)
{
  ErrorLog discarded;
  const ImageNS::FileKind_t kind = ImageNS::detectFileKind(fileName, &discarded);
  if (kind == ImageNS::KIND_UNKNOWN)
    return false;
  *type = ImageNS::classOfKind(kind);
  return true;
}

} // namespace Kyb
