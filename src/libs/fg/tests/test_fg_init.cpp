#include "KybGrabber.h"

#include "fg_bytes.h"
#include "fg_info.h"
#include "fg_init_records.h"
#include "fg_library.h"
#include "fg_light.h"
#include "fg_sensor_test_support.h"
#include "fg_storage.h"

#include "kyb_camera_type.h"
#include "kyb_error.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kyb;
using namespace FGTest;

namespace
{
// The start of an init reply: geometry, shutter limits and the capability bytes.
QByteArray initReply(std::uint32_t width, std::uint32_t height, std::size_t size = 104)
{
  QByteArray reply(static_cast<qsizetype>(size), '\0');
  FG::putValue(reply.data() + 32, width);
  FG::putValue(reply.data() + 36, height);
  FG::putValue(reply.data() + 40, std::uint32_t{8});
  FG::putValue(reply.data() + 56, std::uint32_t{100});
  FG::putValue(reply.data() + 60, std::uint32_t{1});
  FG::putValue(reply.data() + 8, 2.0);
  FG::putValue(reply.data() + 16, 1.5);
  reply[44] = 1;
  reply[84] = 1;
  reply[88] = 1;
  return reply;
}

QString hexOf(const QByteArray& bytes)
{
  return QString::fromLatin1(bytes.toHex());
}

CameraType cameraOf(std::uint32_t width, std::uint32_t height)
{
  CameraType type;
  type.setWidth(width);
  type.setHeight(height);
  return type;
}

class InitTest : public GrabberTest
{
protected:
  bool initAs(FG::DriverType_t driver, bool checkIdentifier = false, bool allowRetro = true, bool allowLaser = true)
  {
    return grabber->init(false, 0, checkIdentifier, QString(), {{0, 0}, {0, 1}}, 4, driver, QString(), QString(),
                         QString(), QString(), false, allowRetro, allowLaser, cameraOf(640, 480), false, 0, 0,
                         FG::FULL_FRAME, &log);
  }
};

TEST_F(InitTest, Vexo2TakesTheServersReportAndLoadsItsStorage)
{
  QByteArray reply = initReply(320, 240);
  reply[1] = 1; // retro light
  reply[2] = 1; // laser
  start(QStringLiteral("13 record %1\n").arg(hexOf(reply)));
  ASSERT_TRUE(initAs(FG::DEV_VEXO2)) << log.getLog().toStdString();
  EXPECT_TRUE(grabber->isInitialized());
  EXPECT_EQ(grabber->getImageWidth(), 320u);
  EXPECT_EQ(grabber->getActualCamType().getWidth(), 320u);
  EXPECT_EQ(grabber->getInitCamType().getWidth(), 640u);
  EXPECT_EQ(grabber->getDriverType(), FG::DEV_VEXO2);
  EXPECT_TRUE(grabber->isExternalTriggerPossible());
  ASSERT_NE(grabber->getVexoStorageObject(), nullptr);
  ASSERT_NE(grabber->getVexoSlideObject(), nullptr);
  LightGrabberObject* light = grabber->getLightObject();
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(light->hasWhiteLight());
  EXPECT_TRUE(light->hasRetroLight());
  EXPECT_TRUE(light->hasLaser());
  EXPECT_EQ(grabber->getVexoStorageObject()->getTolvikLightAmplifierFactor(), 2.0);
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 4);
  EXPECT_TRUE(requests[0].startsWith(QStringLiteral("13 11824 ")));
  EXPECT_EQ(requests[1], QStringLiteral("51 0 "));
  EXPECT_EQ(requests[3], QStringLiteral("53 4 01000000"));
}

TEST_F(InitTest, TriggerBoxesNeedPermissionForRetroLightAndLaser)
{
  QByteArray reply = initReply(320, 240);
  reply[1] = 1;
  reply[2] = 1;
  start(QStringLiteral("13 record %1\n").arg(hexOf(reply)));
  ASSERT_TRUE(initAs(FG::DEV_SENSOR_CONTROLLER, false, true, false));
  EXPECT_TRUE(grabber->getLightObject()->hasRetroLight());
  EXPECT_FALSE(grabber->getLightObject()->hasLaser());
  EXPECT_EQ(grabber->getVexoStorageObject(), nullptr);
}

