#include "fig_figure.h"
#include "fig_image.h"
#include "fig_image_data.h"
#include "fig_image_data_points.h"
#include "fig_label.h"
#include "fig_translation_interface.h"
#include "image_test_support.h"
#include "stream_test_tools.h"

#include "image8.h"
#include "kyb_parse_parameter.h"
#include "token_identifier.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Kyb;
using namespace Kyb::Fig2;
using Testing::FakeImageTokens;
using Testing::RecordingPainter;

namespace
{
// An image element of 100 x 100 at (50, 50) showing "picture", an 800 x 600
// pixel image.
struct ImageFixture
{
  ImageFixture()
  {
    element.setOrigin({50.0, 50.0});
    element.setSize({100.0, 100.0});
    element.setToken("picture");
    auto* data = new ImageData;
    data->setImage(&pixels);
    tokens.setImage("picture", data);
    tokens.setModifiedCounter("picture", 3);
  }

  ImageData& data()
  {
    auto& held = const_cast<ImageData&>(*tokens.getImage("picture"));
    tokens.releaseImage("picture");
    return held;
  }

  std::vector<RecordingPainter::Call> draw(Painter::Mode_t mode, int* passes)
  {
    painter.setMode(mode);
    painter.clear();
    int pass = 0;
    while (!element.draw(&tokens, painter, pass))
      ++pass;
    *passes = pass + 1;
    return painter.getCalls();
  }

  Image8 pixels{800, 600};
  FakeImageTokens tokens;
  Fig2::Image element;
  RecordingPainter painter;
};

// An object whose point set needs `steps` draw steps.
ImageDataObject* objectWithSteps(const QString& id, unsigned int steps)
{
  auto* points = new ImageDataPoints;
  for (unsigned int i = 0; i < (steps - 1) * ImageDataPoints::VECTORS_PER_DRAW_STEP + 1; ++i)
    points->addPoint(int(i), {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, 1.0, true, 0);
  auto* object = new ImageDataObject(id);
  object->addElement(points);
  return object;
}

std::size_t count(const std::vector<RecordingPainter::Call>& calls, const char* name)
{
  return std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.name == name; });
}
} // namespace

TEST(FigureImage, AutoScaleFitsThePictureAndAligns)
{
  ImageFixture fixture;
  fixture.element.computeDynamicData(StageIdentifier::NO_STAGE, &fixture.tokens);
  EXPECT_EQ(fixture.tokens.getOpenImages(), 0);
  EXPECT_DOUBLE_EQ(fixture.element.getScaling(), 0.125);
  EXPECT_EQ(fixture.element.getInnerOrigin(), BaVec2d<double>(0.0, 0.0));
  EXPECT_EQ(fixture.element.computeImageDrawingSize(), BaVec2d<double>(100.0, 75.0));
  EXPECT_EQ(fixture.element.computeImageDrawingOrigin(), BaVec2d<double>(0.0, 12.5));
  for (const BaVec2d<double> q : {BaVec2d<double>(3.0, -7.0), BaVec2d<double>(55.5, 12.25)})
  {
    const BaVec2d<double> back = fixture.element.getFigurePoint(fixture.element.getImagePoint(q));
    EXPECT_NEAR(back.x, q.x, 1e-12);
    EXPECT_NEAR(back.y, q.y, 1e-12);
  }
  EXPECT_TRUE(fixture.element.isDataValid(StageIdentifier::NO_STAGE, &fixture.tokens));
  fixture.tokens.setModifiedCounter("picture", 4);
  EXPECT_FALSE(fixture.element.isDataValid(StageIdentifier::NO_STAGE, &fixture.tokens));
  EXPECT_EQ(fixture.tokens.getOpenImages(), 0);
}

