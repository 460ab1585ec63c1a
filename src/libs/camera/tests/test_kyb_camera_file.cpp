// The camera database across the configuration levels. Each test starts the
// libraries in a child process with its levels below a temporary root.
#include "cfg_test_support.h"
#include "kyb_camera_file.h"
#include "kyb_camera_type.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_cfg_init.h"
#include "kyb_error.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using CfgTest::ChildChecks;
using Kyb::CameraType;
namespace FG = Kyb::FG;
namespace IO = Kyb::IO;

namespace
{
const QString CAMERAS = QStringLiteral("cameras.dat");
const QByteArray PROFILE = "<profile><include-files><file>cameras.dat</file></include-files></profile>";

CameraType camera(const char* name, FG::CameraTypes_t type = FG::CAMERA_UNKNOWN, bool fgCamera = false)
{
  CameraType result;
  result.setName(QString::fromUtf8(name));
  result.setFGrabberCameraType(type);
  result.setFGrabberCamera(fgCamera);
  result.setWidth(static_cast<std::uint32_t>(qHash(result.getName()) % 4000));
  return result;
}

// A database file whose count block may claim more cameras than follow.
void writeDatabase(const QString& path, const std::vector<CameraType>& cameras, std::uint32_t count)
{
  QDir().mkpath(QFileInfo(path).path());
  IO::OutStream out(path, CameraType::CAMERA_FILE_TYPE, 1);
  out.beginBlock(4, 1);
  out.writeUInt(count);
  out.endBlock();
  Kyb::ErrorLog log;
  for (const CameraType& c : cameras)
    c.save(&out, &log);
  out.close();
}

void writeDatabase(const QString& path, const std::vector<CameraType>& cameras)
{
  writeDatabase(path, cameras, static_cast<std::uint32_t>(cameras.size()));
}

QString describe(const std::vector<CameraType>& cameras)
{
  QStringList parts;
  for (const CameraType& c : cameras)
    parts << QString::number(c.getConfigLevel()) + u':' + c.getName();
  return parts.join(u' ');
}

QString paramErrorOf(const std::function<void()>& call)
{
  try
  {
    call();
  }
  catch (const Kyb::ParamError& error)
  {
    return error.getText() + QStringLiteral(" @") + QString::number(error.getOffset());
  }
  return QStringLiteral("no error");
}

QString parameters(const char* typeName, const char* name)
{
  return Kyb::Parse::createString(QStringLiteral("cam_type_name"), QString::fromUtf8(typeName)) +
         Kyb::Parse::createString(QStringLiteral("cam_name"), QString::fromUtf8(name));
}

// Starts configuration and camera library, runs the body, closes them again.
template <class Body>
void withDatabase(const CfgTest::Levels& levels, Body body)
{
  levels.inChild(Kyb::APP_VEXOVIEWER, [&](ChildChecks& checks) {
    Kyb::Cfg::InitLibrary();
    CameraType::InitLibrary();
    Kyb::Cfg::ResourceContainer::instance()->update();
    body(checks);
    Kyb::Cfg::CloseLibrary();
  });
}
} // namespace

TEST(CameraFile, OneResourceForTheLibrary)
{
  CfgTest::Levels levels;
  levels.inChild(Kyb::APP_VEXOVIEWER, [&](ChildChecks& checks) {
    Kyb::Cfg::InitLibrary();
    CHILD_TRUE(checks, Kyb::Camera::CameraFile::instance() == nullptr);
    CameraType::InitLibrary();
    const Kyb::Camera::CameraFile* file = Kyb::Camera::CameraFile::instance();
    CHILD_TRUE(checks, file != nullptr);
    CHILD_TRUE(checks, Kyb::Cfg::ResourceContainer::instance()->getResource(CAMERAS) == file);
    CHILD_EQ(checks, file->description(), QStringLiteral("cameras"));
    Kyb::Cfg::CloseLibrary();
    CHILD_TRUE(checks, Kyb::Camera::CameraFile::instance() == nullptr);
  });
}

TEST(CameraDatabase, LevelsAreReadInOrderAndOnlyTheUsersCamerasWritten)
{
  CfgTest::Levels levels;
  writeDatabase(levels.system(CAMERAS), {camera("S1", FG::CAMERA_VOSSK_1300G, true), camera("S2")});
  writeDatabase(levels.profile(CAMERAS), {camera("P1", FG::CAMERA_VOSSK_1300G, true)});
  writeDatabase(levels.user(CAMERAS), {camera("U1")});
  CfgTest::writeFile(levels.profile(QStringLiteral("vexoviewer_profile.dat")), PROFILE);
  const QByteArray systemFile = CfgTest::readFile(levels.system(CAMERAS));

  withDatabase(levels, [&](ChildChecks& checks) {
    std::vector<CameraType> cameras;
    CameraType::loadCameras(&cameras);
    CHILD_EQ(checks, describe(cameras), QStringLiteral("0:S1 0:S2 1:P1 2:U1"));
    CHILD_EQ(checks, cameras[3].getWidth(), camera("U1").getWidth());

    // Changes of the lower levels are never written.
    cameras[0].setName(QStringLiteral("S1 changed"));
    cameras.push_back(camera("N1"));
    cameras.insert(cameras.begin(), camera("N0"));
    Kyb::ErrorLog log;
    CHILD_TRUE(checks, CameraType::saveCameras(cameras, &log));
    CHILD_EQ(checks, log.getLog(), QString());

    IO::InStream stream(levels.user(CAMERAS));
    CHILD_EQ(checks, stream.getFileType(), QStringLiteral("KYB-CAMERA"));
    CHILD_EQ(checks, stream.getVersion(), 1u);
    stream.openBlock();
    std::uint32_t count = 0;
    stream.readUInt(&count);
    CHILD_EQ(checks, stream.getBlockVersion(), 1u);
    CHILD_EQ(checks, count, 3u);

    std::vector<CameraType> reloaded;
    CameraType::loadCameras(&reloaded);
    CHILD_EQ(checks, describe(reloaded), QStringLiteral("0:S1 0:S2 1:P1 2:N0 2:U1 2:N1"));
    CHILD_TRUE(checks, reloaded[4] == cameras[4]);
  });
  EXPECT_EQ(CfgTest::readFile(levels.system(CAMERAS)), systemFile);
}

