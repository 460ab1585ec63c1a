#include "decompress.h"
#include "image_dcs.h"
#include "lossless_jpeg_encoder.h"
#include "tiff_file_builder.h"
#include "tiff_test_support.h"

#include "kyb_time.h"

#include <gtest/gtest.h>

#include <memory>

using namespace KybTest;
using namespace Kyb::ImageNS;

namespace
{
const QString UNSUPPORTED = QStringLiteral("unsupported or corrupted image");
const char* const CAMERA_DATE = "2001:02:03 04:05:06";

constexpr std::uint16_t TAG_COMPRESSION = 259;
constexpr std::uint16_t TAG_DESCRIPTION = 270;
constexpr std::uint16_t TAG_MODEL = 272;
constexpr std::uint16_t TAG_DATETIME = 306;
constexpr std::uint16_t TAG_GRAY_RESPONSE_CURVE = 291;
constexpr std::uint16_t TAG_SUBIFD = 330;
constexpr std::uint32_t KODAK_COMPRESSION = 65000;

Kyb::Time cameraTime()
{
  Kyb::Time time;
  time.convertDCSTime(CAMERA_DATE);
  return time;
}

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
  return {text.begin(), text.end()};
}

// A 1 x 1 grey main directory that names the camera and points at its sub-directories.
void finishKodakFile(TiffFileBuilder& builder, const std::string& model, std::vector<std::uint32_t> subDirectories,
                     std::vector<TiffEntry> extra = {})
{
  const std::uint32_t pixel = builder.append(std::vector<std::uint8_t>{7});
  std::vector<TiffEntry> entries = stripImageEntries(1, 1, pixel, 1);
  if (!model.empty())
    entries.push_back(textEntry(TAG_MODEL, model));
  entries.push_back(textEntry(TAG_DATETIME, CAMERA_DATE));
  if (!subDirectories.empty())
    entries.push_back(longEntry(TAG_SUBIFD, std::move(subDirectories)));
  entries.insert(entries.end(), extra.begin(), extra.end());
  builder.setFirstIfd(builder.appendIfd(entries));
}

std::uint32_t placeholderDirectory(TiffFileBuilder& builder)
{
  const std::uint32_t pixel = builder.append(std::vector<std::uint8_t>{0});
  return builder.appendIfd(stripImageEntries(1, 1, pixel, 1));
}

class KodakFiles : public testing::Test
{
protected:
  QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir m_dir;
};

// ---- DCS660 ----------------------------------------------------------------

std::vector<std::uint16_t> frameValues()
{
  std::vector<std::uint16_t> values(std::size_t{DCS660_LINES} * DCS660_ROW_VALUES);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<std::uint16_t>((i % DCS660_ROW_VALUES + 3 * (i / DCS660_ROW_VALUES)) % 4096);
  return values;
}

const std::vector<std::uint8_t>& frameStream()
{
  static const auto stream = LosslessEncoder(standardTable()).encode(frameValues(), LosslessFrame{});
  return stream;
}

std::vector<std::uint32_t> invertingCurve(std::size_t size = DCS660_CURVE_SIZE)
{
  std::vector<std::uint32_t> curve(size);
  for (std::size_t v = 0; v < size; ++v)
    curve[v] = static_cast<std::uint32_t>(4095 - v % 4096);
  return curve;
}

struct DCS660File
{
  std::string model = "DCS660 Camera";
  std::uint32_t width = 3064;
  std::uint32_t subDirectories = 2;
  std::vector<std::uint32_t> curve = invertingCurve();
};

