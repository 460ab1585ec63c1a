#include "image_png.h"

#include "png_fixture.h"

#include "kyb_error.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using namespace Kyb::ImageNS;

namespace
{
class PngTest : public ::testing::Test
{
protected:
  QString writeFile(const QString& name, const std::string& bytes)
  {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    return path;
  }

  QTemporaryDir m_dir;
};

std::vector<std::vector<png_byte>> rows(std::uint32_t height, std::size_t rowBytes, png_byte value = 7)
{
  return std::vector<std::vector<png_byte>>(height, std::vector<png_byte>(rowBytes, value));
}
} // namespace

TEST_F(PngTest, ColourTypeOfTheHeader)
{
  struct Case
  {
    int colorType;
    int bitDepth;
    std::size_t rowBytes;
  };
  const Case cases[] = {{PNG_COLOR_TYPE_GRAY, 8, 2},       {PNG_COLOR_TYPE_GRAY, 16, 4}, {PNG_COLOR_TYPE_GRAY, 1, 1},
                        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 4}, {PNG_COLOR_TYPE_RGB, 8, 6},   {PNG_COLOR_TYPE_RGBA, 8, 8},
                        {PNG_COLOR_TYPE_PALETTE, 8, 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.colorType * 100 + c.bitDepth);
    PngFixture::Spec spec;
    spec.colorType = c.colorType;
    spec.bitDepth = c.bitDepth;
    if (c.colorType == PNG_COLOR_TYPE_PALETTE)
      spec.palette = std::vector<png_color>(8, png_color{1, 2, 3});
    const QString path = writeFile("c.png", PngFixture::make(spec, rows(2, c.rowBytes, 0)));
    Kyb::ErrorLog log;
    int colorType = -1;
    ASSERT_TRUE(readPNGColorType(path, &log, &colorType));
    EXPECT_EQ(colorType, c.colorType);
    EXPECT_FALSE(log.isLog());
  }
}

TEST_F(PngTest, NoColourTypeWithoutSignatureOrHeader)
{
  const std::string png = PngFixture::make({}, rows(2, 2));
  Kyb::ErrorLog log;
  int colorType = -1;
  // Not a PNG at all, a missing file and a file shorter than the signature: nothing logged.
  EXPECT_FALSE(readPNGColorType(writeFile("a.tif", "II*\0 not a png"), &log, &colorType));
  EXPECT_FALSE(readPNGColorType(m_dir.filePath("missing.png"), &log, &colorType));
  EXPECT_FALSE(readPNGColorType(writeFile("s.png", png.substr(0, 5)), &log, &colorType));
  EXPECT_FALSE(log.isLog());
  // A signature whose header is cut: libpng's message goes to the log.
  EXPECT_FALSE(readPNGColorType(writeFile("h.png", png.substr(0, 20)), &log, &colorType));
  EXPECT_EQ(colorType, -1);
  EXPECT_TRUE(log.getLog().startsWith("error while reading file. libpng says: ")) << log.getLog().toStdString();
}

TEST_F(PngTest, HandlersWordTheMessageByTheStreamsOfTheContext)
{
  std::istringstream in;
  std::ostringstream out;
  struct Case
  {
    std::istream* input;
    std::ostream* output;
    const char* error;
    const char* warning;
  };
  const Case cases[] = {
      {&in, &out, "error while reading or writing file. libpng says: boom",
       "warning while reading or writing file. libpng says: hm"},
      {&in, nullptr, "error while reading file. libpng says: boom", "warning while reading file. libpng says: hm"},
      {nullptr, &out, "error while writing file. libpng says: boom", "warning while writing file. libpng says: hm"}};
  for (const Case& c : cases)
  {
    Kyb::ErrorLog log(true);
    PngStreamContext context(c.input, &log);
    context.output = c.output;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, PNGError, PNGWarning);
    ASSERT_NE(png, nullptr);
    PNGWarning(png, "hm");
    EXPECT_FALSE(pngGuarded(png, [png] { png_error(png, "boom"); }));
    EXPECT_TRUE(context.errorSeen);
    EXPECT_TRUE(context.warningSeen);
    EXPECT_EQ(log.getLog(), QString::fromLatin1(c.warning) + '\n' + QString::fromLatin1(c.error));
    png_destroy_read_struct(&png, nullptr, nullptr);
  }
}