TEST(CameraDatabase, LookupsByModelAndByName)
{
  CfgTest::Levels levels;
  writeDatabase(levels.system(CAMERAS),
                {camera("plain 1300g", FG::CAMERA_VOSSK_1300G), camera("grabbed 4m60", FG::CAMERA_DALSA_4M60, true),
                 camera("unknown fg", FG::CAMERA_UNKNOWN, true)});
  writeDatabase(levels.user(CAMERAS), {camera("mine"), camera("second 4m60", FG::CAMERA_DALSA_4M60, true)});

  withDatabase(levels, [&](ChildChecks& checks) {
    CameraType found;
    CHILD_TRUE(checks, !CameraType::getCameraByFGType(FG::CAMERA_UNKNOWN, &found));
    CHILD_TRUE(checks, !CameraType::getCameraByFGType(FG::CAMERA_VOSSK_1300G, &found));
    CHILD_TRUE(checks, CameraType::getCameraByFGType(FG::CAMERA_DALSA_4M60, &found));
    CHILD_EQ(checks, found.getName(), QStringLiteral("grabbed 4m60"));
    CHILD_EQ(checks, found.getConfigLevel(), Kyb::Cfg::SYSTEM_LEVEL);

    CameraType mine = camera("mine");
    mine.setConfigLevel(Kyb::Cfg::USER_LEVEL);
    CHILD_TRUE(checks, CameraType::getCameraByName(QStringLiteral("mine"), &found));
    CHILD_TRUE(checks, found == mine);
    CHILD_TRUE(checks, !CameraType::getCameraByName(QStringLiteral("Mine"), &found));

    CameraType parsed;
    QString text = parameters("dalsa_4m60", "ignored");
    parsed.parseParameterString(text, QStringLiteral("cam"));
    CHILD_EQ(checks, parsed.getName(), QStringLiteral("grabbed 4m60"));
    text = parameters("unknown", "mine");
    parsed.parseParameterString(text, QStringLiteral("cam"));
    CHILD_EQ(checks, parsed.getName(), QStringLiteral("mine"));

    CHILD_EQ(checks, paramErrorOf([] {
               QString t = parameters("vossk_1300g", "plain 1300g");
               CameraType c;
               c.parseParameterString(t, QStringLiteral("cam"));
             }),
             QStringLiteral("Cannot find a camera of type 'vossk_1300g' in your camera database. @-1"));
    CHILD_EQ(checks, paramErrorOf([] {
               QString t = parameters("unknown", "nobody");
               CameraType c;
               c.parseParameterString(t, QStringLiteral("cam"));
             }),
             QStringLiteral("Cannot find a camera with name 'nobody' in your camera database. @-1"));
  });
}

TEST(CameraDatabase, DamagedFilesKeepTheCamerasBeforeTheDamage)
{
  CfgTest::Levels levels;
  // Three cameras announced, two present.
  writeDatabase(levels.system(CAMERAS), {camera("S1"), camera("S2")}, 3);
  // A stream of another type.
  {
    QDir().mkpath(levels.user());
    IO::OutStream out(levels.user(CAMERAS), QStringLiteral("KYB-IMAGE"), 1);
    out.close();
  }
  withDatabase(levels, [&](ChildChecks& checks) {
    std::vector<CameraType> cameras = {camera("stale")};
    Kyb::ErrorLog log(true);
    CameraType::loadCameras(&cameras, &log);
    CHILD_EQ(checks, describe(cameras), QStringLiteral("0:S1 0:S2"));
    const QStringList entries = log.getLog().split(u'\n');
    CHILD_EQ(checks, entries.size(), 2);
    CHILD_TRUE(checks, !entries.value(0).isEmpty() && entries.value(0) != QStringLiteral("cannot read camera"));
    CHILD_EQ(checks, entries.value(1), QStringLiteral("cannot read camera"));

    // Without a log the same cameras come, silently.
    CameraType::loadCameras(&cameras);
    CHILD_EQ(checks, describe(cameras), QStringLiteral("0:S1 0:S2"));
  });
}

TEST(CameraDatabase, AFailedSaveLeavesThePreviousFile)
{
  CfgTest::Levels levels;
  writeDatabase(levels.user(CAMERAS), {camera("U1")});
  const QByteArray before = CfgTest::readFile(levels.user(CAMERAS));
  // The writer cannot create its temporary file beside the target.
  QDir().mkpath(levels.user(CAMERAS + QStringLiteral(".tmp")));
  withDatabase(levels, [&](ChildChecks& checks) {
    Kyb::ErrorLog log;
    CHILD_TRUE(checks, !CameraType::saveCameras({camera("U2")}, &log));
    CHILD_EQ(checks, log.getLog(), QStringLiteral("cannot write camera"));
  });
  EXPECT_EQ(CfgTest::readFile(levels.user(CAMERAS)), before);
}
