#include "fig_image_data.h"
#include "fig_import.h"
#include "fig_transformation.h"
#include "old_figure_writer.h"
#include "stream_test_tools.h"

#include "KybCALCamera.h"
#include "image16.h"
#include "image8.h"
#include "io_istream.h"
#include "io_ostream.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::Fig2;
using Kyb::Fig2::Testing::OldFigureWriter;

namespace
{
// A marker block after a record shows that the reader stopped at its end.
constexpr int END_MARK = 0x0dd;

std::string oldBytes(const std::function<void(OldFigureWriter&)>& write)
{
  return Testing::writeStream([&](IO::OutStream& out) {
    OldFigureWriter writer(out);
    write(writer);
    out.beginBlock(4, 1);
    out.writeInt(END_MARK);
    out.endBlock();
  });
}

void expectEndMark(IO::InStream& in)
{
  in.openBlock();
  int mark = 0;
  in.readInt(&mark);
  in.closeBlock();
  EXPECT_EQ(mark, END_MARK);
}

// A 3 x 2 picture whose pixel (x, y) holds 10 y + x.
struct SamplePicture : Image8
{
  SamplePicture() : Image8(3, 2)
  {
    for (std::uint32_t y = 0; y < 2; ++y)
      for (std::uint32_t x = 0; x < 3; ++x)
        setPixel(x, y, static_cast<unsigned char>(10 * y + x));
  }
};

OldFigureWriter::Camera sampleCamera()
{
  OldFigureWriter::Camera camera;
  camera.orientation[0] = 12.5;
  camera.r0 = 3.25;
  camera.offsetX = -4;
  camera.offsetY = 7;
  camera.width = 640;
  camera.height = 480;
  camera.translation = {1.0, 2.0, 3.0};
  return camera;
}

Import::OldImage readImage(const std::string& bytes)
{
  Import::OldImage image;
  Testing::readStream(bytes, [&](IO::InStream& in) {
    image = Import::importImageVariable(in);
    expectEndMark(in);
  });
  return image;
}
} // namespace

TEST(ImportImage, PictureAndCameraOfEveryVersionSurvive)
{
  const SamplePicture picture;
  const OldFigureWriter::Camera camera = sampleCamera();
  for (std::uint32_t version : {1u, 2u, 3u})
  {
    SCOPED_TRACE(version);
    const bool withData = version >= 2;
    const Import::OldImage image = readImage(oldBytes([&](OldFigureWriter& writer) {
      writer.writeImage(version, Image::TYPE_IMAGE8, &picture, withData ? &camera : nullptr);
    }));
    auto* read = dynamic_cast<Image8*>(image.picture.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getWidth(), 3u);
    ASSERT_EQ(read->getHeight(), 2u);
    EXPECT_EQ(read->getPixel(2, 1), 12);
    ASSERT_EQ(image.imageData != nullptr, withData);
    if (!withData)
      continue;
    auto* transformation = dynamic_cast<const CameraTransformation*>(image.imageData->getTransformation());
    ASSERT_NE(transformation, nullptr);
    const Cal::Camera& readCamera = transformation->getCamera();
    EXPECT_EQ(readCamera.getOrientation().c, 12.5);
    EXPECT_EQ(readCamera.getR0(), 3.25);
    EXPECT_EQ(readCamera.getHPXOffset(), -4);
    EXPECT_EQ(readCamera.getHPYOffset(), 7);
    EXPECT_EQ(readCamera.getImageWidth(), 640u);
    EXPECT_EQ(readCamera.getImageHeight(), 480u);
  }
}

TEST(ImportImage, UnknownKindOfCompressedRecordGivesNoPictureAndConsumesItsBytes)
{
  const Image16 picture(4, 4);
  const Import::OldImage image =
      readImage(oldBytes([&](OldFigureWriter& writer) { writer.writeImage(3, 4, &picture, nullptr); }));
  EXPECT_EQ(image.picture, nullptr);
}

