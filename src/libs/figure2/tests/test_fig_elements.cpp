#include "fig_area.h"
#include "fig_connector.h"
#include "fig_figure.h"
#include "fig_group.h"
#include "fig_image_label.h"
#include "kyb_param_error.h"
#include "kyb_script_object.h"
#include "recording_painter.h"
#include "test_fig_support.h"
#include "token_identifier.h"
#include "token_value.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace Kyb::Fig2;
using FigTest::makeRectangle;

TEST(FigElement, FactoryMakesRegisteredClassesOnly)
{
  std::unique_ptr<Element> rectangle(Element::create(Element::RECTANGLE));
  ASSERT_TRUE(rectangle);
  EXPECT_EQ(rectangle->getType(), Element::RECTANGLE);
  EXPECT_NE(dynamic_cast<Rectangle*>(rectangle.get()), nullptr);
  EXPECT_EQ(Element::create(15), nullptr);
  EXPECT_EQ(Element::create(std::uint32_t(-1)), nullptr);
  EXPECT_DEATH(Element::create(Element::IMAGE_LABEL), "Image labels cannot be created this way");
}

TEST(FigElement, IdsAndCopies)
{
  Rectangle first;
  Rectangle second;
  EXPECT_EQ(second.getId(), first.getId() + 1);
  FigTest::ConnectingRectangle source;
  Rectangle target;
  source.connect(&target, "7");
  source.setHighlighted(true);
  std::unique_ptr<Element> copied(source.copy());
  EXPECT_NE(copied->getId(), source.getId());
  EXPECT_EQ(copied->getConnectorBegin(), copied->getConnectorEnd());
  EXPECT_EQ(copied->getFigure(), nullptr);
  EXPECT_TRUE(copied->isHighlighted());
}

TEST(FigElement, PointSizedAreaHitsWithinTwo)
{
  std::unique_ptr<Rectangle> tiny(makeRectangle(10, 10, 0.05, 0.05));
  EXPECT_TRUE(tiny->isPointIn({11.5, 10}));
  EXPECT_FALSE(tiny->isPointIn({12, 10}));
}

TEST(FigElement, ScriptNamesAreUniqueInTheFigure)
{
  Figure figure;
  for (int i = 0; i < 5; ++i)
    figure.getRoot()->addChild(new Rectangle);
  std::vector<QString> names;
  for (auto it = figure.getElementBegin(); it != figure.getElementEnd(); ++it)
    names.push_back(it->getScriptName());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  EXPECT_TRUE(names.front().startsWith("rectangle_"));
}

TEST(FigElement, AttributeFilter)
{
  Rectangle rectangle;
  EXPECT_TRUE(rectangle.hasAttributes(ElementAttributes(false)));
  ElementAttributes connectorOnly;
  connectorOnly.setUsed(ElementAttributes::CONNECTOR);
  EXPECT_FALSE(rectangle.hasAttributes(connectorOnly));
  ElementAttributes border;
  border.setUsed(ElementAttributes::BORDER);
  EXPECT_TRUE(rectangle.hasAttributes(border));
  EXPECT_TRUE(border.hasCommonAttributes(ElementAttributes(false)));
}

TEST(FigElement, TokenInterfaceOffersSelectedOnly)
{
  Rectangle rectangle;
  const Kyb::TokenInterface* tokens = rectangle.getScriptObject()->getTokenInterface();
  EXPECT_EQ(tokens->getValue("other", Kyb::IndexIdentifier::NO_INDEX, Kyb::StageIdentifier()).getType(),
            Kyb::Value::UNKNOWN.getType());
  EXPECT_EQ(tokens->getValue("selected", Kyb::IndexIdentifier(1), Kyb::StageIdentifier()).getType(),
            Kyb::Value::INVALID.getType());
}

TEST(FigElement, ParameterTextRoundTripAndTypeCheck)
{
  std::unique_ptr<Rectangle> source(makeRectangle(12.5, 7.25, 4, 2));
  source->setAngle(0.5);
  source->setPivotAlignmentX(Kyb::ALIGN_END);
  QString text = source->getParameterString();
  Rectangle read;
  read.createFromParameterString(text);
  EXPECT_EQ(read.getOrigin(), source->getOrigin());
  EXPECT_EQ(read.getSize(), source->getSize());
  EXPECT_EQ(read.getPivotAlignmentX(), Kyb::ALIGN_END);
  EXPECT_EQ(read.getBorder(), source->getBorder());

  // A type word may not turn a rectangle into an ellipse.
  QString ellipse = QStringLiteral("type='ellipse'");
  EXPECT_THROW(read.createFromParameterString(ellipse), Kyb::ParamError);
  EXPECT_EQ(read.getType(), Element::RECTANGLE);
  QString unknown = QStringLiteral("type='blob'");
  EXPECT_THROW(read.createFromParameterString(unknown), Kyb::ParamError);
}