TEST(FigureImage, ScalingWithoutPicture)
{
  ImageFixture fixture;
  fixture.element.setScaling(0.3);
  fixture.element.setToken("nothing");
  fixture.element.computeDynamicData(StageIdentifier::NO_STAGE, &fixture.tokens);
  EXPECT_EQ(fixture.element.getScaling(), 1.0);

  Image8 empty;
  ImageFixture emptyFixture;
  emptyFixture.data().setImage(&empty);
  emptyFixture.element.setScaling(0.3);
  emptyFixture.element.computeDynamicData(StageIdentifier::NO_STAGE, &emptyFixture.tokens);
  EXPECT_EQ(emptyFixture.element.getScaling(), 0.3);
}

TEST(FigureImage, InnerOriginIsClampedToThePicture)
{
  ImageFixture fixture;
  fixture.element.setAutoScale(false);
  fixture.element.setScaling(0.25); // 200 x 150 on the page
  fixture.element.setInnerOrigin({500.0, 20.0});
  fixture.element.computeDynamicData(StageIdentifier::NO_STAGE, &fixture.tokens);
  EXPECT_EQ(fixture.element.getInnerOrigin(), BaVec2d<double>(100.0, 20.0));
  const auto bounds = fixture.element.getInnerOriginBounds();
  EXPECT_EQ(bounds.first, BaVec2d<double>(0.0, 100.0));
  EXPECT_EQ(bounds.second, BaVec2d<double>(0.0, 50.0));
  fixture.element.setScaling(0.1); // 80 x 60: smaller than the frame
  fixture.element.computeDynamicData(StageIdentifier::NO_STAGE, &fixture.tokens);
  EXPECT_EQ(fixture.element.getInnerOrigin(), BaVec2d<double>(0.0, 0.0));
}

TEST(FigureImage, DraggingTheFirstCornerPansTheInnerOrigin)
{
  ImageFixture fixture;
  fixture.element.setAutoScale(false);
  fixture.element.setScaling(1.0);
  fixture.element.setInnerOrigin({10.0, 10.0});
  fixture.element.computeDynamicData(StageIdentifier::NO_STAGE, &fixture.tokens);
  const BaVec2d<double> corner = fixture.element.getDragPolygon().getPoint(0);
  ASSERT_TRUE(fixture.element.dragPointMove(0, corner + BaVec2d<double>(5.0, 5.0)));
  EXPECT_EQ(fixture.element.getInnerOrigin(), BaVec2d<double>(15.0, 15.0));
}

TEST(FigureImage, OverlayModeWords)
{
  EXPECT_TRUE(ImageBase::getOverlayModeParameter(3).isEmpty());
  Fig2::Image image;
  QString parameters = Parse::createList(ImageBase::PARAM_OVERLAY_MODE, 2, {"both", "image", "overlay"});
  image.createFromParameterString(parameters);
  EXPECT_EQ(image.getOverlayMode(), ImageBase::OVERLAY_ONLY);
}

TEST(FigureImage, VisualisationLookupFallsBackToTheDefaultEntry)
{
  Fig2::Image image;
  EXPECT_FALSE(image.getVisualisation("a").isNull());
  ImageDataVisualisation fallback(false);
  fallback.setMode(ImageDataVisualisation::MODE_Z);
  image.setVisualisation("", fallback);
  EXPECT_EQ(image.getVisualisation("a").getMode(), ImageDataVisualisation::MODE_Z);
}

