#include "tiff_file_builder.h"
#include "tiff_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace KybTest;

namespace
{
const QString UNSUPPORTED = QStringLiteral("unsupported or corrupted image");

class TiffFiles : public testing::Test
{
protected:
  QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir m_dir;
};

template <class Img, class Pixel>
void fillPixels(Img& image, Pixel (*value)(std::uint32_t, std::uint32_t))
{
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    for (std::uint32_t x = 0; x < image.getWidth(); ++x)
      image.setPixel(x, y, value(x, y));
}

template <class Img>
void expectSamePixels(const Img& a, const Img& b)
{
  ASSERT_EQ(a.getWidth(), b.getWidth());
  ASSERT_EQ(a.getHeight(), b.getHeight());
  EXPECT_EQ(std::memcmp(a.getRawData(), b.getRawData(), a.getRawSize()), 0);
}

unsigned char grey8(std::uint32_t x, std::uint32_t y)
{
  return static_cast<unsigned char>(x * 31 + y * 7);
}
unsigned short grey12(std::uint32_t x, std::uint32_t y)
{
  return static_cast<unsigned short>((x * 977 + y * 131) % 4096);
}
unsigned int grey32(std::uint32_t x, std::uint32_t y)
{
  return 0xF1020304u + x * 0x01010101u + y * 977u;
}
Kyb::Color colour(std::uint32_t x, std::uint32_t y)
{
  return Kyb::Color(static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 50),
                    static_cast<unsigned char>(x + y), static_cast<unsigned char>(200 + x));
}
} // namespace

TEST_F(TiffFiles, everyClassReadsBackWhatItWrote)
{
  for (bool compressed : {false, true})
  {
    SCOPED_TRACE(compressed ? "LZW" : "uncompressed");
    Kyb::ErrorLog log;

    TiffImage8 grey(5, 3);
    fillPixels(grey, grey8);
    grey.setCompressed(compressed);
    grey.setComment(QStringLiteral("grey"));
    ASSERT_TRUE(saveToFile(grey, path("8.tif"), &log));
    TiffImage8 grey2;
    ASSERT_TRUE(runOnFile(grey2, &TiffImage8::loadTiff, path("8.tif"), &log)) << log.getLog().toStdString();
    expectSamePixels(grey, grey2);
    EXPECT_EQ(grey2.getComment(), QStringLiteral("grey"));
    EXPECT_EQ(grey2.getCompressed(), compressed);

    TiffImage16 deep(7, 2);
    fillPixels(deep, grey12);
    deep.setBpp(12);
    deep.setCompressed(compressed);
    deep.setTime(Kyb::Time(100, 25));
    ASSERT_TRUE(saveToFile(deep, path("16.tif"), &log));
    TiffImage16 deep2;
    ASSERT_TRUE(runOnFile(deep2, &TiffImage16::loadTiff, path("16.tif"), &log)) << log.getLog().toStdString();
    expectSamePixels(deep, deep2);
    EXPECT_EQ(deep2.getBpp(), 12u);
    EXPECT_EQ(deep2.getMaxValidGray(), 4094u);
    EXPECT_EQ(deep2.getTime(), Kyb::Time(100, 25));

    TiffImage32 wide(3, 4);
    fillPixels(wide, grey32);
    ASSERT_TRUE(saveToFile(wide, path("32.tif"), &log));
    TiffImage32 wide2;
    ASSERT_TRUE(runOnFile(wide2, &TiffImage32::loadTiff, path("32.tif"), &log)) << log.getLog().toStdString();
    expectSamePixels(wide, wide2);
    EXPECT_EQ(wide2.getBpp(), 32u);
    EXPECT_EQ(wide2.getMaxValidGray(), 4293918462u);

    TiffImageColor rgba(4, 3);
    fillPixels(rgba, colour);
    rgba.setHasAlphaChannel(true);
    ASSERT_TRUE(saveToFile(rgba, path("c.tif"), &log));
    TiffImageColor rgba2;
    rgba2.setHasAlphaChannel(true);
    ASSERT_TRUE(runOnFile(rgba2, &TiffImageColor::loadTiffScanline, path("c.tif"), &log)) << log.getLog().toStdString();
    expectSamePixels(rgba, rgba2); // alpha bytes included
    EXPECT_FALSE(rgba2.hasAlphaChannel());
    EXPECT_TRUE(log.getLog().isEmpty());
  }
}