TEST(ImportImage, DamagedRecordsGiveStreamErrors)
{
  const SamplePicture picture;
  const OldFigureWriter::Camera camera = sampleCamera();
  struct Case
  {
    const char* name;
    std::function<void(OldFigureWriter&)> write;
    QString error;
  };
  const std::vector<Case> cases = {
      {"image version", [&](OldFigureWriter& w) { w.writeImage(4, 0, &picture, nullptr); }, "unknown image version: 4"},
      {"unknown kind before a picture", [&](OldFigureWriter& w) { w.writeImage(1, 7, &picture, nullptr); },
       "unknown image kind: 7"},
      {"compressed bytes of another kind", [&](OldFigureWriter& w) { w.writeImage(3, 1, &picture, nullptr); },
       "uncompressing image failed"},
      {"camera version", [&](OldFigureWriter& w) { w.writeImage(2, 0, &picture, &camera, 2); },
       "unhandled camera version: 2"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string bytes = Testing::writeStream([&](IO::OutStream& out) {
      OldFigureWriter writer(out);
      c.write(writer);
    });
    EXPECT_EQ(Testing::readStreamError(bytes, [](IO::InStream& in) { Import::importImageVariable(in); }), c.error);
  }
}

TEST(ImportImage, EveryTruncationFails)
{
  const SamplePicture picture;
  const OldFigureWriter::Camera camera = sampleCamera();
  for (std::uint32_t version : {2u, 3u})
  {
    const std::string bytes = Testing::writeStream(
        [&](IO::OutStream& out) { OldFigureWriter(out).writeImage(version, 0, &picture, &camera); });
    EXPECT_TRUE(Testing::everyTruncationFails(bytes, 3, [](IO::InStream& in) { Import::importImageVariable(in); }));
  }
}

TEST(ImportLegend, BothVersionsReadAndOthersAreRefused)
{
  for (std::uint32_t version : {3u, 4u})
    Testing::readStream(oldBytes([&](OldFigureWriter& w) { w.writeLegend(version); }), [](IO::InStream& in) {
      Import::importLegendVariable(in);
      expectEndMark(in);
    });
  const std::string bytes = oldBytes([](OldFigureWriter& w) { w.writeLegend(5); });
  EXPECT_EQ(Testing::readStreamError(bytes, [](IO::InStream& in) { Import::importLegendVariable(in); }),
            "unhandled legend data version: 5");
}

TEST(ImportChart, NameComesFromLaterVersionsAndDatasetsAreSkipped)
{
  struct Case
  {
    std::uint32_t version;
    int datasets;
    QString name;
  };
  for (const Case& c : {Case{1, 2, ""}, Case{2, 3, "chart A"}, Case{3, -5, "chart B"}})
  {
    SCOPED_TRACE(c.version);
    QString name;
    Testing::readStream(oldBytes([&](OldFigureWriter& w) { w.writeChart(c.version, c.name, c.datasets); }),
                        [&](IO::InStream& in) {
                          name = Import::importChartVariable(in);
                          expectEndMark(in);
                        });
    EXPECT_EQ(name, c.name);
  }
}

TEST(ImportChart, DamagedChartsGiveStreamErrors)
{
  EXPECT_EQ(Testing::readStreamError(oldBytes([](OldFigureWriter& w) { w.writeChart(4, "c", 0); }),
                                     [](IO::InStream& in) { Import::importChartVariable(in); }),
            "unhandled chart version: 4");
  EXPECT_EQ(Testing::readStreamError(oldBytes([](OldFigureWriter& w) { w.writeChart(2, "c", 1, 6); }),
                                     [](IO::InStream& in) { Import::importChartVariable(in); }),
            "unhandled chart dataset version: 6");
  // A count far beyond the data runs into the end of the stream, not into memory.
  EXPECT_FALSE(Testing::readStreamError(Testing::writeStream([](IO::OutStream& out) {
                                          out.beginBlock(4, 1);
                                          out.writeInt(0x7fffffff);
                                          out.endBlock();
                                        }),
                                        [](IO::InStream& in) { Import::importChartVariable(in); })
                   .isEmpty());
}

TEST(ImportLabelText, PlainTextsBecomeRichText)
{
  struct Case
  {
    QString text;
    QString expected;
  };
  for (const Case& c : {Case{"a\nb", "a<br>\nb"}, Case{"a\n\n", "a<br>\n<br>\n"}, Case{"<p>a\nb", "<p>a\nb"},
                        Case{"x<br>y\nz", "x<br>y\nz"}, Case{"<UL>\n", "<UL><br>\n"}, Case{"", ""}})
    EXPECT_EQ(Import::convertUnformattedLabelText(c.text), c.expected) << c.text.toStdString();
}

TEST(ImportFileTest, StreamsAreRecognisedByTheirFileType)
{
  for (const char* type : {"FIGURE-GRAPHICS", "FIGURE-GRAPHICS-2", "KYB-IMAGE"})
  {
    std::ostringstream bytes;
    {
      IO::OutStream out(&bytes, QString::fromLatin1(type), 3);
    }
    std::istringstream input(bytes.str());
    IO::InStream in(&input);
    EXPECT_EQ(Import::canImportFile(&in), std::string(type) == "FIGURE-GRAPHICS") << type;
  }
}

TEST(ImportFileTest, ByteProbeFindsTheTypeAnywhere)
{
  const std::string type = "FIGURE-GRAPHICS";
  struct Case
  {
    std::string bytes;
    bool expected;
  };
  for (const Case& c :
       {Case{type, true}, Case{std::string("\0\0x", 3) + type + "\0", true}, Case{"FIGURE-GRAPHIC", false},
        Case{std::string("FIGURE-\0GRAPHICS", 16), false}, Case{"", false}})
    EXPECT_EQ(Import::canImportFile(std::vector<char>(c.bytes.begin(), c.bytes.end())), c.expected);
}
