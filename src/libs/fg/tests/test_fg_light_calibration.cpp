#include "fg_light_calibration.h"

#include "ellipse_parameter.h"
#include "fg_bytes.h"
#include "fg_sensor_test_support.h"
#include "image8.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Kyb;
using namespace FGTest;

namespace
{
Ellipse markAt(double x, double y)
{
  return Ellipse(BaPoint2d<double>(x, y), 2.0, 2.0);
}

TEST(LightCalibration, MovementIsTheSmallestMedianOfMatchedMarks)
{
  struct Case
  {
    std::vector<std::vector<Ellipse>> a;
    std::vector<std::vector<Ellipse>> b;
    double movement;
  };
  const std::vector<Ellipse> three{markAt(10, 10), markAt(50, 10), markAt(90, 10)};
  for (const Case& item : {
           // Two marks per image are too few.
           Case{{{markAt(10, 10), markAt(50, 10)}}, {{markAt(11, 10), markAt(51, 10)}}, -1.0},
           // Marks more than 10 pixels apart are never matched.
           Case{{three}, {{markAt(21, 10), markAt(61, 10), markAt(101, 10)}}, -1.0},
           Case{{three}, {{markAt(11, 10), markAt(52, 10), markAt(93, 10), markAt(10, 60)}}, 2.0},
           // The median of the second image is smaller.
           Case{{three, three},
                {{markAt(14, 10), markAt(54, 10), markAt(94, 10)}, {markAt(10, 10.5), markAt(50, 11), markAt(90, 10)}},
                0.5},
       })
    EXPECT_EQ(FG::computeMovement(item.a, item.b), item.movement);
}

std::unique_ptr<Image8> flatImage(unsigned char value)
{
  auto image = std::make_unique<Image8>(100, 20);
  for (std::uint32_t y = 0; y < 20; ++y)
    for (std::uint32_t x = 0; x < 100; ++x)
      image->setPixel(x, y, value);
  image->setMaxValidGray(250);
  return image;
}

TEST(LightCalibration, GreyRatioNeedsTenUnsaturatedMarks)
{
  auto dim = flatImage(100);
  auto bright = flatImage(150);
  std::vector<Ellipse> marks;
  for (int i = 0; i < 10; ++i)
    marks.push_back(markAt(5 + 9 * i, 10));
  double ratio = 0.0;
  ASSERT_TRUE(FG::compareAverageEllipseGray({dim.get()}, {bright.get()}, {marks}, &ratio));
  EXPECT_EQ(ratio, 1.5);
  // A saturated pixel next to a centre drops that mark, leaving nine.
  bright->setPixel(5, 9, 251);
  EXPECT_FALSE(FG::compareAverageEllipseGray({dim.get()}, {bright.get()}, {marks}, &ratio));
  // Marks at the border read clamped pixels.
  marks.push_back(markAt(-3, 25));
  ASSERT_TRUE(FG::compareAverageEllipseGray({dim.get()}, {bright.get()}, {marks}, &ratio));
}

using CalibrationSnaps = SensorTest;

TEST_F(CalibrationSnaps, DifferenceModeWithMovementNamesEveryBuffer)
{
  start(QString(), 8, 4, 8, {{0, 0}, {0, 1}, {1, 0}});
  grabber->setMinSnapImageBuffer(10);
  FGCalibrationObject calibration(grabber.get());
  const std::vector<Grabber::Camera> cameras{{0, 0}, {0, 1}, {1, 0}};
  const std::vector<QString> names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  std::vector<Image*> images;
  std::vector<Image*> references;
  std::vector<std::vector<Ellipse>> ellipses;
  double movement = 5.0;
  bool aborted = true;
  ASSERT_TRUE(calibration.snapImages(Time(0, 5000), cameras, names, 0.0, false, false,
                                     LightGrabberObject::TOLVIK_BRIGHTNESS_FULL, FG::REFERENCE_DIFFERENCE, true,
                                     EllipseParameter(), &images, &references, &ellipses, &movement, &log, &aborted))
      << log.getLog().toStdString();
  EXPECT_EQ(images.size(), 3u);
  EXPECT_EQ(references.size(), 3u);
  EXPECT_EQ(movement, -1.0);
  for (Image* image : images)
    delete image;
  for (Image* image : references)
    delete image;
  const QStringList requests = finish();
  EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^54 "))).size(), 9);
  const QStringList subtract = requests.filter(QRegularExpression(QStringLiteral("^190 ")));
  ASSERT_EQ(subtract.size(), 1);
  FG::NetDarkReference expected;
  expected.cameraCount = 6;
  for (std::uint32_t i = 0; i < 3; ++i)
  {
    expected.darkBuffers[i] = expected.referenceBuffers[i] = 10 + i;
    expected.resultBuffers[i] = expected.resultBuffers[3 + i] = 13 + i;
    expected.darkBuffers[3 + i] = expected.referenceBuffers[3 + i] = 16 + i;
  }
  EXPECT_EQ(subtract[0], requestLine(190, FG::bytesOf(expected)));
  EXPECT_EQ(calibration.getCalibratedLightAmplifierFactor(), -1.0);
}

TEST_F(CalibrationSnaps, TooManyCamerasForTheDifferenceRequest)
{
  start(QString());
  FGCalibrationObject calibration(grabber.get());
  const std::vector<Grabber::Camera> cameras(9, Grabber::Camera{0, 0});
  std::vector<Image*> images;
  std::vector<Image*> references;
  std::vector<std::vector<Ellipse>> ellipses;
  double movement = 0.0;
  bool aborted = false;
  EXPECT_FALSE(calibration.snapImages(Time(0, 5000), cameras, std::vector<QString>(9), 0.0, false, false,
                                      LightGrabberObject::TOLVIK_BRIGHTNESS_FULL, FG::REFERENCE_DIFFERENCE, true,
                                      EllipseParameter(), &images, &references, &ellipses, &movement, &log, &aborted));
  EXPECT_EQ(log.getLog(), QStringLiteral("too many cameras for the difference mode"));
  EXPECT_TRUE(finish().isEmpty());
}

TEST(CalibrationObjectDeathTest, MovementOnlyInDifferenceMode)
{
  Grabber grabber{QString()};
  FGCalibrationObject calibration(&grabber);
  std::vector<Image*> images;
  std::vector<Image*> references;
  std::vector<std::vector<Ellipse>> ellipses;
  double movement = 0.0;
  bool aborted = false;
  ErrorLog log;
  EXPECT_DEATH(calibration.snapImages(Time(), {}, {}, 1.0, false, false, LightGrabberObject::TOLVIK_BRIGHTNESS_FULL,
                                      FG::REFERENCE_SINGLE, true, EllipseParameter(), &images, &references, &ellipses,
                                      &movement, &log, &aborted),
               "Internal program error: Only in difference mode you can compute a movement");
}

TEST(CalibrationObject, PlainLightRequestsOfMissingLights)
{
  Grabber grabber{QString()};
  grabber.setSensorObjects(std::make_unique<LightGrabberObject>(&grabber), nullptr, nullptr);
  grabber.getLightObject()->setCapabilities(true, false, false, false, false, 1.0, 1.0);
  struct Probe : FGCalibrationObject
  {
    using FGCalibrationObject::FGCalibrationObject;
    using FGCalibrationObject::setLight;
  } calibration(&grabber);
  ErrorLog log;
  // Retro light asked of a sensor with white light only.
  EXPECT_FALSE(calibration.setLight(true, LightGrabberObject::TOLVIK_BRIGHTNESS_FULL, 0.5, true, &log));
  EXPECT_TRUE(calibration.setLight(true, LightGrabberObject::TOLVIK_BRIGHTNESS_FULL, 0.0, true, &log));
  EXPECT_TRUE(calibration.setLight(false, LightGrabberObject::TOLVIK_BRIGHTNESS_FULL, 0.5, true, &log));
}

} // namespace
