#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"

#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_struct_vector.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <vector>

using namespace Kyb;

namespace
{
// The protected file readers, for the tests.
struct Reader8 : Image8
{
  using Image8::loadJPEG;
  using Image8::loadJPEGHeader;
};

struct ReaderColor : ImageColor
{
  using ImageColor::loadJPEG;
  using ImageColor::loadJPEGHeader;
};

std::vector<unsigned char> bytesOf(const StructVector<unsigned char>& vector)
{
  return {vector.begin(), vector.end()};
}

StructVector<unsigned char> vectorOf(const std::vector<unsigned char>& bytes)
{
  StructVector<unsigned char> vector;
  vector.resize(std::uint32_t(bytes.size()));
  if (!bytes.empty())
    std::memcpy(vector.data(), bytes.data(), bytes.size());
  return vector;
}

// A JPEG stream written by libjpeg itself: components samples per pixel of
// the given value, stored in the given colour space.
std::vector<unsigned char> libjpegFile(std::uint32_t width, std::uint32_t height, J_COLOR_SPACE input, int components,
                                       J_COLOR_SPACE stored, const std::vector<unsigned char>& pixel)
{
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &memory, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = input;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, stored);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row;
  for (std::uint32_t x = 0; x < width; ++x)
    row.insert(row.end(), pixel.begin(), pixel.end());
  for (std::uint32_t y = 0; y < height; ++y)
  {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<unsigned char> bytes(memory, memory + size);
  std::free(memory);
  return bytes;
}

// Smooth content, so that quality 100 brings the values back within a few steps.
void fillGrey(Image8& image)
{
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    for (std::uint32_t x = 0; x < image.getWidth(); ++x)
      image.setPixel(x, y, static_cast<unsigned char>(20 + 4 * x + 2 * y));
}

class JpegFiles : public ::testing::Test
{
protected:
  QString writeFile(const QString& name, const std::vector<unsigned char>& bytes)
  {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
  }

  std::vector<unsigned char> readFile(const QString& path)
  {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
  }

  // Runs a reader on a descriptor of the file, as the load dispatch does.
  template <class Read>
  bool onDescriptor(const QString& path, Read read)
  {
    const int descriptor = OS::openFile(path, OS::READ_BINARY);
    EXPECT_GE(descriptor, 0);
    const bool result = read(descriptor);
    OS::closeFile(descriptor);
    return result;
  }

  QTemporaryDir m_dir;
};
} // namespace

TEST(JpegBuffer, AttributeHeaderLayout)
{
  Image8 image(8, 8);
  fillGrey(image);
  image.setTime(Time(1700000000, 123456));
  image.setShutter(0.004);
  image.setComment(QStringLiteral("Maß ü"));
  StructVector<unsigned char> vector(10, 0xEE); // cleared first
  image.writeJPEGToBuffer(&vector, 90);
  const auto bytes = bytesOf(vector);
  ASSERT_GT(bytes.size(), 40u);

  std::int32_t type;
  std::uint32_t seconds, microseconds, length;
  double shutter;
  std::memcpy(&type, &bytes[0], 4);
  std::memcpy(&seconds, &bytes[4], 4);
  std::memcpy(&microseconds, &bytes[8], 4);
  std::memcpy(&shutter, &bytes[12], 8);
  std::memcpy(&length, &bytes[20], 4);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(seconds, 1700000000u);
  EXPECT_EQ(microseconds, 123456u);
  EXPECT_EQ(shutter, 0.004);
  const QByteArray utf8 = QStringLiteral("Maß ü").toUtf8();
  ASSERT_EQ(length, std::uint32_t(utf8.size()));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&bytes[24]), utf8.size()), utf8);
  EXPECT_EQ(bytes[24 + length], 0xFF);
  EXPECT_EQ(bytes[25 + length], 0xD8);

  // An empty comment: length 0 and the stream at offset 24.
  image.setComment(QString());
  image.writeJPEGToBuffer(&vector, 90);
  EXPECT_EQ(vector[20], 0);
  EXPECT_EQ(vector[24], 0xFF);
  EXPECT_EQ(vector[25], 0xD8);
}

