#include "image8.h"
#include "imagecolor.h"
#include "png_fixture.h"

#include "kyb_error.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <zlib.h>

using namespace Kyb;

namespace
{
// The protected stream readers, for the tests.
struct Reader8 : Image8
{
  using Image8::loadPNGStream;
};

struct ReaderColor : ImageColor
{
  using ImageColor::loadPNGStream;
};

using Rows = std::vector<std::vector<png_byte>>;

template <class Image>
std::string saved(const Image& image, int level = -1)
{
  std::ostringstream out;
  ErrorLog log;
  EXPECT_TRUE(image.savePNGStream(&out, &log, level)) << log.getLog().toStdString();
  EXPECT_FALSE(log.isLog()) << log.getLog().toStdString();
  return out.str();
}

template <class Reader>
bool load(Reader& image, const std::string& bytes, ErrorLog* log, bool headerOnly = false)
{
  std::istringstream in(bytes);
  return image.loadPNGStream(&in, log, headerOnly);
}

// Accepts limit bytes, then fails every write.
class LimitedBuffer : public std::streambuf
{
public:
  explicit LimitedBuffer(std::size_t limit) : m_limit(limit) {}

protected:
  std::streamsize xsputn(const char*, std::streamsize count) override
  {
    const std::streamsize taken = std::min<std::streamsize>(count, std::streamsize(m_limit));
    m_limit -= std::size_t(taken);
    return taken;
  }
  int_type overflow(int_type c) override
  {
    if (m_limit == 0)
      return traits_type::eof();
    --m_limit;
    return traits_type::not_eof(c);
  }

private:
  std::size_t m_limit;
};

// Signature, IHDR and the start of an IDAT chunk: enough for a header read.
std::string headerOnlyPng(std::uint32_t width, std::uint32_t height, int colorType)
{
  std::string ihdr = "IHDR";
  for (std::uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      ihdr += char((value >> shift) & 0xFF);
  ihdr += std::string{char(8), char(colorType), 0, 0, 0};
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size()));
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string{0, 0, 0, 13} + ihdr;
  for (int shift = 24; shift >= 0; shift -= 8)
    png += char((crc >> shift) & 0xFF);
  return png + std::string{0, 0, 0, 0} + "IDAT";
}
} // namespace

TEST(PngImages, GreyRoundTripWithTimeCommentAndSoftware)
{
  Image8 image(5, 3);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 5; ++x)
      image.setPixel(x, y, static_cast<unsigned char>(x * 50 + y));
  image.setTime(Time(1593604800, 999));
  image.setComment(QStringLiteral("Grüße"));
  const std::string bytes = saved(image);
  EXPECT_NE(bytes.find(std::string("Software\0K.Y.B.", 15)), std::string::npos);
  EXPECT_NE(bytes.find("tIME"), std::string::npos);

  Reader8 back;
  ErrorLog log;
  ASSERT_TRUE(load(back, bytes, &log));
  EXPECT_FALSE(log.isLog());
  EXPECT_EQ(back.getWidth(), 5u);
  EXPECT_EQ(back.getHeight(), 3u);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 5; ++x)
      EXPECT_EQ(back.getPixel(x, y), image.getPixel(x, y));
  EXPECT_EQ(back.getTime(), Time(1593604800, 0)); // tIME is UTC, whatever the local zone
  EXPECT_EQ(back.getComment(), QStringLiteral("Grüße"));
  EXPECT_FALSE(back.hasAlphaChannel());
}

TEST(PngImages, ColourRoundTripKeepsAlphaBytes)
{
  ImageColor image(3, 2);
  image.setPixel(0, 0, Color(1, 2, 3, 4));
  image.setPixel(2, 1, Color(250, 128, 0, 255));
  image.setPixel(1, 1, Color(9, 8, 7, 0));
  image.setHasAlphaChannel(true);
  ReaderColor back;
  back.setHasAlphaChannel(true);
  ErrorLog log;
  ASSERT_TRUE(load(back, saved(image), &log));
  EXPECT_EQ(back.getPixel(0, 0), Color(1, 2, 3, 4));
  EXPECT_EQ(back.getPixel(2, 1), Color(250, 128, 0, 255));
  EXPECT_EQ(back.getPixel(1, 1), Color(9, 8, 7, 0));
  EXPECT_FALSE(back.hasAlphaChannel());
}

