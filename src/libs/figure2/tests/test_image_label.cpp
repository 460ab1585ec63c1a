#include "fig_connector.h"
#include "fig_figure.h"
#include "fig_image.h"
#include "fig_image_data.h"
#include "fig_image_interface.h"
#include "fig_image_label.h"
#include "image_test_support.h"
#include "stream_test_tools.h"
#include "test_fig_support.h"

#include "image8.h"
#include "kyb_param_error.h"
#include "token_container.h"
#include "token_identifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace Kyb;
using namespace Kyb::Fig2;
using FigTest::TestLabel;
using Testing::FakeImageTokens;
using Testing::RecordingPainter;

namespace
{
class StubImageInterface : public ImageInterface
{
public:
  ImageLabelCreator::Type_t getImageLabelType(const QString&) const override { return ImageLabelCreator::POINT; }
  const Kyb::TokenInterface* getTokenInterface(const QString& id) const override
  {
    return id == "m" ? &measurementTokens : nullptr;
  }
  bool configureImageLabel(ImageLabel*) const override
  {
    ++configured;
    return true;
  }
  bool updateImageElement(ImageLabel*) const override
  {
    ++updated;
    return true;
  }

  Kyb::TokenContainer measurementTokens;
  mutable int configured = 0;
  mutable int updated = 0;
};

TestLabel* addLabel(Group* group, const QString& id)
{
  auto* label = new TestLabel;
  label->setImageElementId(id);
  group->addChild(label);
  return label;
}

Kyb::TokenContainer* containerWith(const QString& name, int value)
{
  auto* container = new Kyb::TokenContainer;
  container->insertToken(Kyb::TokenInfo(Kyb::TokenInfo::TYPE_STRING, name, name), Kyb::Value(value));
  return container;
}

int valueOf(const Kyb::TokenContainer* container, const QString& name)
{
  return container->getValue(name, Kyb::IndexIdentifier::NO_INDEX, Kyb::StageIdentifier::NO_STAGE).getInt();
}

// A label connected to an 100 x 100 image at (50, 50) whose data projects
// object points straight onto pixels.
struct ConnectedLabel
{
  ConnectedLabel()
  {
    image = new Fig2::Image;
    image->setOrigin({50.0, 50.0});
    image->setSize({100.0, 100.0});
    image->setToken("picture");
    auto* data = new ImageData;
    data->setImage(&pixels);
    data->setTransformation(new Testing::PlanarTransformation);
    tokens.setImage("picture", data);
    label = new TestLabel;
    label->setText("text");
    figure.getRoot()->addChild(image);
    figure.getRoot()->addChild(label);
    label->connect(image, QString());
  }

  Image8 pixels{100, 100};
  FakeImageTokens tokens;
  Figure figure;
  Fig2::Image* image;
  TestLabel* label;
  RecordingPainter painter;
};
} // namespace

// ---- image interface -------------------------------------------------------------------

TEST(FigImageInterface, SettingTheSameInterfaceAgainKeepsOneRegistration)
{
  StubImageInterface images;
  Figure figure;
  figure.setImageInterface(&images);
  figure.setImageInterface(&images);
  EXPECT_EQ(figure.getImageInterface(), &images);
  EXPECT_DEATH(images.registerFigureForUpdate(&figure), "Figure already registered");
  figure.setImageInterface(nullptr);
  EXPECT_DEATH(images.unregisterFigureForUpdate(&figure), "Figure not registered");
}

TEST(FigImageInterface, DestroyedInterfaceDetachesFromEveryFigure)
{
  Figure first;
  Figure second;
  {
    StubImageInterface images;
    first.setImageInterface(&images);
    second.setImageInterface(&images);
    // A copy registers with the interface of its source.
    Figure copy(first);
    EXPECT_EQ(copy.getImageInterface(), &images);
  }
  EXPECT_EQ(first.getImageInterface(), nullptr);
  EXPECT_EQ(second.getImageInterface(), nullptr);
}

TEST(FigImageInterface, InterfaceOfAnElementComesFromItsFigure)
{
  StubImageInterface images;
  TestLabel loose;
  EXPECT_EQ(ImageInterface::getInterface(&loose), nullptr);
  Figure figure;
  auto* label = addLabel(figure.getRoot(), "m");
  EXPECT_EQ(ImageInterface::getInterface(label), nullptr);
  figure.setImageInterface(&images);
  EXPECT_EQ(ImageInterface::getInterface(label), &images);
  figure.setImageInterface(nullptr);
}

