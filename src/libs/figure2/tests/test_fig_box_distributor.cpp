#include "fig_area.h"
#include "fig_box_distributor.h"
#include "fig_label.h"

#include "Rect.h"
#include "token_identifier.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

using Kyb::BaVec2d;
using Kyb::Line2d;
using Kyb::Fig2::BoxDistributor;
using Kyb::Fig2::LineStyle;
using Kyb::Fig2::Rectangle;
using Box = BoxDistributor::Box;
using FreeLine = BoxDistributor::FreeLine2d;
using TextBox = BoxDistributor::TextBox;

namespace
{
const Kyb::StageIdentifier STAGE;

// A borderless rectangle standing in for a label.
std::unique_ptr<Rectangle> makeLabel(const BaVec2d<double>& origin, const BaVec2d<double>& size)
{
  auto label = std::make_unique<Rectangle>();
  label->setBorder(LineStyle(0.1, LineStyle::NONE, Kyb::Color(0, 0, 0)));
  label->setOrigin(origin);
  label->setSize(size);
  return label;
}

FreeLine makeLine(const BaVec2d<double>& start, const BaVec2d<double>& direction, BoxDistributor::Direction_t side)
{
  FreeLine line;
  line.setLine(Line2d(start, direction));
  line.setDirection(side);
  return line;
}

TextBox makeBox(const BaVec2d<double>& position, const BaVec2d<double>& size)
{
  TextBox box;
  box.setSize(size);
  box.setPos(position);
  return box;
}

class FigBoxDistributorTest : public ::testing::Test
{
protected:
  FigBoxDistributorTest() { BoxDistributor::setElementDistance(2.0, 1.0); }
  ~FigBoxDistributorTest() override { BoxDistributor::setElementDistance(DBL_MAX, DBL_MAX); }
};
} // namespace

TEST_F(FigBoxDistributorTest, TooSmallAreaIsInvalidAndTouchesNothing)
{
  BoxDistributor distributor(1.0, 1.0, 0.2, 0.1);
  EXPECT_FALSE(distributor.isValid());
  EXPECT_TRUE(distributor.getFreeLines().empty());
  auto label = makeLabel({5.0, 5.0}, {2.0, 1.0});
  distributor.addTextBox(label.get(), {0.5, 0.5});
  distributor.distribute(STAGE);
  distributor.placeAtElement(STAGE);
  EXPECT_EQ(label->getOrigin(), BaVec2d<double>(5.0, 5.0));
  EXPECT_EQ(distributor.calcFocalPoint(), BaVec2d<double>(0.0, 0.0));
}

TEST(FigBoxDistributor, FirstDistributorFixesTheElementDistances)
{
  BoxDistributor::setElementDistance(DBL_MAX, DBL_MAX);
  BoxDistributor first(200.0, 100.0, 1.0, 0.5);
  EXPECT_NEAR(BoxDistributor::getElementDistance().x, 1.4, 1e-12);
  EXPECT_NEAR(BoxDistributor::getElementDistance().y, 0.7, 1e-12);
  BoxDistributor second(50.0, 50.0, 1.0, 0.5);
  EXPECT_NEAR(BoxDistributor::getElementDistance().x, 1.4, 1e-12);
  BoxDistributor::setElementDistance(3.0, 4.0);
  EXPECT_EQ(BoxDistributor::getElementDistance(), BaVec2d<double>(3.0, 4.0));
  BoxDistributor::setElementDistance(DBL_MAX, DBL_MAX);
}

TEST_F(FigBoxDistributorTest, BorderLinesFormARing)
{
  BoxDistributor distributor(100.0, 80.0, 1.0, 0.5);
  const auto& lines = distributor.getFreeLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]->getStart(), BaVec2d<double>(1.0, 1.0));
  EXPECT_EQ(lines[0]->getEnd(), BaVec2d<double>(1.0, 79.0));
  EXPECT_EQ(lines[1]->getDirection(), BoxDistributor::MINUS_Y);
  EXPECT_EQ(lines[0]->next, lines[1].get());
  EXPECT_EQ(lines[3]->next, lines[0].get());
  EXPECT_EQ(lines[0]->prev, lines[3].get());
}

