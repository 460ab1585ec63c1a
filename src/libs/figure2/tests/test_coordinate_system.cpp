#include "fig_coordinate_system.h"
#include "image_test_support.h"
#include "stream_test_tools.h"

#include "Rect.h"
#include "fig_tools.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Kyb;
using namespace Kyb::Fig2;
using Testing::RecordingPainter;

namespace
{
// A planar projection whose camera sits at (1, -1, 0): the x axis lies
// deepest, the y axis nearest.
class OffsetPlanarTransformation : public Testing::PlanarTransformation
{
public:
  Transformation* copy() const override { return new OffsetPlanarTransformation(*this); }
  Kyb::Transformation getTransformation() const override
  {
    return Kyb::Transformation({1.0, -1.0, 0.0}, {0.0, 0.0, 0.0}, 1.0);
  }
};

struct Drawing
{
  explicit Drawing(const CoordinateSystem& system, double scale = 1.0)
  {
    system.draw(&painter, {10.0, 10.0}, scale, visible, &transformation, Rotation::null);
  }

  std::vector<RecordingPainter::Call> named(const char* name) const
  {
    std::vector<RecordingPainter::Call> result;
    for (const auto& call : painter.getCalls())
      if (call.name == name)
        result.push_back(call);
    return result;
  }

  Testing::PlanarTransformation transformation;
  Rect visible{{0.0, 0.0}, {100.0, 100.0}};
  Testing::TextRecordingPainter painter;
};

double headLength(const RecordingPainter::Call& head)
{
  return (head.points[0] - (head.points[1] + head.points[2]) * 0.5).length();
}
} // namespace

TEST(CoordinateSystem, InvisibleByDefaultThenThreeNamedArrows)
{
  CoordinateSystem system;
  EXPECT_TRUE(Drawing(system).painter.getCalls().empty());
  system.setVisible(true);
  const Drawing drawing(system);
  const auto lines = drawing.named("drawLine");
  ASSERT_EQ(lines.size(), 2u); // the z axis projects onto its origin
  EXPECT_EQ(lines[0].line.getWidth(), 0.5);
  EXPECT_EQ(drawing.named("drawPolygon").size(), 2u);
  const auto texts = drawing.named("drawText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "x");
  // Name just beyond the tip of the x arrow from (10, 10) to (30, 10): a
  // 1 x 1 text box touches the tip.
  EXPECT_NEAR(texts[0].points[0].x, 30.0, 1e-9);
  EXPECT_NEAR(texts[0].points[0].y, 9.5, 1e-9);
}

TEST(CoordinateSystem, DeepestAxisIsDrawnLast)
{
  CoordinateSystem system;
  system.setVisible(true);
  system.setOrigin({0.0, 0.0, 0.0});
  Testing::TextRecordingPainter painter;
  OffsetPlanarTransformation transformation;
  system.draw(&painter, {10.0, 10.0}, 1.0, Rect({0.0, 0.0}, {100.0, 100.0}), &transformation, Rotation::null);
  QString order;
  for (const auto& call : painter.getCalls())
    if (call.name == "drawText")
      order += call.text;
  EXPECT_EQ(order, "yx");
}

TEST(CoordinateSystem, HeadLengths)
{
  struct Case
  {
    double width;
    double length;
    double head;
  };
  for (const Case c : {Case{0.02, 20.0, 0.3}, Case{1.0, 20.0, 5.0}, Case{1.0, 2.0, 2.0}})
  {
    CoordinateSystem system;
    system.setVisible(true);
    system.setWidth(c.width);
    system.setLength(c.length);
    const Drawing drawing(system);
    EXPECT_NEAR(headLength(drawing.named("drawPolygon").at(0)), c.head, 1e-9) << c.width << " " << c.length;
  }
}

TEST(CoordinateSystem, ArrowLeavingTheImageIsCut)
{
  CoordinateSystem system;
  system.setVisible(true);
  system.setLength(200.0);
  const Drawing drawing(system);
  EXPECT_TRUE(drawing.named("drawPolygon").empty());
  EXPECT_TRUE(drawing.named("drawText").empty());
  const auto lines = drawing.named("drawLine");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0].points[1].x, 100.0, 1e-9);
}

