#include "fig_image_data_element.h"
#include "fig_image_data_points.h"
#include "fig_image_data_visualisation.h"
#include "fig_point_mask.h"
#include "fig_tools.h"
#include "image_test_support.h"
#include "stream_test_tools.h"

#include "Rect.h"
#include "kyb_param_error.h"
#include "leg_handler.h"
#include "leg_legend.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Kyb;
using namespace Kyb::Fig2;

namespace
{
ImageDataVisualisation loadVisualisation(const std::string& bytes)
{
  ImageDataVisualisation visualisation(true);
  Testing::readStream(bytes, [&](IO::InStream& in) { visualisation.load(&in); });
  return visualisation;
}
} // namespace

TEST(ImageDataVisualisation, ParameterTextOrderAndPrefix)
{
  const ImageDataVisualisation visualisation(false);
  const QString plain = visualisation.getParameterString("");
  EXPECT_TRUE(plain.startsWith(", is_null=False, mode='xyz', line_style_")) << plain.toStdString();
  const QString prefixed = visualisation.getParameterString("vis");
  EXPECT_TRUE(prefixed.startsWith(", vis_is_null=False, vis_mode='xyz', vis_line_style_")) << prefixed.toStdString();
  EXPECT_TRUE(prefixed.contains(", vis_point_mask=-1"));

  ImageDataVisualisation read(true);
  read.createFromParameterString(prefixed, "vis");
  EXPECT_TRUE(read == visualisation);
  EXPECT_FALSE(read.isNull());
  EXPECT_TRUE(ImageDataVisualisation::parameterExists(prefixed, "vis"));
  EXPECT_FALSE(ImageDataVisualisation::parameterExists(prefixed, "other"));
}

TEST(ImageDataVisualisation, ModeNames)
{
  ImageDataVisualisation visualisation(false);
  visualisation.createFromParameterString(", mode='xz'", "");
  EXPECT_EQ(visualisation.getMode(), ImageDataVisualisation::MODE_XZ);
  visualisation.createFromParameterString(", mode='yz'", "");
  EXPECT_EQ(visualisation.getMode(), ImageDataVisualisation::MODE_YZ);
  EXPECT_THROW(visualisation.createFromParameterString(", mode='XY'", ""), ParamError);
  EXPECT_THROW(ImageDataVisualisation::getArrowModeByName("Both"), ParamError);
  EXPECT_EQ(ImageDataVisualisation::getArrowModeByName("second"), ImageDataVisualisation::ARROWS_SECOND);
  EXPECT_TRUE(ImageDataVisualisation::getModeName(7).isEmpty());
}

TEST(ImageDataVisualisation, EqualityIgnoresNullContentsLineWidthAndHiddenPoints)
{
  ImageDataVisualisation a(true);
  ImageDataVisualisation b(true);
  b.setMode(ImageDataVisualisation::MODE_X);
  EXPECT_TRUE(a == b);
  ImageDataVisualisation c(false);
  ImageDataVisualisation d(false);
  d.setVectorLineWidth(3.0);
  d.setDrawHiddenPoints(false);
  EXPECT_TRUE(c == d);
  d.setPointMask(4);
  EXPECT_TRUE(c != d);
}

TEST(ImageDataVisualisation, BlockRoundTripAndSize)
{
  ImageDataVisualisation visualisation(false);
  visualisation.setMode(ImageDataVisualisation::MODE_XY);
  visualisation.setVectorScaling(2.5);
  visualisation.setVectorLineWidth(0.25);
  visualisation.setDrawHiddenPoints(false);
  visualisation.setPointIdFont(Font("Arial", 8.0));
  visualisation.setPointMask(12);
  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { visualisation.save(&out); });
  Testing::readStream(bytes, [](IO::InStream& in) {
    in.openBlock();
    EXPECT_EQ(in.getBlockVersion(), 8u);
    EXPECT_EQ(in.getBlockSize(), 45u);
  });
  const ImageDataVisualisation loaded = loadVisualisation(bytes);
  EXPECT_TRUE(loaded == visualisation);
  EXPECT_EQ(loaded.getVectorLineWidth(), 0.25);
  EXPECT_FALSE(loaded.getDrawHiddenPoints());
}