TEST(FigImageInterface, DeletedMeasurementTakesItsLabelsOutOfEveryFigure)
{
  StubImageInterface images;
  Figure first;
  Figure second;
  first.setImageInterface(&images);
  second.setImageInterface(&images);
  auto* image = new Fig2::Image;
  first.getRoot()->addChild(image);
  auto* nested = new Group;
  first.getRoot()->addChild(nested);
  addLabel(nested, "m1")->connect(image, QString());
  addLabel(first.getRoot(), "m2");
  addLabel(second.getRoot(), "m1");

  EXPECT_FALSE(images.measurementDeleted("unused"));
  EXPECT_TRUE(images.measurementDeleted("m1"));
  EXPECT_EQ(nested->getChildBegin(), nested->getChildEnd());
  // The image no longer holds a link to the deleted label.
  EXPECT_EQ(image->getConnectorBegin(), image->getConnectorEnd());
  std::vector<QString> left;
  for (Figure* figure : {&first, &second})
    for (auto it = figure->getElementBegin(); it != figure->getElementEnd(); ++it)
      if ((*it)->getType() == Element::IMAGE_LABEL)
        left.push_back(static_cast<ImageLabel*>(*it)->getImageElementId());
  EXPECT_EQ(left, std::vector<QString>{"m2"});
  first.setImageInterface(nullptr);
  second.setImageInterface(nullptr);
}

// ---- creators --------------------------------------------------------------------------

TEST(FigImageLabelCreator, TypeIds)
{
  EXPECT_EQ(ImageLabelCreator::parseLabelTypeId("strain_grid"), ImageLabelCreator::STRAIN_GRID);
  EXPECT_EQ(ImageLabelCreator::getLabelTypeId(ImageLabelCreator::STRAIN_GRID), "strain_grid");
  EXPECT_EQ(ImageLabelCreator::parseLabelTypeId("unknown"), ImageLabelCreator::UNKNOWN);
  EXPECT_EQ(ImageLabelCreator::getLabelTypeId(ImageLabelCreator::Type_t(11)), QString());
  EXPECT_THROW(ImageLabelCreator::parseLabelTypeId("Point"), Kyb::ParamError);
}

TEST(FigImageLabelCreator, LibraryRegistersTheImportedDataLabel)
{
  Kyb::Fig2::InitLibrary();
  const auto& creators = ImageLabelCreator::getCreators();
  ASSERT_EQ(creators.count(ImageLabelCreator::IMPORTED_IMAGE_DATA), 1u);
  EXPECT_EQ(creators.at(ImageLabelCreator::IMPORTED_IMAGE_DATA)->getDescription(), "imported image data");
  EXPECT_DEATH(new ImageDataObjectLabelCreator, "Duplicate element creator registered for element type 5");
  std::unique_ptr<ImageLabel> label(ImageLabelCreator::create(ImageLabelCreator::IMPORTED_IMAGE_DATA));
  EXPECT_NE(dynamic_cast<ImageDataObjectLabel*>(label.get()), nullptr);
  Kyb::Fig2::CloseLibrary();
  EXPECT_TRUE(creators.empty());
}

TEST(FigImageLabelCreator, RecordOfATypeWithoutCreatorIsAStreamError)
{
  // A measurement label kind whose library is not loaded.
  const std::string bytes = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(4, 1);
    out.writeUInt(ImageLabelCreator::ANGLE);
    out.endBlock();
  });
  const QString error = Testing::readStreamError(
      bytes, [](IO::InStream& in) { std::unique_ptr<ImageLabel>(ImageLabelCreator::load(in)); });
  EXPECT_EQ(error, "unknown image label type 3");
}

// ---- stored forms ----------------------------------------------------------------------