TEST(JpegBuffer, GreyRoundTripKeepsAttributesAndPixels)
{
  Image8 image(33, 17);
  fillGrey(image);
  image.setTime(Time(42, 7));
  image.setShutter(1.25);
  image.setComment(QStringLiteral("Kommentar €"));
  StructVector<unsigned char> vector;
  image.writeJPEGToBuffer(&vector, 100);

  Image8 back(2, 2, QStringLiteral("keep.tif"));
  ASSERT_TRUE(back.readJPEGFromBuffer(vector));
  EXPECT_EQ(back.getWidth(), 33u);
  EXPECT_EQ(back.getHeight(), 17u);
  EXPECT_EQ(back.getTime(), Time(42, 7));
  EXPECT_EQ(back.getShutter(), 1.25);
  EXPECT_EQ(back.getComment(), QStringLiteral("Kommentar €"));
  EXPECT_EQ(back.getFileName(), QStringLiteral("keep.tif"));
  EXPECT_FALSE(back.getCorruptedData());
  for (std::uint32_t y = 0; y < 17; ++y)
    for (std::uint32_t x = 0; x < 33; ++x)
      ASSERT_NEAR(back.getPixel(x, y), image.getPixel(x, y), 3) << x << "," << y;
}

TEST(JpegBuffer, ColourRoundTripGivesAlphaZero)
{
  ImageColor image(16, 16);
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 16; ++x)
      image.setPixel(x, y, Color(200, 100, 50, 255));
  StructVector<unsigned char> vector;
  image.writeJPEGToBuffer(&vector, 100);
  EXPECT_EQ(vector[0], 3);

  ImageColor back;
  ASSERT_TRUE(back.readJPEGFromBuffer(vector));
  const Color pixel = back.getPixel(5, 9);
  EXPECT_NEAR(pixel.r, 200, 3);
  EXPECT_NEAR(pixel.g, 100, 3);
  EXPECT_NEAR(pixel.b, 50, 3);
  EXPECT_EQ(pixel.a, 0);
  EXPECT_FALSE(back.hasAlphaChannel());

  // The header type tells the classes apart.
  Image8 grey(3, 3);
  EXPECT_FALSE(grey.readJPEGFromBuffer(vector));
  EXPECT_EQ(grey.getWidth(), 3u);
}

TEST(JpegBuffer, DeepImagesKeepTheirTopEightBits)
{
  struct Case
  {
    std::uint32_t bpp;
    unsigned value;
    int expected;
  };
  // bpp 12: value >> 4; depths below 8 are not shifted; depths beyond the
  // pixel width are taken as the full width.
  for (const Case& c : {Case{12, 0xABC, 0xAB}, Case{16, 0x1234, 0x12}, Case{4, 0x0F, 0x0F}, Case{40, 0xFFFF, 0xFF}})
  {
    SCOPED_TRACE(c.bpp);
    Image16 image(8, 8);
    image.setBpp(c.bpp);
    for (std::uint32_t y = 0; y < 8; ++y)
      for (std::uint32_t x = 0; x < 8; ++x)
        image.setPixel(x, y, static_cast<unsigned short>(c.value));
    StructVector<unsigned char> vector;
    image.writeJPEGToBuffer(&vector, 100);
    EXPECT_EQ(vector[0], 0); // the grey type

    Image8 grey;
    ASSERT_TRUE(grey.readJPEGFromBuffer(vector));
    EXPECT_NEAR(grey.getPixel(3, 3), c.expected, 1);
    ImageColor colour;
    EXPECT_FALSE(colour.readJPEGFromBuffer(vector));
  }

  Image32 image(8, 8);
  image.setBpp(20);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x)
      image.setPixel(x, y, 0xC0000u);
  StructVector<unsigned char> vector;
  image.writeJPEGToBuffer(&vector, 100);
  Image8 grey;
  ASSERT_TRUE(grey.readJPEGFromBuffer(vector));
  EXPECT_NEAR(grey.getPixel(0, 0), 0xC0, 1);
}

TEST(JpegBuffer, ShortOrMismatchedBuffersChangeNothing)
{
  Image8 source(8, 8);
  fillGrey(source);
  source.setComment(QStringLiteral("abc"));
  StructVector<unsigned char> vector;
  source.writeJPEGToBuffer(&vector, 90);
  const auto bytes = bytesOf(vector);

  std::vector<std::vector<unsigned char>> refused;
  for (std::size_t length : {0, 10, 23, 26}) // inside the fixed fields or the comment
    refused.emplace_back(bytes.begin(), bytes.begin() + length);
  auto tooLong = bytes;
  const std::uint32_t hugeLength = 0xFFFFFFF0u;
  std::memcpy(&tooLong[20], &hugeLength, 4);
  refused.push_back(tooLong);
  auto otherType = bytes;
  otherType[0] = 1;
  refused.push_back(otherType);

  for (const auto& buffer : refused)
  {
    SCOPED_TRACE(buffer.size());
    Image8 image(3, 2);
    image.setComment(QStringLiteral("old"));
    image.setShutter(2.0);
    EXPECT_FALSE(image.readJPEGFromBuffer(vectorOf(buffer)));
    EXPECT_EQ(image.getWidth(), 3u);
    EXPECT_EQ(image.getComment(), QStringLiteral("old"));
    EXPECT_EQ(image.getShutter(), 2.0);
  }
}