TEST(PngImages, OtherSampleLayoutsAreConverted)
{
  const std::vector<png_color> palette{{10, 20, 30}, {40, 50, 60}};
  struct Case
  {
    const char* name;
    PngFixture::Spec spec;
    Rows rows;
    bool colour;
    Color first;  // pixel 0, 0 (grey images: r)
    Color second; // pixel 1, 0
  };
  auto spec = [](int colorType, int bitDepth) {
    PngFixture::Spec s;
    s.colorType = colorType;
    s.bitDepth = bitDepth;
    return s;
  };
  PngFixture::Spec paletteAlpha = spec(PNG_COLOR_TYPE_PALETTE, 8);
  paletteAlpha.palette = palette;
  paletteAlpha.paletteAlpha = {0, 200};
  PngFixture::Spec paletteOpaque = spec(PNG_COLOR_TYPE_PALETTE, 8);
  paletteOpaque.palette = palette;
  PngFixture::Spec interlaced = spec(PNG_COLOR_TYPE_RGBA, 8);
  interlaced.interlaced = true;
  const Case cases[] = {
      {"grey 16", spec(PNG_COLOR_TYPE_GRAY, 16), Rows(2, {0xAB, 0xCD, 0x12, 0x34}), false, Color(0xAB, 0, 0),
       Color(0x12, 0, 0)},
      {"grey 1", spec(PNG_COLOR_TYPE_GRAY, 1), Rows(2, {0x40}), false, Color(0, 0, 0), Color(255, 0, 0)},
      {"grey alpha", spec(PNG_COLOR_TYPE_GRAY_ALPHA, 8), Rows(2, {77, 1, 88, 2}), false, Color(77, 0, 0),
       Color(88, 0, 0)},
      {"palette with alpha", paletteAlpha, Rows(2, {0, 1}), true, Color(10, 20, 30, 0), Color(40, 50, 60, 200)},
      {"palette opaque", paletteOpaque, Rows(2, {1, 0}), true, Color(40, 50, 60, 255), Color(10, 20, 30, 255)},
      {"rgb", spec(PNG_COLOR_TYPE_RGB, 8), Rows(2, {1, 2, 3, 4, 5, 6}), true, Color(1, 2, 3, 255), Color(4, 5, 6, 255)},
      {"rgb 16", spec(PNG_COLOR_TYPE_RGB, 16), Rows(2, {1, 0, 2, 0, 3, 0, 4, 9, 5, 9, 6, 9}), true, Color(1, 2, 3, 255),
       Color(4, 5, 6, 255)},
      {"rgba interlaced", interlaced, Rows(2, {1, 2, 3, 4, 5, 6, 7, 8}), true, Color(1, 2, 3, 4), Color(5, 6, 7, 8)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string bytes = PngFixture::make(c.spec, c.rows);
    ASSERT_FALSE(bytes.empty());
    ErrorLog log;
    if (c.colour)
    {
      ReaderColor image;
      ASSERT_TRUE(load(image, bytes, &log));
      EXPECT_EQ(image.getPixel(0, 1), c.first);
      EXPECT_EQ(image.getPixel(1, 1), c.second);
      EXPECT_FALSE(image.hasAlphaChannel());
    }
    else
    {
      Reader8 image;
      ASSERT_TRUE(load(image, bytes, &log));
      EXPECT_EQ(image.getPixel(0, 1), c.first.r);
      EXPECT_EQ(image.getPixel(1, 1), c.second.r);
    }
    EXPECT_FALSE(log.isLog()) << log.getLog().toStdString();
  }
}

TEST(PngImages, TimeAndCommentChunks)
{
  PngFixture::Spec spec;
  spec.withTime = true;
  spec.time = png_time{2021, 12, 31, 23, 59, 58};
  spec.texts = {{"Comment", "first"}, {"Title", "other"}, {"Comment", "last \xE9"}};
  Reader8 image;
  image.setComment(QStringLiteral("old"));
  ErrorLog log;
  ASSERT_TRUE(load(image, PngFixture::make(spec, Rows(2, {0, 0})), &log));
  EXPECT_EQ(image.getTime(), Time(1640995198, 0));
  EXPECT_EQ(image.getComment(), QStringLiteral("last é"));

  // Without tIME: the current time; without a comment chunk: the comment stays.
  const Time before = Time::currentTime();
  Reader8 plain;
  plain.setComment(QStringLiteral("kept"));
  ASSERT_TRUE(load(plain, PngFixture::make({}, Rows(2, {0, 0})), &log));
  EXPECT_GE(plain.getTime().getSec(), before.getSec());
  EXPECT_LE(plain.getTime().getSec(), Time::currentTime().getSec());
  EXPECT_EQ(plain.getComment(), QStringLiteral("kept"));
}

TEST(PngImages, HeaderOnlyReadsSizeAndAttributes)
{
  Image8 image(7, 4);
  image.setComment(QStringLiteral("c"));
  Reader8 header;
  ErrorLog log;
  ASSERT_TRUE(load(header, saved(image), &log, true));
  EXPECT_EQ(header.getWidth(), 7u);
  EXPECT_EQ(header.getHeight(), 4u);
  EXPECT_EQ(header.getComment(), QStringLiteral("c"));

  // A header above the readers' pixel limit is refused before anything is allocated.
  Reader8 huge;
  EXPECT_FALSE(load(huge, headerOnlyPng(20000, 20000, PNG_COLOR_TYPE_GRAY), &log, true));
  EXPECT_EQ(log.getLog(), QStringLiteral("fail to load image"));
}

TEST(PngImages, UnreadableStreamsAreReportedNotFatal)
{
  const std::string grey = PngFixture::make({}, Rows(2, {1, 2}));
  // A text chunk that claims almost 2 GB: refused before libpng allocates them.
  std::string forged = headerOnlyPng(2, 2, PNG_COLOR_TYPE_GRAY);
  forged.resize(forged.size() - 8);
  forged += std::string{0x74, 0x43, 0x6F, 0x0C} + "tEXt" + "Comment";
  struct Case
  {
    const char* name;
    std::string bytes;
    bool colour;
    QString log;
  };
  const Case cases[] = {
      {"grey into colour", grey, true, QStringLiteral("fail to load image")},
      {"colour into grey", headerOnlyPng(2, 2, PNG_COLOR_TYPE_RGB), false, QStringLiteral("fail to load image")},
      {"cut", grey.substr(0, grey.size() - 20), false,
       QStringLiteral("error while reading file. libpng says: early end of file\nfail to load image")},
      {"no png", "GIF89a and more", false,
       QStringLiteral("error while reading file. libpng says: Not a PNG file\nfail to load image")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ErrorLog log(true);
    bool loaded;
    if (c.colour)
    {
      ReaderColor image;
      loaded = load(image, c.bytes, &log);
    }
    else
    {
      Reader8 image;
      loaded = load(image, c.bytes, &log);
    }
    EXPECT_FALSE(loaded);
    EXPECT_EQ(log.getLog(), c.log) << log.getLog().toStdString();
  }

  {
    Reader8 image;
    ErrorLog log(true);
    EXPECT_FALSE(load(image, forged, &log));
    EXPECT_TRUE(log.getLog().startsWith(
        QStringLiteral("warning while reading file. libpng says: tEXt: chunk data is too large\n")))
        << log.getLog().toStdString();
    EXPECT_TRUE(log.getLog().endsWith(QStringLiteral("\nfail to load image")));
  }

  std::istringstream failed(grey);
  failed.setstate(std::ios::failbit);
  Reader8 image;
  ErrorLog log;
  EXPECT_FALSE(image.loadPNGStream(&failed, &log, false));
  EXPECT_EQ(log.getLog(), QStringLiteral("cant read from stream"));
}

TEST(PngImages, WriteFailuresAreReported)
{
  Image8 image(64, 64);
  ErrorLog log(true);
  std::ostringstream failed;
  failed.setstate(std::ios::badbit);
  EXPECT_FALSE(image.savePNGStream(&failed, &log, 6));
  EXPECT_EQ(log.getLog(), QStringLiteral("cant write to stream"));

  LimitedBuffer limited(40);
  std::ostream shortStream(&limited);
  ErrorLog writeLog(true);
  EXPECT_FALSE(image.savePNGStream(&shortStream, &writeLog, 6));
  EXPECT_EQ(writeLog.getLog(),
            QStringLiteral("error while writing file. libpng says: write error\nfail to save image"));

  ErrorLog emptyLog(true);
  std::ostringstream out;
  EXPECT_FALSE(Image8().savePNGStream(&out, &emptyLog, 6));
  EXPECT_TRUE(emptyLog.getLog().endsWith(QStringLiteral("fail to save image")));

  QTemporaryDir dir;
  ErrorLog fileLog;
  EXPECT_FALSE(image.savePNG(dir.filePath("missing/x.png"), &fileLog, 6));
  EXPECT_EQ(fileLog.getLog(), QStringLiteral("cant open file for writing"));
}

TEST(PngImages, CompressionLevelOutsideOneToNineIsTheDefault)
{
  ImageColor image(64, 64);
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 64; ++x)
      image.setPixel(x, y, Color(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255));
  const std::string defaultLevel = saved(image, -1);
  EXPECT_EQ(saved(image, 0), defaultLevel);
  EXPECT_EQ(saved(image, 10), defaultLevel);
  EXPECT_NE(saved(image, 1), defaultLevel);
  EXPECT_LT(saved(image, 9).size(), saved(image, 1).size());
}

TEST(PngImages, SavedFileReadsBack)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("grey.png");
  Image8 image(3, 3, QStringLiteral("name.tif"));
  image.setPixel(2, 2, 200);
  ErrorLog log;
  ASSERT_TRUE(image.savePNG(path, &log, 9));
  EXPECT_EQ(image.getFileName(), QStringLiteral("name.tif"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  Reader8 back;
  ASSERT_TRUE(load(back, bytes.toStdString(), &log));
  EXPECT_EQ(back.getPixel(2, 2), 200);
}
