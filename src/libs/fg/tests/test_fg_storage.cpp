#include "fg_storage.h"

#include "KybGrabber.h"
#include "fg_bytes.h"
#include "fg_sensor_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace Kyb;
using FG::DEVICE_TYPE_0;
using FG::DEVICE_TYPE_1;

FG::SlideParamRecord slideRecord(std::int32_t type, std::int32_t max, std::int32_t first, std::int32_t jump,
                                 double f1 = 0.0, double f2 = 0.0, double f3 = 0.0)
{
  FG::SlideParamRecord record{};
  char* at = record.data();
  for (std::int32_t v : {type, max, first, jump})
    at = FG::putValue(at, v);
  for (double v : {f1, f2, f3})
    at = FG::putValue(at, v);
  return record;
}

template <typename T>
T valueAt(const char* bytes, std::size_t at)
{
  T value;
  FG::takeValue(bytes + at, &value);
  return value;
}

TEST(StorageParams, SlideRecordKeepsEveryByte)
{
  Grabber grabber{QString()};
  Vexo2StorageParams params(&grabber);
  const FG::SlideParamRecord record = slideRecord(2, 50000000, 40000000, 34500, 1.0625, 1.125, 1.25);
  params.takeSlideParamRecord(record);
  EXPECT_EQ(params.getSlideType(), 2);
  EXPECT_EQ(params.getMaxSlidePosition(), 50000000);
  EXPECT_EQ(params.getFirstSlidePosition(), 40000000);
  EXPECT_EQ(params.slideParamRecord(), record);

  std::vector<double> factors;
  params.getPhaseFactors(factors);
  EXPECT_EQ(factors, (std::vector<double>{1.0625, 1.125}));
}

TEST(StorageParams, SetFirstSlidePositionChangesOnlyThatField)
{
  Grabber grabber{QString()};
  BrennGrayStorageParams params(&grabber);
  params.takeSlideParamRecord(slideRecord(3, 36000, 100, 7, 1.5, 2.5, 3.5));
  params.setFirstSlidePosition(36000);
  EXPECT_EQ(params.slideParamRecord(), slideRecord(3, 36000, 36000, 7, 1.5, 2.5, 3.5));
  params.setFirstSlidePosition(0);
  EXPECT_EQ(params.getFirstSlidePosition(), 0);
  EXPECT_DEATH(params.setFirstSlidePosition(36001), "Internal program error: Wrong position:");
  EXPECT_DEATH(params.setFirstSlidePosition(-1), "Internal program error: Wrong position:");
}

TEST(StorageParams, PhaseFactorsTakeTwoOrThree)
{
  Grabber grabber{QString()};
  Vexo2StorageParams params(&grabber);
  params.setPhaseFactors({1.0, 2.0, 3.0});
  params.setPhaseFactors({4.0, 5.0});
  EXPECT_EQ(params.slideParamRecord(), slideRecord(0, 0, 0, 0, 4.0, 5.0, 3.0));
  EXPECT_DEATH(params.setPhaseFactors({1.0}), "Internal program error: Wrong number of factors");
  EXPECT_DEATH(params.setPhaseFactors({1.0, 2.0, 3.0, 4.0}), "Internal program error: Wrong number of factors");
}

TEST(StorageParams, PhaseOffsetIn16Bits)
{
  Grabber grabber{QString()};
  Vexo2StorageParams vexo2(&grabber);
  TolvikHeterodyneStorageParams tolvik(&grabber);
  BrennGrayStorageParams brenn(&grabber);
  struct Row
  {
    VexoStorageParams* params;
    std::int32_t slideType;
    std::int32_t jump;
    std::uint32_t offset;
  };
  for (const Row& row : {Row{&vexo2, 2, 34500, 32768}, Row{&vexo2, 3, 20700, 32768}, Row{&vexo2, 1, 34500, 0},
                         Row{&vexo2, 2, -5, 0}, Row{&vexo2, 2, 68999, 65535}, Row{&tolvik, 3, 34500, 32768},
                         Row{&tolvik, 7, 17250, 16384}, Row{&brenn, 2, 34500, 0}})
  {
    row.params->takeSlideParamRecord(slideRecord(row.slideType, 0, 0, row.jump));
    EXPECT_EQ(row.params->get16BitPhaseOffset(), row.offset) << row.slideType << " " << row.jump;
  }
}

