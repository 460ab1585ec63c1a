#include "fg_grabber_support.h"
#include "fg_info.h"

#include "kyb_camera_type.h"

#include <gtest/gtest.h>

namespace
{
using namespace Kyb::FG;

TEST(SensorInfo, NewInfoIsEmpty)
{
  const Info info;
  EXPECT_EQ(info.getNumberOfBoards(), 0u);
  EXPECT_FALSE(info.existPort(0));
  EXPECT_FALSE(info.isSlaveControllerPresent());
  EXPECT_EQ(info.getNumberTBoxADChannels(), 0u);
  EXPECT_EQ(info.getDeviceOverIP(), DEV_NONE);
}

TEST(SensorInfo, BoardTypeTable)
{
  struct Row
  {
    BoardTypes_t type;
    const char* name;
    std::uint32_t maxCameras;
    bool shutter;
  };
  for (const Row& row :
       {Row{BOARD_NONE, "none", 0, false}, Row{BOARD_AMVS, "amvs", 4, false}, Row{BOARD_AMCMP, "amcmp", 4, false},
        Row{BOARD_VMPCD, "vmpcd", 1, true}, Row{BOARD_BGAPI, "bgapi", 1, true}, Row{BoardTypes_t(9), "", 0, false},
        Row{BoardTypes_t(-1), "", 0, false}})
  {
    EXPECT_EQ(Info::getBoardTypeNames(row.type), row.name);
    EXPECT_EQ(Info::getMaxCamerasPerBoard(row.type), row.maxCameras) << row.name;
    EXPECT_EQ(Info::shutterAvailableForBoardType(row.type), row.shutter) << row.name;
  }
}

TEST(SensorInfo, IncrementWrapsAfterTheFrameGrabberBoards)
{
  BoardTypes_t type = BOARD_VMPCD;
  EXPECT_EQ(++type, BOARD_NONE);
  EXPECT_EQ(++type, BOARD_AMVS);
  type = BOARD_FIREWIRE;
  EXPECT_EQ(++type, BOARD_VMX64);
}

TEST(SensorInfo, AddsPossibleBoardsAndRefusesOthers)
{
  Info info;
  EXPECT_EQ(info.addBoard(3, BOARD_AMVS, 4, 0xF, false), 0u);
  EXPECT_EQ(info.addBoard(5, BOARD_VMPCD, 1, 0x1, true), 1u);
  EXPECT_EQ(info.getBoardNumber(1), 5u);
  EXPECT_EQ(info.getCameraType(0), Kyb::FG::CAMERA_UNKNOWN);
  EXPECT_TRUE(info.shutterAvailableForBoard(1));
  EXPECT_DEATH(info.addBoard(0, BOARD_AMVS, 5, 0x1F, false),
               "Max cameras: 4  Cameras:5\nNumber of cameras is not allowed for board type!(.|\n)*"
               "Internal program error: Board is not possible!");
  EXPECT_DEATH(info.addBoard(0, BOARD_AMVS, 4, 0xF, true),
               "Board type: amvs\nNo shutter available for board type!(.|\n)*"
               "Internal program error: Board is not possible!");
}

TEST(SensorInfo, CameraBitCodingMustMatchTheNumberOfCameras)
{
  Info info;
  info.addBoard(0, BOARD_AMVS, 0, 0, false);
  info.setNumberOfCamerasPerBoard(0, 2, 0x5);
  EXPECT_EQ(info.getNumberOfCamerasPerBoard(0), 2u);
  EXPECT_EQ(info.getCameraBitCoding(0), 0x5u);
  info.setNumberOfCamerasPerBoard(0, 0, 0xF);
  EXPECT_EQ(info.getCameraBitCoding(0), 0u);
  EXPECT_EQ(info.getNumberOfCamerasPerBoard(0), 0u);
  for (const std::uint32_t coding : {0x7u, 0x11u})
    EXPECT_DEATH(info.setNumberOfCamerasPerBoard(0, 2, coding),
                 "Internal program error: Camera bit coding does not match number of cameras!");
  EXPECT_DEATH(info.setNumberOfCamerasPerBoard(0, 5, 0x1F),
               "Internal program error: Number of cameras is not allowed for board type!");
}

TEST(SensorInfo, ShutterOnlyWhereTheBoardTypeHasOne)
{
  Info info;
  info.addBoard(0, BOARD_AMPV, 1, 0x1, false);
  info.setShutterAvailableForBoard(0, false);
  EXPECT_DEATH(info.setShutterAvailableForBoard(0, true),
               "Board type: ampv(.|\n)*Internal program error: No shutter available for board type!");
  info.setBoardType(0, BOARD_FIREWIRE);
  info.setShutterAvailableForBoard(0, true);
  EXPECT_TRUE(info.getRawBoardData(0).shutterAvailable);
}

TEST(SensorInfo, WrongBoardIndexIsAProgrammingError)
{
  Info info;
  info.addBoard(0, BOARD_AMVS, 1, 0x1, false);
  EXPECT_DEATH(info.getBoardType(1), "Index: 1  Size: 1(.|\n)*Internal program error: Wrong index!");
}

TEST(SensorInfo, PortsKeepTheLastValues)
{
  Info info;
  info.setPortData(4, true, false, true, DEV_T_BOX);
  info.setPortData(4, false, true, false, DEV_VEXO2);
  EXPECT_TRUE(info.existPort(4));
  EXPECT_FALSE(info.isPortBusy(4));
  EXPECT_TRUE(info.isDeviceConnected(4));
  EXPECT_FALSE(info.isErrorOnPort(4));
  EXPECT_EQ(info.getDriverType(4), DEV_VEXO2);
  EXPECT_DEATH(info.isPortBusy(5), "Internal program error: Port does not exist!");
  info.deletePorts();
  EXPECT_FALSE(info.existPort(4));
}

TEST(SensorInfo, DriverNames)
{
  EXPECT_EQ(getDriverName(DEV_VEXO_OLD), "dev. Vexo_old not longer supported");
  EXPECT_EQ(getDriverName(DEV_SENSOR_CONTROLLER), "sensor controller");
  EXPECT_EQ(getDriverName(DEV_NONE), "no device");
  EXPECT_EQ(getDriverName(DriverType_t(15)), "INVALID DEVICE TYPE!");
  EXPECT_EQ(getDriverName(DriverType_t(-1)), "INVALID DEVICE TYPE!");
  for (int type = -1; type <= 15; ++type)
    EXPECT_EQ(isTriggerlistCapable(DriverType_t(type)), type == DEV_T_BOX || type == DEV_SENSOR_CONTROLLER) << type;
}

} // namespace

