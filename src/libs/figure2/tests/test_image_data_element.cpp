#include "fig_image_data_element.h"
#include "fig_image_data_points.h"
#include "fig_tools.h"
#include "image_test_support.h"
#include "stream_test_tools.h"

#include "Rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace Kyb;
using namespace Kyb::Fig2;
using Testing::RecordingPainter;

namespace
{
std::unique_ptr<ImageDataElement> roundTrip(const ImageDataElement& element)
{
  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { element.save(&out); });
  std::unique_ptr<ImageDataElement> loaded(ImageDataElement::create(element.getType()));
  Testing::readStream(bytes, [&](IO::InStream& in) { loaded->load(&in); });
  return loaded;
}

struct DrawFixture
{
  explicit DrawFixture(const ImageDataVisualisation& v = ImageDataVisualisation(false)) : visualisation(v)
  {
    context.painter = &painter;
    context.offset = {10.0, 20.0};
    context.scale = 2.0;
    context.clip = &clip;
    context.visualisation = &visualisation;
  }

  Testing::TextRecordingPainter painter;
  ImageDataVisualisation visualisation;
  Rect clip{{-1e6, -1e6}, {1e6, 1e6}};
  ImageDrawContext context;
};

void writeTypeBlock(IO::OutStream& out, std::uint32_t type)
{
  out.beginBlock(4, 2);
  out.writeUInt(type);
  out.endBlock();
}

double distance(const BaVec2d<double>& a, const BaVec2d<double>& b)
{
  return (a - b).length();
}
} // namespace

TEST(ImageDataElement, CreateKnowsElevenKinds)
{
  for (std::uint32_t code = 0; code <= 10; ++code)
  {
    std::unique_ptr<ImageDataElement> element(ImageDataElement::create(code));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getType(), code);
  }
  EXPECT_EQ(ImageDataElement::create(11), nullptr);
}

TEST(ImageDataElement, LineRecordBlocksAndArrows)
{
  ImageDataLine line({1.0, 2.0}, {3.0, 4.0});
  line.setUseArrows(ImageDataVisualisation::ARROWS_SECOND);
  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { line.save(&out); });
  Testing::readStream(bytes, [](IO::InStream& in) {
    in.openBlock();
    EXPECT_EQ(in.getBlockVersion(), 2u);
    EXPECT_EQ(in.getBlockSize(), 4u);
    unsigned int code = 0;
    in.readUInt(&code);
    EXPECT_EQ(code, 1u);
    in.closeBlock();
    in.openBlock();
    EXPECT_EQ(in.getBlockVersion(), 3u);
    EXPECT_EQ(in.getBlockSize(), 36u);
    in.closeBlock();
  });
  const auto loaded = roundTrip(line);
  const auto& loadedLine = static_cast<const ImageDataLine&>(*loaded);
  EXPECT_EQ(loadedLine.getUseArrows(), ImageDataVisualisation::ARROWS_SECOND);
  EXPECT_EQ(loadedLine.getVector().y, 4.0);
}

TEST(ImageDataElement, OldLineBlockHasArrowsAtBothEnds)
{
  const std::string bytes = Testing::writeStream([](IO::OutStream& out) {
    writeTypeBlock(out, ImageDataElement::LINE);
    out.beginBlock(32, 2);
    for (double v : {1.0, 2.0, 3.0, 4.0})
      out.writeDouble(v);
    out.endBlock();
  });
  ImageDataLine line;
  line.setUseArrows(ImageDataVisualisation::ARROWS_NONE);
  Testing::readStream(bytes, [&](IO::InStream& in) { line.load(&in); });
  EXPECT_EQ(line.getUseArrows(), ImageDataVisualisation::ARROWS_BOTH);
}

TEST(ImageDataElement, OldEllipseBlocks)
{
  // Version 1: no segment and no angle; version 3: a rotation record follows.
  const auto ellipseBytes = [](std::uint32_t version) {
    return Testing::writeStream([&](IO::OutStream& out) {
      writeTypeBlock(out, ImageDataElement::ELLIPSE);
      out.beginBlock(version == 1 ? 32 : 48, version);
      for (double v : {5.0, 6.0, 2.0, 1.0})
        out.writeDouble(v);
      if (version == 3)
      {
        out.writeDouble(0.5);
        out.writeDouble(1.5);
      }
      out.endBlock();
      if (version == 3)
        Rotation({1.0, 1.0}, 0.7).save(out);
      // A marker that must be read next.
      out.beginBlock(4, 1);
      out.writeUInt(77);
      out.endBlock();
    });
  };
  for (std::uint32_t version : {1u, 3u})
  {
    ImageDataEllipse ellipse;
    ellipse.setAngle(9.0);
    unsigned int marker = 0;
    Testing::readStream(ellipseBytes(version), [&](IO::InStream& in) {
      ellipse.load(&in);
      in.openBlock();
      in.readUInt(&marker);
      in.closeBlock();
    });
    EXPECT_EQ(marker, 77u) << version;
    EXPECT_EQ(ellipse.getAngle(), 0.0) << version;
    EXPECT_EQ(ellipse.getCentre().x, 5.0);
    EXPECT_EQ(ellipse.getSegment().y, version == 1 ? 2.0 * std::numbers::pi : 1.5);
  }
}

