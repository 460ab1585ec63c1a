#include "fig_logo.h"
#include "fig_polygon.h"
#include "imagecolor.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"
#include "recording_painter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <sstream>

using namespace Kyb::Fig2;

namespace
{
Line makeLine(Kyb::BaVec2d<double> from, Kyb::BaVec2d<double> to, double width)
{
  Line line;
  line.setPoint1(from);
  line.setPoint2(to);
  line.setBorder(LineStyle(width, LineStyle::FULL, Kyb::Color(0, 0, 0)));
  return line;
}

template <typename T>
std::unique_ptr<T> roundTrip(const T& element)
{
  std::stringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, QStringLiteral("Test"), 1);
    element.save(out, -1, -1);
    out.close();
  }
  Kyb::IO::InStream in(&bytes);
  auto read = std::make_unique<T>();
  read->load(in, -1, -1);
  return read;
}
} // namespace

TEST(FigLine, ArrowHeadLengthFollowsTheBorderWidth)
{
  struct Case
  {
    double width;
    double length;
    double head;
  };
  for (const Case& c : {Case{0.01, 0.2, 0.3}, Case{0.1, 0.5, 0.5}, Case{0.1, 5, 1.0}})
  {
    SCOPED_TRACE(c.width);
    Line line = makeLine({0, 0}, {c.length, 0}, c.width);
    line.setArrowInfo({false, true});
    Testing::RecordingPainter painter;
    line.draw(nullptr, painter, 0);
    const auto& head = painter.getCalls().at(0);
    ASSERT_EQ(head.name, "drawPolygon");
    EXPECT_NEAR(c.length - head.points[1].x, c.head, 1e-12);
    const auto& shaft = painter.getCalls().at(1);
    EXPECT_NEAR(shaft.points[1].x, c.length - 0.95 * c.head, 1e-12);
  }
}

TEST(FigLine, ArrowHidesTheSymbolAtItsEnd)
{
  Line line = makeLine({0, 0}, {10, 0}, 0.1);
  line.setSymbolInfo({Symbol(Symbol::BOX, 1, false), Symbol(Symbol::BOX, 1, false)});
  line.setArrowInfo({true, false});
  Testing::RecordingPainter painter;
  line.draw(nullptr, painter, 0);
  ASSERT_EQ(painter.getCalls().size(), 3u);
  EXPECT_EQ(painter.getCalls()[0].points.front(), Kyb::BaVec2d<double>(10.5, -0.5));
}

TEST(FigLine, CoveredAreaReachesAroundTheArrowHead)
{
  Line line = makeLine({0, 0}, {10, 0}, 0.1);
  line.setArrowInfo({false, true});
  line.computeDynamicData(Kyb::StageIdentifier(), nullptr);
  double right = -1;
  for (const auto& vertex : line.getCoveredPolygon().getPoints())
    right = std::max(right, vertex.x);
  EXPECT_NEAR(right, 10.3, 1e-9); // the tip's corners, three line widths out
}

TEST(FigLine, ShortLinesAreHitNearTheirStart)
{
  Line line = makeLine({5, 5}, {5.03, 5.04}, 0.1);
  EXPECT_TRUE(line.isPointIn({6.9, 5}));
  EXPECT_FALSE(line.isPointIn({7.1, 5}));
  Line longer = makeLine({0, 0}, {10, 0}, 0.1);
  EXPECT_TRUE(longer.isPointIn({5, 1.9}));
  EXPECT_FALSE(longer.isPointIn({11, 0}));
}

TEST(FigLine, BlockRoundTripAndVersionOne)
{
  Line line = makeLine({1, 2}, {3, 4}, 0.1);
  line.setArrowInfo({true, false});
  line.setSymbolInfo({Symbol(Symbol::STAR, 2, true), Symbol::null});
  const auto read = roundTrip(line);
  EXPECT_EQ(read->getPoint1(), line.getPoint1());
  EXPECT_EQ(read->getPoint2(), line.getPoint2());
  EXPECT_EQ(read->getArrowInfo(), line.getArrowInfo());
  EXPECT_EQ(read->getSymbolInfo().first, line.getSymbolInfo().first);
  EXPECT_EQ(read->getOrigin(), Kyb::BaVec2d<double>(1, 2));
}

TEST(FigLine, DraggingPointOneKeepsTheOtherEnd)
{
  Line line = makeLine({0, 0}, {10, 0}, 0.1);
  line.setAngle(0.7);
  const auto end = Rotation(&line).applyTo(line.getPoint2());
  EXPECT_TRUE(line.dragPointMove(0, {3, 3}));
  const auto after = Rotation(&line).applyTo(line.getPoint2());
  EXPECT_NEAR(after.x, end.x, 1e-12);
  EXPECT_NEAR(after.y, end.y, 1e-12);
  EXPECT_EQ(line.getOrigin(), Kyb::BaVec2d<double>(3, 3));
}

