#include "fig_image_data.h"
#include "fig_transformation.h"
#include "image_test_support.h"
#include "stream_test_tools.h"

#include "KybCalibration.h"
#include "MathStream.h"
#include "image8.h"
#include "token_container.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::Fig2;

namespace
{
std::string bytesOf(const ImageData& data)
{
  return Testing::writeStream([&](IO::OutStream& out) { data.save(&out); });
}

std::unique_ptr<ImageData> loadImageData(const std::string& bytes)
{
  auto data = std::make_unique<ImageData>();
  Testing::readStream(bytes, [&](IO::InStream& in) { data->load(&in); });
  return data;
}

// An object record of the given block version without elements.
void writeOldObject(IO::OutStream& out, std::uint32_t version, const QString& id)
{
  std::uint32_t size = IO::Stream::sizeOf(id) + 16 + 4;
  if (version >= 2)
    size += IO::Stream::sizeOf(QString());
  if (version >= 3)
    size += 4;
  if (version >= 4)
    size += 2;
  out.beginBlock(size, version);
  out.writeString(id);
  IO::writeVec2d(out, {1.0, 2.0});
  out.writeUInt(0);
  if (version >= 2)
    out.writeString(QString());
  if (version >= 3)
    out.writeInt(7);
  if (version >= 4)
  {
    out.writeBool(true);
    out.writeBool(false);
  }
  out.endBlock();
}

ImageDataObject* makeObject(const QString& id)
{
  auto* object = new ImageDataObject(id);
  object->setDisplayText("text of " + id);
  object->setConnectorPoint({1.0, 2.0});
  object->addElement(new ImageDataPointMarker({3.0, 4.0}));
  return object;
}
} // namespace

TEST(ImageData, NewImageDataRecord)
{
  const ImageData data;
  Testing::readStream(bytesOf(data), [](IO::InStream& in) {
    in.openBlock();
    EXPECT_EQ(in.getBlockVersion(), 6u);
    unsigned int count = 1;
    in.readUInt(&count);
    EXPECT_EQ(count, 0u);
    in.closeBlock();
    in.openBlock();
    EXPECT_EQ(in.getBlockSize(), 3u);
    bool flags[3];
    for (bool& flag : flags)
      in.readBool(&flag);
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
    EXPECT_FALSE(flags[2]);
    in.closeBlock();
    in.openBlock();
    in.readUInt(&count);
    EXPECT_EQ(count, 0u);
    in.closeBlock();
    in.openBlock();
    EXPECT_EQ(in.getBlockVersion(), 2u);
    bool valid = true;
    bool v602 = true;
    in.readBool(&valid);
    in.readBool(&v602);
    EXPECT_FALSE(valid);
    EXPECT_EQ(v602, Legend2::Legend().getV602CompatibilityMode());
    in.closeBlock();
    Legend2::Legend legend;
    Legend2::Data legendData;
    Legend2::HistogramData histogram;
    legend.load(&in);
    legendData.load(&in);
    histogram.load(&in);
  });
}

TEST(ImageData, ObjectsAreStoredInCodeUnitOrder)
{
  ImageData data;
  data.addObject(makeObject("a"));
  data.addObject(makeObject("B"));
  Testing::readStream(bytesOf(data), [](IO::InStream& in) {
    in.openBlock();
    unsigned int count = 0;
    QString first;
    QString second;
    in.readUInt(&count);
    in.readString(&first);
    in.readString(&second);
    EXPECT_EQ(first, "B");
    EXPECT_EQ(second, "a");
  });
  const auto loaded = loadImageData(bytesOf(data));
  ASSERT_NE(loaded->getObject("a"), nullptr);
  EXPECT_EQ(loaded->getObject("a")->getDisplayText(), "text of a");
  EXPECT_EQ(loaded->getObject("B")->getNumberOfDrawSteps(), 1u);
}

TEST(ImageData, CopyIsDeepAndLeavesTheImageBehind)
{
  Image8 image;
  ImageData data;
  data.setImage(&image);
  data.setTransformation(new Testing::PlanarTransformation);
  ImageDataObject* object = makeObject("x");
  auto* container = new TokenContainer;
  object->setTokenContainer(container);
  object->setTokenInterface(container);
  data.addObject(object);
  // A key that differs from the object's own id survives the copy.
  data.addObject(makeObject("y"));
  ImageDataObject* renamed = data.removeObject("y");
  ImageData other;
  other.addObject(renamed);

  const ImageData copy(data);
  EXPECT_EQ(copy.getImage(), nullptr);
  ASSERT_NE(copy.getTransformation(), nullptr);
  EXPECT_NE(copy.getTransformation(), data.getTransformation());
  const ImageDataObject* copied = copy.getObject("x");
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, object);
  EXPECT_EQ(copied->getDisplayText(), "text of x");
  EXPECT_NE(*copied->getElementBegin(), *object->getElementBegin());
  ASSERT_NE(copied->getTokenContainer(), nullptr);
  EXPECT_NE(copied->getTokenContainer(), container);
  EXPECT_EQ(copied->getTokenInterface(), copied->getTokenContainer());
}