bool writeDCS660(const QString& path, const DCS660File& f)
{
  TiffFileBuilder builder;
  builder.placeAt(3522, bytesOf(std::string("ISO: 100\rShutter: 1/60\r") + '\0'));
  const std::uint32_t strip = builder.append(frameStream());
  std::vector<TiffEntry> raw = stripImageEntries(f.width, DCS660_LINES, strip, std::uint32_t(frameStream().size()));
  raw.push_back(shortEntry(TAG_COMPRESSION, {KODAK_COMPRESSION}));
  if (!f.curve.empty())
    raw.push_back(shortEntry(TAG_GRAY_RESPONSE_CURVE, f.curve));
  const std::uint32_t first = placeholderDirectory(builder);
  const std::uint32_t rawDirectory = builder.appendIfd(raw);
  std::vector<std::uint32_t> subs{first, rawDirectory, first};
  subs.resize(f.subDirectories);
  finishKodakFile(builder, f.model, subs);
  return builder.save(path);
}
} // namespace

TEST_F(KodakFiles, dcs660DecodesTheRawStripThroughTheResponseCurve)
{
  ASSERT_TRUE(writeDCS660(path("660.tif"), DCS660File{}));
  TiffImage16 image;
  Kyb::ErrorLog log;
  ASSERT_TRUE(runOnFile(image, &TiffImage16::loadDCS660, path("660.tif"), &log)) << log.getLog().toStdString();
  ASSERT_EQ(image.getWidth(), 3048u); // the padded width is corrected
  ASSERT_EQ(image.getHeight(), 2016u);
  const auto values = frameValues();
  const auto* pixels = static_cast<const std::uint16_t*>(image.getRawData());
  for (std::size_t i = 0; i < values.size(); ++i)
    ASSERT_EQ(pixels[i], 4095 - values[i]) << i;
  EXPECT_EQ(image.getBpp(), 12u);
  EXPECT_EQ(image.getMaxValidGray(), 4094u);
  EXPECT_EQ(image.getTime(), cameraTime());
  EXPECT_DOUBLE_EQ(image.getShutter(), 1.0 / 60);

  TiffImage16 header;
  ASSERT_TRUE(runOnFile(header, &TiffImage16::loadDCS660Header, path("660.tif"), &log));
  EXPECT_EQ(header.getWidth(), 3064u);
  EXPECT_EQ(header.getHeight(), 2016u);
  EXPECT_DOUBLE_EQ(header.getShutter(), 1.0 / 60);
}

TEST_F(KodakFiles, dcs660WithCurveValuesBeyondTwelveBitsFailsSilently)
{
  DCS660File file;
  file.curve.assign(DCS660_CURVE_SIZE, 5000);
  ASSERT_TRUE(writeDCS660(path("660.tif"), file));
  TiffImage16 image;
  Kyb::ErrorLog log;
  EXPECT_FALSE(runOnFile(image, &TiffImage16::loadDCS660, path("660.tif"), &log));
  EXPECT_TRUE(log.getLog().isEmpty());
}

TEST_F(KodakFiles, dcs660RefusesFilesTheDecoderCannotFill)
{
  struct Case
  {
    const char* what;
    DCS660File file;
    QString message;
  };
  DCS660File noCurve, shortCurve, narrow, oneSub, otherCamera;
  noCurve.curve.clear();
  shortCurve.curve = invertingCurve(100);
  narrow.width = 3000;
  oneSub.subDirectories = 1;
  otherCamera.model = "DCS760";
  const Case cases[] = {
      {"no response curve", noCurve, UNSUPPORTED},
      {"curve shorter than 12 bits", shortCurve, UNSUPPORTED},
      {"image narrower than the frame", narrow, UNSUPPORTED},
      {"one sub-directory", oneSub, UNSUPPORTED},
      {"other camera", otherCamera, QStringLiteral("unknown camera model 'DCS760'")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeDCS660(path("bad660.tif"), c.file));
    TiffImage16 image;
    Kyb::ErrorLog log;
    EXPECT_FALSE(runOnFile(image, &TiffImage16::loadDCS660, path("bad660.tif"), &log));
    EXPECT_EQ(log.getLog(), c.message);
  }
}