TEST(FigImageLabel, BlockRoundTripKeepsFieldsAndTokens)
{
  ImageDataObjectLabelCreator creator;
  ImageDataObjectLabel label;
  label.setLabelVisible(false);
  label.setImageElementId(QString::fromUtf8("Punkt \xc3\xa4 1"));
  label.setTokenContainer(containerWith("len", 7));
  label.getImageDataObject()->setDisplayText("object text");
  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { ImageLabelCreator::save(out, &label); });
  std::unique_ptr<ImageLabel> read;
  Testing::readStream(bytes, [&](IO::InStream& in) { read.reset(ImageLabelCreator::load(in)); });
  auto* loaded = dynamic_cast<ImageDataObjectLabel*>(read.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getLabelType(), ImageLabelCreator::IMPORTED_IMAGE_DATA);
  EXPECT_FALSE(loaded->getLabelVisible());
  EXPECT_EQ(loaded->getImageElementId(), label.getImageElementId());
  ASSERT_NE(loaded->getTokenContainer(), nullptr);
  EXPECT_EQ(valueOf(loaded->getTokenContainer(), "len"), 7);
  EXPECT_EQ(loaded->getImageDataObject()->getDisplayText(), "object text");
  EXPECT_TRUE(Testing::everyTruncationFails(
      bytes, 7, [](IO::InStream& in) { std::unique_ptr<ImageLabel>(ImageLabelCreator::load(in)); }));
}

TEST(FigImageLabel, VersionOneBlockRestoresTheElementVisibility)
{
  TestLabel source;
  const QString id = "m7";
  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) {
    source.LabelBase::save(out, 0, 0);
    out.beginBlock(7 + IO::Stream::sizeOf(id), 1);
    out.writeUInt(ImageLabelCreator::POINT);
    out.writeBool(false); // element visibility
    out.writeBool(true);  // label visible
    out.writeBool(false); // no token container
    out.writeString(id);
    out.endBlock();
  });
  TestLabel read;
  Testing::readStream(bytes, [&](IO::InStream& in) { read.load(in, 0, 0); });
  EXPECT_FALSE(read.getVisible());
  EXPECT_TRUE(read.getLabelVisible());
  EXPECT_EQ(read.getImageElementId(), id);
}

TEST(FigImageLabel, TextAndParameterFormsRoundTrip)
{
  TestLabel label;
  label.setLabelVisible(false);
  label.setImageElementId("two words");
  label.setText("shown");
  std::stringstream text;
  label.saveToStream(text);
  EXPECT_EQ(text.str().rfind("1 1 0 ", 0), 0u) << text.str();
  TestLabel fromText;
  fromText.loadFromStream(text);
  EXPECT_FALSE(fromText.getLabelVisible());
  EXPECT_EQ(fromText.getImageElementId(), "two words");
  EXPECT_EQ(fromText.getText(), "shown");

  QString parameters = label.getParameterString();
  TestLabel fromParameters;
  fromParameters.createFromParameterString(parameters);
  EXPECT_FALSE(fromParameters.getLabelVisible());
  EXPECT_EQ(fromParameters.getImageElementId(), "two words");
}

TEST(FigImageLabel, CopyIsUnhighlightedWithItsOwnTokens)
{
  TestLabel label;
  label.setHighlighted(true);
  label.setImageElementId("m");
  label.setTokenContainer(containerWith("a", 1));
  std::unique_ptr<Element> copied(label.copy());
  const auto* copy = static_cast<const TestLabel*>(copied.get());
  EXPECT_FALSE(copy->getHighlighted());
  EXPECT_EQ(copy->getImageElementId(), "m");
  ASSERT_NE(copy->getTokenContainer(), nullptr);
  EXPECT_NE(copy->getTokenContainer(), label.getTokenContainer());
  label.setTokenContainer(nullptr);
  EXPECT_EQ(valueOf(copy->getTokenContainer(), "a"), 1);
}

TEST(FigImageLabel, LegendAndHistogramAreNotSupported)
{
  TestLabel label;
  EXPECT_DEATH(label.getLegendData(nullptr), "Legend data not supported");
  EXPECT_DEATH(label.getHistogramData(0.0, 1.0, nullptr), "Histogram data not supported");
}

// ---- drawing ---------------------------------------------------------------------------