TEST_F(InitTest, VersionMismatchExplainsWhatToUpdate)
{
  QByteArray reply = initReply(320, 240);
  reply[89] = 1;
  FG::putValue(reply.data() + 92, std::uint32_t{0x08040105});
  FG::putValue(reply.data() + 96, std::uint32_t{0x08040104});
  start(QStringLiteral("13 record %1\n13 code 40\n").arg(hexOf(reply)));
  ErrorLog ordered(true);
  EXPECT_FALSE(grabber->init(false, 0, false, QString(), {{0, 0}}, 4, FG::DEV_T_BOX, QString(), QString(), QString(),
                             QString(), false, true, true, cameraOf(640, 480), false, 0, 0, FG::FULL_FRAME, &ordered));
  const QStringList entries = ordered.getLog().split(u'\n');
  ASSERT_GE(entries.size(), 3);
  EXPECT_TRUE(entries[0].contains(QStringLiteral("Update Trigger Box"))) << entries[0].toStdString();
  EXPECT_EQ(entries[1], QStringLiteral("requested version: 8.4.1-5 is not equal to device version: 8.4.1-4"));
  EXPECT_TRUE(entries[2].startsWith(QStringLiteral("(40) ")));

  ErrorLog serialBox(true);
  EXPECT_FALSE(grabber->init(false, 0, false, QString(), {{0, 0}}, 4, FG::DEV_SERIAL_BOX, QString(), QString(),
                             QString(), QString(), false, true, true, cameraOf(640, 480), false, 0, 0, FG::FULL_FRAME,
                             &serialBox));
  EXPECT_TRUE(serialBox.getLog().startsWith(QStringLiteral("requested version:"))) << serialBox.getLog().toStdString();
}

TEST_F(InitTest, SensorChecksRefuseTheInitialisation)
{
  QByteArray uninitialized = initReply(320, 240, 34928);
  std::strcpy(uninitialized.data() + 32873, "uninitialized");
  QByteArray tolvik = initReply(320, 240);
  tolvik[4] = tolvik[5] = 1;
  FG::putValue(tolvik.data() + 8, -1.0);
  start(QStringLiteral("13 @1 record %1\n13 @2 record %2\n13 @3 record %3\n")
            .arg(hexOf(uninitialized), hexOf(initReply(320, 240)), hexOf(tolvik)));
  EXPECT_FALSE(initAs(FG::DEV_VEXO2, true));
  EXPECT_EQ(log.getLog(), QStringLiteral("sensor identifier is 'uninitialized'"));
  ErrorLog brenn;
  EXPECT_FALSE(grabber->init(false, 0, false, QString(), {{0, 0}}, 4, FG::DEV_BRENN_GRAYCODE, QString(), QString(),
                             QString(), QString(), false, true, true, cameraOf(640, 480), false, 0, 0, FG::FULL_FRAME,
                             &brenn));
  EXPECT_EQ(brenn.getLog(), QStringLiteral("device or cameras have not brenn capabilities"));
  ErrorLog shutter;
  EXPECT_FALSE(grabber->init(false, 0, false, QString(), {{0, 0}}, 4, FG::DEV_TOLVIK_HETERODYNE, QString(), QString(),
                             QString(), QString(), false, true, true, cameraOf(640, 480), false, 0, 0, FG::FULL_FRAME,
                             &shutter));
  EXPECT_EQ(shutter.getLog(), QStringLiteral("tolvik lamp shutter is not calibrated"));
}

TEST_F(InitTest, LampNotReadyClosesTheServer)
{
  QByteArray reply = initReply(320, 240);
  reply[4] = reply[5] = 1;
  // Not ready, too hot, 30 and 45 degrees.
  start(QStringLiteral("13 record %1\n172 record 0001 0000 1e000000 2d000000 00000000\n").arg(hexOf(reply)));
  EXPECT_FALSE(initAs(FG::DEV_TOLVIK_HETERODYNE));
  EXPECT_EQ(log.getLog(), QStringLiteral("lamp temperature is too high! the nominal temperature should be 30 degree "
                                         "and the actual temperature is 45 degree"));
  EXPECT_FALSE(grabber->isInitialized());
  EXPECT_EQ(grabber->getLightObject(), nullptr);
  const QStringList requests = finish();
  ASSERT_FALSE(requests.isEmpty());
  EXPECT_EQ(requests.back(), QStringLiteral("14 0 "));
}