TEST_F(KodakFiles, responseCurveIsReadInTheFilesByteOrder)
{
  ASSERT_TRUE(writeDCS660(path("660.tif"), DCS660File{}));
  FileDescriptor fd(path("660.tif"), O_RDONLY);
  TIFF* tif = TIFFFdOpen(::dup(fd), "", "r");
  ASSERT_NE(tif, nullptr);
  std::uint16_t count = 0;
  std::uint64_t* offsets = nullptr;
  ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_SUBIFD, &count, &offsets));
  const std::uint64_t rawDirectory = offsets[1];
  TIFFClose(tif);
  std::vector<std::uint16_t> curve;
  ASSERT_TRUE(readTiffShortArray(fd, rawDirectory, TAG_GRAY_RESPONSE_CURVE, &curve));
  ASSERT_EQ(curve.size(), 4096u);
  EXPECT_EQ(curve[0], 4095);
  EXPECT_EQ(curve[4095], 0);
  EXPECT_FALSE(readTiffShortArray(fd, rawDirectory, 292, &curve));
  EXPECT_FALSE(readTiffShortArray(fd, 1u << 30, TAG_GRAY_RESPONSE_CURVE, &curve)); // beyond the file
}

// ---- DCS760 ----------------------------------------------------------------

namespace
{
struct DCS760File
{
  std::uint32_t width = 8;
  std::uint32_t height = 2;
  std::vector<std::uint8_t> packed;
  std::uint32_t subDirectories = 3;
};

bool writeDCS760(const QString& path, const DCS760File& f)
{
  TiffFileBuilder builder;
  const std::uint32_t strip = builder.append(f.packed);
  std::vector<TiffEntry> raw = stripImageEntries(f.width, f.height, strip, std::uint32_t(f.packed.size()));
  raw.push_back(shortEntry(TAG_COMPRESSION, {KODAK_COMPRESSION}));
  const std::uint32_t first = placeholderDirectory(builder);
  const std::uint32_t rawDirectory = builder.appendIfd(raw);
  std::vector<std::uint32_t> subs{first, rawDirectory, first};
  subs.resize(f.subDirectories);
  finishKodakFile(builder, "DCS760C", subs);
  return builder.save(path);
}

// One group of 12 bytes and the 8 pixels it holds.
const std::vector<std::uint8_t> GROUP{0xA1, 0x23, 0xB4, 0x56, 0xC7, 0x89, 0xDA, 0xBC, 0xEF, 0x01, 0xF2, 0x34};
const std::vector<std::uint16_t> GROUP_PIXELS{0xACE, 0xBDF, 0x123, 0x456, 0x789, 0xABC, 0xF01, 0x234};
} // namespace

TEST(UnpackDCS760, unpacksCompleteGroupsAndIgnoresTheRest)
{
  std::vector<std::uint8_t> packed = GROUP;
  packed.insert(packed.end(), GROUP.begin(), GROUP.end());
  packed.push_back(0xFF); // 25 bytes: two groups and one byte over
  std::vector<std::uint16_t> pixels(17, 0x7777);
  unpackDCS760(packed, pixels);
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(pixels[i], GROUP_PIXELS[i % 8]) << i;
  EXPECT_EQ(pixels[16], 0x7777);
}

TEST_F(KodakFiles, dcs760UnpacksTheRawStripIntoTwelveBitPixels)
{
  DCS760File file;
  file.packed = GROUP;
  file.packed.insert(file.packed.end(), GROUP.begin(), GROUP.end());
  ASSERT_TRUE(writeDCS760(path("760.dcr"), file));
  TiffImage16 image;
  Kyb::ErrorLog log;
  ASSERT_TRUE(runOnFile(image, &TiffImage16::loadDCS760DCR, path("760.dcr"), &log)) << log.getLog().toStdString();
  ASSERT_EQ(image.getWidth(), 8u);
  ASSERT_EQ(image.getHeight(), 2u);
  EXPECT_EQ(image.getPixel(0, 0), GROUP_PIXELS[0]);
  EXPECT_EQ(image.getPixel(7, 1), GROUP_PIXELS[7]);
  EXPECT_EQ(image.getBpp(), 12u);
  EXPECT_EQ(image.getTime(), cameraTime());

  TiffImage16 header;
  ASSERT_TRUE(runOnFile(header, &TiffImage16::loadDCS760DCRHeader, path("760.dcr"), &log));
  EXPECT_EQ(header.getWidth(), 8u);
  EXPECT_EQ(header.getMaxValidGray(), 4094u);
}