TEST(ImageDataVisualisation, Version1BlockReadsDefaults)
{
  const std::string bytes = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(4 + 8 + 8 + 1, 1);
    out.writeUInt(ImageDataVisualisation::MODE_Z);
    out.writeDouble(-2.0); // vector scaling
    out.writeDouble(0.5);  // vector line width
    out.writeBool(true);   // arrows
    out.endBlock();
    LineStyle(0.3, LineStyle::DOTTED, Color(1, 2, 3)).save(out);
  });
  const ImageDataVisualisation loaded = loadVisualisation(bytes);
  EXPECT_FALSE(loaded.isNull());
  EXPECT_EQ(loaded.getMode(), ImageDataVisualisation::MODE_Z);
  EXPECT_EQ(loaded.getDrawArrows(), ImageDataVisualisation::ARROWS_BOTH);
  EXPECT_EQ(loaded.getPointMarkerSize(), 20.0);
  EXPECT_FALSE(loaded.getDrawPointIds());
  EXPECT_EQ(loaded.getPointMask(), -1);
  EXPECT_EQ(loaded.getVectorScaling(), 1.0);
  EXPECT_EQ(loaded.getVectorLineWidth(), 0.5);
  EXPECT_EQ(loaded.getPointIdFont(), Font(Font::DEFAULT_FONT_SANS, 12.0));
  EXPECT_EQ(loaded.getLineStyle().getColor(), Color(1, 2, 3));
}

TEST(ImageDataVisualisation, NewerBlockIsWrappedInTheLoadersMessage)
{
  const std::string bytes = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(1, 9);
    out.writeBool(false);
    out.endBlock();
  });
  EXPECT_EQ(Testing::readStreamError(bytes, [](IO::InStream& in) { ImageDataVisualisation(false).load(&in); }),
            "cannot load figure data interface: wrong block version");
}

TEST(ImageDataVisualisation, NegativeSettersAreProgrammingErrors)
{
  ImageDataVisualisation visualisation(false);
  EXPECT_DEATH(visualisation.setVectorScaling(-2.0), "Invalid scaling value \\(<0\\)");
  EXPECT_DEATH(visualisation.setVectorLineWidth(-1.0), "Invalid line width value \\(<0\\)");
}

TEST(ImageDataVisualisation, TextFormRoundTripsAndCorrectsNegativeSizes)
{
  ImageDataVisualisation visualisation(false);
  visualisation.setVectorScaling(0.1 + 0.2);
  visualisation.setPointIdColor(Color(9, 8, 7));
  std::ostringstream out;
  out << visualisation;
  EXPECT_EQ(out.str().rfind("1 0 6 20 0.30000000000000004 1 3 1 1 0 0 ", 0), 0u) << out.str();
  ImageDataVisualisation read(true);
  std::istringstream in(out.str());
  in >> read;
  EXPECT_FALSE(in.fail());
  EXPECT_TRUE(read == visualisation);
  EXPECT_EQ(read.getVectorScaling(), 0.1 + 0.2);

  std::string negative = out.str();
  negative.replace(negative.find("0.30000000000000004"), 19, "-2");
  std::istringstream negativeIn(negative);
  negativeIn >> read;
  EXPECT_EQ(read.getVectorScaling(), 1.0);
}

// --- point sets --------------------------------------------------------------

namespace
{
struct PointsFixture
{
  PointsFixture()
  {
    context.painter = &painter;
    context.offset = {0.0, 0.0};
    context.scale = 1.0;
    context.clip = &clip;
    context.visualisation = &visualisation;
    context.transformation = &transformation;
  }

  std::vector<Testing::RecordingPainter::Call> callsNamed(const char* name) const
  {
    std::vector<Testing::RecordingPainter::Call> result;
    for (const auto& call : painter.getCalls())
      if (call.name == name)
        result.push_back(call);
    return result;
  }

  Testing::TextRecordingPainter painter;
  ImageDataVisualisation visualisation{false};
  Testing::PlanarTransformation transformation;
  Rect clip{{-100.0, -100.0}, {100.0, 100.0}};
  ImageDrawContext context;
};
} // namespace

