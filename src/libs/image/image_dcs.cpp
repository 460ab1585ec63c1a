#include "image_dcs.h"

#include "decompress.h"
#include "image16.h"
#include "image_tiff.h"

#include "kyb_error.h"
#include "kyb_translator.h"
#include "kyb_tstring.h"

#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

namespace Kyb
{
namespace ImageNS
{
namespace
{
constexpr std::size_t TEXT_CHUNK = 127;
constexpr std::uint16_t TIFF_TYPE_SHORT = 3;
// GrayResponseCurve of a 12-bit camera has 4096 entries; more is no curve.
constexpr std::uint32_t MAX_CURVE_ENTRIES = 65536;
constexpr std::uint32_t DCS_BIT_DEPTH = 12;
constexpr std::uint32_t DCS_MAX_VALID_GRAY = 4094;
constexpr std::uint32_t DCS660_PADDED_WIDTH = 3064;
constexpr off_t DCS660_DESCRIPTION_OFFSET = 3522;
constexpr std::uint64_t DCS420_RAW_DIRECTORY = 1024;

const char* skipBlanks(const char* p, const char* end)
{
  while (p < end && (*p == ' ' || *p == '\t'))
    ++p;
  return p;
}

// "a/b" → a / b, "a" → 1 / a; a divisor of 0 leaves the time unchanged.
void applyShutter(Image& image, const char* value, const char* end)
{
  double a = 0.0, b = 0.0;
  const auto first = std::from_chars(skipBlanks(value, end), end, a);
  if (first.ec != std::errc())
    return;
  double dividend = 1.0, divisor = a;
  const char* rest = skipBlanks(first.ptr, end);
  if (rest < end && *rest == '/')
  {
    const auto second = std::from_chars(skipBlanks(rest + 1, end), end, b);
    if (second.ec != std::errc())
      return;
    dividend = a;
    divisor = b;
  }
  if (divisor != 0.0)
    image.setShutter(dividend / divisor);
}

// A short view of the file: byte order of the header and exact reads.
class TiffBytes
{
public:
  explicit TiffBytes(int fileDescriptor) : m_fd(fileDescriptor) {}

  bool readHeader()
  {
    std::array<std::uint8_t, 4> header{};
    if (!read(0, header.data(), header.size()))
      return false;
    m_bigEndian = header[0] == 'M';
    return (header[0] == header[1]) && (header[0] == 'I' || header[0] == 'M') && value16(&header[2]) == 42;
  }
  bool read(std::uint64_t offset, void* destination, std::size_t size) const
  {
    return ::pread(m_fd, destination, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
  }
  std::uint16_t value16(const std::uint8_t* p) const
  {
    return m_bigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
  }
  std::uint32_t value32(const std::uint8_t* p) const
  {
    return m_bigEndian ? std::uint32_t(value16(p)) << 16 | value16(p + 2)
                       : std::uint32_t(value16(p + 2)) << 16 | value16(p);
  }

private:
  int m_fd;
  bool m_bigEndian = false;
};

// The common start of the 16-bit Kodak readers: the file, its camera model,
// bit depth and time. Null when refused, which is logged.
TiffHandle openKodakFile(int fileDescriptor, ErrorLog* log, Image16& image, const char* model)
{
  TiffHandle tif = openTiffForReading(fileDescriptor);
  if (!tif)
  {
    logImageError(log, ERROR_LOADING_IMAGE);
    return nullptr;
  }
  TString text;
  if (getTiffText(tif.get(), TIFFTAG_MODEL, &text) && !tiffModelStartsWith(tif.get(), model))
  {
    *log << translate("Image_err", "unknown camera model '%1'").arg(QString::fromLatin1(text.c_str())) << END_LOG;
    return nullptr;
  }
  image.setBpp(DCS_BIT_DEPTH);
  image.setMaxValidGray(DCS_MAX_VALID_GRAY);
  setTimeFromTiffDate(tif.get(), image);
  return tif;
}

// Selects the raw sub-directory, the second of `count` sub-directories; its offset, or 0.
std::uint64_t selectRawSubDirectory(tiff* tif, std::uint16_t count)
{
  std::uint16_t found = 0;
  std::uint64_t* offsets = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_SUBIFD, &found, &offsets) || found != count)
    return 0;
  const std::uint64_t raw = offsets[1];
  return TIFFSetSubDirectory(tif, raw) ? raw : 0;
}

bool getImageSize(tiff* tif, std::uint32_t* width, std::uint32_t* height)
{
  return TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, width) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, height);
}

// The first strip's declared size, if it is there and no larger than limit and the file.
bool firstStripSize(tiff* tif, int fileDescriptor, std::uint64_t limit, std::uint64_t* size)
{
  std::uint64_t* counts = nullptr;
  struct stat status
  {};
  if (!TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts || ::fstat(fileDescriptor, &status) != 0)
    return false;
  *size = counts[0];
  return *size <= limit && *size <= std::uint64_t(status.st_size);
}