// The pixels after the last group are 0, whatever the image held before: an
// image of the same size keeps its memory when it is loaded again.
TEST_F(KodakFiles, dcs760ShortStripLeavesZerosAfterTheLastGroup)
{
  DCS760File file;
  file.packed = GROUP;
  ASSERT_TRUE(writeDCS760(path("760.dcr"), file));
  TiffImage16 image(8, 2);
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 8; ++x)
      image.setPixel(x, y, 0xFFFF);
  Kyb::ErrorLog log;
  ASSERT_TRUE(runOnFile(image, &TiffImage16::loadDCS760DCR, path("760.dcr"), &log)) << log.getLog().toStdString();
  for (std::uint32_t x = 0; x < 8; ++x)
  {
    EXPECT_EQ(image.getPixel(x, 0), GROUP_PIXELS[x]) << x;
    EXPECT_EQ(image.getPixel(x, 1), 0) << x;
  }
}

TEST_F(KodakFiles, dcs760RefusesMoreDataThanPixelsAndOtherLayouts)
{
  DCS760File tooMuch;
  tooMuch.packed.assign(8 * 2 * 3 / 2 + 1, 0); // one byte over width x height x 1.5
  DCS760File twoSubs;
  twoSubs.packed = GROUP;
  twoSubs.subDirectories = 2;
  for (const DCS760File* file : {&tooMuch, &twoSubs})
  {
    ASSERT_TRUE(writeDCS760(path("bad.dcr"), *file));
    TiffImage16 image;
    Kyb::ErrorLog log;
    EXPECT_FALSE(runOnFile(image, &TiffImage16::loadDCS760DCR, path("bad.dcr"), &log));
    EXPECT_EQ(log.getLog(), UNSUPPORTED);
  }
}

// ---- DCS420 / DCS460 -------------------------------------------------------

namespace
{
bool writeDCS420(const QString& path, const std::string& model, std::uint32_t rawBits = 8)
{
  TiffFileBuilder builder;
  const std::vector<std::uint8_t> pixels = byteRamp(6 * rawBits / 8 * 2);
  const std::uint32_t strip = builder.append(pixels);
  std::vector<TiffEntry> raw = stripImageEntries(6, 2, strip, std::uint32_t(pixels.size()));
  raw[2] = shortEntry(258, {rawBits});
  raw.push_back(textEntry(TAG_DESCRIPTION, "ATTRIBUTES2: 0 raw data"));
  builder.appendIfd(raw, 1024);
  finishKodakFile(builder, model, {}, {textEntry(TAG_DESCRIPTION, "[AB]\rShutter: 1/250\rISO: 100\r")});
  return builder.save(path);
}
} // namespace

TEST_F(KodakFiles, dcs420And460ReadTheRawDirectoryAtOffset1024)
{
  for (const char* model : {"DCS420 Monochrome", "DCS460"})
  {
    SCOPED_TRACE(model);
    ASSERT_TRUE(writeDCS420(path("420.tif"), model));
    TiffImage8 image;
    Kyb::ErrorLog log;
    ASSERT_TRUE(runOnFile(image, &TiffImage8::loadTiff, path("420.tif"), &log)) << log.getLog().toStdString();
    ASSERT_EQ(image.getWidth(), 6u);
    ASSERT_EQ(image.getHeight(), 2u);
    EXPECT_EQ(image.getPixel(5, 1), byteRamp(12)[11]);
    EXPECT_DOUBLE_EQ(image.getShutter(), 1.0 / 250);
    EXPECT_EQ(image.getTime(), cameraTime());
    EXPECT_EQ(image.getComment(), QStringLiteral("raw data"));
  }
}