TEST(ImageDataPoints, DrawStepsOf500Points)
{
  ImageDataPoints points;
  EXPECT_EQ(points.getNumberOfDrawSteps(), 0u);
  for (int i = 0; i < 1001; ++i)
    points.addPoint(i, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, 1.0, true, 0);
  EXPECT_EQ(points.getNumberOfDrawSteps(), 3u);
  PointsFixture fixture;
  fixture.visualisation.setDrawPointIds(true);
  fixture.context.step = 2;
  points.draw(fixture.context);
  const auto texts = fixture.callsNamed("drawText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "1000");
}

TEST(ImageDataPoints, ComponentsPerMode)
{
  ImageDataPoints points;
  points.addPoint(1, {0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}, 0.0, true, 0);
  ImageDataVisualisation visualisation(false);
  BaVec3d<double> d;
  visualisation.setMode(ImageDataVisualisation::MODE_XZ);
  EXPECT_TRUE(points.computeDirection(visualisation, 0, 0, &d));
  EXPECT_EQ(d, BaVec3d<double>(1.0, 0.0, 0.0));
  EXPECT_FALSE(points.computeDirection(visualisation, 0, 1, &d));
  EXPECT_EQ(d, BaVec3d<double>(0.0, 0.0, 3.0));
  EXPECT_FALSE(points.computeDirection(visualisation, 0, -1, &d));
  EXPECT_EQ(d, BaVec3d<double>(1.0, 0.0, 3.0));
  visualisation.setMode(ImageDataVisualisation::MODE_XYZ);
  EXPECT_TRUE(points.computeDirection(visualisation, 0, 1, &d));
  EXPECT_FALSE(points.computeDirection(visualisation, 0, 2, &d));
  EXPECT_EQ(d, BaVec3d<double>(0.0, 0.0, 3.0));
  EXPECT_FALSE(points.computeDirection(visualisation, 0, -1, &d));
  EXPECT_EQ(d, BaVec3d<double>(1.0, 2.0, 3.0));
  visualisation.setMode(static_cast<ImageDataVisualisation::Mode_t>(9));
  EXPECT_FALSE(points.computeDirection(visualisation, 0, 0, &d));
  EXPECT_EQ(d, BaVec3d<double>(0.0, 0.0, 0.0));
  EXPECT_EQ(ImageDataPoints::getValue({3.0, 4.0, 0.0}, visualisation, 0), 5.0);
}

TEST(ImageDataPoints, ComponentVectorsAreColouredByTheirComponent)
{
  ImageDataPoints points;
  points.addPoint(1, {0.0, 0.0, 0.0}, {3.0, 4.0, 0.0}, ImageDataPoints::INVALID_VALUE, true, 0);
  Legend2::Legend legend;
  Legend2::Data data;
  data.setDynamicMinimum(0.0);
  data.setDynamicMaximum(5.0);
  const Legend2::LegendHandler handler(&legend, &data);
  const Color black(0, 0, 0);

  PointsFixture separate;
  separate.visualisation.setMode(ImageDataVisualisation::MODE_XY);
  separate.visualisation.setDrawCombinedVectors(false);
  separate.context.legendHandler = &handler;
  points.draw(separate.context);
  const auto lines = separate.callsNamed("drawLine");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line.getColor(), handler.getColor(3.0, black));
  EXPECT_EQ(lines[1].line.getColor(), handler.getColor(4.0, black));
  EXPECT_NE(lines[0].line.getColor(), lines[1].line.getColor());
  EXPECT_EQ(separate.callsNamed("drawEllipse").size(), 1u);

  PointsFixture combined;
  combined.visualisation.setMode(ImageDataVisualisation::MODE_XY);
  combined.context.legendHandler = &handler;
  points.draw(combined.context);
  const auto combinedLines = combined.callsNamed("drawLine");
  ASSERT_EQ(combinedLines.size(), 1u);
  EXPECT_EQ(combinedLines[0].line.getColor(), handler.getColor(5.0, black));

  PointsFixture noHandler;
  points.draw(noHandler.context);
  EXPECT_EQ(noHandler.callsNamed("drawLine").at(0).line.getColor(), noHandler.visualisation.getLineStyle().getColor());
}

