#include "block_streams.h"
#include "fig_area.h"
#include "fig_chart.h"
#include "fig_figure.h"
#include "fig_group.h"

#include "io_istream.h"
#include "io_ostream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using Kyb::BaVec2d;
using Kyb::Fig2::AlignedElement;
using Kyb::Fig2::Element;
using Kyb::Fig2::LineStyle;
using Kyb::Fig2::Rectangle;
using Kyb::Fig2::Testing::BlockStreams;

namespace
{
// An aligned element with a content of settable size, and a settable minimum size.
class Content : public AlignedElement
{
public:
  explicit Content(const BaVec2d<double>& contentSize) : AlignedElement(LOGO), m_contentSize(contentSize)
  {
    setBorder(LineStyle::null);
  }
  Element* copy() const override { return new Content(*this); }
  bool isTokenUsed(const QString&) const override { return false; }
  std::pair<BaVec2d<double>, BaVec2d<double>> getInnerOriginBounds() const override { return {}; }
  using AlignedElement::computeInnerDrawingOrigin;
  using AlignedElement::computeInnerDrawingSize;
  using AlignedElement::setMinimumSize;

protected:
  BaVec2d<double> getInnerElementSize() const override { return m_contentSize; }

private:
  BaVec2d<double> m_contentSize;
};
} // namespace

TEST(FigAreaEdges, NewRectangleHasAThinBlackBorder)
{
  Rectangle rectangle;
  rectangle.setOrigin({10.0, 20.0});
  rectangle.setSize({4.0, 6.0});
  EXPECT_EQ(rectangle.getBorder(), LineStyle(0.1, LineStyle::FULL, Kyb::Color(0, 0, 0)));
  EXPECT_NEAR(rectangle.getDrawingOrigin().x, 8.05, 1e-12);
  EXPECT_NEAR(rectangle.getDrawingOrigin().y, 17.05, 1e-12);
  EXPECT_NEAR(rectangle.getDrawingSize().x, 3.9, 1e-12);
  EXPECT_NEAR(rectangle.getDrawingSize().y, 5.9, 1e-12);
}

TEST(FigAreaEdges, CornerDragKeepsTheOppositeCorner)
{
  Content area({0.0, 0.0});
  area.setSize({10.0, 10.0});
  EXPECT_TRUE(area.dragPointMove(2, {7.0, 7.0}));
  EXPECT_EQ(area.getSize(), BaVec2d<double>(12.0, 12.0));
  EXPECT_EQ(area.getOrigin(), BaVec2d<double>(1.0, 1.0));
  Content still({0.0, 0.0});
  still.setSize({10.0, 10.0});
  EXPECT_TRUE(still.dragPointMove(2, {5.0, 5.0}));
  EXPECT_EQ(still.getSize(), BaVec2d<double>(10.0, 10.0));
}

TEST(FigAreaEdges, ShrinkingBelowTheMinimumIsRefusedAsAWhole)
{
  Content area({0.0, 0.0});
  area.setSize({10.0, 10.0});
  area.setMinimumSize({8.0, 1.0});
  // Width 10 -> 8 (not above the minimum) while the height grows: nothing changes.
  EXPECT_FALSE(area.dragPointMove(2, {3.0, 8.0}));
  EXPECT_EQ(area.getSize(), BaVec2d<double>(10.0, 10.0));
  EXPECT_EQ(area.getOrigin(), BaVec2d<double>(0.0, 0.0));
}

TEST(FigAreaEdges, CopiesStartWithoutMinimumSize)
{
  Content area({0.0, 0.0});
  area.setMinimumSize({3.0, 4.0});
  std::unique_ptr<Element> copy(area.copy());
  EXPECT_EQ(copy->getMinimumSize(), BaVec2d<double>(0.0, 0.0));
}

TEST(FigAreaEdges, TextVersionsOfRectangles)
{
  Rectangle rectangle;
  std::istringstream one("1 ");
  EXPECT_THROW(rectangle.loadFromStream(one), Kyb::IO::StreamException);
  std::stringstream text;
  rectangle.saveToStream(text);
  EXPECT_EQ(text.str().substr(0, 4), "0 1 ");
}