TEST(ImageDataElement, FixedTextOfVersion1IsBlack)
{
  const std::string bytes = Testing::writeStream([](IO::OutStream& out) {
    writeTypeBlock(out, ImageDataElement::FIXED_TEXT);
    out.beginBlock(16 + IO::Stream::sizeOf("hi"), 1);
    out.writeDouble(1.0);
    out.writeDouble(2.0);
    out.writeString("hi");
    out.endBlock();
    Tools::save(out, Font("Arial", 9.0));
  });
  ImageDataFixedText text({0.0, 0.0}, Font(), Color(1, 2, 3), "x");
  Testing::readStream(bytes, [&](IO::InStream& in) { text.load(&in); });
  EXPECT_EQ(text.getColor(), Color(0, 0, 0));
  EXPECT_EQ(text.getText(), "hi");
  EXPECT_EQ(text.getFont().getFamily(), "Arial");
}

TEST(ImageDataElement, EveryKindRoundTrips)
{
  Polygon2d triangle;
  triangle.addPoint({0.0, 0.0});
  triangle.addPoint({1.0, 0.0});
  triangle.addPoint({0.0, 1.0});
  const LineStyle red(0.5, LineStyle::DASHED, Color(255, 0, 0));
  ImageDataPoints points;
  points.addPoint(7, {1.0, 2.0, 3.0}, {0.1, 0.2, 0.3}, 4.5, false, 6);
  std::vector<std::unique_ptr<ImageDataElement>> elements;
  elements.emplace_back(new ImageDataPointMarker({3.0, 4.0}));
  elements.emplace_back(new ImageDataFixedLine({1.0, 1.0}, {2.0, 2.0}, red));
  elements.emplace_back(new ImageDataFixedEllipse({1.0, 1.0}, {2.0, 3.0}, {0.0, 1.0}, red, FillStyle(Color(1, 1, 1))));
  elements.emplace_back(new ImageDataText({1.0, 1.0}, Font("Arial", 7.0), "text"));
  elements.emplace_back(new ImageDataPolygon({5.0, 5.0}, triangle));
  elements.emplace_back(new ImageDataFixedPolygon({5.0, 5.0}, triangle, red, FillStyle::null));
  elements.emplace_back(new ImageDataFixedGrid({{{0.0, 0.0}, {1.0, 1.0}}, {{2.0, 2.0}, {3.0, 3.0}}}, red));
  elements.emplace_back(points.copy());
  for (const auto& element : elements)
  {
    const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { element->save(&out); });
    const auto loaded = roundTrip(*element);
    EXPECT_EQ(Testing::writeStream([&](IO::OutStream& out) { loaded->save(&out); }), bytes) << element->getType();
  }
}

TEST(ImageDataElement, DamagedRecordsFailWithTheKindsMessage)
{
  ImageDataFixedGrid grid({{{0.0, 0.0}, {1.0, 1.0}}}, LineStyle());
  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { grid.save(&out); });
  EXPECT_TRUE(Testing::everyTruncationFails(bytes, 3, [](IO::InStream& in) { ImageDataFixedGrid().load(&in); }));

  // A line count far beyond the block's bytes is refused before anything is allocated.
  const std::string huge = Testing::writeStream([](IO::OutStream& out) {
    writeTypeBlock(out, ImageDataElement::FIXED_GRID);
    out.beginBlock(4, 1);
    out.writeUInt(0xFFFFFFFFu);
    out.endBlock();
  });
  EXPECT_TRUE(Testing::readStreamError(huge, [](IO::InStream& in) {
                ImageDataFixedGrid().load(&in);
              }).startsWith("cannot load figure image data grid: "));

  const std::string newLine = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(4, 3);
    out.writeUInt(1);
    out.endBlock();
  });
  EXPECT_EQ(Testing::readStreamError(newLine, [](IO::InStream& in) { ImageDataLine().load(&in); }),
            "cannot load figure image data line: cannot load figure image data element: wrong block version");
}

TEST(ImageDataElement, EllipseDrawsFullOrArc)
{
  DrawFixture fixture;
  ImageDataEllipse ellipse({1.0, 2.0}, {3.0, 4.0});
  ellipse.draw(fixture.context);
  ellipse.setSegment({0.0, std::numbers::pi});
  ellipse.draw(fixture.context);
  const auto& calls = fixture.painter.getCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "drawEllipse");
  EXPECT_EQ(calls[0].points[0].x, 12.0);
  EXPECT_EQ(calls[0].points[0].y, 24.0);
  EXPECT_EQ(calls[0].points[1].y, 8.0);
  EXPECT_FALSE(calls[0].fill.getFilled());
  EXPECT_EQ(calls[1].name, "drawArc");
}

