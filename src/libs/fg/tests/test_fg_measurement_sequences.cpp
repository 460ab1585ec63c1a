#include "fg_measurement_graycode.h"
#include "fg_measurement_heterodyne.h"
#include "fg_measurement_vexo2.h"

#include "fg_bytes.h"
#include "fg_sensor_test_support.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Kyb;
using namespace FGTest;

namespace
{
QStringList linesOf(const QStringList& requests, int function)
{
  return requests.filter(QRegularExpression(QStringLiteral("^%1 ").arg(function)));
}

// The first buffer of each snap request.
std::vector<std::uint32_t> snapBuffers(const QStringList& requests)
{
  std::vector<std::uint32_t> buffers;
  for (const QString& line : linesOf(requests, 57))
  {
    const QByteArray record = QByteArray::fromHex(line.section(u' ', 2).toLatin1());
    std::uint32_t first = 0;
    FG::takeValue(record.constData(), &first);
    buffers.push_back(first);
  }
  return buffers;
}

class SequenceTest : public SensorTest
{
protected:
  template <typename Light, typename Storage, typename Slide>
  void startSequenceSensor(const QString& scenario, FG::DriverType_t driver)
  {
    startSensor<Light, Storage, Slide>(scenario, {{0, 0}, {0, 1}});
    GrabberTestAccess::setShutterLimits(grabber.get(), driver, Time(0, 100), Time(1, 0), Time(2, 0), Time(0, 500));
    GrabberTestAccess::setSequenceMode(grabber.get(), true);
    FG::SlideParamRecord record{};
    char* at = record.data();
    for (std::int32_t v : {2, 50000000, 40000000, 0})
      at = FG::putValue(at, v);
    for (double v : {65.0 / 61.0, 69.0 / 61.0, 1.0})
      at = FG::putValue(at, v);
    storage().takeSlideParamRecord(record);
  }
  VexoMeasurementSnapParams params(std::uint32_t steps, std::vector<Time> shutters)
  {
    return VexoMeasurementSnapParams(shutters, Time(0, 20000), false, Time(0, 1000), steps, false, 1.0);
  }
};

TEST_F(SequenceTest, Vexo2BuffersOfFourStepsAndOneExposure)
{
  startSequenceSensor<LightGrabberObject, Vexo2StorageParams, Vexo2SlideObject>(QString(), FG::DEV_VEXO2);
  Vexo2MeasurementObject measurement(grabber.get());
  ASSERT_TRUE(measurement.allocateMeasurementMemory(4, 1, FG::REFERENCE_SINGLE, &log));
  EXPECT_EQ(grabber->getMinSnapImageBuffer(), 84u);
  // The same steps and exposures in another mode change nothing.
  ASSERT_TRUE(measurement.allocateMeasurementMemory(4, 1, FG::REFERENCE_DIFFERENCE, &log));
  EXPECT_EQ(measurement.getReferenceBuffer(true), 80u);
  const QStringList requests = finish();
  EXPECT_EQ(linesOf(requests, 54).size(), 32 + 52);
}

TEST_F(SequenceTest, Vexo2SequenceWalksThePatternsAndSteps)
{
  startSequenceSensor<LightGrabberObject, Vexo2StorageParams, Vexo2SlideObject>(QString(), FG::DEV_VEXO2);
  light().setCapabilities(true, true, false, false, false, 1.0, 1.0);
  Vexo2MeasurementObject measurement(grabber.get());
  ASSERT_TRUE(measurement.allocateMeasurementMemory(4, 1, FG::REFERENCE_SINGLE, &log));
  bool aborted = true;
  ASSERT_TRUE(measurement.snapMeasurementImages(params(4, {Time(0, 5000)}), &log, &aborted))
      << log.getLog().toStdString();
  EXPECT_FALSE(aborted);
  const QStringList requests = finish();
  EXPECT_EQ(snapBuffers(requests),
            (std::vector<std::uint32_t>{52, 54, 56, 58, 60, 62, 64, 66, 68, 70, 72, 74, 76, 78, 80}));
  const QStringList moves = linesOf(requests, 46);
  ASSERT_EQ(moves.size(), 15);
  // Target, then pattern 1 at phase 0 and a quarter period on (61000 / 4 = 15250), then the transparent field.
  EXPECT_EQ(moves[0], QStringLiteral("46 8 ") + valueHex(std::int32_t{40000000}) + QStringLiteral("00000000"));
  EXPECT_EQ(moves[1], QStringLiteral("46 8 ") + valueHex(std::int32_t{31600000}) + QStringLiteral("00000000"));
  EXPECT_EQ(moves[2], QStringLiteral("46 8 ") + valueHex(std::int32_t{31600000 - 15250}) + QStringLiteral("00000000"));
  EXPECT_EQ(moves[13], QStringLiteral("46 8 ") + valueHex(std::int32_t{6400000}) + QStringLiteral("00000000"));
  // The slide goes back to the target at the end, with the flag set.
  EXPECT_EQ(moves[14], QStringLiteral("46 8 ") + valueHex(std::int32_t{40000000}) + QStringLiteral("01000000"));
}

TEST_F(SequenceTest, SequenceMismatchesAreProgrammingErrors)
{
  startSequenceSensor<LightGrabberObject, Vexo2StorageParams, Vexo2SlideObject>(QString(), FG::DEV_VEXO2);
  Vexo2MeasurementObject measurement(grabber.get());
  ASSERT_TRUE(measurement.allocateMeasurementMemory(4, 1, FG::REFERENCE_SINGLE, &log));
  bool aborted = false;
  EXPECT_DEATH(measurement.snapMeasurementImages(params(4, {}), &log, &aborted),
               "Internal program error: Shutter times must be greater than 0");
  EXPECT_DEATH(measurement.snapMeasurementImages(params(4, {Time(0, 1), Time(0, 2)}), &log, &aborted),
               "Internal program error: Shutter times inequal to allocated memory");
  EXPECT_DEATH(measurement.snapMeasurementImages(params(8, {Time(0, 1)}), &log, &aborted),
               "Internal program error: Steps inequal to allocated memory");
  BrennGrayMeasurementObject gray(grabber.get());
  EXPECT_DEATH(gray.allocateMeasurementMemory(8, 1, FG::REFERENCE_SINGLE, &log),
               "Internal program error: Only 4 step possible");
}

TEST_F(SequenceTest, TooManyExposuresAreRefusedBeforeAnythingIsAllocated)
{
  startSequenceSensor<LightGrabberObject, Vexo2StorageParams, Vexo2SlideObject>(QString(), FG::DEV_VEXO2);
  Vexo2MeasurementObject measurement(grabber.get());
  EXPECT_FALSE(measurement.allocateMeasurementMemory(4, 17, FG::REFERENCE_SINGLE, &log));
  EXPECT_FALSE(measurement.allocateMeasurementMemory(17, 1, FG::REFERENCE_SINGLE, &log));
  EXPECT_TRUE(finish().isEmpty());
}

TEST_F(SequenceTest, GrayCodeFirstSnapBuffers)
{
  startSequenceSensor<LightGrabberObject, BrennGrayStorageParams, BrennGraySlideObject>(QString(),
                                                                                        FG::DEV_BRENN_GRAYCODE);
  BrennGrayMeasurementObject single(grabber.get());
  ASSERT_TRUE(single.allocateMeasurementMemory(4, 1, FG::REFERENCE_SINGLE, &log));
  EXPECT_EQ(grabber->getMinSnapImageBuffer(), 40u);
  ASSERT_TRUE(single.freeMeasurementMemory(&log));
  ASSERT_TRUE(single.allocateMeasurementMemory(4, 1, FG::REFERENCE_DIFFERENCE, &log));
  EXPECT_EQ(grabber->getMinSnapImageBuffer(), 42u);
  // Freed twice, nothing is freed that is gone.
  ASSERT_TRUE(single.freeMeasurementMemory(&log));
  ASSERT_TRUE(single.freeMeasurementMemory(&log));
  const QStringList requests = finish();
  // The sequence buffer is emptied before each allocation and sized for one camera's block.
  const QStringList sizes = linesOf(requests, 127);
  ASSERT_GE(sizes.size(), 2);
  EXPECT_EQ(sizes[0], QStringLiteral("127 4 ") + wordsHex({0}));
  EXPECT_EQ(sizes[1], QStringLiteral("127 4 ") + wordsHex({14}));
  // Buffers 14 to 37 hold the recorded images.
  const QStringList lists = linesOf(requests, 54).filter(QRegularExpression(QStringLiteral("01000000$")));
  ASSERT_FALSE(lists.isEmpty());
  EXPECT_TRUE(lists.first().startsWith(QStringLiteral("54 24 ") + wordsHex({14})));
  EXPECT_TRUE(lists[23].startsWith(QStringLiteral("54 24 ") + wordsHex({37})));
}

class HeterodyneSequence : public SequenceTest
{
protected:
  void startHeterodyne(const QString& scenario)
  {
    startSequenceSensor<LightGrabberObject, TolvikHeterodyneStorageParams, TolvikHeterodyneSlideBase>(
        scenario, FG::DEV_BRENN_HETERODYNE);
    light().setCapabilities(true, true, false, false, false, 1.0, 1.0);
    measurement = std::make_unique<BrennHeterodyneMeasurementObject>(grabber.get());
    ASSERT_TRUE(measurement->allocateMeasurementMemory(4, 1, FG::REFERENCE_SINGLE, &log));
  }
  static QString counts(std::uint32_t left, std::uint32_t right)
  {
    return wordsHex({left, right}) + QString(1520, QLatin1Char('0')) + wordsHex({2, 0});
  }

