#include "image_tiff.h"

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "image_dcs.h"
#include "image_limits.h"
#include "imagecolor.h"

#include "kyb_error.h"
#include "kyb_translator.h"
#include "kyb_tstring.h"

#include <QFile>
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

namespace Kyb
{
namespace ImageNS
{
namespace
{
// Deflate, LZW and JPEG expand by three orders of magnitude at most.
constexpr std::uint64_t MAX_EXPANSION = 4096;
constexpr std::uint64_t SMALL_FILE_ALLOWANCE = std::uint64_t{64} << 20;
// Bounds libtiff's own buffers (strips, tables) on hostile files.
constexpr tmsize_t MAX_LIBTIFF_ALLOCATION = tmsize_t{1} << 30;

int ignoreTiffMessage(TIFF*, void*, const char*, const char*, va_list)
{
  return 1; // handled: libtiff's process-wide handlers stay silent too
}

TiffHandle openTiff(int fileDescriptor, const char* name, const char* mode)
{
  const int duplicate = ::dup(fileDescriptor);
  if (duplicate < 0)
    return nullptr;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, ignoreTiffMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreTiffMessage, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, MAX_LIBTIFF_ALLOCATION);
  TiffHandle handle(TIFFFdOpenExt(duplicate, name, mode, options));
  TIFFOpenOptionsFree(options);
  if (!handle)
    ::close(duplicate);
  return handle;
}

// Within the readers' pixel limit, and not more than any compression can
// expand the file to, so that a tiny hostile file cannot demand gigabytes.
bool plausibleImageSize(int fileDescriptor, std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel)
{
  struct stat status
  {};
  if (::fstat(fileDescriptor, &status) != 0)
    return false;
  const std::uint64_t bytes = width * height * bytesPerPixel; // factors below 2^32, 2^32, 8
  const std::uint64_t expandable = std::max(SMALL_FILE_ALLOWANCE, std::uint64_t(status.st_size) * MAX_EXPANSION);
  return fitsReadLimit(width, height) && bytes <= expandable;
}
} // namespace

void TiffCloser::operator()(tiff* handle) const
{
  TIFFClose(handle);
}

TiffHandle openTiffForReading(int fileDescriptor)
{
  return openTiff(fileDescriptor, "", "r");
}

TiffHandle openTiffForWriting(int fileDescriptor, const QString& fileName)
{
  return openTiff(fileDescriptor, QFile::encodeName(fileName).constData(), "wb");
}

bool getTiffText(tiff* handle, std::uint32_t tag, TString* text)
{
  const char* value = nullptr;
  if (!TIFFGetField(handle, tag, &value) || !value)
    return false;
  *text = value;
  return true;
}

bool tiffModelStartsWith(tiff* handle, const char* prefix)
{
  TString model;
  return getTiffText(handle, TIFFTAG_MODEL, &model) && model.compare(0, std::strlen(prefix), prefix) == 0;
}

bool resizeForFile(Image& image, int fileDescriptor, std::uint64_t width, std::uint64_t height)
{
  const Image::Type type = image.getType();
  const std::uint64_t pixelBytes = type == Image::TYPE_IMAGE8 ? 1 : type == Image::TYPE_IMAGE16 ? 2 : 4;
  if (!plausibleImageSize(fileDescriptor, width, height, pixelBytes))
    return false;
  try
  {
    image.newsize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  return true;
}

bool withinBitDepth(const Image16& image)
{
  if (image.getBpp() >= 16)
    return true;
  const unsigned int largest = (1u << image.getBpp()) - 1;
  const auto* pixel = static_cast<const unsigned short*>(image.getRawData());
  const std::size_t count = std::size_t{image.getWidth()} * image.getHeight();
  return std::none_of(pixel, pixel + count, [largest](unsigned short value) { return value > largest; });
}

bool logImageError(ErrorLog* log, const char* message)
{
  *log << translate("Image_err", message) << END_LOG;
  return false;
}

namespace
{
// Orientation, if present, must be 1 or 5.
bool acceptOrientation(TIFF* tif)
{
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation);
  return orientation == ORIENTATION_TOPLEFT || orientation == ORIENTATION_LEFTTOP;
}

bool acceptGreyPhotometric(TIFF* tif, Image::Type type)
{
  std::uint16_t photometric = 0;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
    return false;
  if (type != Image::TYPE_IMAGE8)
    return photometric == PHOTOMETRIC_MINISBLACK;
  switch (photometric)
  {
  case PHOTOMETRIC_MINISWHITE:
  case PHOTOMETRIC_RGB:
  case PHOTOMETRIC_PALETTE:
  case PHOTOMETRIC_MASK:
  case PHOTOMETRIC_SEPARATED:
  case PHOTOMETRIC_YCBCR:
  case PHOTOMETRIC_CIELAB:
    return false;
  default:
    return true;
  }
}

struct SampleLayout
{
  std::uint16_t bits;
  std::uint16_t samples;
};

SampleLayout sampleLayout(TIFF* tif)
{
  SampleLayout layout{1, 1};
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &layout.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
  return layout;
}

bool acceptGreyLayout(SampleLayout layout, Image::Type type)
{
  switch (type)
  {
  case Image::TYPE_IMAGE8:
    return layout.bits == 8 && layout.samples == 1;
  case Image::TYPE_IMAGE16:
    return (layout.bits == 8 && layout.samples == 2) || (layout.bits == 16 && layout.samples == 1);
  case Image::TYPE_IMAGE32:
    return layout.bits == 8 && layout.samples == 4;
  default:
    return false;
  }
}

bool isCompressed(TIFF* tif)
{
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  return compression == COMPRESSION_LZW;
}

// The attribute comment parser, a protected member that the readers of the classes hand in.
using ParseComment = void (Image::*)(const TString&);

bool readDescriptionAndSize(TIFF* tif, int fileDescriptor, Image& image, ParseComment parse)
{
  TString description;
  if (getTiffText(tif, TIFFTAG_IMAGEDESCRIPTION, &description))
    (image.*parse)(description);
  std::uint32_t width = 0, height = 0;
  return TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) &&
         resizeForFile(image, fileDescriptor, width, height);
}

// Each scanline must be exactly one contiguous image row.
bool scanlinesFitRows(TIFF* tif, std::uint64_t rowBytes)
{
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  return planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tif) && TIFFScanlineSize64(tif) == rowBytes;
}