TEST_F(KodakFiles, dcs420WithoutModelIsAnOrdinaryGreyFile)
{
  ASSERT_TRUE(writeDCS420(path("420.tif"), ""));
  TiffImage8 image;
  Kyb::ErrorLog log;
  ASSERT_TRUE(runOnFile(image, &TiffImage8::loadTiff, path("420.tif"), &log));
  EXPECT_EQ(image.getWidth(), 1u);
  EXPECT_EQ(image.getPixel(0, 0), 7);
}

TEST_F(KodakFiles, dcs420RawLinesLongerThanAnImageRowAreRefused)
{
  ASSERT_TRUE(writeDCS420(path("420.tif"), "DCS420", 16));
  TiffImage8 image;
  Kyb::ErrorLog log;
  EXPECT_FALSE(runOnFile(image, &TiffImage8::loadTiff, path("420.tif"), &log));
  EXPECT_EQ(log.getLog(), UNSUPPORTED);
}

// ---- Description text --------------------------------------------------------

TEST(KodakDescription, takesTheShutterTimeOnly)
{
  struct Case
  {
    const char* description;
    double shutter;
  };
  const Case cases[] = {
      {"Shutter: 1/125", 0.008},
      {"Shutter: 125", 0.008},
      {"ISO: 100\r\r[XY]\rShutter:1/4\rAperture: 8", 0.25},
      {"Shutter: 2.5/5\n", 0.5},
      {"Shutter: 0", -1.0},
      {"Shutter: 1/0", -1.0},
      {"Shutter: fast", -1.0},
      {"Exposure: 1/30\nShutterSpeed: 1/30", -1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.description);
    TiffImage16 image;
    parseKodakDescription(image, c.description);
    EXPECT_DOUBLE_EQ(image.getShutter(), c.shutter);
  }
}

TEST(KodakDescription, fileTextEndsAtTheFirstZeroByte)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("text"));
  struct Case
  {
    std::string content;
    std::string text;
  };
  const std::string long300(300, 'x');
  const Case cases[] = {
      {"skip" + long300 + '\0' + "after", long300},
      {"skip" + std::string(127, 'y'), std::string(127, 'y')},
      {"skip" + std::string(254, 'z') + '\0', std::string(254, 'z')},
      {"skip", ""},
  };
  for (const Case& c : cases)
  {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.content.data(), qint64(c.content.size()));
    file.close();
    FileDescriptor fd(name, O_RDONLY);
    ASSERT_EQ(::lseek(fd, 4, SEEK_SET), 4);
    EXPECT_EQ(readFileText(fd), c.text);
  }
}

// ---- Through the content detector -------------------------------------------

TEST_F(KodakFiles, loadImageOpensEveryCameraFileInItsClass)
{
  ASSERT_TRUE(writeDCS420(path("420.tif"), "DCS420"));
  DCS760File dcs760;
  dcs760.packed = GROUP;
  dcs760.height = 1;
  ASSERT_TRUE(writeDCS760(path("760.dcr"), dcs760));
  ASSERT_TRUE(writeDCS660(path("660.tif"), DCS660File{}));
  struct Case
  {
    const char* file;
    Kyb::Image::Type type;
    std::uint32_t width;
    std::uint32_t headerWidth;
  };
  const Case cases[] = {
      {"420.tif", Kyb::Image::TYPE_IMAGE8, 6, 6},
      {"760.dcr", Kyb::Image::TYPE_IMAGE16, 8, 8},
      {"660.tif", Kyb::Image::TYPE_IMAGE16, 3048, 3064},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    Kyb::ErrorLog log;
    std::unique_ptr<Kyb::Image> image(Kyb::Image::loadImage(path(c.file), &log, -1, -1));
    ASSERT_NE(image, nullptr) << log.getLog().toStdString();
    EXPECT_EQ(image->getType(), c.type);
    EXPECT_EQ(image->getWidth(), c.width);
    std::unique_ptr<Kyb::Image> header(Kyb::Image::loadImageHeader(path(c.file), &log, -1, -1));
    ASSERT_NE(header, nullptr) << log.getLog().toStdString();
    EXPECT_EQ(header->getWidth(), c.headerWidth);
  }
}
