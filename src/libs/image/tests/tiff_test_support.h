#pragma once

// Access to the TIFF readers and writers of the image classes, files in a
// temporary folder, and grey or colour fixtures written through libtiff.

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"

#include "kyb_error.h"
#include "kyb_tstring.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

namespace KybTest
{
struct TiffImage8 : Kyb::Image8
{
  using Image::createTiffComment;
  using Image::parseTiffComment;
  using Image8::Image8;
  using Image8::loadTiff;
  using Image8::loadTiffHeader;
  using Image8::saveTiff;
};

struct TiffImage16 : Kyb::Image16
{
  using Image::createTiffComment;
  using Image::parseTiffComment;
  using Image16::Image16;
  using Image16::loadDCS660;
  using Image16::loadDCS660Header;
  using Image16::loadDCS760DCR;
  using Image16::loadDCS760DCRHeader;
  using Image16::loadTiff;
  using Image16::loadTiffHeader;
  using Image16::saveTiff;
};

struct TiffImage32 : Kyb::Image32
{
  using Image::createTiffComment;
  using Image::parseTiffComment;
  using Image32::Image32;
  using Image32::loadTiff;
  using Image32::loadTiffHeader;
  using Image32::saveTiff;
};

struct TiffImageColor : Kyb::ImageColor
{
  using Image::createTiffComment;
  using Image::parseTiffComment;
  using ImageColor::ImageColor;
  using ImageColor::loadTiffComplete;
  using ImageColor::loadTiffHeader;
  using ImageColor::loadTiffScanline;
  using ImageColor::saveTiff;
};

// A descriptor that closes itself.
class FileDescriptor
{
public:
  FileDescriptor(const QString& path, int flags) : m_fd(::open(QFile::encodeName(path).constData(), flags, 0600)) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor()
  {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  operator int() const { return m_fd; }

private:
  int m_fd;
};

// Runs a reader or writer of the image on the file, with a fresh log.
template <class Img, class Class>
bool runOnFile(Img& image, bool (Class::*operation)(int, Kyb::ErrorLog*), const QString& path, Kyb::ErrorLog* log)
{
  FileDescriptor fd(path, O_RDONLY);
  return (image.*operation)(fd, log);
}

template <class Img>
bool saveToFile(const Img& image, const QString& path, Kyb::ErrorLog* log)
{
  FileDescriptor fd(path, O_WRONLY | O_CREAT | O_TRUNC);
  return image.saveTiff(fd, log);
}

struct GreyTiffSpec
{
  std::uint32_t width = 4;
  std::uint32_t height = 3;
  std::uint16_t bits = 8;
  std::uint16_t samples = 1;
  int photometric = PHOTOMETRIC_MINISBLACK; // negative: no tag
  int orientation = -1;                     // negative: no tag
  std::uint16_t planar = PLANARCONFIG_CONTIG;
};

// Writes a strip TIFF through libtiff; `rows` holds the scanlines back to back
// (for separate planes: all of plane 0 first). `extraTags` may set more tags.
inline bool writeTiff(const QString& path, const GreyTiffSpec& spec, const std::vector<std::uint8_t>& rows,
                      const std::function<void(TIFF*)>& extraTags = {})
{
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!tif)
    return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, spec.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, spec.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, spec.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, spec.planar);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
  if (spec.photometric >= 0)
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spec.photometric);
  if (spec.orientation >= 0)
    TIFFSetField(tif, TIFFTAG_ORIENTATION, spec.orientation);
  if (extraTags)
    extraTags(tif);
  const tmsize_t line = TIFFScanlineSize(tif);
  const std::uint16_t planes = spec.planar == PLANARCONFIG_SEPARATE ? spec.samples : 1;
  bool ok = true;
  for (std::uint16_t plane = 0; plane < planes; ++plane)
    for (std::uint32_t y = 0; y < spec.height && ok; ++y)
    {
      std::vector<std::uint8_t> scanline(rows.begin() + (plane * spec.height + y) * line,
                                         rows.begin() + (plane * spec.height + y + 1) * line);
      ok = TIFFWriteScanline(tif, scanline.data(), y, plane) == 1;
    }
  TIFFClose(tif);
  return ok;
}

inline std::vector<std::uint8_t> byteRamp(std::size_t count, unsigned int step = 7)
{
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * step + 3);
  return bytes;
}

// The entries of a log, split at the entry separator.
inline QStringList logEntries(const Kyb::ErrorLog& log)
{
  return log.getLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace KybTest