bool readFirstRawStrip(tiff* tif, std::uint64_t size, std::vector<std::uint8_t>* strip)
{
  strip->resize(size);
  const tmsize_t read = TIFFReadRawStrip(tif, 0, strip->data(), static_cast<tmsize_t>(size));
  if (read < 0)
    return false;
  strip->resize(static_cast<std::size_t>(read));
  return true;
}

void readDCS660Description(int fileDescriptor, Image& image)
{
  if (::lseek(fileDescriptor, DCS660_DESCRIPTION_OFFSET, SEEK_SET) == DCS660_DESCRIPTION_OFFSET)
    parseKodakDescription(image, readFileText(fileDescriptor));
}

// The second of three sub-directories, with strips, sizing the image.
bool selectDCS760RawData(tiff* tif, int fileDescriptor, Image16& image)
{
  std::uint64_t* stripOffsets = nullptr;
  std::uint32_t width = 0, height = 0;
  return selectRawSubDirectory(tif, 3) && TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &stripOffsets) &&
         getImageSize(tif, &width, &height) && resizeForFile(image, fileDescriptor, width, height);
}

std::span<std::uint16_t> pixelsOf(Image16& image)
{
  return {static_cast<std::uint16_t*>(image.getRawData()), std::size_t{image.getWidth()} * image.getHeight()};
}
} // namespace

void parseKodakDescription(Image& image, const TString& description)
{
  TString text = description;
  std::replace(text.begin(), text.end(), '\r', '\n');
  std::size_t start = 0;
  while (start < text.size())
  {
    std::size_t end = text.find('\n', start);
    if (end == TString::npos)
      end = text.size();
    const char* line = text.data() + start;
    const std::size_t length = end - start;
    start = end + 1;
    if (length == 0 || (length == 4 && line[0] == '[' && line[3] == ']'))
      continue;
    const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
    if (colon && std::string_view(line, colon - line) == "Shutter")
      applyShutter(image, colon + 1, line + length);
  }
}

TString readFileText(int fileDescriptor)
{
  TString text;
  std::array<char, TEXT_CHUNK + 1> chunk{};
  for (;;)
  {
    const ssize_t count = ::read(fileDescriptor, chunk.data(), TEXT_CHUNK);
    if (count <= 0)
      break;
    chunk[static_cast<std::size_t>(count)] = '\0';
    const std::size_t length = std::strlen(chunk.data());
    text.append(chunk.data(), length);
    if (length < TEXT_CHUNK)
      break;
  }
  return text;
}

void unpackDCS760(std::span<const std::uint8_t> packed, std::span<std::uint16_t> pixels)
{
  std::uint16_t* out = pixels.data();
  for (std::size_t group = 0; group + 12 <= packed.size(); group += 12)
  {
    const std::uint8_t* b = packed.data() + group;
    *out++ = std::uint16_t((b[0] >> 4) * 256 + (b[4] >> 4) * 16 + (b[8] >> 4));
    *out++ = std::uint16_t((b[2] >> 4) * 256 + (b[6] >> 4) * 16 + (b[10] >> 4));
    for (int k = 0; k < 6; ++k)
      *out++ = std::uint16_t((b[2 * k] * 256 + b[2 * k + 1]) & 0x0FFF);
  }
}

bool readTiffShortArray(int fileDescriptor, std::uint64_t ifdOffset, std::uint16_t tag,
                        std::vector<std::uint16_t>* values)
{
  TiffBytes file(fileDescriptor);
  std::array<std::uint8_t, 2> countBytes{};
  if (!file.readHeader() || !file.read(ifdOffset, countBytes.data(), countBytes.size()))
    return false;
  std::vector<std::uint8_t> entries(std::size_t{file.value16(countBytes.data())} * 12);
  if (!file.read(ifdOffset + 2, entries.data(), entries.size()))
    return false;
  for (std::size_t e = 0; e < entries.size(); e += 12)
  {
    const std::uint8_t* entry = entries.data() + e;
    if (file.value16(entry) != tag)
      continue;
    const std::uint32_t count = file.value32(entry + 4);
    if (file.value16(entry + 2) != TIFF_TYPE_SHORT || count > MAX_CURVE_ENTRIES)
      return false;
    std::vector<std::uint8_t> bytes(std::size_t{count} * 2);
    if (count <= 2)
      std::memcpy(bytes.data(), entry + 8, bytes.size());
    else if (!file.read(file.value32(entry + 8), bytes.data(), bytes.size()))
      return false;
    values->resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
      (*values)[i] = file.value16(&bytes[2 * i]);
    return true;
  }
  return false;
}