TEST(FigureImage, BlockRoundTripAndCopy)
{
  Fig2::Image image;
  image.setToken("picture");
  image.setOverlayMode(ImageBase::OVERLAY_IMAGE);
  image.setImageBackgroundColor(Color(1, 2, 3));
  image.setUseImageBackgroundColor(true);
  ImageDataVisualisation visualisation(false);
  visualisation.setMode(ImageDataVisualisation::MODE_XY);
  image.setVisualisation("obj", visualisation);
  CoordinateSystem system;
  system.setVisible(true);
  image.setCoordinateSystem(system);

  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { image.save(out, -1, -1); });
  std::unique_ptr<Element> loaded(Element::create(Element::IMAGE));
  ASSERT_NE(dynamic_cast<Fig2::Image*>(loaded.get()), nullptr);
  Testing::readStream(bytes, [&](IO::InStream& in) { loaded->load(in, -1, -1); });
  auto& loadedImage = static_cast<Fig2::Image&>(*loaded);
  EXPECT_EQ(loadedImage.getToken(), "picture");
  EXPECT_EQ(loadedImage.getOverlayMode(), ImageBase::OVERLAY_IMAGE);
  EXPECT_EQ(loadedImage.getImageBackgroundColor(), Color(1, 2, 3));
  EXPECT_TRUE(loadedImage.getUseImageBackgroundColor());
  EXPECT_EQ(loadedImage.getVisualisation("obj").getMode(), ImageDataVisualisation::MODE_XY);
  EXPECT_TRUE(loadedImage.getCoordinateSystem().isVisible());
  EXPECT_EQ(Testing::writeStream([&](IO::OutStream& out) { loadedImage.save(out, -1, -1); }), bytes);

  const Fig2::Image copy(image);
  EXPECT_EQ(copy.getVisualisation("obj").getMode(), ImageDataVisualisation::MODE_XY);
  EXPECT_EQ(copy.getToken(), "picture");
}

TEST(FigureImage, TextFormRoundTrip)
{
  Fig2::Image image;
  image.setOverlayMode(ImageBase::OVERLAY_ONLY);
  ImageDataVisualisation visualisation(false);
  visualisation.setPointMask(5);
  image.setVisualisation("with blank", visualisation);
  std::ostringstream out;
  image.saveToStream(out);
  EXPECT_EQ(out.str().rfind("0 2 2 ", 0), 0u) << out.str();
  Fig2::Image read;
  std::istringstream in(out.str());
  read.loadFromStream(in);
  EXPECT_EQ(read.getOverlayMode(), ImageBase::OVERLAY_ONLY);
  EXPECT_EQ(read.getVisualisation("with blank").getPointMask(), 5);

  std::istringstream wrong("1 " + out.str().substr(2));
  EXPECT_THROW(Fig2::Image().loadFromStream(wrong), IO::StreamException);
}

TEST(FigureImage, MissingTokenAndDataDrawFrames)
{
  Fig2::Image image;
  image.setSize({20.0, 10.0});
  RecordingPainter painter;
  FakeImageTokens tokens;
  EXPECT_TRUE(image.draw(&tokens, painter, 0));
  ASSERT_EQ(count(painter.getCalls(), "drawText"), 1u);
  const auto text = std::find_if(painter.getCalls().begin(), painter.getCalls().end(),
                                 [](const auto& call) { return call.name == "drawText"; });
  EXPECT_EQ(text->text, "image token not set");

  painter.clear();
  image.setToken("absent");
  EXPECT_TRUE(image.draw(&tokens, painter, 0));
  EXPECT_TRUE(std::any_of(painter.getCalls().begin(), painter.getCalls().end(), [](const auto& call) {
    return call.text.startsWith("placeholder for image from source: ");
  }));
}

TEST(FigureImage, PicturelessDataStillDrawsItsObjectsInPrintMode)
{
  ImageFixture fixture;
  fixture.data().setImage(nullptr);
  fixture.data().addObject(objectWithSteps("a", 1));
  fixture.data().setTransformation(new Testing::PlanarTransformation);
  fixture.element.computeDynamicData(StageIdentifier::NO_STAGE, &fixture.tokens);
  int passes = 0;
  const auto calls = fixture.draw(Painter::MODE_PRINT, &passes);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(count(calls, "drawImage"), 0u);
  EXPECT_GT(count(calls, "drawEllipse"), 0u);
  EXPECT_TRUE(
      std::any_of(calls.begin(), calls.end(), [](const auto& call) { return call.text == "image not available"; }));
}

