#include "fig_connector.h"
#include "fig_figure.h"
#include "fig_token_interface.h"
#include "io_istream.h"
#include "kyb_error.h"
#include "recording_painter.h"
#include "test_fig_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <fstream>
#include <memory>
#include <sstream>

using namespace Kyb::Fig2;
using FigTest::makeRectangle;

namespace
{
struct RecordingInvalidator : Invalidator
{};

std::string readBytes(const QString& path)
{
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const QString& path, const std::string& bytes)
{
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << bytes;
}
} // namespace

TEST(FigFigure, NewFigureDrawsOnlyItsBackgroundWithoutTokens)
{
  Figure figure;
  EXPECT_EQ(figure.getSize(), Kyb::BaVec2d<double>(210, 297));
  EXPECT_TRUE(figure.getBackground().getFilled());
  figure.getRoot()->addChild(makeRectangle(10, 10, 4, 2));
  Testing::RecordingPainter painter;
  figure.draw(painter);
  ASSERT_EQ(painter.getCalls().size(), 1u);
  EXPECT_EQ(painter.getCalls()[0].points.at(2), Kyb::BaVec2d<double>(210, 297));
}

TEST(FigFigure, UpdateReportsChangedAreas)
{
  Figure figure;
  RecordingInvalidator invalidator;
  figure.registerInvalidator(&invalidator);
  EXPECT_DEATH(figure.registerInvalidator(&invalidator), "Invalidator already registered");
  EXPECT_FALSE(figure.update(Kyb::StageIdentifier(), false));

  EmptyFigureTokenInterface tokens;
  figure.setTokenInterface(&tokens);
  Rectangle* rectangle = makeRectangle(10, 10, 4, 2);
  figure.getRoot()->addChild(rectangle);
  EXPECT_TRUE(figure.update(Kyb::StageIdentifier(), false));
  EXPECT_EQ(invalidator.getInvalidArea().getNumberOfPoints(), 4u);
  invalidator.reset();
  EXPECT_FALSE(figure.update(Kyb::StageIdentifier(), false));
  EXPECT_EQ(invalidator.getInvalidArea().getNumberOfPoints(), 0u);

  figure.invalidate();
  EXPECT_TRUE(figure.update(Kyb::StageIdentifier(), false));
  EXPECT_EQ(invalidator.getInvalidArea().getPoint(2), Kyb::BaVec2d<double>(210, 297));
  figure.unregisterInvalidator(&invalidator);
  figure.unregisterInvalidator(&invalidator);
}

TEST(FigFigure, ConnectedElementsAreRecomputedTogether)
{
  Figure figure;
  EmptyFigureTokenInterface tokens;
  figure.setTokenInterface(&tokens);
  auto* a = new FigTest::ConnectingRectangle;
  Rectangle* b = makeRectangle(50, 50, 4, 2);
  figure.getRoot()->addChild(a);
  figure.getRoot()->addChild(b);
  a->connect(b, "");
  figure.update(Kyb::StageIdentifier(), false);
  b->setHighlighted(true);
  ASSERT_TRUE(a->isValid());
  figure.update(Kyb::StageIdentifier(), false);
  EXPECT_TRUE(a->isValid());
  EXPECT_TRUE(b->isValid());
}

TEST(FigFigure, SelectionClimbsToTheTopLevelAncestor)
{
  Figure figure;
  auto* group = new Group;
  Rectangle* inner = makeRectangle(10, 10, 4, 2);
  group->addChild(inner);
  figure.getRoot()->addChild(group);
  figure.selectElement(inner, true);
  EXPECT_TRUE(group->isSelected());
  EXPECT_EQ(figure.getSelectedElements(), std::vector<Element*>{group});
}

TEST(FigFigure, RemoveEmptyGroupsRemovesNestedOnes)
{
  Figure figure;
  auto* g1 = new Group;
  g1->addChild(new Group);
  figure.getRoot()->addChild(g1);
  EXPECT_TRUE(figure.removeEmptyGroups());
  EXPECT_FALSE(figure.getRoot()->hasChildren());
  EXPECT_FALSE(figure.removeEmptyGroups());
}

TEST(FigFigure, TopmostVisibleElementIsHit)
{
  Figure figure;
  EmptyFigureTokenInterface tokens;
  figure.setTokenInterface(&tokens);
  Rectangle* bottom = makeRectangle(10, 10, 4, 4);
  Rectangle* top = makeRectangle(10, 10, 4, 4);
  figure.getRoot()->addChild(bottom);
  figure.getRoot()->addChild(top);
  figure.update(Kyb::StageIdentifier(), true);
  EXPECT_EQ(figure.getElementAt({10, 10}), top);
  top->setVisible(false);
  EXPECT_EQ(figure.getElementAt({10, 10}), bottom);
}

TEST(FigFigure, DumpPrefixesNestedElements)
{
  Figure figure;
  auto* group = new Group;
  group->addChild(makeRectangle(1, 1, 1, 1));
  figure.getRoot()->addChild(group);
  const QStringList lines = figure.toString().split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_FALSE(lines[0].startsWith('|'));
  EXPECT_TRUE(lines[1].startsWith("|---"));
  EXPECT_TRUE(lines[2].startsWith("|-------"));
}

