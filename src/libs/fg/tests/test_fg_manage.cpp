#include "KybGrabber.h"
#include "fg_grabber_support.h"
#include "fg_itifg.h"
#include "fg_library.h"

#include "kyb_file_parse.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Kyb;

namespace
{
TEST(FGGrabber, FirstSnapBufferIsNeverLowered)
{
  Grabber grabber{QString()};
  grabber.setMinSnapImageBuffer(5);
  grabber.setMinSnapImageBuffer(3);
  EXPECT_EQ(grabber.getMinSnapImageBuffer(), 5u);
}

TEST(FGGrabber, ItifgVersions)
{
  EXPECT_EQ(Grabber::getItifgVersionString(0x08040105), QStringLiteral("8.4.1-5"));
  EXPECT_EQ(Grabber::getItifgVersionString(0), QStringLiteral("0.0.0-0"));
  EXPECT_EQ(Grabber::getItifgVersionString(0xff0a0bfe), QStringLiteral("255.10.11-254"));
  struct Case
  {
    unsigned int have;
    bool accepted;
  };
  for (const Case& item : {Case{0x08040106, true}, Case{0x08040105, true}, Case{0x08040104, false},
                           Case{0x08050105, false}, Case{0x09040105, false}})
    EXPECT_EQ(Grabber::checkItifgVersion(item.have, Grabber::VEXO_NEED_ITI_VERSION), item.accepted)
        << std::hex << item.have;
}

TEST(FGGrabber, SerialPortIsNeededForTheOldSerialDevices)
{
  using namespace Kyb::FG;
  struct Case
  {
    std::vector<DriverType_t> drivers;
    bool needed;
  };
  for (const Case& item : {Case{{}, false}, Case{{DEV_VEXO2, DEV_T_BOX}, true}, Case{{DEV_T_BOX, DEV_NONE}, false},
                           Case{{DEV_BRENN_GRAYCODE, DEV_SERIAL_BOX}, true}, Case{{DEV_VEXO_OLD}, true}})
  {
    InitLibrary(item.drivers);
    EXPECT_EQ(needSerialPort(), item.needed) << item.drivers.size();
    EXPECT_EQ(getCheckedDriver(), item.drivers);
  }
}

TEST(FGGrabber, CameraTextForm)
{
  std::ostringstream out;
  out << Grabber::Camera{3, 1};
  EXPECT_EQ(out.str(), "3 1");
  std::istringstream in(" 3\n1");
  Grabber::Camera camera{9, 9};
  in >> camera;
  EXPECT_TRUE(camera == (Grabber::Camera{3, 1}));
  EXPECT_FALSE((Grabber::Camera{3, 1}) == (Grabber::Camera{3, 2}));
}

TEST(FGGrabber, FirewireCamerasSitOnBoardsEightToFifteen)
{
  Grabber grabber{QString()};
  for (auto [board, firewire] :
       {std::pair{8u, true}, std::pair{15u, true}, std::pair{16u, false}, std::pair{7u, false}})
  {
    GrabberTestAccess::setCameras(&grabber, {{0, 0}, {board, 1}});
    EXPECT_EQ(grabber.isFirewire(), firewire) << board;
  }
}

TEST(FGGrabberDeathTest, QueriesOfAnUninitialisedGrabberAreProgrammingErrors)
{
  Grabber grabber{QString()};
  EXPECT_DEATH(grabber.getImageWidth(), "Internal program error: Server is not initialized!");
  EXPECT_DEATH(grabber.isFP(), "Internal program error: Grabber object is not initialized!");
  EXPECT_DEATH(grabber.getDriverType(), "Internal program error: Grabber object is not initialized!");
  EXPECT_DEATH(grabber.getInitializedCameras(), "Internal program error: Grabber is not initialized!");
}

class FGItifgTest : public ::testing::Test
{
protected:
  QString write(const QString& name, const QString& text)
  {
    QFile file(sandbox.path(name));
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    return file.fileName();
  }