TEST_F(TiffFiles, writesBigEndianEightBitSamplesWithTheAttributeComment)
{
  TiffImage16 image(3, 2, QStringLiteral("named.tif"));
  image.setPixel(0, 0, 0x1234);
  image.setBpp(12);
  image.setTime(Kyb::Time(100, 25));
  image.setComment(QStringLiteral("abc"));
  Kyb::ErrorLog log;
  ASSERT_TRUE(saveToFile(image, path("w.tif"), &log));

  QFile raw(path("w.tif"));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_EQ(raw.read(2), QByteArray("MM"));
  raw.close();

  TIFF* tif = TIFFOpen(QFile::encodeName(path("w.tif")).constData(), "r");
  ASSERT_NE(tif, nullptr);
  std::uint16_t samples = 0, bits = 0, photometric = 0, planar = 0, orientation = 0, compression = 0;
  std::uint16_t minValue = 9, maxValue = 0, extraCount = 0;
  std::uint16_t* extra = nullptr;
  std::uint32_t rowsPerStrip = 0;
  const char* description = nullptr;
  const char* software = nullptr;
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tif, TIFFTAG_MINSAMPLEVALUE, &minValue);
  TIFFGetField(tif, TIFFTAG_MAXSAMPLEVALUE, &maxValue);
  TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &description);
  TIFFGetField(tif, TIFFTAG_SOFTWARE, &software);
  EXPECT_EQ(samples, 2);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK);
  EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
  EXPECT_EQ(orientation, ORIENTATION_TOPLEFT);
  EXPECT_EQ(compression, COMPRESSION_NONE);
  EXPECT_EQ(minValue, 0);
  EXPECT_EQ(maxValue, 255);
  EXPECT_EQ(rowsPerStrip, 1u);
  EXPECT_STREQ(description, "ATTRIBUTES2: 96 12 100 25 abc");
  EXPECT_STREQ(software, "K.Y.B.");
  EXPECT_EQ(TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra), 0);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
  ASSERT_EQ(TIFFReadScanline(tif, row.data(), 0, 0), 1);
  EXPECT_EQ(row[0], 0x34); // low byte first
  EXPECT_EQ(row[1], 0x12);
  TIFFClose(tif);
}

TEST_F(TiffFiles, sixteenBitImageWithValuesBeyondItsBitDepthFailsSilently)
{
  TiffImage16 image(2, 2);
  fillPixels(image, grey12);
  image.setPixel(1, 1, 4096);
  image.setBpp(12);
  Kyb::ErrorLog log;
  ASSERT_TRUE(saveToFile(image, path("over.tif"), &log));
  TiffImage16 loaded;
  EXPECT_FALSE(runOnFile(loaded, &TiffImage16::loadTiff, path("over.tif"), &log));
  EXPECT_TRUE(log.getLog().isEmpty());
  EXPECT_EQ(loaded.getPixel(1, 1), 4096); // the pixels are there all the same
}

TEST_F(TiffFiles, sixteenBitSingleSampleFilesLoadInHostOrder)
{
  GreyTiffSpec spec;
  spec.bits = 16;
  std::vector<std::uint8_t> rows(spec.width * spec.height * 2);
  std::vector<std::uint16_t> values(spec.width * spec.height);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<std::uint16_t>(i * 5000);
  std::memcpy(rows.data(), values.data(), rows.size());
  ASSERT_TRUE(writeTiff(path("g16.tif"), spec, rows));
  TiffImage16 image;
  Kyb::ErrorLog log;
  ASSERT_TRUE(runOnFile(image, &TiffImage16::loadTiff, path("g16.tif"), &log));
  EXPECT_EQ(image.getPixel(3, 2), values[11]);
  EXPECT_EQ(image.getBpp(), 16u);
}