bool readScanlinesIntoRows(TIFF* tif, Image& image)
{
  const std::size_t rowBytes = image.getHeight() ? image.getRawSize() / image.getHeight() : 0;
  if (!scanlinesFitRows(tif, rowBytes))
    return false;
  auto* rows = static_cast<unsigned char*>(image.getRawData());
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    if (TIFFReadScanline(tif, rows + y * rowBytes, y, 0) != 1)
      return false;
  return true;
}

bool acceptGreyDirectory(TIFF* tif, Image& image)
{
  if (!acceptGreyPhotometric(tif, image.getType()) || !acceptOrientation(tif) || TIFFIsTiled(tif) ||
      !acceptGreyLayout(sampleLayout(tif), image.getType()))
    return false;
  image.setCompressed(isCompressed(tif));
  return true;
}

// The grey readers of the three grey classes. Kodak DCS420/460 files keep the
// raw data in a sub-directory of their own and skip the layout tests.
bool loadGreyTiff(Image& image, int fileDescriptor, ErrorLog* log, bool headerOnly, ParseComment parse)
{
  TiffHandle tif = openTiffForReading(fileDescriptor);
  if (!tif)
    return logImageError(log, ERROR_LOADING_IMAGE);
  const bool kodak = image.getType() == Image::TYPE_IMAGE8 &&
                     (tiffModelStartsWith(tif.get(), "DCS420") || tiffModelStartsWith(tif.get(), "DCS460"));
  const bool accepted = kodak ? selectKodakRawDirectory(tif.get(), image) : acceptGreyDirectory(tif.get(), image);
  if (!accepted || !readDescriptionAndSize(tif.get(), fileDescriptor, image, parse))
    return logImageError(log, UNSUPPORTED_IMAGE);
  if (headerOnly)
    return true;
  if (!readScanlinesIntoRows(tif.get(), image))
  {
    image.newsize(0, 0);
    return logImageError(log, UNSUPPORTED_IMAGE);
  }
  return true;
}