TEST(JpegBuffer, DamagedStreamsAreRefused)
{
  Image8 source(64, 64);
  fillGrey(source);
  StructVector<unsigned char> vector;
  source.writeJPEGToBuffer(&vector, 90);
  auto bytes = bytesOf(vector);

  // Cut inside the scan: the rows run out, the image ends 0 x 0.
  Image8 cut;
  EXPECT_FALSE(cut.readJPEGFromBuffer(vectorOf({bytes.begin(), bytes.begin() + bytes.size() / 2})));
  EXPECT_EQ(cut.getWidth(), 0u);
  EXPECT_EQ(cut.getHeight(), 0u);

  // Garbage after the attribute header.
  std::vector<unsigned char> garbage(bytes.begin(), bytes.begin() + 24);
  garbage.resize(200, 0x5A);
  Image8 image;
  EXPECT_FALSE(image.readJPEGFromBuffer(vectorOf(garbage)));

  // A colour stream behind a grey header, and the reverse.
  ImageColor colour(8, 8);
  StructVector<unsigned char> colourVector;
  colour.writeJPEGToBuffer(&colourVector, 90);
  auto colourBytes = bytesOf(colourVector);
  colourBytes[0] = 0;
  EXPECT_FALSE(image.readJPEGFromBuffer(vectorOf(colourBytes)));
  bytes[0] = 3;
  ImageColor colourImage;
  EXPECT_FALSE(colourImage.readJPEGFromBuffer(vectorOf(bytes)));
}

TEST_F(JpegFiles, SavedFilesLoadThroughTheDescriptor)
{
  Image8 image(40, 30, QStringLiteral("name.tif"));
  fillGrey(image);
  image.setComment(QStringLiteral("not stored"));
  Kyb::ErrorLog log;
  const QString path = m_dir.filePath("grey.jpg");
  ASSERT_TRUE(image.saveJPEG(path, 100, &log)) << log.getLog().toStdString();
  EXPECT_EQ(image.getFileName(), QStringLiteral("name.tif"));
  const auto bytes = readFile(path);
  ASSERT_GT(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF); // plain JFIF, no attribute header
  EXPECT_EQ(bytes[1], 0xD8);

  Reader8 back;
  ASSERT_TRUE(onDescriptor(path, [&](int fd) { return back.loadJPEG(fd, &log); }));
  EXPECT_EQ(back.getWidth(), 40u);
  EXPECT_EQ(back.getHeight(), 30u);
  EXPECT_NEAR(back.getPixel(39, 29), image.getPixel(39, 29), 3);
  EXPECT_TRUE(back.getComment().isEmpty());
  EXPECT_FALSE(log.isLog());

  Reader8 header;
  ASSERT_TRUE(onDescriptor(path, [&](int fd) { return header.loadJPEGHeader(fd, &log); }));
  EXPECT_EQ(header.getWidth(), 40u);
  EXPECT_EQ(header.getHeight(), 30u);

  ImageColor colour(20, 10);
  for (std::uint32_t y = 0; y < 10; ++y)
    for (std::uint32_t x = 0; x < 20; ++x)
      colour.setPixel(x, y, Color(10, 220, 130, 77));
  const QString colourPath = m_dir.filePath("colour.jpg");
  ASSERT_TRUE(colour.saveJPEG(colourPath, 100, &log));
  ReaderColor colourBack;
  ASSERT_TRUE(onDescriptor(colourPath, [&](int fd) { return colourBack.loadJPEG(fd, &log); }));
  EXPECT_NEAR(colourBack.getPixel(4, 4).g, 220, 3);
  EXPECT_EQ(colourBack.getPixel(4, 4).a, 0);
}

