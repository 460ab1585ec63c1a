#include "fg_measurement.h"

#include "fg_measurement_test_support.h"
#include "fg_sensor_test_support.h"

#include "kyb_progress.h"

#include "fg_bytes.h"
#include "image.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Kyb;
using namespace FGTest;

namespace
{
TEST(MeasurementObject, ReferenceBufferByMode)
{
  Grabber grabber{QString()};
  NumberedMeasurement measurement(&grabber);
  ErrorLog log;
  measurement.allocateMeasurementMemory(4, 1, FG::REFERENCE_SINGLE, &log);
  EXPECT_EQ(measurement.getReferenceBuffer(true), 20u);
  measurement.allocateMeasurementMemory(4, 1, FG::REFERENCE_DIFFERENCE, &log);
  EXPECT_EQ(measurement.getReferenceBuffer(false), 540u);
}

TEST(MeasurementObject, StandardComputationLacksTheKindSpecificBuffers)
{
  Grabber grabber{QString()};
  struct Plain : NumberedMeasurement
  {
    using NumberedMeasurement::NumberedMeasurement;
    std::vector<std::vector<std::uint32_t>> getHeterodyneBuffers() override
    {
      return VexoMeasurementObject::getHeterodyneBuffers();
    }
  } measurement(&grabber);
  EXPECT_DEATH(measurement.getHeterodyneBuffers(),
               "Internal program error: Not implemented for the standard computation");
  EXPECT_DEATH(measurement.getGraycodeBuffer(true),
               "Internal program error: Not implemented for the standard computation");
  EXPECT_DEATH(measurement.getNumberOfGraycodes(),
               "Internal program error: Not implemented for the standard computation");
}

using MeasurementStandIn = SensorTest;

TEST_F(MeasurementStandIn, MovementMarksComeFromAGreyImageWhenTheExposuresAreAlike)
{
  start(QString());
  NumberedMeasurement measurement(grabber.get());
  struct Case
  {
    double reference;
    std::int32_t mode;
  };
  for (const Case& item : {Case{0.005, 1}, Case{0.02, 1}, Case{0.0049, 0}, Case{0.0201, 0}})
  {
    measurement.setShutters({Time(0.01), Time(0.5)}, Time(item.reference));
    measurement.computeMovementEllipseSnapMode();
    EXPECT_EQ(measurement.movementEllipseSnapMode(), item.mode) << item.reference;
  }
  // Against a server that loads or saves images the marks come from the target images.
  ASSERT_TRUE(grabber->setSaveDirectory(QStringLiteral("/data"), &log));
  measurement.setShutters({Time(0.01)}, Time(0.01));
  measurement.computeMovementEllipseSnapMode();
  EXPECT_EQ(measurement.movementEllipseSnapMode(), 0);
}

TEST_F(MeasurementStandIn, LampWithoutWarmUpNeedsNoWaiting)
{
  startSensor<LightGrabberObject, Vexo2StorageParams, Vexo2SlideObject>(QString());
  NumberedMeasurement measurement(grabber.get());
  Progress::setProgressString(QStringLiteral("before"));
  bool aborted = true;
  EXPECT_TRUE(measurement.waitOnLampWarmup(&log, &aborted));
  EXPECT_FALSE(aborted);
  EXPECT_EQ(Progress::getProgressString(), QStringLiteral("before"));
}

TEST_F(MeasurementStandIn, InfoFileNamesAndTheEmptySaveDirectory)
{
  startSensor<LightGrabberObject, Vexo2StorageParams, Vexo2SlideObject>(QString());
  NumberedMeasurement measurement(grabber.get());
  EXPECT_FALSE(measurement.writeMeasurementInfo(10));
  EXPECT_EQ(measurement.measurementInfoFileName(), QString());
  ASSERT_TRUE(grabber->setSaveDirectory(QStringLiteral("/data"), &log));
  // The failed write left the counter.
  EXPECT_EQ(measurement.measurementInfoFileName(), QStringLiteral("/data/MeasurementInfo0000.txt"));
  measurement.setInfoFileCounter(7);
  EXPECT_EQ(measurement.measurementInfoFileName(), QStringLiteral("/data/MeasurementInfo0007.txt"));
  measurement.setInfoFileCounter(12345);
  EXPECT_EQ(measurement.measurementInfoFileName(), QStringLiteral("/data/MeasurementInfo12345.txt"));
}

} // namespace

namespace
{
class SharedSnaps : public SensorTest
{
protected:
  void startSnaps(const QString& scenario)
  {
    startSensor<LightGrabberObject, Vexo2StorageParams, Vexo2SlideObject>(scenario, {{0, 0}, {0, 1}});
    GrabberTestAccess::setShutterLimits(grabber.get(), FG::DEV_VEXO2, Time(0, 100), Time(1, 0), Time(2, 0),
                                        Time(0, 500));
    light().setCapabilities(true, true, false, false, false, 1.0, 1.0);
    FG::SlideParamRecord record{};
    char* at = record.data();
    for (std::int32_t v : {2, 50000000, 40000000, 0})
      at = FG::putValue(at, v);
    storage().takeSlideParamRecord(record);
    grabber->setMinSnapImageBuffer(100);
    measurement = std::make_unique<NumberedMeasurement>(grabber.get());
  }
  static void release(std::vector<Image*>* images)
  {
    for (Image* image : *images)
      delete image;
    images->clear();
  }
  static QStringList linesOf(const QStringList& requests, const char* function)
  {
    return requests.filter(QRegularExpression(QStringLiteral("^%1 ").arg(QLatin1String(function))));
  }