  std::unique_ptr<BrennHeterodyneMeasurementObject> measurement;
};

TEST_F(HeterodyneSequence, RecordsUntilEveryCameraHasAllImages)
{
  startHeterodyne(
      QStringLiteral("126 @1 record %1\n142 @1 record 01\n126 @2 record %2\n").arg(counts(5, 5), counts(14, 14)));
  bool aborted = true;
  ASSERT_TRUE(measurement->snapMeasurementImages(params(4, {Time(0, 5000)}), &log, &aborted))
      << log.getLog().toStdString();
  EXPECT_FALSE(aborted);
  const QStringList requests = finish();
  // Each exposure 13 times, then the reference once.
  const QStringList start = linesOf(requests, 124);
  ASSERT_EQ(start.size(), 1);
  const QByteArray record = QByteArray::fromHex(start[0].section(u' ', 2).toLatin1());
  std::uint32_t repeat = 0;
  FG::takeValue(record.constData() + 1536 + 4 + 160, &repeat);
  EXPECT_EQ(repeat, 13u);
  EXPECT_EQ(linesOf(requests, 126).size(), 2);
  // The recorded images go to the grey-level buffers of both cameras: 13 + 1 per camera.
  QStringList placed = linesOf(requests, 131);
  ASSERT_EQ(placed.size(), 1);
  const QByteArray placement = QByteArray::fromHex(placed[0].section(u' ', 2).toLatin1());
  std::uint32_t words[4] = {};
  std::memcpy(words, placement.constData(), 8);
  std::memcpy(words + 2, placement.constData() + 192, 8);
  EXPECT_EQ(words[0], 52u);
  EXPECT_EQ(words[1], 66u);
  EXPECT_EQ(words[2], 2u);
  EXPECT_EQ(words[3], 14u);
  EXPECT_EQ(linesOf(requests, 125).size(), 1);
}

TEST_F(HeterodyneSequence, StoppedProjectorWithMissingImagesMeansLostTriggers)
{
  startHeterodyne(QStringLiteral("126 record %1\n142 record 00\n").arg(counts(5, 5)));
  bool aborted = true;
  EXPECT_FALSE(measurement->snapMeasurementImages(params(4, {Time(0, 5000)}), &log, &aborted));
  EXPECT_FALSE(aborted);
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("(276) "))) << log.getLog().toStdString();
  const QStringList requests = finish();
  EXPECT_EQ(linesOf(requests, 126).size(), 2);
  // The clean-up stops the sequence, cleans the server up and releases its images.
  EXPECT_EQ(linesOf(requests, 125).size(), 1);
  EXPECT_EQ(linesOf(requests, 141).size(), 1);
  EXPECT_EQ(linesOf(requests, 130).size(), 1);
  EXPECT_TRUE(linesOf(requests, 131).isEmpty());
}