TEST_F(FigBoxDistributorTest, AnchorsOfTextBoxes)
{
  BoxDistributor distributor(300.0, 100.0, 1.0, 0.5);
  auto none = makeLabel({10.0, 10.0}, {4.0, 2.0});
  auto outside = makeLabel({10.0, 10.0}, {4.0, 2.0});
  distributor.addTextBox(none.get(), {-1.0, -1.0});
  distributor.addTextBox(outside.get(), {500.0, 20.0});
  ASSERT_EQ(distributor.getTextBoxes().size(), 2u);
  EXPECT_EQ(distributor.getTextBoxes()[0]->getPoint(), BaVec2d<double>(0.0, 0.0));
  EXPECT_EQ(distributor.getTextBoxes()[1]->getPoint(), BaVec2d<double>(150.0, 20.0));
  // The box corner sits on the anchor; the label's origin is the centre of the box.
  EXPECT_EQ(distributor.getTextBoxes()[1]->getSizeX(), 5.0);
  EXPECT_EQ(outside->getOrigin(), BaVec2d<double>(152.5, 21.5));
}

TEST(FigBoxDistributor, LegendAtBorder)
{
  auto legend = makeLabel({10.5, 25.0}, {20.0, 30.0});
  legend->computeDynamicData(STAGE, nullptr);
  double extent = 0.0;
  BoxDistributor::Direction_t side = BoxDistributor::PLUS_Y;
  EXPECT_FALSE(BoxDistributor::legendAtBorder({100.0, 80.0}, legend.get(), false, false, 1.0, &extent, &side));
  ASSERT_TRUE(BoxDistributor::legendAtBorder({100.0, 80.0}, legend.get(), true, false, 1.0, &extent, &side));
  EXPECT_EQ(side, BoxDistributor::MINUS_X);
  EXPECT_DOUBLE_EQ(extent, 20.5);
  auto wide = makeLabel({50.0, 25.0}, {99.0, 30.0});
  wide->computeDynamicData(STAGE, nullptr);
  ASSERT_TRUE(BoxDistributor::legendAtBorder({100.0, 80.0}, wide.get(), true, false, 1.0, &extent, &side));
  EXPECT_EQ(side, BoxDistributor::PLUS_X);
  EXPECT_FALSE(BoxDistributor::legendAtBorder({100.0, 80.0}, legend.get(), true, true, 1.0, &extent, &side));
}

TEST_F(FigBoxDistributorTest, MoveSideShortensTheCrossingLines)
{
  BoxDistributor distributor(100.0, 80.0, 1.0, 0.5);
  distributor.moveSide(BoxDistributor::MINUS_X, 20.0);
  const auto& lines = distributor.getFreeLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]->getStart(), BaVec2d<double>(21.0, 1.0));
  EXPECT_EQ(lines[1]->getStart(), BaVec2d<double>(21.0, 79.0));
  EXPECT_EQ(lines[1]->getEnd(), BaVec2d<double>(99.0, 79.0));
  EXPECT_EQ(lines[2]->getStart(), BaVec2d<double>(99.0, 1.0));
  EXPECT_EQ(lines[3]->getStart(), BaVec2d<double>(21.0, 1.0));
}

TEST_F(FigBoxDistributorTest, MoveSideWithoutRoomDropsTheLines)
{
  BoxDistributor distributor(100.0, 80.0, 1.0, 0.5);
  distributor.moveSide(BoxDistributor::MINUS_X, 120.0);
  // The horizontal lines have no room left; the vertical ones stay.
  EXPECT_EQ(distributor.getFreeLines().size(), 2u);
  EXPECT_TRUE(distributor.isValid());
  EXPECT_EQ(distributor.getFreeLines()[0]->next, distributor.getFreeLines()[1].get());
}

TEST(FigBoxDistributorDeathTest, FreeLineWithoutDirection)
{
  FreeLine line;
  EXPECT_DEATH(line.setLine(Line2d({1.0, 1.0}, {0.0, 0.0})), "linien muessen senkrecht oder waagerecht sein");
}

