#include "fg_measurement_test_support.h"

#include "fg_bytes.h"
#include "fg_sensor_test_support.h"
#include "image16.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Kyb;
using namespace FGTest;

namespace
{
class PhaseRequests : public SensorTest
{
protected:
  void startMeasurement(const QString& scenario, std::uint32_t steps = 4, std::uint32_t shutters = 1)
  {
    startSensor<LightGrabberObject, Vexo2StorageParams, Vexo2SlideObject>(scenario);
    FG::SlideParamRecord record{};
    char* at = FG::putValue(record.data(), std::int32_t{2});
    at += 12;
    for (double v : {1.5, 2.0, 3.0})
      at = FG::putValue(at, v);
    storage().takeSlideParamRecord(record);
    measurement = std::make_unique<NumberedMeasurement>(grabber.get());
    measurement->allocateMeasurementMemory(steps, shutters, FG::REFERENCE_SINGLE, &log);
  }

  QStringList requestsOf(int function)
  {
    QStringList lines = finish();
    lines.removeIf([=](const QString& line) { return !line.startsWith(QString::number(function) + u' '); });
    return lines;
  }

  std::unique_ptr<NumberedMeasurement> measurement;
};

TEST_F(PhaseRequests, ModulationOncePerPhaseImageAndExposure)
{
  startMeasurement(QString(), 4, 2);
  ASSERT_TRUE(measurement->computeModulationImage(0, &log));
  const QStringList requests = requestsOf(72);
  ASSERT_EQ(requests.size(), 6);
  FG::NetModulation expected;
  for (std::uint32_t k = 0; k < 4; ++k)
  {
    expected.fringeBuffersLeft[k] = 1000 + 200 + 10 * k + 1;
    expected.fringeBuffersRight[k] = 1500 + 200 + 10 * k + 1;
  }
  expected.numberOfSteps = 4;
  expected.shutter = 1;
  expected.graylevelBufferLeft = 201;
  expected.graylevelBufferRight = 701;
  expected.modulationBufferLeft = 302;
  expected.modulationBufferRight = 802;
  expected.fringesInverted = 1;
  // Phase image 2, exposure 1; the fringe entries behind the steps stay zero.
  EXPECT_EQ(requests[5], requestLine(72, FG::bytesOf(expected)));
}

TEST_F(PhaseRequests, PhaseImagesWithTheirOffsets)
{
  startMeasurement(QStringLiteral("76 @3 code 5\n"), 4, 1);
  EXPECT_FALSE(measurement->computePhaseImages(&log));
  const QStringList requests = requestsOf(76);
  ASSERT_EQ(requests.size(), 3);
  FG::NetPhaseVexo2 expected;
  for (std::uint32_t k = 0; k < 4; ++k)
  {
    expected.fringeBuffersLeft[0][k] = 1100 + 10 * k;
    expected.fringeBuffersRight[0][k] = 1600 + 10 * k;
  }
  expected.modulationBufferLeft = 301;
  expected.modulationBufferRight = 801;
  expected.numberOfShutterTimes = 1;
  expected.numberOfSteps = 4;
  expected.phaseBufferLeft = 401;
  expected.phaseBufferRight = 901;
  expected.fringesInverted = 1;
  expected.phaseOffset = 7;
  EXPECT_EQ(requests[1], requestLine(76, FG::bytesOf(expected)));
}

TEST_F(PhaseRequests, HeterodynePhaseWritesTheMeasurementInfo)
{
  startMeasurement(QString(), 4, 2);
  ASSERT_TRUE(grabber->setSaveDirectory(sandbox.path(QStringLiteral("save")), &log));
  QDir().mkpath(sandbox.path(QStringLiteral("save")));
  ASSERT_TRUE(measurement->computeAbsPhase(FG::AbsPhaseCorrectionParams(3), 12, true, &log));
  ASSERT_TRUE(measurement->computeAbsPhase(FG::AbsPhaseCorrectionParams(3), 12, true, &log));
  const QStringList requests = requestsOf(50);
  ASSERT_EQ(requests.size(), 2);
  FG::NetHeterodynePhase expected;
  expected.lambdaOfFringes[0] = 61.0;
  expected.lambdaOfFringes[1] = 61.0 * 1.5;
  expected.lambdaOfFringes[2] = 61.0 * 2.0;
  for (int c = 0; c < 2; ++c)
  {
    const std::uint32_t right = c == 0 ? 0 : 500;
    for (std::uint32_t p = 0; p < 3; ++p)
    {
      expected.phaseBuffers[c][p] = 400 + p + right;
      expected.modulationBuffers[c][p] = 300 + p + right;
    }
    for (std::uint32_t k = 0; k < 6; ++k)
    {
      if (k < 4)
      {
        expected.heterodyneBuffers[c][k] = 600 + 50 * c + k;
        expected.unwHeterodyneBuffers[c][k] = 700 + 50 * c + k;
      }
      if (k < 3)
        expected.unwPhaseBuffers[c][k] = 800 + 50 * c + k;
      expected.diffBuffers[c][k] = 900 + 50 * c + k;
    }
    expected.resultPhaseBuffer[c] = 490 + right;
    expected.resultModulationBuffer[c] = 390 + right;
  }
  expected.minModulation = 12;
  expected.flag = 1;
  expected.correction = FG::AbsPhaseCorrectionParams(3);
  EXPECT_EQ(requests[0], requestLine(50, FG::bytesOf(expected)));

  QFile info(sandbox.path(QStringLiteral("save/MeasurementInfo0001.txt")));
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  EXPECT_EQ(info.readAll(), QByteArray("LOADSERVER_INFO\nVersion: 1.6\nNumCameras: 2\nWidth: 8\nHeight: 4\n"
                                       "SnapMode: vexo\nDriver: not_supported\nNumShutter: 2\n0.005000\n0.005000\n"
                                       "RefShutter: 0.020000\nModeRefShutter: Single\nUseTapeline: 0\n"
                                       "TapeShutter: 0.000000\nShutterSeparatedPhase: 0\nNumSteps: 4\n"
                                       "MinModulation: 12\nCheckPhaseParams: 3\nLightfactor_calibrated: 0\n"
                                       "Lightfactor: 1.000000\nImageNumber: 0\n"));
  EXPECT_TRUE(QFile::exists(sandbox.path(QStringLiteral("save/MeasurementInfo0000.txt"))));
}

TEST_F(PhaseRequests, LightChangeKeepsOneVectorPerPhaseImage)
{
  FG::NetLightChangeResult result;
  result.values1[0] = 1.5;
  result.values4[1] = 4.5;
  result.count = 2;
  FG::NetLightChangeResult tooMany;
  tooMany.count = 1000;
  startMeasurement(QStringLiteral("77 @1 record %1\n77 @2 record %2\n77 @3 code 8\n")
                       .arg(hexOf(FG::bytesOf(result)), hexOf(FG::bytesOf(tooMany))),
                   4, 3);
  std::vector<std::vector<double>> values1{{9.0}}, values2, values3, values4;
  EXPECT_FALSE(measurement->computeLightChange(5, true, &values1, &values2, &values3, &values4, &log));
  ASSERT_EQ(values1.size(), 2u);
  EXPECT_EQ(values1[0], (std::vector<double>{1.5, 0.0}));
  EXPECT_EQ(values4[0], (std::vector<double>{0.0, 4.5}));
  // The server's count is cut to the record's sixteen values.
  EXPECT_EQ(values1[1].size(), 16u);
  const QStringList requests = requestsOf(77);
  ASSERT_EQ(requests.size(), 3);
  FG::NetLightChange first;
  const QByteArray bytes = QByteArray::fromHex(requests[0].section(u' ', 2).toLatin1());
  ASSERT_EQ(bytes.size(), qsizetype(sizeof first));
  std::memcpy(&first, bytes.constData(), sizeof first);
  EXPECT_EQ(first.fringeBuffersLeft[2][3], 1032u);
  EXPECT_EQ(first.graylevelBuffersRight[2], 702u);
  EXPECT_EQ(first.numberOfShutterTimes, 3);
  EXPECT_EQ(first.minModulation, 5);
}

TEST_F(PhaseRequests, SlideCalibrationCorrectsTheSixteenBitOffset)
{
  FG::NetSlideCalibrationResult result;
  result.newHeterodyne = 1;
  result.flagA = 1;
  result.phaseOffsetCorrection = -0x2346;
  result.values[0] = 0.5;
  result.values[2] = 2.5;
  startMeasurement(QStringLiteral("151 record %1\n").arg(hexOf(FG::bytesOf(result))));
  ASSERT_TRUE(grabber->allocateBuffer(602, 8, 4, 16, 1, &log));
  ASSERT_TRUE(grabber->allocateBuffer(603, 8, 4, 16, 1, &log));
  std::vector<double> values{7.0};
  std::uint32_t offset = 0;
  std::vector<Image16*> images;
  bool notA = true;
  bool notB = false;
  ASSERT_TRUE(measurement->calibrateSlide({1.9, 2.9}, {-3.7, 4.2}, {5.5, -6.5}, 0x12345, &values, &offset, &images,
                                          &notA, &notB, &log))
      << log.getLog().toStdString();
  EXPECT_EQ(offset, 0xFFFFu);
  EXPECT_EQ(values, (std::vector<double>{0.5, 0.0, 2.5}));
  EXPECT_FALSE(notA);
  EXPECT_TRUE(notB);
  ASSERT_EQ(images.size(), 2u);
  for (Image16* image : images)
    delete image;
  const QStringList lines = finish();
  QStringList phases = lines.filter(QRegularExpression(QStringLiteral("^76 ")));
  ASSERT_EQ(phases.size(), 3);
  EXPECT_TRUE(phases[2].endsWith(valueHex(std::uint32_t{0xDCBB})));
  const QStringList calibration = lines.filter(QRegularExpression(QStringLiteral("^151 ")));
  ASSERT_EQ(calibration.size(), 1);
  // Second x and y, third x and y, first x, each cut toward zero.
  EXPECT_TRUE(calibration[0].endsWith(valueHex(std::int32_t{-3}) + valueHex(std::int32_t{4}) +
                                      valueHex(std::int32_t{5}) + valueHex(std::int32_t{-6}) +
                                      valueHex(std::int32_t{1})));
}

TEST_F(PhaseRequests, SlideCalibrationNeedsThreePhaseImages)
{
  startMeasurement(QString());
  measurement->phaseImages = 1;
  std::vector<double> values;
  std::uint32_t offset = 0;
  std::vector<Image16*> images;
  bool a = false;
  bool b = false;
  EXPECT_FALSE(measurement->calibrateSlide({}, {}, {}, 0, &values, &offset, &images, &a, &b, &log));
  EXPECT_TRUE(finish().isEmpty());
}

} // namespace
