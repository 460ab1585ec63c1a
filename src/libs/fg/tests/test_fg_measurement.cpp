#include "fg_measurement.h"

#include "fg_measurement_test_support.h"
#include "fg_sensor_test_support.h"

#include "kyb_progress.h"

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
  EXPECT_DEATH(measurement.getHeterodyneBuffers(), "Internal program error: Not implemented for the standard computation");
  EXPECT_DEATH(measurement.getGraycodeBuffer(true), "Internal program error: Not implemented for the standard computation");
  EXPECT_DEATH(measurement.getNumberOfGraycodes(), "Internal program error: Not implemented for the standard computation");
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