TEST(FigElement, TextFormStartsWithTheVersionsOfEachLevel)
{
  std::unique_ptr<Rectangle> source(makeRectangle(0.1, 1.0 / 3, 4, 2));
  std::stringstream text;
  source->saveToStream(text);
  EXPECT_EQ(text.str().substr(0, 6), "0 1 5 ");
  Rectangle read;
  read.loadFromStream(text);
  ASSERT_TRUE(text);
  EXPECT_EQ(read.getOrigin(), source->getOrigin());
  EXPECT_EQ(read.getScriptName(), source->getScriptName());
}

TEST(FigArea, OutlinesWithAndWithoutBorder)
{
  std::unique_ptr<Rectangle> rectangle(makeRectangle(10, 10, 4, 2));
  rectangle->setBorder(LineStyle(0.5, LineStyle::FULL, Kyb::Color(0, 0, 0)));
  const std::vector<Kyb::BaVec2d<double>> inner{{8, 9}, {8, 11}, {12, 11}, {12, 9}};
  const std::vector<Kyb::BaVec2d<double>> outer{{7.75, 8.75}, {7.75, 11.25}, {12.25, 11.25}, {12.25, 8.75}};
  EXPECT_EQ(rectangle->computeCoveredPolygon(false).getPoints(), inner);
  EXPECT_EQ(rectangle->computeCoveredPolygon(true).getPoints(), outer);
}

TEST(FigArea, HighlightedBorderIsDrawnInTheHighlightColour)
{
  std::unique_ptr<Rectangle> rectangle(makeRectangle(10, 10, 4, 2));
  rectangle->setBorder(LineStyle(0.1, LineStyle::NONE, Kyb::Color(0, 0, 0)));
  rectangle->setHighlighted(true);
  EXPECT_NEAR(rectangle->computeCoveredPolygon(true).getPoint(0).x, 8 - 0.1, 1e-12);
  Testing::RecordingPainter painter;
  rectangle->draw(nullptr, painter, 0);
  ASSERT_EQ(painter.getCalls().size(), 2u);
  const LineStyle& border = painter.getCalls()[1].line;
  EXPECT_EQ(border.getStyle(), LineStyle::FULL);
  EXPECT_EQ(border.getWidth(), 0.2);
  EXPECT_EQ(border.getColor(), rectangle->getHighlightColor());
}

TEST(FigArea, CornerDragGrowsOrIsRefused)
{
  std::unique_ptr<Rectangle> rectangle(makeRectangle(10, 10, 4, 2));
  EXPECT_TRUE(rectangle->dragPointMove(2, {13, 12}));
  EXPECT_EQ(rectangle->getSize(), Kyb::BaVec2d<double>(5, 3));
  EXPECT_EQ(rectangle->getOrigin(), Kyb::BaVec2d<double>(10.5, 10.5));
  std::unique_ptr<Rectangle> other(makeRectangle(10, 10, 4, 2));
  EXPECT_FALSE(other->dragPointMove(0, {12.5, 11}));
  EXPECT_EQ(other->getSize(), Kyb::BaVec2d<double>(4, 2));
}

TEST(FigArea, AlignmentOriginRoundTripsForAnyAngle)
{
  for (double angle : {0.0, 0.3, -2.0})
  {
    std::unique_ptr<Rectangle> rectangle(makeRectangle(10, 10, 4, 2));
    rectangle->setAngle(angle);
    rectangle->setPivotAlignmentX(Kyb::ALIGN_END);
    rectangle->setPivotAlignmentY(Kyb::ALIGN_BEGIN);
    rectangle->setAlignmentOrigin({3, 4});
    EXPECT_NEAR(rectangle->getAlignmentOrigin().x, 3, 1e-12);
    EXPECT_NEAR(rectangle->getAlignmentOrigin().y, 4, 1e-12);
  }
}

namespace
{
class Content : public AlignedElement
{
public:
  Content() : AlignedElement(LOGO) {}
  Element* copy() const override { return new Content(*this); }
  bool isTokenUsed(const QString&) const override { return false; }
  std::pair<Kyb::BaVec2d<double>, Kyb::BaVec2d<double>> getInnerOriginBounds() const override { return {}; }

protected:
  Kyb::BaVec2d<double> getInnerElementSize() const override { return {200, 100}; }
};
} // namespace

TEST(FigAlignedElement, PanningStopsAtTheContentEdges)
{
  Content content;
  content.setSize({100, 100});
  content.setBorder(LineStyle::null);
  EXPECT_TRUE(content.hasHandle(nullptr));
  content.handleDragStart();
  content.handleMove({-150, 0});
  EXPECT_EQ(content.getInnerOrigin(), Kyb::BaVec2d<double>(100, 0));
  content.handleMove({150, 0});
  EXPECT_EQ(content.getInnerOrigin(), Kyb::BaVec2d<double>(0, 0));
}

