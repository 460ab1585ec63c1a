// PNG streams and files of the image classes.

#include "image8.h"
#include "image_limits.h"
#include "image_png.h"
#include "imagecolor.h"

#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_translator.h"

#include <QByteArray>

#include <ctime>
#include <fstream>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

namespace Kyb
{
namespace
{
using ImageNS::PixelImage;
using ImageNS::pngGuarded;

static_assert(sizeof(Color) == 4, "colour pixels are written as RGBA rows");

void logError(ErrorLog* log, const char* context, const char* text)
{
  *log << translate(context, text) << END_LOG;
}

// ---------------------------------------------------------------------------
// Reading

// A colour model of the other class is a failure, not a program error: the
// file may have changed since it was detected.
bool holdsColorType(const PixelImage<unsigned char>&, int colorType)
{
  return colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
}

bool holdsColorType(const PixelImage<Color>&, int colorType)
{
  return colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_PALETTE || colorType == PNG_COLOR_TYPE_RGBA;
}

// Transformations to 8-bit grey bytes.
void setTransforms(png_structp png, png_infop info, const PixelImage<unsigned char>&)
{
  if (png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
}

// Transformations to RGBA bytes: alpha from the file where it has one, else opaque.
void setTransforms(png_structp png, png_infop info, const PixelImage<Color>&)
{
  const int colorType = png_get_color_type(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE)
  {
    png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
      png_set_tRNS_to_alpha(png);
    else
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    return;
  }
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_RGB)
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

// tIME holds UTC; without a valid one the image was made now.
Time pngTime(png_structp png, png_infop info)
{
  png_timep stamp = nullptr;
  if (png_get_tIME(png, info, &stamp) && stamp)
  {
    std::tm fields{};
    fields.tm_year = stamp->year - 1900;
    fields.tm_mon = stamp->month - 1;
    fields.tm_mday = stamp->day;
    fields.tm_hour = stamp->hour;
    fields.tm_min = stamp->minute;
    fields.tm_sec = stamp->second;
    const std::time_t seconds = timegm(&fields);
    if (seconds >= 0 && std::uint64_t(seconds) <= std::numeric_limits<std::uint32_t>::max())
      return Time(std::uint32_t(seconds), 0);
  }
  return Time::currentTime();
}

// The last "Comment" text chunk read so far, if any.
void takeComment(png_structp png, png_infop info, Image& image)
{
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i)
    if (qstrcmp(texts[i].key, "Comment") == 0)
      image.setComment(QString::fromLatin1(texts[i].text, qsizetype(texts[i].text_length)));
}

template <class T>
bool readPng(ImageNS::PngReader& reader, PixelImage<T>& image, bool headerOnly)
{
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (!reader.readInfo(0))
    return false;
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!holdsColorType(image, png_get_color_type(png, info)) || !ImageNS::fitsReadLimit(width, height))
    return false;
  image.setTime(pngTime(png, info));
  takeComment(png, info, image);
  try
  {
    image.newsize(width, height);
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  if (headerOnly)
    return true;

  png_size_t rowBytes = 0;
  if (!pngGuarded(png,
                  [&] {
                    setTransforms(png, info, image);
                    png_set_interlace_handling(png);
                    png_read_update_info(png, info);
                    rowBytes = png_get_rowbytes(png, info);
                  }) ||
      rowBytes != png_size_t(width) * sizeof(T))
    return false;
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = reinterpret_cast<png_bytep>((*image.getMatrix())[y]);
  png_bytepp rowPointers = rows.data();
  png_infop endInfo = reader.endInfo();
  return pngGuarded(png, [png, rowPointers, endInfo] {
    png_read_image(png, rowPointers);
    png_read_end(png, endInfo);
  });
}

template <class T>
bool loadPng(PixelImage<T>& image, std::istream* stream, ErrorLog* log, bool headerOnly)
{
  ImageNS::PngStreamContext context(stream, log);
  if (!stream || stream->fail())
  {
    logError(log, "Image_err", "cant read from stream");
    return false;
  }
  ImageNS::PngReader reader(&context);
  if (!reader.isValid())
  {
    logError(log, "Image_PNG_err", "fatal error, cant initialise image reader");
    return false;
  }
  if (!readPng(reader, image, headerOnly))
  {
    logError(log, "Image_PNG_err", "fail to load image");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Writing

class PngWriter
{
public:
  explicit PngWriter(ImageNS::PngStreamContext* context)
  {
    m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, ImageNS::PNGError, ImageNS::PNGWarning);
    if (m_png)
      m_info = png_create_info_struct(m_png);
  }
  ~PngWriter()
  {
    if (m_png)
      png_destroy_write_struct(&m_png, &m_info);
  }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool isValid() const { return m_info; }
  png_structp png() const { return m_png; }
  png_infop info() const { return m_info; }

private:
  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
};

// Everything libpng gets, prepared before the guarded calls: the jump out of
// a libpng error must not skip objects with destructors.
struct PngWriteData
{
  QByteArray comment;
  png_text texts[2];
  std::vector<png_bytep> rows;
};

template <class T>
bool writePng(PngWriter& writer, ImageNS::PngStreamContext& context, const PixelImage<T>& image, int level)
{
  PngWriteData data;
  data.comment = image.getComment().toLatin1();
  static char commentKey[] = "Comment";
  static char softwareKey[] = "Software";
  static char software[] = "K.Y.B.";
  data.texts[0] = png_text{};
  data.texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
  data.texts[0].key = commentKey;
  data.texts[0].text = data.comment.data();
  data.texts[0].text_length = png_size_t(data.comment.size());
  data.texts[1] = png_text{};
  data.texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
  data.texts[1].key = softwareKey;
  data.texts[1].text = software;
  data.texts[1].text_length = sizeof software - 1;
  const StorageMatrix<T>& matrix = *image.getMatrix();
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    data.rows.push_back(reinterpret_cast<png_bytep>(const_cast<T*>(matrix[y])));

  png_structp png = writer.png();
  png_infop info = writer.info();
  const int colorType = std::is_same_v<T, Color> ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_GRAY;
  const std::time_t seconds = std::time_t(image.getTime().getSec());
  PngWriteData* prepared = &data;
  return pngGuarded(png, [&context, png, info, colorType, seconds, level, prepared, &image] {
    png_set_write_fn(png, &context, ImageNS::PNGWriteData, ImageNS::PNGFlushData);
    if (level >= 1 && level <= 9)
      png_set_compression_level(png, level);
    png_set_IHDR(png, info, image.getWidth(), image.getHeight(), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_time stamp;
    png_convert_from_time_t(&stamp, seconds);
    png_set_tIME(png, info, &stamp);
    png_set_text(png, info, prepared->texts, 2);
    png_write_info(png, info);
    png_write_image(png, prepared->rows.data());
    png_write_end(png, info);
  });
}

template <class T>
bool savePng(const PixelImage<T>& image, std::ostream* stream, ErrorLog* log, int level)
{
  ImageNS::PngStreamContext context(stream, log);
  if (!stream || stream->fail())
  {
    logError(log, "Image_err", "cant write to stream");
    return false;
  }
  PngWriter writer(&context);
  if (!writer.isValid())
  {
    logError(log, "Image_PNG_err", "fatal error, cant initialise image writer");
    return false;
  }
  if (!writePng(writer, context, image, level))
  {
    logError(log, "Image_PNG_err", "fail to save image");
    return false;
  }
  return true;
}

template <class T>
bool savePngFile(const PixelImage<T>& image, const QString& fileName, ErrorLog* log, int level)
{
  std::ofstream file;
  OS::openStdStream(file, fileName, OS::WRITE_BINARY);
  if (!file)
  {
    logError(log, "Image_PNG_err", "cant open file for writing");
    return false;
  }
  if (!savePng(image, &file, log, level))
    return false;
  // The last bytes reach the disk only now; a full disk must not pass for a saved image.
  file.close();
  if (file.fail())
  {
    logError(log, "Image_PNG_err", "fail to save image");
    return false;
  }
  return true;
}
} // namespace

// ---------------------------------------------------------------------------

bool Image8::loadPNGStream(std::istream* stream, ErrorLog* log, bool headerOnly)
{
  const bool loaded = loadPng(*this, stream, log, headerOnly);
  if (loaded)
    setHasAlphaChannel(false);
  return loaded;
}

bool Image8::savePNGStream(std::ostream* stream, ErrorLog* log, int compressionLevel) const
{
  return savePng(*this, stream, log, compressionLevel);
}

bool Image8::savePNG(const QString& fileName, ErrorLog* log, int compressionLevel) const
{
  return savePngFile(*this, fileName, log, compressionLevel);
}

bool ImageColor::loadPNGStream(std::istream* stream, ErrorLog* log, bool headerOnly)
{
  const bool loaded = loadPng(*this, stream, log, headerOnly);
  if (loaded)
    setHasAlphaChannel(false);
  return loaded;
}

bool ImageColor::savePNGStream(std::ostream* stream, ErrorLog* log, int compressionLevel) const
{
  return savePng(*this, stream, log, compressionLevel);
}

bool ImageColor::savePNG(const QString& fileName, ErrorLog* log, int compressionLevel) const
{
  return savePngFile(*this, fileName, log, compressionLevel);
}

} // namespace Kyb
