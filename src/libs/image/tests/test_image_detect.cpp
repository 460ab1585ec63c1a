#include "../image16.h"
#include "../image32.h"
#include "../image8.h"
#include "../image_detect.h"
#include "../image_jpeg.h"
#include "../imagecolor.h"
#include "png_fixture.h"

#include "kyb_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

using namespace Kyb;
using namespace Kyb::ImageNS;

namespace
{
struct TiffSpec
{
  int photometric = PHOTOMETRIC_MINISBLACK; // -1: tag left out
  int bits = 8;
  int samples = 1;
  const char* model = nullptr;
  int subIfds = 0;
};

void writeTiff(const QString& name, const TiffSpec& spec)
{
  TIFF* tiff = TIFFOpen(QFile::encodeName(name).constData(), "w");
  ASSERT_NE(tiff, nullptr);
  const int width = 4;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (spec.photometric >= 0)
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
  if (spec.model)
    TIFFSetField(tiff, TIFFTAG_MODEL, spec.model);
  std::vector<toff_t> offsets(std::size_t(spec.subIfds), 0);
  if (spec.subIfds)
    TIFFSetField(tiff, TIFFTAG_SUBIFD, std::uint16_t(spec.subIfds), offsets.data());
  std::vector<unsigned char> row(std::size_t(width * spec.samples * spec.bits / 8 + 8), 0);
  TIFFWriteScanline(tiff, row.data(), 0, 0);
  TIFFWriteDirectory(tiff);
  for (int i = 0; i < spec.subIfds; ++i)
  {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 1);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFWriteScanline(tiff, row.data(), 0, 0);
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
}

void writeBytes(const QString& name, const std::string& bytes)
{
  std::ofstream out(QFile::encodeName(name).constData(), std::ios::binary);
  out << bytes;
}

void writeJpeg(const QString& name, int components)
{
  FILE* file = std::fopen(QFile::encodeName(name).constData(), "wb");
  ASSERT_NE(file, nullptr);
  {
    JpegEncoder encoder;
    ASSERT_TRUE(encoder.setDestination(file));
    ASSERT_TRUE(encoder.start(4, 2, components, 90));
    const std::vector<unsigned char> row(std::size_t(4 * components), 128);
    for (int y = 0; y < 2; ++y)
      ASSERT_TRUE(encoder.writeScanline(row.data()));
    ASSERT_TRUE(encoder.finish());
  }
  std::fclose(file);
}

std::string png(int colorType, int bitDepth)
{
  PngFixture::Spec spec;
  spec.colorType = colorType;
  spec.bitDepth = bitDepth;
  int channels = 1;
  if (colorType == PNG_COLOR_TYPE_RGB)
    channels = 3;
  else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
    channels = 4;
  else if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    channels = 2;
  if (colorType == PNG_COLOR_TYPE_PALETTE)
    spec.palette = {png_color{1, 2, 3}, png_color{4, 5, 6}};
  const std::size_t rowBytes = std::size_t(spec.width) * std::size_t(channels) * std::size_t(bitDepth) / 8;
  return PngFixture::make(spec, std::vector<std::vector<png_byte>>(spec.height, std::vector<png_byte>(rowBytes, 0)));
}

class Detection : public testing::Test
{
protected:
  QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  FileKind_t detect(const QString& name)
  {
    ErrorLog log;
    const FileKind_t kind = detectFileKind(name, &log);
    lastLog = log.getLog();
    return kind;
  }

  QTemporaryDir dir;
  QString lastLog;
};
} // namespace