TEST(FigGroup, DepthFirstPreOrder)
{
  Group root;
  auto* a = new Rectangle;
  auto* g1 = new Group;
  auto* b = new Rectangle;
  auto* g2 = new Group;
  auto* c = new Rectangle;
  auto* d = new Rectangle;
  root.addChild(a);
  root.addChild(g1);
  g1->addChild(b);
  g1->addChild(g2);
  g1->addChild(c);
  root.addChild(d);
  std::vector<Element*> order;
  for (auto it = root.getElementBegin(); it != root.getElementEnd(); ++it)
    order.push_back(*it);
  EXPECT_EQ(order, (std::vector<Element*>{a, g1, b, g2, c, d}));
  Group empty;
  EXPECT_EQ(empty.getElementBegin(), empty.getElementEnd());
  EXPECT_EQ(empty.getMasterElement(), nullptr);
}

TEST(FigGroup, LayersAndMaster)
{
  Group group;
  auto* a = new Rectangle;
  auto* b = new Rectangle;
  auto* c = new Rectangle;
  group.addChild(a);
  group.addChild(b);
  group.addChild(c);
  group.layerUp(a);
  EXPECT_EQ(std::vector<Element*>(group.getChildBegin(), group.getChildEnd()), (std::vector<Element*>{b, a, c}));
  group.layerTop(a);
  EXPECT_FALSE(group.canLayerUp(a));
  EXPECT_DEATH(group.layerTop(a), "Element layer can't be changed");
  auto* x = new Rectangle;
  group.addChild(x, b);
  EXPECT_EQ(std::vector<Element*>(group.getChildBegin(), group.getChildEnd()), (std::vector<Element*>{b, x, c, a}));
  EXPECT_EQ(group.getMasterElement(), a);
  delete group.removeChild(a);
  EXPECT_EQ(group.getMasterElement(), b);
}

TEST(FigGroup, CloneKeepsInnerConnectionsOnly)
{
  Rectangle outside;
  Group group;
  auto* label = new FigTest::ConnectingRectangle;
  auto* inside = new Rectangle;
  group.addChild(label);
  group.addChild(inside);
  label->connect(inside, "a");
  label->connect(&outside, "b");
  std::unique_ptr<Group> clone(group.clone());
  const Element* clonedLabel = *clone->getChildBegin();
  ASSERT_EQ(clonedLabel->getConnectorEnd() - clonedLabel->getConnectorBegin(), 1);
  EXPECT_EQ((*clonedLabel->getConnectorBegin())->getTargetId(), "a");
  EXPECT_EQ((*clonedLabel->getConnectorBegin())->getTarget(), *(clone->getChildBegin() + 1));
}

TEST(FigGroup, ExternallyManagedChildSurvives)
{
  Rectangle kept;
  kept.setExternallyManaged(true);
  {
    Group group;
    group.addChild(&kept);
  }
  EXPECT_EQ(kept.getParent(), nullptr);
}

TEST(FigConnector, DeletingTheTargetRemovesTheLink)
{
  FigTest::ConnectingRectangle source;
  auto* target = new Rectangle;
  source.connect(target, "7");
  EXPECT_EQ(source.getConnectorTarget(), target);
  delete target;
  EXPECT_EQ(source.getConnectorBegin(), source.getConnectorEnd());
  EXPECT_FALSE(source.isValid());
  EXPECT_DEATH(source.disconnect(nullptr, "7"), "Connector does not exist");
}

TEST(FigLibrary, CloseLibraryDestroysTheLabelCreators)
{
  Kyb::Fig2::InitLibrary();
  new FigTest::TestLabelCreator;
  ASSERT_EQ(ImageLabelCreator::getCreators().count(ImageLabelCreator::POINT), 1u);
  std::unique_ptr<ImageLabel> label(ImageLabelCreator::create(ImageLabelCreator::POINT));
  EXPECT_EQ(label->getType(), Element::IMAGE_LABEL);
  Kyb::Fig2::CloseLibrary();
  EXPECT_TRUE(ImageLabelCreator::getCreators().empty());
  EXPECT_DEATH(ImageLabelCreator::create(ImageLabelCreator::POINT), "No image label creator found");
}

namespace
{
class OldSyntaxRectangle : public Rectangle
{
public:
  using Element::createFromV541ParameterString;
};
} // namespace

TEST(FigElement, OlderParameterSyntax)
{
  OldSyntaxRectangle rectangle;
  QString text = "origin%v2d={5, 6} maximize%b=true pivot_align_x%s=end margin%d=2 border_width%d=0.5";
  rectangle.createFromV541ParameterString(text);
  EXPECT_EQ(rectangle.getOrigin(), Kyb::BaVec2d<double>(5, 6));
  EXPECT_FALSE(rectangle.getMaximize());
  EXPECT_EQ(rectangle.getPivotAlignmentX(), Kyb::ALIGN_END);
  EXPECT_EQ(rectangle.getMargin(), 2.0);
  QString unknown = "pivot_align_y%s=middle";
  EXPECT_THROW(rectangle.createFromV541ParameterString(unknown), Kyb::ParamError);
}