TEST_F(InitTest, ClosingDeletesTheSensorObjectsEvenWhenTheServerRefuses)
{
  start(QStringLiteral("13 record %1\n14 code 9\n").arg(hexOf(initReply(320, 240))));
  ASSERT_TRUE(initAs(FG::DEV_VEXO2));
  EXPECT_FALSE(grabber->closeServer(&log));
  EXPECT_FALSE(grabber->isInitialized());
  EXPECT_EQ(grabber->getVexoStorageObject(), nullptr);
  EXPECT_EQ(grabber->getLightObject(), nullptr);
  const QStringList requests = finish();
  EXPECT_EQ(requests.back(), QStringLiteral("14 0 "));
}

TEST_F(InitTest, SaveDirectoryAndSaveNumber)
{
  start(QStringLiteral("16 record 2a000000\n15 @2 code 3\n"));
  ASSERT_TRUE(grabber->setSaveDirectory(QStringLiteral("/data"), &log));
  EXPECT_EQ(grabber->getSaveDirectory(), QStringLiteral("/data"));
  EXPECT_TRUE(grabber->isLoadOrSaveServer());
  EXPECT_FALSE(grabber->setSaveDirectory(QStringLiteral("/other"), &log));
  EXPECT_EQ(grabber->getSaveDirectory(), QStringLiteral("/data"));
  unsigned int number = 0;
  ASSERT_TRUE(grabber->getActualSaveNumber(5, &number, &log));
  EXPECT_EQ(number, 42u);
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 3);
  EXPECT_TRUE(requests[0].startsWith(QStringLiteral("15 2048 2f64617461000000")));
  EXPECT_EQ(requests[2], QStringLiteral("16 4 05000000"));
}

TEST_F(InitTest, HardwareAnalysisRefusesImpossibleBoards)
{
  QByteArray reply(24, '\0');
  FG::putValue(reply.data() + 4, std::int32_t{FG::BOARD_AMVS});
  FG::putValue(reply.data() + 12, std::uint32_t{5});
  start(QStringLiteral("11 record %1\n").arg(hexOf(reply)));
  FG::InitLibrary({FG::DEV_VEXO2});
  FG::Info info;
  EXPECT_FALSE(grabber->analyzeHardware(true, 3, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                        QStringLiteral("d"), &info, &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("server reported an impossible board"));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0],
            requestLine(11, FG::analyzeHardwareRequest({FG::DEV_VEXO2}, true, 3, QStringLiteral("a"),
                                                       QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"))));
}

TEST(InitCameras, ConvertInfoToCamerasByBitCoding)
{
  FG::Info info;
  info.addBoard(7, FG::BOARD_AMVS, 2, 5, false);
  info.addBoard(9, FG::BOARD_AMPV, 1, 1, false);
  std::vector<Grabber::Camera> cameras{{9, 9}};
  Grabber::convertInfoToCamera(info, cameras);
  ASSERT_EQ(cameras.size(), 3u);
  EXPECT_TRUE((cameras[0] == Grabber::Camera{0, 0}));
  EXPECT_TRUE((cameras[1] == Grabber::Camera{0, 2}));
  EXPECT_TRUE((cameras[2] == Grabber::Camera{1, 0}));
}

TEST(InitDeathTest, CameraListsAreCheckedBeforeAnythingIsSent)
{
  Grabber grabber{QString()};
  ErrorLog log;
  const auto init = [&](const std::vector<Grabber::Camera>& cameras, const CameraType& type, bool setRows) {
    grabber.init(false, 0, false, QString(), cameras, 4, FG::DEV_NONE, QString(), QString(), QString(), QString(),
                 false, false, false, type, setRows, 10, 10, FG::FULL_FRAME, &log);
  };
  EXPECT_DEATH(init({{0, 1}, {0, 1}}, cameraOf(8, 8), false), "Internal program error: Two identical cameras");
  std::vector<Grabber::Camera> many;
  for (std::uint32_t i = 0; i < 193; ++i)
    many.push_back({i / 4, i % 4});
  EXPECT_DEATH(init(many, cameraOf(8, 8), false), "Internal program error: Too much cameras!");
  EXPECT_DEATH(init({{48, 0}}, cameraOf(8, 8), false), "Internal program error: Board number is too high");
  EXPECT_DEATH(init({{0, 4}}, cameraOf(8, 8), false), "Internal program error: Camera number is too high");
  EXPECT_DEATH(init({{0, 0}}, cameraOf(8, 8), true),
               "Internal program error: Set row and cols not allowed for this camera type");
}

} // namespace