TEST(ImageDataPoints, MaskAndVisibilitySelectPoints)
{
  ImageDataPoints points;
  points.addPoint(1, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, 1.0, true, 3);
  points.addPoint(2, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, 1.0, false, 4);
  struct Case
  {
    int mask;
    bool hidden;
    std::size_t dots;
  };
  for (const Case c : {Case{-1, true, 2}, Case{4, true, 1}, Case{-1, false, 1}, Case{4, false, 0}})
  {
    PointsFixture fixture;
    fixture.visualisation.setPointMask(c.mask);
    fixture.visualisation.setDrawHiddenPoints(c.hidden);
    points.draw(fixture.context);
    EXPECT_EQ(fixture.callsNamed("drawEllipse").size(), c.dots) << c.mask << " " << c.hidden;
  }
}

TEST(ImageDataPoints, ClipBorderCutsVectorsWithoutHead)
{
  ImageDataPoints points;
  points.addPoint(1, {90.0, 0.0, 0.0}, {20.0, 0.0, 0.0}, 1.0, true, 0);
  points.addPoint(2, {150.0, 0.0, 0.0}, {-10.0, 0.0, 0.0}, 1.0, true, 0);
  PointsFixture fixture;
  points.draw(fixture.context);
  EXPECT_TRUE(fixture.callsNamed("drawPolygon").empty());
  const auto lines = fixture.callsNamed("drawLine");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].points[1].x, 100.0, 1e-9);
  EXPECT_EQ(fixture.callsNamed("drawEllipse").size(), 1u);
}

TEST(ImageDataPoints, VectorScalingLengthensTheImageVector)
{
  ImageDataPoints points;
  points.addPoint(1, {1.0, 1.0, 0.0}, {2.0, 0.0, 0.0}, 1.0, true, 0);
  PointsFixture fixture;
  fixture.visualisation.setVectorScaling(10.0);
  fixture.context.offset = {5.0, 5.0};
  fixture.context.scale = 2.0;
  points.draw(fixture.context);
  const auto heads = fixture.callsNamed("drawPolygon");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_NEAR(heads[0].points[0].x, 5.0 + 2.0 * (1.0 + 20.0), 1e-9);
  EXPECT_NEAR(heads[0].points[0].y, 7.0, 1e-9);
}

TEST(ImageDataPoints, WithoutTransformationNothingIsDrawn)
{
  ImageDataPoints points;
  points.addPoint(1, {1.0, 1.0, 0.0}, {2.0, 0.0, 0.0}, 1.0, true, 0);
  PointsFixture fixture;
  fixture.context.transformation = nullptr;
  points.draw(fixture.context);
  EXPECT_TRUE(fixture.painter.getCalls().empty());
}

TEST(ImageDataPoints, RecordSizeAndOldVersion)
{
  ImageDataPoints points;
  points.addPoint(1, {1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, 7.0, false, 8);
  points.addPoint(2, {1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, 7.0, true, 9);
  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { points.save(&out); });
  Testing::readStream(bytes, [](IO::InStream& in) {
    in.openBlock();
    in.closeBlock();
    in.openBlock();
    EXPECT_EQ(in.getBlockVersion(), 2u);
    EXPECT_EQ(in.getBlockSize(), 4u + 65u * 2u);
  });
  const std::string old = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(4, 2);
    out.writeUInt(ImageDataElement::POINTS);
    out.endBlock();
    out.beginBlock(4 + 60, 1);
    out.writeUInt(1);
    out.writeInt(5);
    for (int i = 0; i < 7; ++i)
      out.writeDouble(i);
    out.endBlock();
  });
  ImageDataPoints loaded;
  Testing::readStream(old, [&](IO::InStream& in) { loaded.load(&in); });
  ASSERT_EQ(loaded.getIds().size(), 1u);
  EXPECT_TRUE(loaded.getVisible()[0]);
  EXPECT_EQ(loaded.getMasks()[0], -1);
  EXPECT_EQ(loaded.getValues()[0], 6.0);
}