TEST(StorageParams, SetPhaseOffsetScalesByTheSlideType)
{
  Grabber grabber{QString()};
  struct Row
  {
    std::int32_t slideType;
    std::uint32_t offset;
    std::int32_t jump;
  };
  // The offset wraps at 65536; slide types without a scale keep the jump offset.
  for (const Row& row : {Row{2, 32768, 34500}, Row{3, 16384, 10350}, Row{2, 65536 + 32768, 34500}, Row{1, 32768, 11}})
  {
    Vexo2StorageParams params(&grabber);
    params.takeSlideParamRecord(slideRecord(row.slideType, 0, 0, 11));
    params.set16BitPhaseOffset(row.offset);
    EXPECT_EQ(params.slideParamRecord(), slideRecord(row.slideType, 0, 0, row.jump)) << row.slideType;
  }
  BrennGrayStorageParams brenn(&grabber);
  brenn.takeSlideParamRecord(slideRecord(2, 0, 0, 11));
  brenn.set16BitPhaseOffset(32768);
  EXPECT_EQ(brenn.slideParamRecord(), slideRecord(2, 0, 0, 11));
  TolvikHeterodyneStorageParams tolvik(&grabber);
  tolvik.takeSlideParamRecord(slideRecord(3, 0, 0, 11));
  tolvik.set16BitPhaseOffset(32768);
  EXPECT_EQ(tolvik.slideParamRecord(), slideRecord(3, 0, 0, 34500));
}

TEST(StorageParams, DeviceRecordFieldsAtTheirOffsets)
{
  FG::DeviceMessage reply{};
  char* record = reply.data() + 8;
  FG::putValue(record + 0, std::uint32_t{1000});
  FG::putValue(record + 4, std::uint32_t{7});
  FG::putValue(record + 8, std::uint32_t{2000});
  FG::putValue(record + 12, std::uint32_t{9});
  FG::putValue(record + 16, 12.5f);
  FG::putValue(record + 20, 3.25f);
  FG::putValue(record + 24, std::uint32_t{321});
  FG::putValue(record + 28, std::uint32_t{17});
  FG::putValue(record + 32, std::int32_t{-12});
  std::memset(record + 36, 0x5A, 12);
  FG::putValue(record + 48, std::int32_t{4});
  FG::putValue(record + 56, 1.6);
  std::strcpy(record + 64, "SENSOR-42");
  std::memset(record + 100, 0x33, 8);

  Grabber grabber{QString()};
  Vexo2StorageParams params(&grabber);
  params.takeDeviceMessage(DEVICE_TYPE_0, reply);
  EXPECT_EQ(params.getAssembleTime(DEVICE_TYPE_0), Time(1000, 7));
  EXPECT_EQ(params.getUpdateTime(DEVICE_TYPE_0), Time(2000, 9));
  EXPECT_EQ(params.getOverallWorkTime(DEVICE_TYPE_0), 12.5f);
  EXPECT_EQ(params.getOverhaulWorkTime(DEVICE_TYPE_0), 3.25f);
  EXPECT_EQ(params.getNumberOfMeasurements(DEVICE_TYPE_0), 321u);
  EXPECT_EQ(params.getNumCalibrations(DEVICE_TYPE_0), 17u);
  EXPECT_EQ(params.getTemperature(DEVICE_TYPE_0), -12);
  EXPECT_EQ(params.getHwVersion(DEVICE_TYPE_0), 4);
  EXPECT_EQ(params.getSwVersion(), 1.6);
  EXPECT_EQ(params.getIdentifier(DEVICE_TYPE_0), "SENSOR-42");
  // The other device is untouched.
  EXPECT_EQ(params.getIdentifier(DEVICE_TYPE_1), "");
  EXPECT_EQ(params.getHwVersion(DEVICE_TYPE_1), 0);

  // Sending back: type, mode and every received byte, the reserved ones too.
  const FG::DeviceMessage message = params.deviceMessage(DEVICE_TYPE_0, static_cast<FG::EEpromMode_t>(5));
  EXPECT_EQ(valueAt<std::uint32_t>(message.data(), 0), 0u);
  EXPECT_EQ(valueAt<std::uint32_t>(message.data(), 4), 5u);
  EXPECT_EQ(std::memcmp(message.data() + 8, record, FG::DEVICE_RECORD_SIZE), 0);
}