  struct Result
  {
    bool loaded = false;
    unsigned int version = 0;
    unsigned int boards = 0;
    bool master = false;
  };

  Result analyze(const QStringList& paths)
  {
    Result result;
    EXPECT_TRUE(FG::analyzeItifgFiles(paths, &result.loaded, &result.version, &result.boards, &result.master));
    return result;
  }

  FGTest::Sandbox sandbox;
};

TEST_F(FGItifgTest, NoStatusFileMeansNoDriver)
{
  Result result;
  result.version = 77;
  EXPECT_TRUE(FG::analyzeItifgFiles({sandbox.path(QStringLiteral("none"))}, &result.loaded, &result.version,
                                    &result.boards, &result.master));
  EXPECT_FALSE(result.loaded);
  EXPECT_EQ(result.version, 77u);
}

TEST_F(FGItifgTest, MasterSettingComesFromTheCommandLineOrTheConfigLine)
{
  const QString head = QStringLiteral("Version: 8.4.1-5\nDate: 2009-01-01\nBoards: 2\nModules: amvs\nSerial: 1\n"
                                      "Fpgafiles: f\n");
  struct Case
  {
    const char* tail;
    bool master;
  };
  for (const Case& item : {Case{"Cmdline: mode=1 master=1\n", false}, Case{"Cmdline: master=0 mode=2\n", true},
                           Case{"Memory: 64\nCmdline: x\nConfig: master= 3\n", false},
                           Case{"Memory: 64\nCmdline: master=1\nConfig: master=0\n", true}})
  {
    const QString path = write(QStringLiteral("itifg"), head + QLatin1String(item.tail));
    const Result result = analyze({sandbox.path(QStringLiteral("missing")), path});
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(result.version, 0x08040105u);
    EXPECT_EQ(result.boards, 2u);
    EXPECT_EQ(result.master, item.master) << item.tail;
  }
}

TEST_F(FGItifgTest, OldDriversAndBoardlessSystemsStopAfterTheBoardCount)
{
  for (const char* text : {"Version: 8.0.8-255\nDate: d\nBoards: 3\n", "Version: 8.4.1-5\nDate: d\nBoards: 0\n"})
  {
    const Result result = analyze({write(QStringLiteral("itifg8"), QLatin1String(text))});
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(result.master) << text;
  }
  EXPECT_EQ(
      analyze({write(QStringLiteral("itifg8"), QStringLiteral("Version: 8.0.8-255\nDate: d\nBoards: 3\n"))}).version,
      0x080008ffu);
}

TEST_F(FGItifgTest, BrokenStatusFilesRaiseTheParserError)
{
  bool loaded;
  unsigned int version, boards;
  bool master;
  const QString noMaster =
      write(QStringLiteral("a"), QStringLiteral("Version: 8.4.1-5\nDate: d\nBoards: 1\nModules: m\n"
                                                "Serial: s\nFpgafiles: f\nCmdline: none\n"));
  EXPECT_THROW(FG::analyzeItifgFiles({noMaster}, &loaded, &version, &boards, &master), FileParse::Error);
  const QString badVersion = write(QStringLiteral("b"), QStringLiteral("Version: 8.x\nDate: d\nBoards: 1\n"));
  EXPECT_ANY_THROW(FG::analyzeItifgFiles({badVersion}, &loaded, &version, &boards, &master));
}

class FGGrabberLifeTest : public FGTest::GrabberTest
{};

TEST_F(FGGrabberLifeTest, DestroyingAnInitialisedGrabberTellsTheServerFirst)
{
  start(QString());
  const QStringList requests = finish();
  EXPECT_TRUE(requests.isEmpty());
  EXPECT_EQ(sandbox.readLog().last(), QStringLiteral("17 0 "));
  EXPECT_TRUE(server->served());
}

} // namespace