TEST(FigImageLabel, ImageSidePassesComeBeforeTheTextBox)
{
  ConnectedLabel fixture;
  TestLabel& label = *fixture.label;
  label.connectorPoint = ImageLabel::INVALID_CONNECTOR_POINT;
  label.passesNeeded = 2;
  label.drawUnconnected = true;
  EXPECT_FALSE(label.draw(&fixture.tokens, fixture.painter, 0));
  // Only the clipped image side so far: clip, reset.
  EXPECT_EQ(fixture.painter.getCalls().size(), 2u);
  fixture.painter.clear();
  EXPECT_TRUE(label.draw(&fixture.tokens, fixture.painter, 1));
  EXPECT_EQ(label.elementPasses, (std::vector<int>{0, 1}));
  // The text box is drawn in its own first pass.
  EXPECT_GT(fixture.painter.getCalls().size(), 2u);
  fixture.painter.clear();
  EXPECT_TRUE(label.draw(&fixture.tokens, fixture.painter, 2));
  EXPECT_EQ(label.elementPasses, (std::vector<int>{0, 1}));
  EXPECT_TRUE(fixture.painter.getCalls().empty());
  EXPECT_EQ(fixture.tokens.getOpenImages(), 0);
}

TEST(FigImageLabel, WithoutImageDataTheImageSideIsDoneAtOnce)
{
  ConnectedLabel fixture;
  fixture.image->setToken("missing");
  fixture.label->passesNeeded = 3;
  EXPECT_TRUE(fixture.label->drawElement(&fixture.tokens, fixture.painter, 0));
  EXPECT_TRUE(fixture.label->elementPasses.empty());
  EXPECT_FALSE(fixture.label->intersectsImageElement(&fixture.tokens, {50.0, 50.0}));
}

TEST(FigImageLabel, HitTestOfTheImageSideGoesThroughTheConnectedImage)
{
  ConnectedLabel fixture;
  fixture.label->hit = true;
  EXPECT_TRUE(fixture.label->intersectsImageElement(&fixture.tokens, {50.0, 50.0}));
  fixture.label->setVisible(false);
  EXPECT_FALSE(fixture.label->intersectsImageElement(&fixture.tokens, {50.0, 50.0}));
  EXPECT_EQ(fixture.tokens.getOpenImages(), 0);
}

TEST(FigImageLabel, WhenTheTextBoxIsDrawn)
{
  struct Case
  {
    const char* name;
    bool connected;
    bool invalidConnectorPoint;
    bool labelVisible;
    bool drawn;
  };
  const Case cases[] = {
      {"no connectors", false, false, true, true},
      {"connector point marks no point", true, true, true, true},
      {"hidden label", false, false, false, false},
  };
  for (const Case& c : cases)
  {
    ConnectedLabel fixture;
    TestLabel& label = *fixture.label;
    if (!c.connected)
      label.disconnect(fixture.image, QString());
    if (c.invalidConnectorPoint)
      label.connectorPoint = ImageLabel::INVALID_CONNECTOR_POINT;
    label.setLabelVisible(c.labelVisible);
    EXPECT_EQ(label.isLabelDrawn(&fixture.tokens), c.drawn) << c.name;
  }
}

// ---- figure hooks ----------------------------------------------------------------------

TEST(FigImageLabel, RenderingOrderPutsLabelsBehindTheirImageByPriority)
{
  ConnectedLabel fixture;
  TestLabel* low = fixture.label;
  low->priority = 100;
  auto* high = addLabel(fixture.figure.getRoot(), "high");
  high->priority = 900;
  high->connect(fixture.image, QString());
  auto* equal = addLabel(fixture.figure.getRoot(), "equal");
  equal->priority = 900;
  equal->connect(fixture.image, QString());
  auto* rectangle = FigTest::makeRectangle(0, 0, 10, 10);
  fixture.figure.getRoot()->addChild(rectangle);
  auto* hidden = FigTest::makeRectangle(0, 0, 10, 10);
  hidden->setVisible(false);
  fixture.figure.getRoot()->addChild(hidden);

  std::vector<const Element*> order{rectangle};
  fixture.figure.computeRenderingOrder(&order);
  EXPECT_EQ(order, (std::vector<const Element*>{fixture.image, high, equal, low, rectangle}));
}