TEST(FigBoxDistributor, NegativeDirectionsAreTurnedRound)
{
  const FreeLine line = makeLine({10.0, 50.0}, {0.0, -40.0}, BoxDistributor::PLUS_X);
  EXPECT_EQ(line.getStart(), BaVec2d<double>(10.0, 10.0));
  EXPECT_EQ(line.getEnd(), BaVec2d<double>(10.0, 50.0));
  EXPECT_TRUE(line.isVertical());
}

TEST(FigBoxDistributor, CorrectBoxPositionClampsToTheLine)
{
  const FreeLine line = makeLine({5.0, 10.0}, {0.0, 40.0}, BoxDistributor::PLUS_X);
  TextBox tall = makeBox({30.0, 0.0}, {4.0, 60.0});
  EXPECT_FALSE(line.correctBoxPosition(tall));
  EXPECT_EQ(tall.getPos(), BaVec2d<double>(5.0, -10.0));
  TextBox fitting = makeBox({30.0, 20.0}, {4.0, 6.0});
  EXPECT_TRUE(line.correctBoxPosition(fitting));
  EXPECT_EQ(fitting.getPos(), BaVec2d<double>(5.0, 20.0));
}

TEST(FigBoxDistributor, BoxesArePushedPastTouchingObstacles)
{
  const FreeLine line = makeLine({0.0, 10.0}, {100.0, 0.0}, BoxDistributor::PLUS_Y);
  TextBox first = makeBox({10.0, 10.0}, {10.0, 5.0});
  TextBox second = makeBox({20.0, 10.0}, {10.0, 5.0});
  const BoxDistributor::BoxList obstacles{&first, &second};
  TextBox box = makeBox({12.0, 10.0}, {5.0, 5.0});
  bool moved = false;
  ASSERT_TRUE(line.findPlaceInDir(obstacles, box, &moved, 1, 1, false));
  EXPECT_TRUE(moved);
  EXPECT_NEAR(box.getPos().x, 30.0 + 1e-12 + 0.1, 1e-12);
  TextBox free = makeBox({50.0, 10.0}, {5.0, 5.0});
  EXPECT_EQ(line.findPlace(obstacles, free, 1), BoxDistributor::PLACE_OK);
  EXPECT_EQ(free.getPos(), BaVec2d<double>(50.0, 10.0));
}

TEST(FigBoxDistributor, RayIntersection)
{
  const FreeLine left = makeLine({1.0, 1.0}, {0.0, 78.0}, BoxDistributor::PLUS_X);
  double squared = 0.0;
  BaVec2d<double> position;
  // From the centre towards an anchor near the left edge: the box goes onto the line at the ray's height.
  EXPECT_TRUE(left.intersects(Line2d({50.0, 40.0}, {-30.0, 0.0}), &squared, &position, 2.0, 1.0));
  EXPECT_NEAR(position.x, 1.0, 1e-12);
  EXPECT_NEAR(position.y, 39.0, 1e-12);
  EXPECT_NEAR(squared, (position - BaVec2d<double>(20.0, 40.0)).lengthSquared(), 1e-9);
  // An anchor within one box width of the line keeps its own position.
  EXPECT_TRUE(left.intersects(Line2d({50.0, 40.0}, {-47.0, 0.0}), &squared, &position, 2.0, 1.0));
  EXPECT_EQ(position, BaVec2d<double>(3.0, 40.0));
  EXPECT_EQ(squared, 0.0);
  // Pointing away from the line: no hit.
  EXPECT_FALSE(left.intersects(Line2d({50.0, 40.0}, {30.0, 0.0}), &squared, &position, 2.0, 1.0));
  EXPECT_EQ(squared, -1.0);
}

TEST_F(FigBoxDistributorTest, SingleBoxGoesToTheNearestLine)
{
  BoxDistributor distributor(100.0, 80.0, 1.0, 0.0);
  auto label = makeLabel({0.0, 0.0}, {10.0, 4.0});
  distributor.addTextBox(label.get(), {90.0, 40.0});
  distributor.distribute(STAGE, {95.0, 40.0});
  ASSERT_EQ(distributor.getFixedBoxes().size(), 1u);
  const TextBox* box = distributor.getFixedBoxes()[0];
  EXPECT_DOUBLE_EQ(box->getPos().x + box->getSizeX(), 99.0); // flush with the right border line
  EXPECT_DOUBLE_EQ(label->getOrigin().x, 94.0);
}