TEST_F(TiffFiles, greyReadersRefuseLayoutsTheyDoNotHold)
{
  struct Case
  {
    const char* what;
    GreyTiffSpec spec;
    Kyb::Image::Type reader;
  };
  auto spec = [](std::uint16_t bits, std::uint16_t samples, int photometric, int orientation = -1,
                 std::uint16_t planar = PLANARCONFIG_CONTIG) {
    return GreyTiffSpec{4, 3, bits, samples, photometric, orientation, planar};
  };
  const Case cases[] = {
      {"rotated", spec(8, 1, 1, ORIENTATION_BOTRIGHT), Kyb::Image::TYPE_IMAGE8},
      {"no photometric", spec(8, 1, -1), Kyb::Image::TYPE_IMAGE8},
      {"white is zero", spec(8, 1, PHOTOMETRIC_MINISWHITE), Kyb::Image::TYPE_IMAGE8},
      {"16 bits into Image8", spec(16, 1, 1), Kyb::Image::TYPE_IMAGE8},
      {"RGB into Image8", spec(8, 3, PHOTOMETRIC_RGB), Kyb::Image::TYPE_IMAGE8},
      {"8 bits into Image16", spec(8, 1, 1), Kyb::Image::TYPE_IMAGE16},
      {"white is zero into Image16", spec(16, 1, PHOTOMETRIC_MINISWHITE), Kyb::Image::TYPE_IMAGE16},
      {"separate planes into Image16", spec(8, 2, 1, -1, PLANARCONFIG_SEPARATE), Kyb::Image::TYPE_IMAGE16},
      {"two samples into Image32", spec(8, 2, 1), Kyb::Image::TYPE_IMAGE32},
      {"separate planes into Image32", spec(8, 4, 1, -1, PLANARCONFIG_SEPARATE), Kyb::Image::TYPE_IMAGE32},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::size_t bytes = std::size_t{c.spec.width} * c.spec.height * c.spec.samples * c.spec.bits / 8;
    ASSERT_TRUE(writeTiff(path("bad.tif"), c.spec, byteRamp(bytes)));
    Kyb::ErrorLog log;
    bool loaded = true;
    if (c.reader == Kyb::Image::TYPE_IMAGE8)
    {
      TiffImage8 image;
      loaded = runOnFile(image, &TiffImage8::loadTiff, path("bad.tif"), &log);
    }
    else if (c.reader == Kyb::Image::TYPE_IMAGE16)
    {
      TiffImage16 image;
      loaded = runOnFile(image, &TiffImage16::loadTiff, path("bad.tif"), &log);
    }
    else
    {
      TiffImage32 image;
      loaded = runOnFile(image, &TiffImage32::loadTiff, path("bad.tif"), &log);
    }
    EXPECT_FALSE(loaded);
    EXPECT_EQ(log.getLog(), UNSUPPORTED);
  }
}

TEST_F(TiffFiles, image8AcceptsOrientationFiveAndOtherGreyModels)
{
  GreyTiffSpec spec;
  spec.orientation = ORIENTATION_LEFTTOP;
  spec.photometric = PHOTOMETRIC_LOGL; // not on the refused list
  const auto rows = byteRamp(12);
  ASSERT_TRUE(writeTiff(path("o5.tif"), spec, rows));
  TiffImage8 image;
  Kyb::ErrorLog log;
  ASSERT_TRUE(runOnFile(image, &TiffImage8::loadTiff, path("o5.tif"), &log)) << log.getLog().toStdString();
  EXPECT_EQ(image.getPixel(1, 2), rows[9]);
}

TEST_F(TiffFiles, threeSampleRgbGetsOpaqueAlpha)
{
  GreyTiffSpec spec{2, 2, 8, 3, PHOTOMETRIC_RGB};
  const auto rows = byteRamp(12);
  ASSERT_TRUE(writeTiff(path("rgb.tif"), spec, rows));
  TiffImageColor image;
  Kyb::ErrorLog log;
  ASSERT_TRUE(runOnFile(image, &TiffImageColor::loadTiffScanline, path("rgb.tif"), &log));
  const Kyb::Color p = image.getPixel(1, 1);
  EXPECT_EQ(p.r, rows[9]);
  EXPECT_EQ(p.g, rows[10]);
  EXPECT_EQ(p.b, rows[11]);
  EXPECT_EQ(p.a, 255);
}

TEST_F(TiffFiles, rgbScanlineReaderRefusesSeparatePlanesInsteadOfReadingPastTheLine)
{
  GreyTiffSpec spec{3, 2, 8, 3, PHOTOMETRIC_RGB, -1, PLANARCONFIG_SEPARATE};
  ASSERT_TRUE(writeTiff(path("planar.tif"), spec, byteRamp(18)));
  TiffImageColor image;
  Kyb::ErrorLog log;
  EXPECT_FALSE(runOnFile(image, &TiffImageColor::loadTiffScanline, path("planar.tif"), &log));
  EXPECT_EQ(log.getLog(), UNSUPPORTED);
  EXPECT_EQ(image.getWidth(), 0u);
}

TEST_F(TiffFiles, paletteFilesAreReadTopRowFirstThroughRgba)
{
  GreyTiffSpec spec{2, 3, 8, 1, PHOTOMETRIC_PALETTE};
  std::vector<std::uint16_t> red(256), green(256), blue(256);
  for (unsigned int i = 0; i < 256; ++i)
  {
    red[i] = static_cast<std::uint16_t>(i * 257);
    green[i] = static_cast<std::uint16_t>((255 - i) * 257);
    blue[i] = 0x8080;
  }
  const std::vector<std::uint8_t> rows{10, 11, 20, 21, 30, 31};
  ASSERT_TRUE(writeTiff(path("pal.tif"), spec, rows, [&](TIFF* tif) {
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }));
  TiffImageColor image;
  Kyb::ErrorLog log;
  ASSERT_TRUE(runOnFile(image, &TiffImageColor::loadTiffComplete, path("pal.tif"), &log)) << log.getLog().toStdString();
  EXPECT_EQ(image.getPixel(0, 0).r, 10);
  EXPECT_EQ(image.getPixel(0, 0).g, 245);
  EXPECT_EQ(image.getPixel(1, 2).r, 31);
  EXPECT_EQ(image.getPixel(1, 2).b, 128);
  EXPECT_EQ(image.getPixel(1, 2).a, 255);

  TiffImageColor header;
  ASSERT_TRUE(runOnFile(header, &TiffImageColor::loadTiffHeader, path("pal.tif"), &log));
  EXPECT_EQ(header.getWidth(), 2u);
  EXPECT_EQ(header.getHeight(), 3u);
}

