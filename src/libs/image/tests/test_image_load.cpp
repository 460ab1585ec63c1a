#include "../image16.h"
#include "../image32.h"
#include "../image8.h"
#include "../imagecolor.h"

#include "kyb_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

using namespace Kyb;

namespace
{
template <class I>
void fillBytes(I& image)
{
  auto* raw = static_cast<unsigned char*>(image.getRawData());
  for (std::size_t i = 0; i < image.getRawSize(); ++i)
    raw[i] = std::uint8_t(i * 29 + 3);
}

bool samePixels(const Image& a, const Image& b)
{
  return a.sameSize(b) && a.getRawSize() == b.getRawSize() &&
         std::memcmp(a.getRawData(), b.getRawData(), a.getRawSize()) == 0;
}

class ImageLoad : public testing::Test
{
protected:
  QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  std::unique_ptr<Image> open(const QString& name, bool headerOnly = false)
  {
    log.clear();
    return std::unique_ptr<Image>(headerOnly ? Image::loadImageHeader(name, &log, -1, -1)
                                             : Image::loadImage(name, &log, -1, -1));
  }

  QTemporaryDir dir;
  ErrorLog log;
};
} // namespace

TEST_F(ImageLoad, SavedTiffOfEveryClassOpensInItsClass)
{
  Image8 gray(5, 3);
  Image16 deep(4, 2);
  deep.setBpp(12);
  for (std::size_t i = 0; i < 8; ++i)
    deep.getMatrix()->begin()[i] = std::uint16_t(i * 500);
  Image32 deeper(3, 3);
  ImageColor colour(2, 2);
  fillBytes(gray);
  fillBytes(deeper);
  fillBytes(colour);
  for (Image* image : std::initializer_list<Image*>{&gray, &deep, &deeper, &colour})
  {
    const QString name = file("saved.png"); // the name does not choose the format
    ASSERT_TRUE(image->save(name, &log, -1, -1)) << log.getLog().toStdString();
    EXPECT_EQ(image->getFileName(), name);
    Image::FileType format = Image::OTHER_FILE;
    ASSERT_TRUE(Image::getFileType(name, &format));
    EXPECT_EQ(format, Image::TIFF_FILE);

    const std::unique_ptr<Image> loaded = open(name);
    ASSERT_TRUE(loaded) << image->getType() << ": " << log.getLog().toStdString();
    EXPECT_EQ(loaded->getType(), image->getType());
    EXPECT_EQ(loaded->getBpp(), image->getBpp());
    EXPECT_EQ(loaded->getFileName(), name);
    EXPECT_TRUE(samePixels(*loaded, *image)) << image->getType();

    const std::unique_ptr<Image> header = open(name, true);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->sameSize(*image));
    EXPECT_EQ(header->getType(), image->getType());
  }
}

TEST_F(ImageLoad, OwnStreamFilesOpenInTheirClass)
{
  Image16 deep(3, 2);
  deep.setBpp(10);
  fillBytes(deep);
  for (std::size_t i = 0; i < 6; ++i)
    deep.getMatrix()->begin()[i] &= 0x3FF;
  {
    std::ofstream out(QFile::encodeName(file("deep.kyb")).constData(), std::ios::binary);
    ASSERT_TRUE(deep.saveStreamConst(&out, &log, -1, -1));
  }
  Image32 deeper(2, 2);
  fillBytes(deeper);
  ASSERT_TRUE(deeper.saveCompressed(file("deeper.kci"), &log));

  const std::unique_ptr<Image> stream = open(file("deep.kyb"));
  ASSERT_TRUE(stream) << log.getLog().toStdString();
  EXPECT_EQ(stream->getType(), Image::TYPE_IMAGE16);
  EXPECT_EQ(stream->getBpp(), 10u);
  EXPECT_TRUE(samePixels(*stream, deep));

  const std::unique_ptr<Image> compressed = open(file("deeper.kci"), true);
  ASSERT_TRUE(compressed) << log.getLog().toStdString();
  EXPECT_EQ(compressed->getType(), Image::TYPE_IMAGE32);
  EXPECT_TRUE(samePixels(*compressed, deeper)); // the stream header loader reads it whole
}