TEST_F(FigBoxDistributorTest, DistributedBoxesDoNotOverlap)
{
  BoxDistributor distributor(100.0, 80.0, 1.0, 0.5);
  std::vector<std::unique_ptr<Rectangle>> labels;
  for (int i = 0; i < 6; ++i)
  {
    labels.push_back(makeLabel({0.0, 0.0}, {12.0, 4.0}));
    distributor.addTextBox(labels.back().get(), {40.0 + 3.0 * i, 35.0 + 2.0 * i});
  }
  distributor.distribute(STAGE);
  const auto& boxes = distributor.getFixedBoxes();
  ASSERT_EQ(boxes.size(), 6u);
  for (std::size_t i = 0; i < boxes.size(); ++i)
  {
    for (std::size_t k = i + 1; k < boxes.size(); ++k)
      EXPECT_FALSE(boxes[i]->getBoundingBox().overlaps(boxes[k]->getBoundingBox())) << i << " " << k;
  }
}

TEST_F(FigBoxDistributorTest, PlaceAtElementPrefersTheUpperLeft)
{
  BoxDistributor distributor(100.0, 80.0, 1.0, 0.0);
  auto label = makeLabel({0.0, 0.0}, {10.0, 4.0});
  distributor.addTextBox(label.get(), {50.0, 40.0});
  distributor.placeAtElement(STAGE);
  const TextBox* box = distributor.getFixedBoxes().back();
  EXPECT_EQ(box->getPos(), BaVec2d<double>(50.0 - 10.0 - 2.0, 40.0 - 4.0 - 1.0));
}

TEST_F(FigBoxDistributorTest, PlaceAtElementAvoidsObstaclesByNeighbourLayout)
{
  struct Case
  {
    BaVec2d<double> neighbourOffset;
    BaVec2d<double> expected; // relative to the anchor (50, 40)
  };
  // Neighbours left and right: above; neighbours above and below: left.
  const Case cases[] = {{{30.0, 0.0}, {-5.0, -5.0}}, {{0.0, 30.0}, {-12.0, -2.0}}};
  for (const Case& item : cases)
  {
    BoxDistributor distributor(100.0, 80.0, 1.0, 0.0);
    const BaVec2d<double> anchor(50.0, 40.0);
    // Covers the upper left place only.
    distributor.addFixedBox(Kyb::Rect({37.0, 34.0}, {41.0, 36.0}));
    auto label = makeLabel({0.0, 0.0}, {10.0, 4.0});
    auto left = makeLabel({0.0, 0.0}, {1.0, 1.0});
    auto right = makeLabel({0.0, 0.0}, {1.0, 1.0});
    distributor.addTextBox(left.get(), anchor - item.neighbourOffset);
    distributor.addTextBox(right.get(), anchor + item.neighbourOffset);
    distributor.addTextBox(label.get(), anchor);
    distributor.placeAtElement(STAGE);
    EXPECT_EQ(label->getOrigin() - BaVec2d<double>(5.0, 2.0), anchor + item.expected);
  }
}

TEST_F(FigBoxDistributorTest, LabelsBringTheirConnectorPoints)
{
  BoxDistributor distributor(300.0, 100.0, 1.0, 0.5);
  Kyb::Fig2::Label unconnected;
  Kyb::Fig2::Label outside;
  outside.setConnectorPoint({500.0, 20.0});
  distributor.addTextBox(&unconnected);
  distributor.addFixedTextBox(&outside);
  EXPECT_EQ(distributor.getTextBoxes()[0]->getPoint(), BaVec2d<double>(0.0, 0.0));
  // Fixed text boxes keep their anchor unclamped and count for the focal point.
  EXPECT_EQ(distributor.getFixedBoxes()[0]->getPoint(), BaVec2d<double>(500.0, 20.0));
  EXPECT_EQ(distributor.calcFocalPoint(), BaVec2d<double>(250.0, 10.0));
}