namespace
{
class FGInfoQueryTest : public FGTest::GrabberTest
{};

// Every reply carries 11, 22, 33, 44 and the time 5 s 6 µs; each query picks its word.
TEST_F(FGInfoQueryTest, ExtendedQueriesPlaceTheirArgumentsAndPickTheirReplyWord)
{
  const QString reply = FGTest::wordsHex({11, 22, 33, 44, 5, 6});
  QString scenario;
  for (int function = 25; function <= 30; ++function)
    scenario += QStringLiteral("%1 record %2\n").arg(function).arg(reply);
  start(scenario);
  Kyb::Time time;
  unsigned int fps = 0, resolution = 0, images = 0, fastFps = 0, fastImages = 0;
  EXPECT_TRUE(grabber->getMaxShutterTimeByFPS(1, 2, &time, &log));
  EXPECT_TRUE(grabber->getMaxFPS(3, &fps, &log));
  EXPECT_TRUE(grabber->getMaxResolution(4, &resolution, &log));
  EXPECT_TRUE(grabber->getMaxImagesInMemory(5, 6, &images, &log));
  EXPECT_TRUE(grabber->getFastSnapLimitFPS(7, &fastFps, &log));
  EXPECT_TRUE(grabber->getFastSnapMaxImagesInMemory(8, 9, &fastImages, &log));
  EXPECT_EQ(time.getSec(), 5u);
  EXPECT_EQ(time.getUSec(), 6u);
  EXPECT_EQ(fps, 33u);
  EXPECT_EQ(resolution, 22u);
  EXPECT_EQ(images, 44u);
  EXPECT_EQ(fastFps, 33u);
  EXPECT_EQ(fastImages, 44u);
  auto request = [](int function, std::initializer_list<std::uint32_t> words) {
    return QStringLiteral("%1 24 %2").arg(function).arg(FGTest::wordsHex(words));
  };
  EXPECT_EQ(finish(), (QStringList{request(25, {0, 2, 1, 0, 0, 0}), request(26, {0, 3, 0, 0, 0, 0}),
                                   request(27, {0, 0, 4, 0, 0, 0}), request(28, {5, 6, 0, 0, 0, 0}),
                                   request(29, {0, 7, 0, 0, 0, 0}), request(30, {8, 9, 0, 0, 0, 0})}));
}

TEST_F(FGInfoQueryTest, RefusedQueryLeavesTheOutputUntouched)
{
  start(QStringLiteral("26 status 21\n"));
  unsigned int fps = 77;
  EXPECT_FALSE(grabber->getMaxFPS(3, &fps, &log));
  EXPECT_EQ(fps, 77u);
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("can't open frame grabber device!"))) << log.getLog().toStdString();
  finish();
}

TEST(FGInfoQueryDeathTest, QueriesNeedAnInitialisedServer)
{
  Kyb::Grabber grabber{QString()};
  Kyb::ErrorLog log;
  unsigned int fps = 0;
  EXPECT_DEATH(grabber.getMaxFPS(0, &fps, &log), "Internal program error: Server is not initialized!");
}
} // namespace