TEST_F(HeterodyneSequence, ServerErrorWhileRecording)
{
  startHeterodyne(
      QStringLiteral("126 record %1\n").arg(wordsHex({5, 5}) + QString(1520, QLatin1Char('0')) + wordsHex({2, 9})));
  bool aborted = true;
  EXPECT_FALSE(measurement->snapMeasurementImages(params(4, {Time(0, 5000)}), &log, &aborted));
  const QStringList requests = finish();
  EXPECT_EQ(linesOf(requests, 126).size(), 1);
  EXPECT_EQ(linesOf(requests, 141).size(), 1);
}

} // namespace

namespace
{
class TolvikProbe : public TolvikHeterodyneMeasurementObject
{
public:
  using TolvikHeterodyneMeasurementObject::computeLightFactor;
  using TolvikHeterodyneMeasurementObject::TolvikHeterodyneMeasurementObject;
  void setValidity(std::uint32_t seconds, bool force)
  {
    m_lightFactorValidity = seconds;
    m_forceLightFactorCalibration = force;
  }
};

class LightFactor : public SequenceTest
{
protected:
  void startTolvik(const QString& scenario)
  {
    startSequenceSensor<TolvikLightGrabberObject, TolvikHeterodyneStorageParams, TolvikHeterodyneSlideBase>(
        scenario, FG::DEV_TOLVIK_HETERODYNE);
    measurement = std::make_unique<TolvikProbe>(grabber.get());
    ASSERT_TRUE(measurement->allocateMeasurementMemory(4, 1, FG::REFERENCE_SINGLE, &log));
  }
  static QString factorReply(bool left, bool right, double leftFactor, double rightFactor)
  {
    FG::NetLightFactorResult result;
    result.validLeft = left;
    result.validRight = right;
    result.factorLeft = leftFactor;
    result.factorRight = rightFactor;
    return hexOf(FG::bytesOf(result));
  }