void setTimeFromTiffDate(tiff* handle, Image& image)
{
  TString date;
  if (!getTiffText(handle, TIFFTAG_DATETIME, &date))
    return;
  try
  {
    Time time;
    time.convertDCSTime(date);
    image.setTime(time);
  }
  catch (const Exception&)
  {}
}

bool selectKodakRawDirectory(tiff* handle, Image& image)
{
  setTimeFromTiffDate(handle, image);
  TString description;
  if (getTiffText(handle, TIFFTAG_IMAGEDESCRIPTION, &description))
    parseKodakDescription(image, description);
  return TIFFSetSubDirectory(handle, DCS420_RAW_DIRECTORY);
}
} // namespace ImageNS

using namespace ImageNS;

bool Image16::loadDCS660(int fileDescriptor, ErrorLog* log)
{
  TiffHandle tif = openKodakFile(fileDescriptor, log, *this, "DCS660");
  if (!tif)
    return false;
  const std::uint64_t rawDirectory = selectRawSubDirectory(tif.get(), 2);
  std::uint32_t width = 0, height = 0;
  if (!rawDirectory || !getImageSize(tif.get(), &width, &height))
    return logImageError(log, UNSUPPORTED_IMAGE);
  if (width == DCS660_PADDED_WIDTH)
    width = DCS660_ROW_VALUES;
  std::vector<std::uint16_t> curve;
  std::vector<std::uint8_t> strip;
  std::uint64_t stripSize = 0;
  // The decoder fills 2016 rows of 3048 pixels whatever the directory says.
  if (std::uint64_t{width} * height < std::uint64_t{DCS660_ROW_VALUES} * DCS660_LINES ||
      !readTiffShortArray(fileDescriptor, rawDirectory, TIFFTAG_GRAYRESPONSECURVE, &curve) ||
      !firstStripSize(tif.get(), fileDescriptor, UINT64_MAX, &stripSize) ||
      !readFirstRawStrip(tif.get(), stripSize, &strip) || !resizeForFile(*this, fileDescriptor, width, height) ||
      UncompressImage(strip, pixelsOf(*this), curve) != 0)
    return logImageError(log, UNSUPPORTED_IMAGE);
  readDCS660Description(fileDescriptor, *this);
  setHasAlphaChannel(false);
  return withinBitDepth(*this);
}

bool Image16::loadDCS660Header(int fileDescriptor, ErrorLog* log)
{
  TiffHandle tif = openKodakFile(fileDescriptor, log, *this, "DCS660");
  if (!tif)
    return false;
  std::uint32_t width = 0, height = 0;
  if (!selectRawSubDirectory(tif.get(), 2) || !getImageSize(tif.get(), &width, &height) ||
      !resizeForFile(*this, fileDescriptor, width, height))
    return logImageError(log, UNSUPPORTED_IMAGE);
  readDCS660Description(fileDescriptor, *this);
  setHasAlphaChannel(false);
  return true;
}

bool Image16::loadDCS760DCR(int fileDescriptor, ErrorLog* log)
{
  TiffHandle tif = openKodakFile(fileDescriptor, log, *this, "DCS760");
  if (!tif)
    return false;
  if (!selectDCS760RawData(tif.get(), fileDescriptor, *this))
    return logImageError(log, UNSUPPORTED_IMAGE);
  // 8 pixels in 12 bytes: no more data than pixels to fill.
  const std::uint64_t packedLimit = std::uint64_t{getWidth()} * getHeight() * 12 / 8;
  std::uint64_t stripSize = 0;
  std::vector<std::uint8_t> strip;
  if (!firstStripSize(tif.get(), fileDescriptor, packedLimit, &stripSize) ||
      !readFirstRawStrip(tif.get(), stripSize, &strip))
    return logImageError(log, UNSUPPORTED_IMAGE);
  tif.reset();
  // A short strip fills only the first pixels; the rest must read as 0, not as
  // whatever the memory held, or the bit-depth check below would decide at random.
  const std::span<std::uint16_t> pixels = pixelsOf(*this);
  std::fill(pixels.begin(), pixels.end(), std::uint16_t{0});
  unpackDCS760(strip, pixels);
  setHasAlphaChannel(false);
  return withinBitDepth(*this);
}

bool Image16::loadDCS760DCRHeader(int fileDescriptor, ErrorLog* log)
{
  TiffHandle tif = openKodakFile(fileDescriptor, log, *this, "DCS760");
  if (!tif)
    return false;
  if (!selectDCS760RawData(tif.get(), fileDescriptor, *this))
    return logImageError(log, UNSUPPORTED_IMAGE);
  setHasAlphaChannel(false);
  return true;
}
} // namespace Kyb