TEST(FigPolygon, VertexDragsAndDegenerateResults)
{
  Polygon polygon;
  polygon.setOrigin({10, 10});
  polygon.setPolygon(Kyb::Polygon2d({{0, 0}, {4, 0}, {0, 3}}, true));
  polygon.computeDynamicData(Kyb::StageIdentifier(), nullptr);
  EXPECT_TRUE(polygon.dragPointMove(0, {11, 11}));
  polygon.computeDynamicData(Kyb::StageIdentifier(), nullptr);
  const std::vector<Kyb::BaVec2d<double>> moved{{11, 11}, {14, 10}, {10, 13}};
  EXPECT_EQ(polygon.getDragPolygon().getPoints(), moved);

  // All vertices on one horizontal line: undone.
  Polygon flat;
  flat.setPolygon(Kyb::Polygon2d({{0, 0}, {4, 0}, {0, 3}}, true));
  flat.computeDynamicData(Kyb::StageIdentifier(), nullptr);
  flat.dragPointMove(2, {2, 0});
  EXPECT_EQ(flat.getPolygon().getPoint(2), Kyb::BaVec2d<double>(0, 3));
  // A collapse onto a slanted line is kept.
  Polygon slanted;
  slanted.setPolygon(Kyb::Polygon2d({{0, 0}, {4, 4}, {0, 3}}, true));
  slanted.computeDynamicData(Kyb::StageIdentifier(), nullptr);
  slanted.dragPointMove(2, {2, 2});
  EXPECT_EQ(slanted.getPolygon().getPoint(2), Kyb::BaVec2d<double>(2, 2));
}

TEST(FigPolygon, EmptyPolygonHandlesChangeNothing)
{
  Polygon polygon;
  polygon.setOrigin({1, 2});
  polygon.computeDynamicData(Kyb::StageIdentifier(), nullptr);
  EXPECT_EQ(polygon.getDragPolygon().getPoints(), std::vector<Kyb::BaVec2d<double>>(3, {1, 2}));
  EXPECT_FALSE(polygon.dragPointMove(1, {5, 5}));
  Testing::RecordingPainter painter;
  polygon.draw(nullptr, painter, 0);
  EXPECT_TRUE(painter.getCalls().empty());
}

TEST(FigPolygon, BothParameterFormsGiveTheSamePolygon)
{
  Polygon fromStrings;
  QString strings = QStringLiteral("polygon=['(1, 2)', '(3.5, 4)', ' ( -1 , 0 ) ']");
  fromStrings.createFromParameterString(strings);
  Polygon fromVectors;
  QString vectors = QStringLiteral("polygon=[zuv.Vec2d (1, 2), zuv.Vec2d (3.5, 4), zuv.Vec2d (-1, 0)]");
  fromVectors.createFromParameterString(vectors);
  EXPECT_EQ(fromStrings.getPolygon().getPoints(), fromVectors.getPolygon().getPoints());
  EXPECT_EQ(fromStrings.getPolygon().getNumberOfPoints(), 3u);
  QString broken = QStringLiteral("polygon=['(1, 2)', '(3.5 4)', '(0, 0)']");
  EXPECT_THROW(fromStrings.createFromParameterString(broken), Kyb::ParamError);
  EXPECT_EQ(fromStrings.getPolygon().getNumberOfPoints(), 3u);
}

TEST(FigPolygon, BlockAndTextRoundTrip)
{
  Polygon polygon;
  polygon.setPolygon(Kyb::Polygon2d({{0, 0}, {0.1, 0}, {0, 1.0 / 3}}, true));
  EXPECT_EQ(roundTrip(polygon)->getPolygon().getPoints(), polygon.getPolygon().getPoints());
  std::stringstream text;
  polygon.saveToStream(text);
  Polygon read;
  read.loadFromStream(text);
  EXPECT_EQ(read.getPolygon().getPoints(), polygon.getPolygon().getPoints());
}

namespace
{
Kyb::ImageColor* makePicture(std::uint32_t width, std::uint32_t height, std::uint8_t alpha)
{
  auto* image = new Kyb::ImageColor(width, height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      image->setPixel(x, y, Kyb::Color(std::uint8_t(x), 32, 10, alpha));
  return image;
}
} // namespace

TEST(FigLogo, PlaceholderShowsTheFileName)
{
  Logo logo;
  logo.setSize({20, 10});
  Testing::RecordingPainter painter;
  logo.draw(nullptr, painter, 0);
  ASSERT_EQ(painter.getCalls().size(), 4u);
  EXPECT_EQ(painter.getCalls()[2].text, "no image set");
  logo.setFileName("logo.png");
  painter.clear();
  logo.draw(nullptr, painter, 0);
  EXPECT_EQ(painter.getCalls()[2].text, "no image set\nlogo.png");
}

TEST(FigLogo, AutoScaleFitsThePicture)
{
  Logo logo;
  logo.setSize({50, 50});
  logo.setImage(makePicture(200, 100, 255));
  logo.computeDynamicData(Kyb::StageIdentifier(), nullptr);
  EXPECT_EQ(logo.getScaling(), 0.25);
}

TEST(FigLogo, PictureSurvivesBlockAndTextForms)
{
  Logo logo;
  logo.setFileName("a b.png");
  auto* picture = makePicture(16, 4, 128);
  picture->setHasAlphaChannel(true);
  logo.setImage(picture);
  const auto read = roundTrip(logo);
  ASSERT_NE(read->getImage(), nullptr);
  EXPECT_EQ(read->getFileName(), "a b.png");
  EXPECT_EQ(static_cast<const Kyb::ImageColor*>(read->getImage())->getPixel(10, 3), Kyb::Color(10, 32, 10, 128));

  // Bytes equal to blanks and line feeds survive the text form.
  std::stringstream text;
  logo.saveToStream(text);
  Logo fromText;
  fromText.loadFromStream(text);
  ASSERT_TRUE(text);
  ASSERT_NE(fromText.getImage(), nullptr);
  EXPECT_EQ(static_cast<const Kyb::ImageColor*>(fromText.getImage())->getPixel(10, 3), Kyb::Color(10, 32, 10, 128));
}