  std::unique_ptr<TolvikProbe> measurement;
};

TEST_F(LightFactor, LargerValidFactorLimitedToTheOpening)
{
  startTolvik(QStringLiteral("183 @1 record %1\n183 @2 record %2\n")
                  .arg(factorReply(true, true, 2.5, 7.5), factorReply(false, false, 9.0, 9.0)));
  ASSERT_TRUE(measurement->computeLightFactor(Time(0, 6000), false, &log)) << log.getLog().toStdString();
  EXPECT_EQ(light().getTolvikLightAmplifier(), 6.0);
  bool actually = false;
  Time when;
  ASSERT_TRUE(measurement->wasLightFactorActuallyCalibrated(&actually, &when));
  EXPECT_TRUE(actually);
  // A validity of 0 always calibrates again; with both results invalid the amplifier is 1 and not valid.
  measurement->setValidity(0, false);
  ASSERT_TRUE(measurement->computeLightFactor(Time(0, 6000), false, &log));
  EXPECT_EQ(light().getTolvikLightAmplifier(), 1.0);
  const QStringList requests = finish();
  const QStringList factor = linesOf(requests, 183);
  ASSERT_EQ(factor.size(), 2);
  // Full and reduced light of both cameras, the reduced exposure shorter by the maximum factor.
  FG::NetLightFactor expected;
  expected.fullBufferLeft = 82;
  expected.fullBufferRight = 83;
  expected.reducedBufferLeft = 84;
  expected.reducedBufferRight = 85;
  expected.maxFactor = 6.0;
  EXPECT_EQ(factor[0], requestLine(183, FG::bytesOf(expected)));
  EXPECT_TRUE(linesOf(requests, 31).contains(QStringLiteral("31 8 ") + wordsHex({0, 1000})));
}

TEST_F(LightFactor, ValidFactorIsReusedWithoutSnapping)
{
  startTolvik(QStringLiteral("183 record %1\n").arg(factorReply(true, false, 4.0, 0.0)));
  measurement->setValidity(3600, false);
  ASSERT_TRUE(measurement->computeLightFactor(Time(0, 6000), false, &log));
  ASSERT_TRUE(measurement->computeLightFactor(Time(0, 6000), false, &log));
  bool actually = true;
  Time when;
  ASSERT_TRUE(measurement->wasLightFactorActuallyCalibrated(&actually, &when));
  EXPECT_FALSE(actually);
  EXPECT_EQ(light().getTolvikLightAmplifier(), 4.0);
  const QStringList requests = finish();
  EXPECT_EQ(linesOf(requests, 183).size(), 1);
  EXPECT_EQ(linesOf(requests, 57).size(), 2);
}

TEST_F(SequenceTest, GrayCodeAbsolutePhaseRequests)
{
  startSequenceSensor<LightGrabberObject, BrennGrayStorageParams, BrennGraySlideObject>(QString(),
                                                                                        FG::DEV_BRENN_GRAYCODE);
  BrennGrayHrMeasurementObject measurement(grabber.get());
  ASSERT_TRUE(measurement.allocateMeasurementMemory(4, 2, FG::REFERENCE_SINGLE, &log));
  ASSERT_TRUE(measurement.computeAbsPhase(FG::AbsPhaseCorrectionParams(), 9, false, &log));
  const QStringList requests = finish();
  ASSERT_EQ(linesOf(requests, 80).size(), 1);
  ASSERT_EQ(linesOf(requests, 71).size(), 1);
  FG::NetAbsPhaseBrenn absolute;
  // n = 2: phase 10 and 12, modulation 8 and 9, grey codes 0 and 1, final phase 14 and 15.
  absolute.phaseBufferLeft = 10;
  absolute.phaseBufferRight = 12;
  absolute.modulationBufferLeft = 8;
  absolute.modulationBufferRight = 9;
  absolute.graycodeBufferLeft = 0;
  absolute.graycodeBufferRight = 1;
  absolute.resultPhaseBufferLeft = 14;
  absolute.resultPhaseBufferRight = 15;
  absolute.minModulation = 9;
  EXPECT_EQ(linesOf(requests, 73), QStringList{requestLine(73, FG::bytesOf(absolute))});
  const QByteArray codes = QByteArray::fromHex(linesOf(requests, 71)[0].section(u' ', 2).toLatin1());
  FG::NetGraycodeBrenn graycode;
  ASSERT_EQ(codes.size(), qsizetype(sizeof graycode));
  std::memcpy(&graycode, codes.constData(), sizeof graycode);
  // f = 16, G = 12: exposure 1 of the left camera starts at 16 + 2 + 12; step 0 lies third.
  EXPECT_EQ(graycode.fringeBuffersLeft[1][0], 16u + 2 + 12 + 1 + 2);
  EXPECT_EQ(graycode.graycodeBuffersRight[0][6], 16u + 2 + 25 + 5 + 6);
  EXPECT_EQ(graycode.numberOfGraycodes, 7u);
}

} // namespace