TEST(StorageParams, SettersWriteTheDeviceRecord)
{
  Grabber grabber{QString()};
  Vexo2StorageParams params(&grabber);
  params.setAssembleTime(DEVICE_TYPE_1, Time(11, 22));
  params.setUpdateTime(DEVICE_TYPE_1, Time(33, 44));
  params.setHwVersion(DEVICE_TYPE_1, 9);
  params.setIdentifier(DEVICE_TYPE_1, "ABC");
  const FG::DeviceMessage message = params.deviceMessage(DEVICE_TYPE_1, static_cast<FG::EEpromMode_t>(0));
  const char* record = message.data() + 8;
  EXPECT_EQ(valueAt<std::uint32_t>(message.data(), 0), 1u);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 0), 11u);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 4), 22u);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 8), 33u);
  EXPECT_EQ(valueAt<std::uint32_t>(record, 12), 44u);
  EXPECT_EQ(valueAt<std::int32_t>(record, 48), 9);
  EXPECT_STREQ(record + 64, "ABC");
  // Any device type other than 0 means device 1.
  EXPECT_EQ(params.getHwVersion(static_cast<FG::DeviceTypes_t>(7)), 9);
  EXPECT_EQ(params.getHwVersion(DEVICE_TYPE_0), 0);
}

TEST(StorageParams, IdentifierKeepsSixteenCharactersAndTheBytesBehind)
{
  FG::DeviceMessage reply{};
  std::memset(reply.data() + 8 + 64, 'x', FG::DEVICE_RECORD_SIZE - 64);
  Grabber grabber{QString()};
  BrennGrayStorageParams params(&grabber);
  params.takeDeviceMessage(DEVICE_TYPE_1, reply);
  // An unterminated field ends with the record.
  EXPECT_EQ(params.getIdentifier(DEVICE_TYPE_1).size(), 1024);

  params.setIdentifier(DEVICE_TYPE_1, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(params.getIdentifier(DEVICE_TYPE_1), "ABCDEFGHIJKLMNOP");
  const FG::DeviceMessage message = params.deviceMessage(DEVICE_TYPE_1, static_cast<FG::EEpromMode_t>(0));
  EXPECT_EQ(message[8 + 64 + 16], '\0');
  EXPECT_EQ(message[8 + 64 + 17], 'x');
}

TEST(StorageParams, SensorKinds)
{
  Grabber grabber{QString()};
  Vexo2StorageParams vexo2(&grabber);
  BrennGrayStorageParams brenn(&grabber);
  TolvikHeterodyneStorageParams tolvik(&grabber);
  EXPECT_EQ(vexo2.getDevices(), (std::vector<FG::DeviceTypes_t>{DEVICE_TYPE_0, DEVICE_TYPE_1}));
  EXPECT_EQ(brenn.getDevices(), std::vector<FG::DeviceTypes_t>{DEVICE_TYPE_1});
  EXPECT_EQ(tolvik.getDevices(), std::vector<FG::DeviceTypes_t>{DEVICE_TYPE_1});
  EXPECT_TRUE(brenn.isSaveFirstSlidePositionAllowed());
  EXPECT_FALSE(tolvik.isSaveDeviceParamsToEEpromAllowed());
  EXPECT_EQ(tolvik.getTolvikLightAmplifierFactor(), 1.0);
  EXPECT_EQ(tolvik.getTolvikLightAmplifierFactor50(), 1.0);
  EXPECT_DEATH(vexo2.saveFirstSlidePosition(nullptr),
               "Internal program error: Not implemented for these storage params");
  EXPECT_DEATH(tolvik.saveFirstSlidePosition(nullptr),
               "Internal program error: Not implemented for these storage params");
}

} // namespace