TEST_F(Detection, TiffLayouts)
{
  struct Case
  {
    const char* name;
    TiffSpec spec;
    FileKind_t kind;
  };
  const Case cases[] = {
      {"grey 8", {}, KIND_TIFF_GRAY8},
      {"grey without photometric", {-1, 8, 1}, KIND_TIFF_GRAY8},
      {"grey 8 bits 2 samples", {PHOTOMETRIC_MINISBLACK, 8, 2}, KIND_TIFF_GRAY16},
      {"grey 16 bits", {PHOTOMETRIC_MINISBLACK, 16, 1}, KIND_TIFF_GRAY16},
      {"grey 8 bits 4 samples", {PHOTOMETRIC_MINISBLACK, 8, 4}, KIND_TIFF_GRAY32},
      {"grey 8 bits 3 samples", {PHOTOMETRIC_MINISBLACK, 8, 3}, KIND_UNKNOWN},
      {"grey 12 bits", {PHOTOMETRIC_MINISBLACK, 12, 1}, KIND_UNKNOWN},
      {"white is zero", {PHOTOMETRIC_MINISWHITE, 8, 1}, KIND_UNKNOWN},
      {"rgb", {PHOTOMETRIC_RGB, 8, 3}, KIND_TIFF_RGB},
      {"separated", {PHOTOMETRIC_SEPARATED, 8, 4}, KIND_TIFF_COLOR},
      {"dcs420 by prefix", {PHOTOMETRIC_MINISBLACK, 8, 1, "DCS420 mono"}, KIND_DCS420},
      {"dcs460", {PHOTOMETRIC_MINISBLACK, 8, 1, "DCS460"}, KIND_DCS460},
      {"dcs660", {PHOTOMETRIC_MINISBLACK, 8, 1, "DCS660"}, KIND_DCS660},
      {"nikon by prefix", {PHOTOMETRIC_RGB, 8, 3, "NIKON D1X"}, KIND_NIKON_D1},
      {"other model", {PHOTOMETRIC_MINISBLACK, 8, 1, "Camera"}, KIND_TIFF_GRAY8},
      {"dcs760 with three sub-directories", {PHOTOMETRIC_MINISBLACK, 8, 1, "DCS760", 3}, KIND_DCS760_DCR},
      {"dcs760 with two sub-directories", {PHOTOMETRIC_MINISBLACK, 8, 1, "DCS760", 2}, KIND_UNKNOWN},
  };
  for (const Case& c : cases)
  {
    const QString name = file("image.tif");
    writeTiff(name, c.spec);
    EXPECT_EQ(detect(name), c.kind) << c.name;
    EXPECT_TRUE(lastLog.isEmpty()) << c.name;
  }
}

TEST_F(Detection, JpegByColourSpace)
{
  writeJpeg(file("grey.jpg"), 1);
  writeJpeg(file("colour.jpg"), 3);
  EXPECT_EQ(detect(file("grey.jpg")), KIND_JPEG_GRAY);
  EXPECT_EQ(detect(file("colour.jpg")), KIND_JPEG_COLOR);
  writeBytes(file("broken.jpg"), std::string("\xFF\xD8\xFF\xE0garbage", 11));
  EXPECT_EQ(detect(file("broken.jpg")), KIND_UNKNOWN);
  EXPECT_TRUE(lastLog.isEmpty());
}

TEST_F(Detection, PngByColourType)
{
  struct Case
  {
    int colorType, bitDepth;
    FileKind_t kind;
  };
  for (const Case& c :
       {Case{PNG_COLOR_TYPE_GRAY, 8, KIND_PNG_GRAY}, Case{PNG_COLOR_TYPE_GRAY, 16, KIND_PNG_GRAY},
        Case{PNG_COLOR_TYPE_GRAY_ALPHA, 8, KIND_PNG_GRAY}, Case{PNG_COLOR_TYPE_RGB, 8, KIND_PNG_COLOR},
        Case{PNG_COLOR_TYPE_PALETTE, 8, KIND_PNG_COLOR}, Case{PNG_COLOR_TYPE_RGB_ALPHA, 8, KIND_PNG_COLOR}})
  {
    writeBytes(file("image.png"), png(c.colorType, c.bitDepth));
    EXPECT_EQ(detect(file("image.png")), c.kind) << c.colorType << "/" << c.bitDepth;
  }
}