enum class ColorRead
{
  HEADER,
  SCANLINES, // 8-bit RGB with 3 or 4 samples
  RGBA       // every colour model, through libtiff's RGBA conversion
};

bool acceptRgbScanlines(TIFF* tif, std::uint32_t width)
{
  const SampleLayout layout = sampleLayout(tif);
  return layout.bits == 8 && (layout.samples == 3 || layout.samples == 4) &&
         scanlinesFitRows(tif, std::uint64_t{layout.samples} * width);
}

bool readRgbScanlines(TIFF* tif, ImageColor& image)
{
  if (!acceptRgbScanlines(tif, image.getWidth()))
    return false;
  const bool withAlpha = sampleLayout(tif).samples == 4;
  std::vector<unsigned char> line(withAlpha ? 0 : std::size_t{3} * image.getWidth());
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
  {
    Color* row = (*image.getMatrix())[y];
    if (TIFFReadScanline(tif, withAlpha ? static_cast<void*>(row) : line.data(), y, 0) != 1)
      return false;
    if (!withAlpha)
      for (std::uint32_t x = 0; x < image.getWidth(); ++x)
        row[x] = Color(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
  }
  return true;
}

bool loadColorTiff(ImageColor& image, int fileDescriptor, ErrorLog* log, ColorRead what, ParseComment parse)
{
  TiffHandle tif = openTiffForReading(fileDescriptor);
  if (!tif)
    return logImageError(log, ERROR_LOADING_IMAGE);
  char message[1024];
  if (!acceptOrientation(tif.get()) || !TIFFRGBAImageOK(tif.get(), message))
    return logImageError(log, UNSUPPORTED_IMAGE);
  image.setCompressed(isCompressed(tif.get()));
  if (!readDescriptionAndSize(tif.get(), fileDescriptor, image, parse))
    return logImageError(log, UNSUPPORTED_IMAGE);
  switch (what)
  {
  case ColorRead::HEADER:
    return true;
  case ColorRead::SCANLINES:
    if (readRgbScanlines(tif.get(), image))
      return true;
    image.newsize(0, 0);
    return logImageError(log, UNSUPPORTED_IMAGE);
  case ColorRead::RGBA:
    // Top-left orientation: libtiff delivers the first file row as row 0.
    if (TIFFReadRGBAImageOriented(tif.get(), image.getWidth(), image.getHeight(),
                                  static_cast<std::uint32_t*>(image.getRawData()), ORIENTATION_TOPLEFT, 0))
      return true;
    image.newsize(0, 0);
    return logImageError(log, QT_TRANSLATE_NOOP("Image_err", "cant read image"));
  }
  return false;
}

// Every class writes 8-bit samples, one row per strip, the pixels' bytes as
// they lie in memory.
bool saveTiffRows(const Image& image, int fileDescriptor, ErrorLog* log, std::uint16_t samples,
                  std::uint16_t photometric, const TString& description, const char* openFailure)
{
  TiffHandle tif = openTiffForWriting(fileDescriptor, image.getFileName());
  if (!tif)
    return logImageError(log, openFailure);
  TIFF* t = tif.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, image.getWidth());
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, image.getHeight());
  TIFFSetField(t, TIFFTAG_MINSAMPLEVALUE, std::uint16_t{0});
  TIFFSetField(t, TIFFTAG_MAXSAMPLEVALUE, std::uint16_t{255});
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, image.getCompressed() ? COMPRESSION_LZW : COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, description.c_str());
  TIFFSetField(t, TIFFTAG_SOFTWARE, "K.Y.B.");
  const std::size_t rowBytes = image.getHeight() ? image.getRawSize() / image.getHeight() : 0;
  // Neither LZW nor uncompressed output changes the row it is given.
  auto* rows = static_cast<unsigned char*>(const_cast<void*>(image.getRawData()));
  bool written = true;
  for (std::uint32_t y = 0; written && y < image.getHeight(); ++y)
    written = TIFFWriteScanline(t, rows + y * rowBytes, y, 0) == 1;
  // A full disk may show only when the directory is written.
  if (!written || !TIFFFlush(t))
    return logImageError(log, QT_TRANSLATE_NOOP("Image_err", "error saving image"));
  return true;
}
} // namespace
} // namespace ImageNS