namespace
{
using namespace FGTest;
using Kyb::FG::DEVICE_TYPE_0;
using Kyb::FG::DEVICE_TYPE_1;

QString deviceReplyHex(std::uint32_t device, int hwVersion, const char* identifier)
{
  Kyb::FG::DeviceMessage message{};
  Kyb::FG::putValue(message.data(), device);
  Kyb::FG::putValue(message.data() + 8 + 48, std::int32_t{hwVersion});
  std::strcpy(message.data() + 8 + 64, identifier);
  return hexOf(message);
}

using StorageRemote = SensorTest;

TEST_F(StorageRemote, Vexo2ReadsSlideParametersThenDeviceZeroThenDeviceOne)
{
  const auto slideParams = slideRecord(2, 50000000, 40000000, 34500, 1.5, 2.5, 3.5);
  startSensor<Kyb::LightGrabberObject, Kyb::Vexo2StorageParams, Kyb::Vexo2SlideObject>(
      QStringLiteral("51 record %1\n53 @1 record %2\n53 @2 record %3\n")
          .arg(hexOf(slideParams), deviceReplyHex(0, 10, "zero"), deviceReplyHex(1, 11, "one")));
  ASSERT_TRUE(storage().furtherInit(&log)) << log.getLog().toStdString();
  EXPECT_EQ(storage().slideParamRecord(), slideParams);
  EXPECT_EQ(storage().getHwVersion(DEVICE_TYPE_0), 10);
  EXPECT_EQ(storage().getIdentifier(DEVICE_TYPE_1), "one");
  EXPECT_EQ(finish(),
            (QStringList{QStringLiteral("51 0 "), QStringLiteral("53 4 00000000"), QStringLiteral("53 4 01000000")}));
}

TEST_F(StorageRemote, BrennReadsOnlyDeviceOneAndStopsAtAFailure)
{
  startSensor<Kyb::LightGrabberObject, Kyb::BrennGrayStorageParams, Kyb::BrennGraySlideObject>(
      QStringLiteral("51 record %1\n53 code 7\n").arg(hexOf(slideRecord(3, 36000, 100, 5))));
  EXPECT_FALSE(storage().furtherInit(&log));
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("(7) "))) << log.getLog().toStdString();
  // What was read before the failure stays.
  EXPECT_EQ(storage().getFirstSlidePosition(), 100);
  EXPECT_EQ(finish(), (QStringList{QStringLiteral("51 0 "), QStringLiteral("53 4 01000000")}));
}

TEST_F(StorageRemote, SavingTheSlideParametersForgetsTheSlideSelection)
{
  startSensor<Kyb::LightGrabberObject, Kyb::BrennGrayStorageParams, Kyb::BrennGraySlideObject>(
      QStringLiteral("45 record 39300000\n"));
  ASSERT_TRUE(slide().setSlide(Kyb::VexoSlideObject::SLIDE_LAMBDA1A, false, &log));
  storage().takeSlideParamRecord(slideRecord(3, 36000, 100, 5, 1.0, 2.0, 3.0));
  ASSERT_TRUE(storage().saveFirstSlidePosition(&log));
  std::int32_t position = -1;
  EXPECT_EQ(slide().getSlide(&position), Kyb::VexoSlideObject::SLIDE_TARGET);
  EXPECT_EQ(position, 0);
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[1], requestLine(49, slideRecord(3, 36000, 100, 5, 1.0, 2.0, 3.0)));
}

TEST_F(StorageRemote, DeviceRecordAndLightFactorGoOut)
{
  startSensor<Kyb::LightGrabberObject, Kyb::Vexo2StorageParams, Kyb::Vexo2SlideObject>(
      QStringLiteral("52 @2 code 9\n"));
  storage().setHwVersion(DEVICE_TYPE_1, 3);
  storage().setTolvikLightAmplifierFactor(2.5, 1.5);
  const auto mode = static_cast<Kyb::FG::EEpromMode_t>(6);
  ASSERT_TRUE(storage().saveDeviceParamsToEEprom(DEVICE_TYPE_1, mode, &log));
  EXPECT_FALSE(storage().saveDeviceParamsToEEprom(DEVICE_TYPE_0, mode, &log));
  ASSERT_TRUE(storage().storeTolvikLightFactorToDevice(&log));
  EXPECT_EQ(finish(), (QStringList{requestLine(52, storage().deviceMessage(DEVICE_TYPE_1, mode)),
                                   requestLine(52, storage().deviceMessage(DEVICE_TYPE_0, mode)),
                                   QStringLiteral("175 8 ") + valueHex(2.5)}));
}

} // namespace