TEST(CoordinateSystem, NamesCanBeSwitchedOff)
{
  CoordinateSystem system;
  system.setVisible(true);
  system.setTextVisible(false);
  const Drawing drawing(system);
  EXPECT_TRUE(drawing.named("drawText").empty());
  EXPECT_EQ(drawing.named("drawPolygon").size(), 2u);
}

TEST(CoordinateSystem, BlockVersion2TakesTheWidthOfTheThirdStyle)
{
  const std::string bytes = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(34, 2);
    for (double v : {1.0, 2.0, 3.0})
      out.writeDouble(v);
    out.writeBool(true);
    out.writeBool(false);
    out.writeDouble(7.0);
    out.endBlock();
    for (double width : {0.1, 0.2, 0.3})
      LineStyle(width, LineStyle::FULL, Color(0, 0, 0)).save(out);
    Tools::save(out, Font("Arial", 9.0));
  });
  CoordinateSystem system;
  Testing::readStream(bytes, [&](IO::InStream& in) { system.load(&in); });
  EXPECT_EQ(system.getWidth(), 0.3);
  EXPECT_EQ(system.getLength(), 7.0);
  EXPECT_FALSE(system.getTextVisible());
  EXPECT_EQ(system.getOrigin().z, 3.0);
  EXPECT_EQ(system.getFont().getFamily(), "Arial");

  const std::string newer = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(1, 4);
    out.writeBool(false);
    out.endBlock();
  });
  EXPECT_EQ(Testing::readStreamError(newer, [](IO::InStream& in) { CoordinateSystem().load(&in); }),
            "cannot load figure coordinate system: wrong block version");
}

TEST(CoordinateSystem, BlockTextAndParameterRoundTrips)
{
  CoordinateSystem system;
  system.setOrigin({0.1, -2.0, 1e-7});
  system.setVisible(true);
  system.setLength(1.0 / 3.0);
  system.setWidth(0.7);
  system.setFont(Font("Arial", 10.0));

  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { system.save(&out); });
  Testing::readStream(bytes, [](IO::InStream& in) {
    in.openBlock();
    EXPECT_EQ(in.getBlockSize(), 42u);
    EXPECT_EQ(in.getBlockVersion(), 3u);
  });
  CoordinateSystem loaded;
  Testing::readStream(bytes, [&](IO::InStream& in) { loaded.load(&in); });
  EXPECT_EQ(Testing::writeStream([&](IO::OutStream& out) { loaded.save(&out); }), bytes);

  std::ostringstream text;
  text << system;
  CoordinateSystem read;
  std::istringstream input(text.str());
  input >> read;
  EXPECT_EQ(read.getLength(), 1.0 / 3.0);
  EXPECT_EQ(read.getOrigin().z, 1e-7);
  EXPECT_TRUE(read.isVisible());
  EXPECT_EQ(read.getFont(), system.getFont());

  std::istringstream otherVersion("2 1 2 3 1 1 5 5 ");
  input >> read;
  otherVersion >> read;
  EXPECT_EQ(read.getLength(), 1.0 / 3.0);

  QString parameters = system.getParameterString("cs");
  CoordinateSystem fromText;
  fromText.createFromParameterString(parameters, "cs");
  EXPECT_EQ(fromText.getWidth(), 0.7);
  EXPECT_EQ(fromText.getOrigin().x, 0.1);
  EXPECT_TRUE(fromText.isVisible());
}

TEST(CoordinateSystem, OldStyleKeysGiveTheWidth)
{
  LineStyle wide(0.8, LineStyle::FULL, Color(0, 0, 0));
  QString parameters = wide.getParameterString("cs_style_z");
  CoordinateSystem system;
  system.createFromParameterString(parameters, "cs");
  EXPECT_EQ(system.getWidth(), 0.8);

  QString zero = LineStyle(0.0, LineStyle::FULL, Color(0, 0, 0)).getParameterString("cs_style_z");
  system.createFromParameterString(zero, "cs");
  EXPECT_EQ(system.getWidth(), 0.8);
}