TEST(FigureImage, PassWiseDrawingSpreadsTheObjectSteps)
{
  ImageFixture fixture;
  fixture.data().addObject(objectWithSteps("b", 2));
  fixture.data().addObject(objectWithSteps("c", 1));
  fixture.data().addObject(objectWithSteps("d", 3));
  fixture.data().setTransformation(new Testing::PlanarTransformation);
  fixture.element.computeDynamicData(StageIdentifier::NO_STAGE, &fixture.tokens);
  int passes = 0;
  const auto screen = fixture.draw(Painter::MODE_SCREEN, &passes);
  EXPECT_EQ(passes, 8);
  EXPECT_EQ(count(screen, "drawImage"), 1u);
  const auto print = fixture.draw(Painter::MODE_PRINT, &passes);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(count(print, "drawEllipse"), count(screen, "drawEllipse"));
  EXPECT_EQ(fixture.tokens.getOpenImages(), 0);

  const auto image =
      std::find_if(print.begin(), print.end(), [](const auto& call) { return call.name == "drawImage"; });
  EXPECT_EQ(image->text, "picture//3/both");
  EXPECT_DOUBLE_EQ(image->value, 0.125);
}

TEST(FigureImage, WithoutObjectsThePictureCompletesInPassZero)
{
  ImageFixture fixture;
  fixture.element.computeDynamicData(StageIdentifier::NO_STAGE, &fixture.tokens);
  int passes = 0;
  fixture.draw(Painter::MODE_SCREEN, &passes);
  EXPECT_EQ(passes, 1);
}

TEST(FigureImage, NewerFirstBlockIsWrapped)
{
  const Fig2::Image image;
  const std::string tooNew = Testing::writeStream([&](IO::OutStream& out) {
    image.AlignedElement::save(out, -1, -1);
    out.beginBlock(9, 11);
    out.writeUInt(0);
    out.writeColor(Color(0, 0, 0));
    out.writeBool(false);
    out.endBlock();
  });
  Fig2::Image read;
  EXPECT_EQ(Testing::readStreamError(tooNew, [&](IO::InStream& in) { read.load(in, -1, -1); }),
            "cannot load figure image: wrong block version");
}

TEST(FigureImage, LabelConnectorsThatTouchTheImage)
{
  Figure figure;
  auto* image = new Fig2::Image;
  image->setOrigin({50.0, 50.0});
  image->setSize({40.0, 20.0}); // covers (30, 40) to (70, 60)
  figure.getRoot()->addChild(image);
  const auto addLabel = [&](BaVec2d<double> origin, BaVec2d<double> connectorPoint) {
    auto* label = new Label;
    label->setOrigin(origin);
    label->setSize({4.0, 2.0});
    if (connectorPoint.x >= 0.0)
      label->setConnectorPoint(connectorPoint);
    figure.getRoot()->addChild(label);
    return label;
  };
  addLabel({50.0, 50.0}, {5.0, 5.0});    // anchored inside the image
  addLabel({10.0, 10.0}, {10.0, 100.0}); // passes beside it
  addLabel({10.0, 50.0}, {100.0, 50.0}); // crosses it
  addLabel({60.0, 50.0}, {-1.0, -1.0});  // no connector point
  figure.update(StageIdentifier::NO_STAGE, true);

  std::vector<const Label*> labels;
  ImageBase::collectLabelsWithConnectors(&figure, &labels);
  ASSERT_EQ(labels.size(), 3u);
  RecordingPainter painter;
  EXPECT_TRUE(ImageBase::drawLabelConnectors(painter, image, labels));
  EXPECT_TRUE(ImageBase::drawLabelConnectors(painter, image, {labels[0]}));
  EXPECT_FALSE(ImageBase::drawLabelConnectors(painter, image, {labels[1]}));
  EXPECT_TRUE(ImageBase::drawLabelConnectors(painter, image, {labels[2]}));
}