TEST(FigImageLabel, HitTestSkipsLabelsWithoutTextBox)
{
  ConnectedLabel fixture;
  fixture.figure.setTokenInterface(&fixture.tokens);
  TestLabel& label = *fixture.label;
  label.connectorPoint = ImageLabel::INVALID_CONNECTOR_POINT;
  label.setOrigin({200.0, 200.0});
  label.setSize({20.0, 10.0});
  Kyb::Polygon2d dirty(true);
  label.update(Kyb::StageIdentifier(), &fixture.tokens, &dirty);
  Kyb::BaVec2d<double> inside{0.0, 0.0};
  const Kyb::Polygon2d covered = label.computeCoveredPolygon(false);
  const auto& corners = covered.getPoints();
  for (const auto& corner : corners)
    inside = inside + corner * (1.0 / double(corners.size()));
  ASSERT_EQ(fixture.figure.getElementAt(inside), &label);
  label.setLabelVisible(false);
  EXPECT_EQ(fixture.figure.getElementAt(inside), nullptr);
}

TEST(FigImageLabel, InvalidConnectedLabelInvalidatesTheImageData)
{
  ConnectedLabel fixture;
  const Kyb::StageIdentifier stage;
  Kyb::Polygon2d dirty(true);
  fixture.image->update(stage, &fixture.tokens, &dirty);
  fixture.label->update(stage, &fixture.tokens, &dirty);
  ASSERT_TRUE(fixture.label->isValid());
  ASSERT_TRUE(fixture.image->isDataValid(stage, &fixture.tokens));
  fixture.label->invalidate();
  EXPECT_FALSE(fixture.image->isDataValid(stage, &fixture.tokens));
  fixture.label->setVisible(false);
  EXPECT_TRUE(fixture.image->isDataValid(stage, &fixture.tokens));
}

TEST(FigImageLabel, ConnectorRunsFromTheBoxEdgeToTheProjectedPoint)
{
  ConnectedLabel fixture;
  TestLabel& label = *fixture.label;
  label.setOrigin({200.0, 50.0});
  label.setSize({20.0, 10.0});
  label.connectorPoint = {10.0, 20.0, 0.0};
  Kyb::Polygon2d dirty(true);
  fixture.image->update(Kyb::StageIdentifier(), &fixture.tokens, &dirty);
  label.update(Kyb::StageIdentifier(), &fixture.tokens, &dirty);
  const Connector* connector = *label.getConnectorBegin();
  Kyb::BaVec2d<double> start;
  Kyb::BaVec2d<double> end;
  ASSERT_TRUE(label.computeConnectorPoints(connector, &fixture.tokens, &start, &end));
  const Kyb::BaVec2d<double> expected = fixture.image->getFigurePoint({10.0, 20.0});
  EXPECT_NEAR(end.x, expected.x, 1e-9);
  EXPECT_NEAR(end.y, expected.y, 1e-9);
  // The start lies on the label's box, on the way to the image point.
  EXPECT_LT(start.x, 200.0);
  EXPECT_GT(start.x, expected.x);
  EXPECT_FALSE(label.getDragPolygon().isInPolygon({start.x - 0.01, start.y}));
  // The redraw area of the label covers the image it draws into.
  EXPECT_TRUE(label.getUpdatePolygon().isInPolygon({5.0, 5.0}));

  label.connectorPoint = ImageLabel::INVALID_POINT;
  EXPECT_FALSE(label.computeConnectorPoints(connector, &fixture.tokens, &start, &end));
  EXPECT_EQ(fixture.tokens.getOpenImages(), 0);
}

TEST(FigImageLabel, TokensComeFromTheLabelThenFromTheApplication)
{
  ConnectedLabel fixture;
  StubImageInterface images;
  images.measurementTokens.insertToken(Kyb::TokenInfo(Kyb::TokenInfo::TYPE_STRING, "len", "len"), Kyb::Value(3));
  fixture.figure.setImageInterface(&images);
  TestLabel& label = *fixture.label;
  label.setImageElementId("m");
  label.setText("$len$");
  label.setLinkTo3D(true);
  Kyb::Polygon2d dirty(true);
  label.update(Kyb::StageIdentifier(), &fixture.tokens, &dirty);
  EXPECT_EQ(label.getResolvedText(), "3");
  EXPECT_EQ(images.configured, 1);
  EXPECT_EQ(images.updated, 1);

  // Frozen values of the label win over the application's.
  label.setTokenContainer(containerWith("len", 7));
  label.invalidate();
  label.update(Kyb::StageIdentifier(), &fixture.tokens, &dirty);
  EXPECT_EQ(label.getResolvedText(), "7");
  fixture.figure.setImageInterface(nullptr);
}