  std::unique_ptr<NumberedMeasurement> measurement;
};

TEST_F(SharedSnaps, FeatureImagesCombineTheExposuresInTheirOwnBuffers)
{
  startSnaps(QString());
  std::vector<Image*> references;
  std::vector<Image*> combined;
  std::vector<Image*> lit;
  ASSERT_TRUE(measurement->snapFeatureImages({Time(0, 1000), Time(0, 2000), Time(0, 4000)}, Time(0, 3000), false,
                                             Time(), 1.0, false, FG::REFERENCE_SINGLE, &references, &combined, &lit,
                                             &log))
      << log.getLog().toStdString();
  EXPECT_EQ(references.size(), 2u);
  EXPECT_EQ(combined.size(), 2u);
  EXPECT_EQ(lit.size(), 2u);
  EXPECT_EQ(combined[0]->getType(), Image::TYPE_IMAGE16);
  release(&references);
  release(&combined);
  release(&lit);
  const QStringList requests = finish();
  const QStringList combine = linesOf(requests, "79");
  ASSERT_EQ(combine.size(), 1);
  FG::NetCombineGraylevel expected;
  expected.resultBufferLeft = 156;
  expected.resultBufferRight = 157;
  const std::uint32_t micro[3] = {1000, 2000, 4000};
  for (std::uint32_t j = 0; j < 3; ++j)
  {
    expected.inputBuffersLeft[j] = 150 + 2 * j;
    expected.inputBuffersRight[j] = 151 + 2 * j;
    expected.shutterTimes[j][1] = micro[j];
  }
  expected.count = 3;
  EXPECT_EQ(combine[0], requestLine(79, FG::bytesOf(expected)));
  for (std::uint32_t buffer = 150; buffer < 158; ++buffer)
    EXPECT_TRUE(linesOf(requests, "55").contains(QStringLiteral("55 4 ") + wordsHex({buffer}))) << buffer;
}

TEST_F(SharedSnaps, FeatureImagesWithTheLampOffTakeOneUnscaledExposure)
{
  startSnaps(QString());
  std::vector<Image*> references;
  std::vector<Image*> combined;
  std::vector<Image*> lit;
  ASSERT_TRUE(measurement->snapFeatureImages({Time(0, 1000), Time(0, 2000)}, Time(0, 3000), true, Time(0, 7000), 2.0,
                                             false, FG::REFERENCE_DIFFERENCE, &references, &combined, &lit, &log))
      << log.getLog().toStdString();
  release(&references);
  release(&combined);
  release(&lit);
  const QStringList requests = finish();
  // Two 8-bit buffers for the one exposure, two 16-bit ones for the result.
  const QStringList allocations = linesOf(requests, "54");
  EXPECT_TRUE(allocations.contains(QStringLiteral("54 24 ") + wordsHex({150, 8, 4, 8, 0, 0})));
  EXPECT_TRUE(allocations.contains(QStringLiteral("54 24 ") + wordsHex({152, 8, 4, 16, 1, 0})));
  EXPECT_FALSE(allocations.contains(QStringLiteral("54 24 ") + wordsHex({154, 8, 4, 16, 1, 0})));
  EXPECT_TRUE(linesOf(requests, "31").contains(QStringLiteral("31 8 ") + wordsHex({0, 7000})));
}

TEST_F(SharedSnaps, ReferenceImagesInDifferenceModeSwitchTheLightBackOn)
{
  startSnaps(QString());
  std::vector<Image*> images;
  ASSERT_TRUE(measurement->snapReferenceImages(Time(0, 1000), false, 3.0, FG::REFERENCE_DIFFERENCE, &images, &log))
      << log.getLog().toStdString();
  EXPECT_EQ(images.size(), 2u);
  release(&images);
  const QStringList requests = finish();
  // The reference exposure is scaled by the factor.
  EXPECT_TRUE(linesOf(requests, "31").contains(QStringLiteral("31 8 ") + wordsHex({0, 3000})));
  const QStringList lamp = linesOf(requests, "69");
  ASSERT_EQ(lamp.size(), 3);
  EXPECT_TRUE(lamp[1].startsWith(QStringLiteral("69 16 ") + valueHex(0.0)));
  EXPECT_TRUE(lamp[2].startsWith(QStringLiteral("69 16 ") + valueHex(1.0)));
}

TEST_F(SharedSnaps, CameraImagesLeaveTheAmplifierAsItWas)
{
  startSnaps(QString());
  light().setTolvikComputedLightAmplifier(2.5, true, LightGrabberObject::TOLVIK_BRIGHTNESS_FULL);
  std::vector<Image*> images;
  ASSERT_TRUE(measurement->snapCameraImages(1.5, LightGrabberObject::TOLVIK_BRIGHTNESS_HALF, Time(0, 2000), false,
                                            &images, &log));
  EXPECT_EQ(images.size(), 2u);
  release(&images);
  EXPECT_EQ(light().getTolvikLightAmplifier(), 2.5);
  EXPECT_EQ(light().getMeasureBrightness(), LightGrabberObject::TOLVIK_BRIGHTNESS_FULL);
  // The exposure is lengthened by the light factor, then corrected by the amplifier of that factor.
  EXPECT_EQ(linesOf(finish(), "31"), QStringList{QStringLiteral("31 8 ") + wordsHex({0, 2000})});
}

} // namespace