TEST_F(JpegFiles, CmykFilesConvertThroughTheBlackChannel)
{
  const QString path = writeFile("cmyk.jpg", libjpegFile(16, 16, JCS_CMYK, 4, JCS_CMYK, {200, 100, 50, 128}));
  ReaderColor image;
  image.setHasAlphaChannel(true);
  Kyb::ErrorLog log;
  ASSERT_TRUE(onDescriptor(path, [&](int fd) { return image.loadJPEG(fd, &log); }));
  const Color pixel = image.getPixel(7, 7);
  EXPECT_NEAR(pixel.r, 200 * 128 / 255, 2);
  EXPECT_NEAR(pixel.g, 100 * 128 / 255, 2);
  EXPECT_NEAR(pixel.b, 50 * 128 / 255, 2);
  EXPECT_EQ(pixel.a, 0);
  EXPECT_FALSE(image.hasAlphaChannel());
}

TEST_F(JpegFiles, TruncatedFileLoadsAsCorrupted)
{
  Image8 image(64, 64);
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 64; ++x)
      image.setPixel(x, y, static_cast<unsigned char>((x * 37 + y * 91) & 0xFF));
  Kyb::ErrorLog log;
  const QString whole = m_dir.filePath("whole.jpg");
  ASSERT_TRUE(image.saveJPEG(whole, 95, &log));
  auto bytes = readFile(whole);
  bytes.resize(bytes.size() / 2);
  const QString path = writeFile("half.jpg", bytes);

  Reader8 back;
  ASSERT_TRUE(onDescriptor(path, [&](int fd) { return back.loadJPEG(fd, &log); }));
  EXPECT_EQ(back.getWidth(), 64u);
  EXPECT_TRUE(back.getCorruptedData());
  EXPECT_FALSE(log.isLog());
}

TEST_F(JpegFiles, UnreadableFilesAreReportedNotFatal)
{
  const auto grey = libjpegFile(8, 8, JCS_GRAYSCALE, 1, JCS_GRAYSCALE, {90});
  const auto colour = libjpegFile(8, 8, JCS_RGB, 3, JCS_YCbCr, {1, 2, 3});
  const auto twoComponents = libjpegFile(8, 8, JCS_UNKNOWN, 2, JCS_UNKNOWN, {1, 2});
  // A header that claims 20000 x 20000 pixels: above the reader's limit, refused before anything is allocated.
  auto huge = grey;
  for (std::size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0)
    {
      huge[i + 5] = huge[i + 7] = 0x4E;
      huge[i + 6] = huge[i + 8] = 0x20;
      break;
    }
  const std::vector<unsigned char> text{'n', 'o', ' ', 'j', 'p', 'e', 'g'};

  struct Case
  {
    const char* name;
    std::vector<unsigned char> bytes;
    bool colourClass;
    bool header;
    const char* message;
  };
  const Case cases[] = {
      {"colour into grey", colour, false, false, "unsupported or corrupted image"},
      {"grey into colour", grey, true, false, "unsupported or corrupted image"},
      {"two components into grey", twoComponents, false, false, "unsupported or corrupted image"},
      {"two components into colour", twoComponents, true, false, "cannot handle color space of jpeg file"},
      {"huge", huge, false, true, "unsupported or corrupted image"},
      {"text", text, false, false, "unsupported or corrupted image"},
      {"text into colour", text, true, true, "unsupported or corrupted image"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const QString path = writeFile("case.jpg", c.bytes);
    Kyb::ErrorLog log;
    bool loaded;
    if (c.colourClass)
    {
      ReaderColor image;
      loaded = onDescriptor(
          path, [&](int fd) { return c.header ? image.loadJPEGHeader(fd, &log) : image.loadJPEG(fd, &log); });
    }
    else
    {
      Reader8 image;
      loaded = onDescriptor(
          path, [&](int fd) { return c.header ? image.loadJPEGHeader(fd, &log) : image.loadJPEG(fd, &log); });
    }
    EXPECT_FALSE(loaded);
    EXPECT_EQ(log.getLog(), QString::fromLatin1(c.message));
  }

  Reader8 image;
  Kyb::ErrorLog log;
  EXPECT_FALSE(image.loadJPEG(-1, &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("error loading image"));
}

TEST_F(JpegFiles, SaveFailuresAreReported)
{
  Kyb::ErrorLog log;
  Image8 image(4, 4);
  EXPECT_FALSE(image.saveJPEG(m_dir.filePath("missing/dir/x.jpg"), 90, &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("cant open file for writing"));

  Kyb::ErrorLog emptyLog;
  Image8 empty;
  EXPECT_FALSE(empty.saveJPEG(m_dir.filePath("empty.jpg"), 90, &emptyLog));
  EXPECT_EQ(emptyLog.getLog(), QStringLiteral("error saving image"));
}