TEST_F(ImageLoad, PngAndJpegFilesOpenByColourModel)
{
  Image8 gray(4, 4);
  fillBytes(gray);
  ASSERT_TRUE(gray.savePNG(file("gray.png"), &log, 6));
  const std::unique_ptr<Image> png = open(file("gray.png"));
  ASSERT_TRUE(png) << log.getLog().toStdString();
  EXPECT_EQ(png->getType(), Image::TYPE_IMAGE8);
  EXPECT_TRUE(samePixels(*png, gray));

  ImageColor colour(8, 8);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x)
      colour.setPixel(x, y, Color(200, 100, 50));
  ASSERT_TRUE(colour.saveJPEG(file("colour.jpg"), 95, &log));
  const std::unique_ptr<Image> jpeg = open(file("colour.jpg"));
  ASSERT_TRUE(jpeg) << log.getLog().toStdString();
  EXPECT_EQ(jpeg->getType(), Image::TYPE_IMAGE_COLOR);
  EXPECT_TRUE(jpeg->sameSize(colour));
  const std::unique_ptr<Image> jpegHeader = open(file("colour.jpg"), true);
  ASSERT_TRUE(jpegHeader);
  EXPECT_TRUE(jpegHeader->sameSize(colour));
}

TEST_F(ImageLoad, UnknownFilesGiveNoImageAndNoMessage)
{
  {
    std::ofstream out(QFile::encodeName(file("text.txt")).constData());
    out << "no image at all";
  }
  EXPECT_FALSE(open(file("text.txt")));
  EXPECT_FALSE(open(file("missing.tif"), true));
  EXPECT_TRUE(log.getLog().isEmpty()) << log.getLog().toStdString();
}

TEST_F(ImageLoad, ClassesRefuseKindsOfOtherClasses)
{
  Image8 gray(2, 2);
  ASSERT_TRUE(gray.save(file("gray.tif"), &log, -1, -1));
  Image16 deep(2, 2);
  ASSERT_TRUE(deep.save(file("deep.tif"), &log, -1, -1));

  struct Case
  {
    const char* name;
    std::unique_ptr<Image> image;
    const char* file;
    const char* message; // empty: nothing logged
  };
  Case cases[] = {
      {"grey into Image16", std::make_unique<Image16>(), "gray.tif", "unknown file type"},
      {"grey into Image32", std::make_unique<Image32>(), "gray.tif", "unknown file type"},
      {"grey into ImageColor", std::make_unique<ImageColor>(), "gray.tif", ""},
      {"deep into Image8", std::make_unique<Image8>(), "deep.tif", ""},
      {"missing into Image8", std::make_unique<Image8>(), "missing.tif", "cant open file"},
      {"missing into ImageColor", std::make_unique<ImageColor>(), "missing.tif", "cant open file"},
      {"missing into Image16", std::make_unique<Image16>(), "missing.tif", "error loading image"},
      {"missing into Image32", std::make_unique<Image32>(), "missing.tif", "error loading image"},
  };
  for (Case& c : cases)
  {
    ErrorLog caseLog;
    EXPECT_FALSE(c.image->load(file(c.file), &caseLog, -1, -1)) << c.name;
    EXPECT_EQ(caseLog.getLog(), QString::fromLatin1(c.message)) << c.name;
  }
}

TEST_F(ImageLoad, SaveToAnUnwritablePlace)
{
  const QString name = file("no/such/dir/image.tif");
  Image8 gray(1, 1, QStringLiteral("before.tif"));
  EXPECT_FALSE(gray.save(name, &log, -1, -1));
  EXPECT_EQ(log.getLog(), QStringLiteral("cant open file for writing"));
  EXPECT_EQ(gray.getFileName(), QStringLiteral("before.tif"));

  // The deep classes take the name before they try.
  Image16 deep(1, 1, QStringLiteral("before.tif"));
  EXPECT_FALSE(deep.save(name, &log, -1, -1));
  EXPECT_EQ(deep.getFileName(), name);
}

TEST_F(ImageLoad, ColourLoadStartsWithoutAlpha)
{
  Image8 gray(2, 1);
  ASSERT_TRUE(gray.save(file("gray.tif"), &log, -1, -1));

  ImageColor image(1, 1);
  image.setHasAlphaChannel(true);
  EXPECT_FALSE(image.load(file("gray.tif"), &log, -1, -1));
  EXPECT_FALSE(image.hasAlphaChannel());
}