TEST(FigAreaEdges, MaximizedAreaFillsItsFigure)
{
  Kyb::Fig2::Figure figure;
  figure.setSize({200.0, 100.0});
  auto* chart = new Kyb::Fig2::Chart; // an area that offers maximizing
  chart->setSize({5.0, 5.0});
  chart->setMaximize(true);
  figure.getRoot()->addChild(chart);
  chart->computeDynamicData(Kyb::StageIdentifier(), nullptr);
  EXPECT_EQ(chart->getOrigin(), BaVec2d<double>(100.0, 50.0));
  EXPECT_EQ(chart->getSize(), BaVec2d<double>(200.0, 100.0));
  Kyb::Fig2::Chart alone;
  alone.setSize({5.0, 5.0});
  alone.setMaximize(true);
  alone.computeDynamicData(Kyb::StageIdentifier(), nullptr);
  EXPECT_EQ(alone.getSize(), BaVec2d<double>(5.0, 5.0));
}

TEST(FigAlignedEdges, SmallerContentIsAlignedInsideTheDrawingArea)
{
  struct Case
  {
    Kyb::Alignment_t x;
    Kyb::Alignment_t y;
    BaVec2d<double> offset;
  };
  const Case cases[] = {{Kyb::ALIGN_END, Kyb::ALIGN_BEGIN, {50.0, 0.0}},
                        {Kyb::ALIGN_CENTER, Kyb::ALIGN_CENTER, {25.0, 35.0}},
                        {Kyb::ALIGN_BEGIN, Kyb::ALIGN_END, {0.0, 70.0}}};
  for (const Case& item : cases)
  {
    Content content({50.0, 30.0});
    content.setSize({100.0, 100.0});
    content.setAlignmentX(item.x);
    content.setAlignmentY(item.y);
    EXPECT_EQ(content.computeInnerDrawingSize({50.0, 30.0}), BaVec2d<double>(50.0, 30.0));
    EXPECT_EQ(content.computeInnerDrawingOrigin({50.0, 30.0}), content.getDrawingOrigin() + item.offset);
  }
}

TEST(FigAlignedEdges, HandleOnlyWhenTheWholeMillimetresDiffer)
{
  Content content({100.7, 10.0});
  content.setSize({100.2, 100.0});
  BaVec2d<double> handle;
  EXPECT_FALSE(content.hasHandle(&handle));
  Content larger({150.0, 80.0});
  larger.setSize({100.0, 100.0});
  EXPECT_TRUE(larger.hasHandle(&handle));
  EXPECT_EQ(larger.computeInnerDrawingSize({150.0, 80.0}), BaVec2d<double>(100.0, 80.0));
  larger.handleDragStart();
  larger.handleMove({-70.0, 0.0});
  EXPECT_EQ(larger.getInnerOrigin(), BaVec2d<double>(50.0, 0.0));
  larger.handleMove({80.0, 0.0});
  EXPECT_EQ(larger.getInnerOrigin(), BaVec2d<double>(0.0, 0.0));
}

TEST(FigAlignedEdges, RotatedContentMovesAlongTheElementAxes)
{
  Content content({300.0, 300.0});
  content.setSize({100.0, 100.0});
  const double angle = -M_PI / 6.0;
  content.setAngle(angle);
  content.handleDragStart();
  // A pointer move along the element's own x axis.
  content.handleMove({-10.0 * std::cos(angle), 10.0 * std::sin(angle)});
  EXPECT_NEAR(content.getInnerOrigin().x, 10.0, 1e-9);
  EXPECT_NEAR(content.getInnerOrigin().y, 0.0, 1e-9);
}

TEST(FigAlignedEdges, DefaultAlignedBlockBytes)
{
  const Content content({1.0, 1.0});
  BlockStreams all;
  content.save(all.writer(), 0, 0);
  BlockStreams elementOnly;
  content.Element::save(elementOnly.writer(), 0, 0);
  const std::string bytes = all.bytes();
  BlockStreams aligned;
  aligned.setBytes(bytes.substr(0, 72) + bytes.substr(elementOnly.bytes().size()));
  Kyb::IO::InStream& in = aligned.reader();
  in.openBlock();
  EXPECT_EQ(in.getBlockVersion(), 1u);
  ASSERT_EQ(in.getBlockSize(), 33u);
  std::string payload(33, '\0');
  in.readData(payload.data(), 33);
  const std::string expected = std::string("\x01", 1) + std::string("\0\0\0\0\0\0\xf0\x3f", 8) +
                               std::string("\x01\0\0\0", 4) + std::string("\x01\0\0\0", 4) + std::string(16, '\0');
  EXPECT_EQ(payload, expected);
}