TEST(ImageData, ScalingDoublesImageCoordinates)
{
  ImageData data;
  data.setTransformation(new Testing::PlanarTransformation);
  data.addObject(makeObject("x"));
  data.scale(2.0);
  const ImageDataObject* object = data.getObject("x");
  EXPECT_EQ(object->getConnectorPoint().x, 2.0);
  const auto* marker = static_cast<const ImageDataPointMarker*>(object->getElementBegin()->get());
  EXPECT_EQ(marker->getPosition().y, 8.0);
  BaVec2d<double> point;
  ASSERT_TRUE(data.getTransformation()->computeImagePoint({3.0, 5.0, 0.0}, &point));
  EXPECT_EQ(point.x, 6.0);
  EXPECT_EQ(point.y, 10.0);
  EXPECT_EQ(data.getTransformation()->getType(), Fig2::Transformation::SCALED_IMAGE);
}

TEST(ImageData, TokenContainersRoundTrip)
{
  ImageData data;
  ImageDataObject* plain = makeObject("plain");
  data.addObject(plain);
  ImageDataObject* own = makeObject("own");
  auto* container = new TokenContainer;
  own->setTokenContainer(container);
  own->setTokenInterface(container);
  data.addObject(own);
  const auto loaded = loadImageData(bytesOf(data));
  EXPECT_EQ(loaded->getObject("plain")->getTokenInterface(), nullptr);
  const ImageDataObject* loadedOwn = loaded->getObject("own");
  ASSERT_NE(loadedOwn->getTokenContainer(), nullptr);
  EXPECT_EQ(loadedOwn->getTokenInterface(), loadedOwn->getTokenContainer());
}

TEST(ImageData, ObjectVersion7GetsADefaultVisualisation)
{
  for (std::uint32_t version : {7u, 8u})
  {
    ImageDataVisualisation stored(false);
    stored.setMode(ImageDataVisualisation::MODE_Y);
    const std::string bytes = Testing::writeStream([&](IO::OutStream& out) {
      out.beginBlock(IO::Stream::sizeOf("o") + 16 + 4 + IO::Stream::sizeOf(QString()) + 4 + 2, version);
      out.writeString("o");
      IO::writeVec2d(out, {0.0, 0.0});
      out.writeUInt(0);
      out.writeString(QString());
      out.writeInt(-1);
      out.writeBool(false);
      out.writeBool(true);
      out.endBlock();
      if (version == 8)
        stored.save(&out);
    });
    ImageDataObject object("");
    Testing::readStream(bytes, [&](IO::InStream& in) { object.load(&in); });
    EXPECT_FALSE(object.getVisualisation().isNull());
    EXPECT_EQ(object.getVisualisation().getMode(),
              version == 8 ? ImageDataVisualisation::MODE_Y : ImageDataVisualisation::MODE_XYZ);
    EXPECT_EQ(object.getId(), "o");
    EXPECT_EQ(object.getNumberOfDrawSteps(), 0u);
  }
}

TEST(ImageData, PointMaskErrorsReadFromTheOutsideIn)
{
  const auto writeMask = [](IO::OutStream& out) {
    out.beginBlock(4 + IO::Stream::sizeOf("m"), 2);
    out.writeInt(1);
    out.writeString("m");
    out.endBlock();
  };
  EXPECT_EQ(Testing::readStreamError(Testing::writeStream(writeMask), [](IO::InStream& in) { PointMask().load(&in); }),
            "cannot load point bitmas: wrong block version");
  const std::string data = Testing::writeStream([&](IO::OutStream& out) {
    out.beginBlock(4, 6);
    out.writeUInt(0);
    out.endBlock();
    out.beginBlock(3, 1);
    out.writeBool(false);
    out.writeBool(true);
    out.writeBool(false);
    out.endBlock();
    out.beginBlock(4, 1);
    out.writeUInt(1);
    out.endBlock();
    writeMask(out);
  });
  EXPECT_EQ(Testing::readStreamError(data, [](IO::InStream& in) { ImageData().load(&in); }),
            "cannot load figure image data: cannot load point bitmas: wrong block version");
}