TEST(FigFile, EmptyFigureRoundTripWithExactBlocks)
{
  const QString path = FigTest::temporaryPath("empty.fig");
  Figure figure;
  Kyb::ErrorLog log;
  ASSERT_TRUE(Figure::saveFigure(path, &figure, log));
  const std::string bytes = readBytes(path);
  EXPECT_TRUE(Figure::canOpenFile(std::vector<char>(bytes.begin(), bytes.end())));

  Kyb::IO::InStream in(path);
  std::vector<std::uint32_t> sizes;
  for (int i = 0; i < 7; ++i)
  {
    in.openBlock();
    sizes.push_back(in.getBlockSize());
    in.skipBlock();
  }
  const QString name = figure.getRoot()->getScriptName();
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{16, 5, 85 + Kyb::IO::Stream::sizeOf(name), 20, 5, 30, 9}));

  std::unique_ptr<Figure> read(Figure::loadFigure(path, log));
  ASSERT_TRUE(read) << log.getLog().toStdString();
  EXPECT_EQ(read->getSize(), Kyb::BaVec2d<double>(210, 297));
  EXPECT_FALSE(read->getRoot()->hasChildren());
}

TEST(FigFile, ElementsGroupsAndFreshIds)
{
  const QString path = FigTest::temporaryPath("tree.fig");
  Figure figure;
  figure.setSize({100, 50});
  auto* group = new Group;
  Rectangle* inner = makeRectangle(1, 2, 3, 4);
  group->addChild(inner);
  group->addChild(new Ellipse);
  group->setMasterElement(*(group->getChildBegin() + 1));
  figure.getRoot()->addChild(group);
  Kyb::ErrorLog log;
  ASSERT_TRUE(Figure::saveFigure(path, &figure, log));
  std::unique_ptr<Figure> read(Figure::loadFigure(path, log));
  ASSERT_TRUE(read) << log.getLog().toStdString();
  EXPECT_EQ(read->getSize(), Kyb::BaVec2d<double>(100, 50));
  EXPECT_EQ(read->toString(), figure.toString());
  auto* readGroup = static_cast<Group*>(*read->getRoot()->getChildBegin());
  EXPECT_EQ(readGroup->getMasterElement()->getType(), Element::ELLIPSE);
  EXPECT_NE((*readGroup->getChildBegin())->getId(), inner->getId());
  EXPECT_EQ((*readGroup->getChildBegin())->getFigure(), read.get());
}

TEST(FigFile, UnacceptableOrDanglingConnectorsRefuseTheFile)
{
  // A rectangle cannot be the source of a link: such a file is refused. The
  // second figure links to an element outside the file: the id dangles.
  for (bool outside : {false, true})
  {
    SCOPED_TRACE(outside);
    const QString path = FigTest::temporaryPath("links.fig");
    Figure figure;
    auto* source = new FigTest::ConnectingRectangle;
    Rectangle stray;
    figure.getRoot()->addChild(source);
    Rectangle* target = outside ? &stray : makeRectangle(5, 5, 1, 1);
    if (!outside)
      figure.getRoot()->addChild(target);
    source->connect(target, "x");
    Kyb::ErrorLog log;
    ASSERT_TRUE(Figure::saveFigure(path, &figure, log));
    std::unique_ptr<Figure> read(Figure::loadFigure(path, log));
    EXPECT_FALSE(read);
    EXPECT_TRUE(log.getLog().contains("dangling connector, report corrupted"));
    source->disconnect(target, "x");
  }
}

TEST(FigFile, DamagedFilesNeverCrash)
{
  const QString path = FigTest::temporaryPath("damaged.fig");
  Figure figure;
  auto* group = new Group;
  group->addChild(makeRectangle(1, 2, 3, 4));
  figure.getRoot()->addChild(group);
  figure.getRoot()->addChild(new Ellipse);
  Kyb::ErrorLog log;
  ASSERT_TRUE(Figure::saveFigure(path, &figure, log));
  const std::string bytes = readBytes(path);
  for (std::size_t length = 0; length < bytes.size(); length += 7)
  {
    writeBytes(path, bytes.substr(0, length));
    Kyb::ErrorLog damaged;
    std::unique_ptr<Figure> read(Figure::loadFigure(path, damaged));
    EXPECT_FALSE(read);
    EXPECT_TRUE(damaged.isLog());
  }
}

TEST(FigFile, SaveToAnImpossiblePathFails)
{
  Figure figure;
  Kyb::ErrorLog log;
  EXPECT_FALSE(Figure::saveFigure("/nonexistent-dir/x.fig", &figure, log));
  EXPECT_TRUE(log.isLog());
}

TEST(FigFile, ImageLabelsTravelThroughTheirCreators)
{
  const QString path = FigTest::temporaryPath("labels.fig");
  new FigTest::TestLabelCreator;
  Figure figure;
  auto* label = new FigTest::TestLabel;
  label->setText("point");
  figure.getRoot()->addChild(label);
  Kyb::ErrorLog log;
  ASSERT_TRUE(Figure::saveFigure(path, &figure, log));
  std::unique_ptr<Figure> read(Figure::loadFigure(path, log));
  ASSERT_TRUE(read) << log.getLog().toStdString();
  const auto* loaded = dynamic_cast<const FigTest::TestLabel*>(*read->getRoot()->getChildBegin());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getText(), "point");

  // Without a creator for the stored label type the file is refused, not the process ended.
  Kyb::Fig2::CloseLibrary();
  Kyb::ErrorLog refused;
  EXPECT_FALSE(std::unique_ptr<Figure>(Figure::loadFigure(path, refused)));
  EXPECT_TRUE(refused.isLog());
}