TEST_F(Detection, OwnStreamsOfEveryClass)
{
  ErrorLog log;
  const auto streamKind = [&](const Image& image) {
    std::ofstream out(QFile::encodeName(file("image.kyb")).constData(), std::ios::binary);
    EXPECT_TRUE(image.saveStreamConst(&out, &log, -1, -1));
    out.close();
    return detect(file("image.kyb"));
  };
  Image8 gray(3, 2);
  gray.setComment(QStringLiteral("with a comment"));
  Image16 deep(3, 2);
  deep.setBpp(2); // a bit depth that reads like an image type
  Image32 deeper(5, 1);
  deeper.setBpp(3);
  ImageColor colour(1, 1);
  EXPECT_EQ(streamKind(gray), KIND_STREAM_8);
  EXPECT_EQ(streamKind(deep), KIND_STREAM_16);
  EXPECT_EQ(streamKind(deeper), KIND_STREAM_32);
  EXPECT_EQ(streamKind(colour), KIND_STREAM_COLOR);
  EXPECT_EQ(streamKind(Image16(0, 0)), KIND_STREAM_16);

  for (const Image* image : std::initializer_list<const Image*>{&gray, &deep, &deeper, &colour})
  {
    ASSERT_TRUE(image->saveCompressed(file("image.kci"), &log));
    EXPECT_EQ(detect(file("image.kci")), FileKind_t(int(KIND_STREAM_8) + int(image->getType())));
  }
}

TEST_F(Detection, UnrecognisedFiles)
{
  struct Case
  {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"three bytes of a JPEG", std::string("\xFF\xD8\xFF", 3)},
      {"JPEG marker without the third byte", std::string("\xFF\xD8\x00\x00 something", 15)},
      {"TIFF signature only", "MM\0*garbage garbage"},
      {"little-endian TIFF signature only", std::string("II*\0\x08\0\0\0", 8)},
      {"text", "just some text that is no image"},
      {"empty", ""},
  };
  for (const Case& c : cases)
  {
    writeBytes(file("file.bin"), c.bytes);
    EXPECT_EQ(detect(file("file.bin")), KIND_UNKNOWN) << c.name;
  }
  EXPECT_EQ(detect(file("missing.tif")), KIND_UNKNOWN);
}

TEST_F(Detection, DamagedOwnStreamLogsTheStreamError)
{
  Image8 image(2, 2);
  std::ostringstream out;
  ErrorLog log;
  ASSERT_TRUE(image.saveStreamConst(&out, &log, -1, -1));
  std::string bytes = out.str();
  bytes[68] = 99; // header size
  writeBytes(file("damaged.kyb"), bytes);
  EXPECT_EQ(detect(file("damaged.kyb")), KIND_UNKNOWN);
  EXPECT_FALSE(lastLog.isEmpty());
}

TEST_F(Detection, FileTypeQueries)
{
  writeTiff(file("image.tif"), {});
  writeBytes(file("image.png"), png(PNG_COLOR_TYPE_RGB, 8));
  writeJpeg(file("image.jpg"), 3);
  Image16 deep(1, 1);
  ErrorLog log;
  ASSERT_TRUE(deep.saveCompressed(file("image.kci"), &log));

  struct Case
  {
    const char* name;
    Image::FileType format;
    Image::Type type;
  };
  for (const Case& c : {Case{"image.tif", Image::TIFF_FILE, Image::TYPE_IMAGE8},
                        Case{"image.png", Image::PNG_FILE, Image::TYPE_IMAGE_COLOR},
                        Case{"image.jpg", Image::JPEG_FILE, Image::TYPE_IMAGE_COLOR},
                        Case{"image.kci", Image::OTHER_FILE, Image::TYPE_IMAGE16}})
  {
    Image::FileType format = Image::TIFF_FILE;
    Image::Type type = Image::TYPE_IMAGE32;
    EXPECT_TRUE(Image::getFileType(file(c.name), &format)) << c.name;
    EXPECT_TRUE(Image::getFileType(file(c.name), &type)) << c.name;
    EXPECT_EQ(format, c.format) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }

  Image::FileType format = Image::TIFF_FILE;
  Image::Type type = Image::TYPE_IMAGE32;
  EXPECT_FALSE(Image::getFileType(file("missing"), &format));
  EXPECT_EQ(format, Image::OTHER_FILE);
  EXPECT_FALSE(Image::getFileType(file("missing"), &type));
  EXPECT_EQ(type, Image::TYPE_IMAGE32);
}