TEST_F(TiffFiles, headerReadersSizeTheImageWithoutReadingPixels)
{
  // The strip is declared whole but only its start is in the file.
  TiffFileBuilder builder;
  const std::uint32_t strip = builder.append(byteRamp(100));
  auto entries = stripImageEntries(300, 200, strip, 300 * 200);
  entries.push_back(textEntry(270, "ATTRIBUTES2: 64 1 2 header only"));
  builder.setFirstIfd(builder.appendIfd(entries));
  ASSERT_TRUE(builder.save(path("h.tif")));
  TiffImage8 header;
  Kyb::ErrorLog log;
  ASSERT_TRUE(runOnFile(header, &TiffImage8::loadTiffHeader, path("h.tif"), &log)) << log.getLog().toStdString();
  EXPECT_EQ(header.getWidth(), 300u);
  EXPECT_EQ(header.getHeight(), 200u);
  EXPECT_EQ(header.getComment(), QStringLiteral("header only"));

  TiffImage8 full;
  EXPECT_FALSE(runOnFile(full, &TiffImage8::loadTiff, path("h.tif"), &log));
  EXPECT_EQ(log.getLog(), UNSUPPORTED);
  EXPECT_EQ(full.getWidth(), 0u); // a failed read leaves no half image
  EXPECT_EQ(full.getHeight(), 0u);
  EXPECT_EQ(full.getComment(), QStringLiteral("header only"));
}

TEST_F(TiffFiles, filesThatAreNoTiffGiveTheLoadError)
{
  QFile file(path("text.tif"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("II*\0this is no directory", 24);
  file.close();
  Kyb::ErrorLog log;
  TiffImage8 grey;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(runOnFile(grey, &TiffImage8::loadTiff, path("text.tif"), &log));
  TiffImageColor rgb;
  EXPECT_FALSE(runOnFile(rgb, &TiffImageColor::loadTiffComplete, path("text.tif"), &log));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // libtiff stays silent
  EXPECT_EQ(log.getLog(), QStringLiteral("error loading image\nerror loading image"));
}

TEST_F(TiffFiles, hugeDeclaredSizesAreRefusedBeforeAllocating)
{
  // Beyond the pixel limit, and within it but far more than a tiny file can hold.
  for (std::uint32_t side : {65000u, 16000u})
  {
    SCOPED_TRACE(side);
    TiffFileBuilder builder;
    const std::uint32_t strip = builder.append(std::vector<std::uint8_t>(16, 1));
    builder.setFirstIfd(builder.appendIfd(stripImageEntries(side, side, strip, 16)));
    ASSERT_TRUE(builder.save(path("huge.tif")));
    Kyb::ErrorLog log;
    TiffImage8 image;
    EXPECT_FALSE(runOnFile(image, &TiffImage8::loadTiffHeader, path("huge.tif"), &log));
    EXPECT_EQ(log.getLog(), UNSUPPORTED);
    EXPECT_EQ(image.getWidth(), 0u);
  }
}

TEST_F(TiffFiles, writeFailuresAreReported)
{
  TiffImage8 image(64, 64);
  Kyb::ErrorLog log;
  FileDescriptor full(QStringLiteral("/dev/full"), O_WRONLY);
  ASSERT_GE(int(full), 0);
  EXPECT_FALSE(image.saveTiff(full, &log)); // the header does not fit
  EXPECT_EQ(log.getLog(), QStringLiteral("cant write to file"));

  // A pipe takes the header but cannot seek to place strips and directory.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  Kyb::ErrorLog pipeLog;
  EXPECT_FALSE(image.saveTiff(pipeEnds[1], &pipeLog));
  EXPECT_EQ(pipeLog.getLog(), QStringLiteral("error saving image"));
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);

  Kyb::ErrorLog closedLog;
  EXPECT_FALSE(image.saveTiff(-1, &closedLog));
  EXPECT_EQ(closedLog.getLog(), QStringLiteral("cant write to file"));
  TiffImage16 deep(2, 2);
  Kyb::ErrorLog deepLog;
  EXPECT_FALSE(deep.saveTiff(-1, &deepLog));
  EXPECT_EQ(deepLog.getLog(), QStringLiteral("cant open file for writing"));
}