using ImageNS::ColorRead;
using ImageNS::loadColorTiff;
using ImageNS::loadGreyTiff;
using ImageNS::saveTiffRows;

bool Image8::loadTiff(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadGreyTiff(*this, fileDescriptor, log, false, &Image8::parseTiffComment);
  setHasAlphaChannel(false);
  return loaded;
}

bool Image8::loadTiffHeader(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadGreyTiff(*this, fileDescriptor, log, true, &Image8::parseTiffComment);
  setHasAlphaChannel(false);
  return loaded;
}

bool Image8::saveTiff(int fileDescriptor, ErrorLog* log) const
{
  return saveTiffRows(*this, fileDescriptor, log, 1, PHOTOMETRIC_MINISBLACK, createTiffComment(),
                      QT_TRANSLATE_NOOP("Image_err", "cant write to file"));
}

bool Image16::loadTiff(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadGreyTiff(*this, fileDescriptor, log, false, &Image16::parseTiffComment);
  setHasAlphaChannel(false);
  return loaded && ImageNS::withinBitDepth(*this);
}

bool Image16::loadTiffHeader(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadGreyTiff(*this, fileDescriptor, log, true, &Image16::parseTiffComment);
  setHasAlphaChannel(false);
  return loaded;
}

bool Image16::saveTiff(int fileDescriptor, ErrorLog* log) const
{
  return saveTiffRows(*this, fileDescriptor, log, 2, PHOTOMETRIC_MINISBLACK, createTiffComment(),
                      QT_TRANSLATE_NOOP("Image_err", "cant open file for writing"));
}

bool Image32::loadTiff(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadGreyTiff(*this, fileDescriptor, log, false, &Image32::parseTiffComment);
  setHasAlphaChannel(false);
  return loaded;
}

bool Image32::loadTiffHeader(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadGreyTiff(*this, fileDescriptor, log, true, &Image32::parseTiffComment);
  setHasAlphaChannel(false);
  return loaded;
}

bool Image32::saveTiff(int fileDescriptor, ErrorLog* log) const
{
  return saveTiffRows(*this, fileDescriptor, log, 4, PHOTOMETRIC_MINISBLACK, createTiffComment(),
                      QT_TRANSLATE_NOOP("Image_err", "cant open file for writing"));
}

bool ImageColor::loadTiffScanline(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadColorTiff(*this, fileDescriptor, log, ColorRead::SCANLINES, &ImageColor::parseTiffComment);
  setHasAlphaChannel(false);
  return loaded;
}

bool ImageColor::loadTiffComplete(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadColorTiff(*this, fileDescriptor, log, ColorRead::RGBA, &ImageColor::parseTiffComment);
  setHasAlphaChannel(false);
  return loaded;
}

bool ImageColor::loadTiffHeader(int fileDescriptor, ErrorLog* log)
{
  const bool loaded = loadColorTiff(*this, fileDescriptor, log, ColorRead::HEADER, &ImageColor::parseTiffComment);
  setHasAlphaChannel(false);
  return loaded;
}

bool ImageColor::saveTiff(int fileDescriptor, ErrorLog* log) const
{
  return saveTiffRows(*this, fileDescriptor, log, 4, PHOTOMETRIC_RGB, createTiffComment(),
                      QT_TRANSLATE_NOOP("Image_err", "cant open file for writing"));
}
} // namespace Kyb