TEST(ImageData, DamagedRecordsAreRefused)
{
  // Two header entries with one id.
  const std::string repeated = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(4 + 2 * IO::Stream::sizeOf("a"), 6);
    out.writeUInt(2);
    out.writeString("a");
    out.writeString("a");
    out.endBlock();
  });
  EXPECT_TRUE(Testing::readStreamError(repeated, [](IO::InStream& in) {
                ImageData().load(&in);
              }).startsWith("cannot load figure image data: "));

  const std::string unknownElement = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(IO::Stream::sizeOf("o") + 16 + 4 + 4 + IO::Stream::sizeOf(QString()) + 4 + 4, 9);
    out.writeString("o");
    IO::writeVec2d(out, {0.0, 0.0});
    out.writeUInt(1);
    out.writeUInt(11);
    out.writeString(QString());
    out.writeInt(-1);
    for (int i = 0; i < 4; ++i)
      out.writeBool(false);
    out.endBlock();
  });
  EXPECT_EQ(Testing::readStreamError(unknownElement, [](IO::InStream& in) { ImageDataObject("").load(&in); }),
            "cannot load figure image data object: unknown image data element type: 11");

  ImageData data;
  data.addObject(makeObject("x"));
  data.addPointMask(PointMask(4, "mask"));
  data.setTransformation(new ScaledImageTransformation);
  EXPECT_TRUE(Testing::everyTruncationFails(bytesOf(data), 5, [](IO::InStream& in) { ImageData().load(&in); }));
}

TEST(ImageData, FullRecordRoundTrips)
{
  ImageData data;
  data.addObject(makeObject("x"));
  data.addPointMask(PointMask(4, "mask"));
  data.setTransformation(new ScaledImageTransformation);
  data.setHasCoordinateSystem(false);
  data.setCanDrawLegendColors(true);
  Legend2::Data legendData;
  legendData.setDynamicMinimum(-1.0);
  legendData.setDynamicMaximum(2.0);
  data.setLegendData(Legend2::Legend(), legendData);
  const std::string bytes = bytesOf(data);
  const auto loaded = loadImageData(bytes);
  EXPECT_EQ(bytesOf(*loaded), bytes);
  Legend2::Legend legend;
  Legend2::Data readData;
  EXPECT_TRUE(loaded->getLegendData(&legend, &readData));
  EXPECT_FALSE(readData != legendData);
  ASSERT_EQ(loaded->getPointMasks().size(), 1u);
  EXPECT_EQ(loaded->getPointMasks()[0].getDescription(), "mask");
}

TEST(ImageData, Version4CarriesTheCameraInItsBlock)
{
  const std::string bytes = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(4, 4);
    out.writeUInt(0);
    out.endBlock();
    Cal::InternalOrientation io;
    io.c = 1000.0;
    io.save(&out);
    out.beginBlock(8 + 16 + 2 + 48, 3);
    out.writeDouble(250.0);
    out.writeInt(2);
    out.writeInt(-3);
    out.writeUInt(100);
    out.writeUInt(80);
    out.writeBool(false);
    out.writeBool(false);
    IO::writeVec3d(out, {0.0, 0.0, 0.0});
    IO::writeVec3d(out, {0.0, 0.0, 0.0});
    out.endBlock();
    out.beginBlock(4, 1);
    out.writeUInt(0);
    out.endBlock();
    out.beginBlock(1, 1);
    out.writeBool(true);
    out.endBlock();
    Legend2::Legend().save(&out);
    Legend2::Data().save(&out);
  });
  const auto loaded = loadImageData(bytes);
  ASSERT_NE(loaded->getTransformation(), nullptr);
  const auto& camera = static_cast<const CameraTransformation&>(*loaded->getTransformation()).getCamera();
  EXPECT_EQ(camera.getHPYOffset(), -3);
  EXPECT_EQ(camera.getImageWidth(), 100u);
  EXPECT_FALSE(loaded->getHasCoordinateSystem());
  EXPECT_FALSE(loaded->getCanDrawLegendColors());
  Legend2::Legend legend;
  Legend2::Data legendData;
  ASSERT_TRUE(loaded->getLegendData(&legend, &legendData));
  EXPECT_TRUE(legend.getV602CompatibilityMode());
}

TEST(ImageData, DuplicateAndMissingIdsAreProgrammingErrors)
{
  ImageData data;
  data.addObject(makeObject("x"));
  EXPECT_DEATH(data.addObject(makeObject("x")), "Duplicate ImageDataObject id");
  EXPECT_DEATH(data.removeObject("y"), "Object with that ID does not exist");
  ImageDataObject object("o");
  ImageDataPointMarker marker;
  EXPECT_DEATH(object.removeElement(&marker), "Element not registered");
}

TEST(ImageData, ObjectsWithOldTokenDataAreRefused)
{
  const std::string bytes = Testing::writeStream([](IO::OutStream& out) { writeOldObject(out, 4, "a"); });
  EXPECT_EQ(Testing::readStreamError(bytes, [](IO::InStream& in) { ImageDataObject("").load(&in); }),
            "cannot load figure image data object: token data of this version cannot be read");
}