TEST(ImageDataElement, LineHeadsFollowTheVisualisation)
{
  ImageDataVisualisation noArrows(false);
  noArrows.setDrawArrows(ImageDataVisualisation::ARROWS_NONE);
  DrawFixture plain(noArrows);
  ImageDataLine({0.0, 0.0}, {10.0, 0.0}).draw(plain.context);
  ASSERT_EQ(plain.painter.getCalls().size(), 1u);
  EXPECT_EQ(plain.painter.getCalls()[0].name, "drawLine");

  DrawFixture headed;
  ImageDataLine first({0.0, 0.0}, {10.0, 0.0});
  first.setUseArrows(ImageDataVisualisation::ARROWS_FIRST);
  first.draw(headed.context);
  const auto& calls = headed.painter.getCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "drawPolygon");
  EXPECT_EQ(calls[0].points[0].x, 10.0); // the tip at the line start
  EXPECT_EQ(calls[0].fill.getColor(), headed.visualisation.getLineStyle().getColor());
  EXPECT_EQ(calls[1].name, "drawLine");
  EXPECT_GT(calls[1].points[0].x, 10.0);
  EXPECT_EQ(calls[1].points[1].x, 30.0);
}

TEST(ImageDataElement, HeadLengthIsRaisedOrShortened)
{
  struct Case
  {
    double width;
    double lineLength; // on the figure
    double head;
  };
  for (const Case c : {Case{0.2, 0.5, 0.5}, Case{0.01, 10.0, 0.3}, Case{0.01, 0.1, 0.3}, Case{0.2, 10.0, 1.0}})
  {
    ImageDataVisualisation visualisation(false);
    visualisation.setLineStyle(LineStyle(c.width, LineStyle::FULL, Color(0, 0, 0)));
    DrawFixture fixture(visualisation);
    fixture.context.offset = {0.0, 0.0};
    fixture.context.scale = 1.0;
    ImageDataLine line({0.0, 0.0}, {c.lineLength, 0.0});
    line.setUseArrows(ImageDataVisualisation::ARROWS_SECOND);
    line.draw(fixture.context);
    const auto& head = fixture.painter.getCalls().at(0);
    ASSERT_EQ(head.name, "drawPolygon");
    const BaVec2d<double> baseMiddle = (head.points[1] + head.points[2]) * 0.5;
    EXPECT_NEAR(distance(head.points[0], baseMiddle), c.head, 1e-9) << c.width << " " << c.lineLength;
  }
}

TEST(ImageDataElement, PolygonsNeedThreePoints)
{
  Polygon2d two;
  two.addPoint({0.0, 0.0});
  two.addPoint({1.0, 0.0});
  DrawFixture fixture;
  ImageDataPolygon({0.0, 0.0}, two).draw(fixture.context);
  EXPECT_TRUE(fixture.painter.getCalls().empty());

  two.addPoint({1.0, 1.0});
  ImageDataFixedPolygon open({1.0, 1.0}, two, LineStyle(), FillStyle::null);
  open.setClosed(false);
  open.draw(fixture.context);
  ASSERT_EQ(fixture.painter.getCalls().size(), 1u);
  const auto& call = fixture.painter.getCalls()[0];
  EXPECT_FALSE(call.closed);
  EXPECT_EQ(call.points[2].x, 14.0);
  EXPECT_EQ(call.points[2].y, 24.0);
}

TEST(ImageDataElement, TextFontFollowsTheScaleButFixedTextDoesNot)
{
  DrawFixture fixture;
  fixture.context.scale = 0.5;
  ImageDataText({0.0, 0.0}, Font("Arial", 10.0), "a").draw(fixture.context);
  ImageDataFixedText({0.0, 0.0}, Font("Arial", 10.0), Color(1, 2, 3), "b").draw(fixture.context);
  const auto& texts = fixture.painter.getTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].font.getSize(), 5.0);
  EXPECT_EQ(texts[0].color, fixture.visualisation.getLineStyle().getColor());
  EXPECT_EQ(texts[1].font.getSize(), 10.0);
  EXPECT_EQ(texts[1].color, Color(1, 2, 3));
}

TEST(ImageDataElement, ScalingMovesCoordinatesOnly)
{
  ImageDataFixedEllipse ellipse({1.0, 2.0}, {3.0, 4.0}, {0.5, 1.0}, LineStyle(), FillStyle());
  ellipse.setAngle(0.25);
  ellipse.scale(3.0);
  EXPECT_EQ(ellipse.getCentre().y, 6.0);
  EXPECT_EQ(ellipse.getRadii().x, 9.0);
  EXPECT_EQ(ellipse.getSegment().x, 0.5);
  EXPECT_EQ(ellipse.getAngle(), 0.25);
}
