#include "kyb_camera_type.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using Kyb::CameraType;
namespace FG = Kyb::FG;
namespace IO = Kyb::IO;

namespace
{
// A camera whose every field differs from the defaults.
CameraType sampleCamera()
{
  CameraType camera;
  camera.setName(QStringLiteral("Line cam \u00e9 2"));
  camera.setConfigLevel(Kyb::Cfg::PROFILE_LEVEL);
  camera.setWidth(3048);
  camera.setHeight(2016);
  camera.setHPXOffset(-12);
  camera.setHPYOffset(7);
  camera.setPixelSize(9.25);
  camera.setBinarisationOffset(-3);
  camera.setFGrabberCamera(true);
  camera.setTrigger(CameraType::Trigger_t(2));
  camera.setFGrabberFile(QStringLiteral("dalsa 4m60.cam"));
  camera.setFGrabberCameraType(FG::CAMERA_DALSA_4M60);
  camera.setRowsChangeable(true);
  camera.setBinning2x2setable(true);
  camera.setBinning4x4setable(true);
  return camera;
}

std::string textOf(const CameraType& camera)
{
  std::ostringstream out;
  out << camera;
  return out.str();
}

// A stream holding exactly the blocks that `write` produces.
std::string streamWith(const std::function<void(IO::OutStream&)>& write)
{
  std::ostringstream bytes;
  IO::OutStream out(&bytes, CameraType::CAMERA_FILE_TYPE, 1);
  write(out);
  out.close();
  return bytes.str();
}

// A camera block of an older version written field by field as such versions did.
std::string oldBlock(std::uint32_t version)
{
  return streamWith([version](IO::OutStream& out) {
    const QString name = QStringLiteral("old");
    const QString file = QStringLiteral("old.cam");
    std::uint32_t size = 33 + IO::Stream::sizeOf(name) + IO::Stream::sizeOf(file);
    size += version >= 2 ? 4 : 0;
    size += version >= 3 ? 1 : 0;
    out.beginBlock(size, version);
    out.writeString(name);
    out.writeUInt(640);
    out.writeUInt(480);
    out.writeInt(1);
    out.writeInt(2);
    out.writeDouble(6.5);
    if (version >= 2)
      out.writeInt(9);
    out.writeBool(true);
    out.writeInt(1);
    out.writeString(file);
    out.writeInt(FG::CAMERA_SONY_XC75CCIR);
    if (version >= 3)
      out.writeBool(false);
    out.endBlock();
  });
}

bool loadFrom(const std::string& bytes, CameraType& camera, Kyb::ErrorLog& log)
{
  std::istringstream in(bytes);
  IO::InStream stream(&in);
  return camera.load(&stream, &log);
}
} // namespace

TEST(CameraType, DefaultsAndCopies)
{
  const CameraType camera;
  EXPECT_EQ(camera.getName(), QStringLiteral("Unknown camera"));
  EXPECT_EQ(camera.getConfigLevel(), Kyb::Cfg::USER_LEVEL);
  EXPECT_EQ(camera.getWidth(), 512u);
  EXPECT_EQ(camera.getHeight(), 384u);
  EXPECT_EQ(camera.getPixelSize(), 5.0);
  EXPECT_EQ(camera.getBinarisationOffset(), 5);
  EXPECT_EQ(camera.getFGrabberFile(), QStringLiteral("unknown.cam"));
  EXPECT_EQ(camera.getFGrabberCameraType(), FG::CAMERA_UNKNOWN);
  EXPECT_FALSE(camera.isFGrabberCamera() || camera.areRowsChangeable() || camera.isBinning2x2setable() ||
               camera.isBinning4x4setable());

  const CameraType sample = sampleCamera();
  CameraType assigned;
  assigned = sample;
  EXPECT_EQ(CameraType(sample), sample);
  EXPECT_EQ(assigned, sample);
  EXPECT_NE(assigned, camera);
}

TEST(CameraType, PixelSizesAgreeWithinARelativeTolerance)
{
  struct Case
  {
    double mine, other;
    bool equal;
  };
  for (const Case& c :
       {Case{5.0, 5.0004, true}, Case{5.0004, 5.0, true}, Case{5.0, 5.001, false}, Case{-5.0, -5.0004, true},
        Case{0.0, 0.0, true}, Case{1e-60, 0.0, true}, Case{1e-40, 0.0, false}, Case{0.0, 1e-60, false}})
  {
    CameraType mine, other;
    mine.setPixelSize(c.mine);
    other.setPixelSize(c.other);
    EXPECT_EQ(mine.equal(other), c.equal) << c.mine << " vs " << c.other;
  }
}

TEST(CameraType, EveryOtherFieldTakesPartInTheComparison)
{
  const std::vector<std::function<void(CameraType&)>> changes = {
      [](CameraType& c) { c.setName(QStringLiteral("unknown camera")); },
      [](CameraType& c) { c.setConfigLevel(Kyb::Cfg::SYSTEM_LEVEL); },
      [](CameraType& c) { c.setWidth(513); },
      [](CameraType& c) { c.setHeight(383); },
      [](CameraType& c) { c.setHPXOffset(1); },
      [](CameraType& c) { c.setHPYOffset(-1); },
      [](CameraType& c) { c.setBinarisationOffset(6); },
      [](CameraType& c) { c.setFGrabberCamera(true); },
      [](CameraType& c) { c.setTrigger(CameraType::Trigger_t(1)); },
      [](CameraType& c) { c.setFGrabberFile(QStringLiteral("other.cam")); },
      [](CameraType& c) { c.setFGrabberCameraType(FG::CAMERA_BAUMER_HXC13); },
      [](CameraType& c) { c.setRowsChangeable(true); },
      [](CameraType& c) { c.setBinning2x2setable(true); },
      [](CameraType& c) { c.setBinning4x4setable(true); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i)
  {
    CameraType changed;
    changes[i](changed);
    EXPECT_TRUE(changed != CameraType()) << "change " << i;
    EXPECT_FALSE(changed == CameraType()) << "change " << i;
  }
}

// ---------------------------------------------------------------- text form

TEST(CameraTypeText, DefaultCameraLine)
{
  EXPECT_EQ(textOf(CameraType()), "6 Unknown\\_camera 512 384 0 0 5 5 0 0 unknown.cam 0 0 0 0 0");
}

TEST(CameraTypeText, LineRoundTripsAtEveryLevel)
{
  for (const auto level : {Kyb::Cfg::SYSTEM_LEVEL, Kyb::Cfg::PROFILE_LEVEL, Kyb::Cfg::USER_LEVEL})
  {
    CameraType written = sampleCamera();
    written.setConfigLevel(level);
    // No blank after the last field: the end of the stream must not count as a failure.
    std::istringstream in(textOf(written));
    CameraType read;
    in >> read;
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(read, written) << textOf(read);
  }
  CameraType unnamed;
  unnamed.setName(QString());
  unnamed.setFGrabberFile(QString());
  std::istringstream in(textOf(unnamed) + " 6 next");
  CameraType read = sampleCamera();
  in >> read;
  EXPECT_EQ(read, unnamed);
}

TEST(CameraTypeText, LevelCodesOnTheLine)
{
  struct Case
  {
    Kyb::Cfg::Level level;
    char code;
  };
  for (const Case& c :
       {Case{Kyb::Cfg::SYSTEM_LEVEL, '1'}, Case{Kyb::Cfg::PROFILE_LEVEL, '2'}, Case{Kyb::Cfg::USER_LEVEL, '0'}})
  {
    CameraType camera;
    camera.setConfigLevel(c.level);
    const std::string line = textOf(camera);
    EXPECT_EQ(line[line.size() - 7], c.code) << line;
  }
  // Unknown codes read as the user's level.
  std::istringstream in("6 a 1 1 0 0 5 5 0 0 b 0 7 0 0 0");
  CameraType camera;
  camera.setConfigLevel(Kyb::Cfg::SYSTEM_LEVEL);
  in >> camera;
  EXPECT_EQ(camera.getConfigLevel(), Kyb::Cfg::USER_LEVEL);
}

TEST(CameraTypeText, OlderFormatVersions)
{
  struct Case
  {
    const char* line;
    const char* name; // UTF-8
    std::int32_t binarisationOffset;
    bool rowsChangeable, binning;
  };
  // Versions before 4 hold Latin-1 bytes; the é below is the byte 0xe9 there.
  for (const Case& c : {
           Case{"1 Cam\\xe9 640 480 1 2 6.5 1 3 old.cam 4 1", "Cam\u00e9", 5, false, false},
           Case{"2 Cam\\xe9 640 480 1 2 6.5 8 1 3 old.cam 4 1", "Cam\u00e9", 8, false, false},
           Case{"3 Cam\\xe9 640 480 1 2 6.5 8 1 3 old.cam 4 1 1", "Cam\u00e9", 8, true, false},
           Case{"4 Cam\\xc3\\xa9 640 480 1 2 6.5 8 1 3 old.cam 4 1 1", "Cam\u00e9", 8, true, false},
           Case{"5 Cam\\xc3\\xa9 640 480 1 2 6.5 8 1 3 old.cam 4 1 1 1 1", "Cam\u00e9", 8, true, true},
       })
  {
    std::istringstream in(c.line);
    CameraType camera = sampleCamera();
    in >> camera;
    ASSERT_FALSE(in.fail()) << c.line;
    EXPECT_EQ(camera.getName(), QString::fromUtf8(c.name)) << c.line;
    EXPECT_EQ(camera.getWidth(), 640u);
    EXPECT_EQ(camera.getHeight(), 480u);
    EXPECT_EQ(camera.getHPXOffset(), 1);
    EXPECT_EQ(camera.getHPYOffset(), 2);
    EXPECT_EQ(camera.getPixelSize(), 6.5);
    EXPECT_EQ(camera.getBinarisationOffset(), c.binarisationOffset) << c.line;
    EXPECT_TRUE(camera.isFGrabberCamera());
    EXPECT_EQ(camera.getTrigger(), CameraType::Trigger_t(3));
    EXPECT_EQ(camera.getFGrabberFile(), QStringLiteral("old.cam"));
    EXPECT_EQ(camera.getFGrabberCameraType(), FG::CAMERA_SONY_XC75CCIR);
    EXPECT_EQ(camera.getConfigLevel(), Kyb::Cfg::SYSTEM_LEVEL);
    EXPECT_EQ(camera.areRowsChangeable(), c.rowsChangeable) << c.line;
    EXPECT_EQ(camera.isBinning2x2setable(), c.binning) << c.line;
    EXPECT_EQ(camera.isBinning4x4setable(), c.binning) << c.line;
  }
}

TEST(CameraTypeText, UnknownVersionsAndShortLinesChangeNothing)
{
  const CameraType sample = sampleCamera();
  for (const char* line : {"0 a 1 1 0 0 5 5 0 0 b 0 0 0 0 0", "7 a 1 1 0 0 5 5 0 0 b 0 0 0 0 0"})
  {
    std::istringstream in(line);
    CameraType camera = sample;
    in >> camera;
    EXPECT_TRUE(in.good()) << line;
    EXPECT_EQ(camera, sample) << line;
  }
  for (const char* line :
       {"", "6 a 1 1 0 0 5 5 0 0 b 0 0 0 0", "6 a 1 1 0 0 5 5 2 0 b 0 0 0 0 0", "6 a 1 x 0 0 5 5 0 0 b 0 0 0 0 0"})
  {
    std::istringstream in(line);
    CameraType camera = sample;
    in >> camera;
    EXPECT_TRUE(in.fail()) << line;
    EXPECT_EQ(camera, sample) << line;
  }
}

// ---------------------------------------------------------------- binary block

TEST(CameraTypeBlock, LayoutOfTheBlock)
{
  const CameraType camera = sampleCamera();
  Kyb::ErrorLog log;
  const std::string bytes = streamWith([&](IO::OutStream& out) { EXPECT_TRUE(camera.save(&out, &log)); });

  std::istringstream in(bytes);
  IO::InStream stream(&in);
  stream.openBlock();
  EXPECT_EQ(stream.getBlockVersion(), 5u);
  EXPECT_EQ(stream.getBlockSize(),
            40u + IO::Stream::sizeOf(camera.getName()) + IO::Stream::sizeOf(camera.getFGrabberFile()));
  QString text;
  unsigned int u = 0;
  int i = 0;
  double d = 0;
  bool b = false;
  stream.readString(&text);
  EXPECT_EQ(text, camera.getName());
  stream.readUInt(&u);
  EXPECT_EQ(u, 3048u);
  stream.readUInt(&u);
  EXPECT_EQ(u, 2016u);
  stream.readInt(&i);
  EXPECT_EQ(i, -12);
  stream.readInt(&i);
  EXPECT_EQ(i, 7);
  stream.readDouble(&d);
  EXPECT_EQ(d, 9.25);
  stream.readInt(&i);
  EXPECT_EQ(i, -3);
  stream.readBool(&b);
  EXPECT_TRUE(b);
  stream.readInt(&i);
  EXPECT_EQ(i, 2);
  stream.readString(&text);
  EXPECT_EQ(text, QStringLiteral("dalsa 4m60.cam"));
  stream.readInt(&i);
  EXPECT_EQ(i, 17);
  for (int flag = 0; flag < 3; ++flag)
  {
    stream.readBool(&b);
    EXPECT_TRUE(b) << flag;
  }
  EXPECT_THROW(stream.readBool(&b), IO::StreamException);
  EXPECT_TRUE(log.getLog().isEmpty());
}

TEST(CameraTypeBlock, DefaultBlockHas98Bytes)
{
  const std::string bytes = streamWith([](IO::OutStream& out) {
    Kyb::ErrorLog log;
    CameraType().save(&out, &log);
  });
  std::istringstream in(bytes);
  IO::InStream stream(&in);
  stream.openBlock();
  EXPECT_EQ(stream.getBlockSize(), 98u);
}

TEST(CameraTypeBlock, RoundTripPutsTheCameraOnTheUserLevel)
{
  const CameraType written = sampleCamera();
  Kyb::ErrorLog log;
  const std::string bytes = streamWith([&](IO::OutStream& out) { written.save(&out, &log); });
  CameraType read;
  read.setConfigLevel(Kyb::Cfg::SYSTEM_LEVEL);
  ASSERT_TRUE(loadFrom(bytes, read, log)) << log.getLog().toStdString();
  CameraType expected = written;
  expected.setConfigLevel(Kyb::Cfg::USER_LEVEL);
  EXPECT_EQ(read, expected);
}

TEST(CameraTypeBlock, OlderBlockVersionsKeepTheFlagsTheyLack)
{
  struct Case
  {
    std::uint32_t version;
    std::int32_t binarisationOffset;
    bool rowsChangeable;
  };
  for (const Case& c : {Case{1, 5, true}, Case{2, 9, true}, Case{3, 9, false}, Case{4, 9, false}})
  {
    CameraType camera;
    camera.setBinarisationOffset(33);
    camera.setRowsChangeable(true);
    camera.setBinning2x2setable(true);
    camera.setBinning4x4setable(true);
    Kyb::ErrorLog log;
    ASSERT_TRUE(loadFrom(oldBlock(c.version), camera, log)) << c.version << log.getLog().toStdString();
    EXPECT_EQ(camera.getName(), QStringLiteral("old"));
    EXPECT_EQ(camera.getWidth(), 640u);
    EXPECT_EQ(camera.getPixelSize(), 6.5);
    EXPECT_EQ(camera.getFGrabberFile(), QStringLiteral("old.cam"));
    EXPECT_EQ(camera.getFGrabberCameraType(), FG::CAMERA_SONY_XC75CCIR);
    EXPECT_EQ(camera.getBinarisationOffset(), c.binarisationOffset) << c.version;
    EXPECT_EQ(camera.areRowsChangeable(), c.rowsChangeable) << c.version;
    EXPECT_TRUE(camera.isBinning2x2setable() && camera.isBinning4x4setable()) << c.version;
  }
}

TEST(CameraTypeBlock, NewerBlockVersionIsRefused)
{
  const std::string bytes = streamWith([](IO::OutStream& out) {
    out.beginBlock(4, 6);
    out.writeUInt(0);
    out.endBlock();
    out.beginBlock(4, 1);
    out.writeUInt(42);
    out.endBlock();
  });
  std::istringstream in(bytes);
  IO::InStream stream(&in);
  const CameraType sample = sampleCamera();
  CameraType camera = sample;
  Kyb::ErrorLog log;
  EXPECT_FALSE(camera.load(&stream, &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("cannot read camera"));
  EXPECT_EQ(camera, sample);
  // The refused block is passed over, so the stream goes on at the next one.
  unsigned int next = 0;
  stream.openBlock();
  stream.readUInt(&next);
  EXPECT_EQ(next, 42u);
}

TEST(CameraTypeBlock, DamagedBlockIsAStreamErrorInTheLog)
{
  // A name whose stored length runs past the block.
  const std::string bytes = streamWith([](IO::OutStream& out) {
    out.beginBlock(8, 5);
    out.writeUInt(0x80000000u | 1000u);
    out.writeUInt(0);
    out.endBlock();
  });
  CameraType camera;
  Kyb::ErrorLog log;
  EXPECT_FALSE(loadFrom(bytes, camera, log));
  EXPECT_FALSE(log.getLog().isEmpty());
  EXPECT_NE(log.getLog(), QStringLiteral("cannot read camera"));

  // The block ends after the frame-grabber flag: the fields before it stay read.
  std::string shortBlock = streamWith([](IO::OutStream& out) {
    const QString name = QStringLiteral("cut");
    out.beginBlock(IO::Stream::sizeOf(name) + 29, 5);
    out.writeString(name);
    out.writeUInt(10);
    out.writeUInt(20);
    out.writeInt(0);
    out.writeInt(0);
    out.writeDouble(1.5);
    out.writeInt(4);
    out.writeBool(true);
    out.endBlock();
  });
  Kyb::ErrorLog shortLog;
  EXPECT_FALSE(loadFrom(shortBlock, camera, shortLog));
  EXPECT_FALSE(shortLog.getLog().isEmpty());
  EXPECT_EQ(camera.getName(), QStringLiteral("cut"));
  EXPECT_EQ(camera.getPixelSize(), 1.5);
  EXPECT_TRUE(camera.isFGrabberCamera());
  EXPECT_EQ(camera.getFGrabberFile(), QStringLiteral("unknown.cam"));
}

// ---------------------------------------------------------------- single-camera files

TEST(CameraTypeFile, SaveAndLoadOneCamera)
{
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("one.cam"));
  const CameraType written = sampleCamera();
  Kyb::ErrorLog log;
  ASSERT_TRUE(written.save(fileName, &log)) << log.getLog().toStdString();

  IO::InStream stream(fileName);
  EXPECT_TRUE(stream.isOfType(QStringLiteral("KYB-CAMERA")));
  EXPECT_EQ(stream.getVersion(), 1u);

  CameraType read;
  ASSERT_TRUE(read.load(fileName, &log)) << log.getLog().toStdString();
  CameraType expected = written;
  expected.setConfigLevel(Kyb::Cfg::USER_LEVEL);
  EXPECT_EQ(read, expected);
}

TEST(CameraTypeFile, FailuresNameTheOperation)
{
  QTemporaryDir dir;
  const QString foreign = dir.filePath(QStringLiteral("foreign.dat"));
  {
    IO::OutStream out(foreign, QStringLiteral("KYB-IMAGE"), 1);
    out.close();
  }
  const QString text = dir.filePath(QStringLiteral("text.cam"));
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(200, 'x'));
  file.close();

  for (const QString& name : {foreign, text, dir.filePath(QStringLiteral("missing.cam"))})
  {
    const CameraType sample = sampleCamera();
    CameraType camera = sample;
    Kyb::ErrorLog log;
    EXPECT_FALSE(camera.load(name, &log)) << name.toStdString();
    EXPECT_EQ(log.getLog(), QStringLiteral("cannot read camera"));
    EXPECT_EQ(camera, sample);
  }
  Kyb::ErrorLog log;
  EXPECT_FALSE(CameraType().save(dir.filePath(QStringLiteral("no/such/dir/x.cam")), &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("cannot write camera"));
}

// ---------------------------------------------------------------- models and parameter texts

TEST(CameraTypeModels, NamesOfTheModels)
{
  struct Case
  {
    FG::CameraTypes_t type;
    const char* shortName;
    const char* displayName;
  };
  for (const Case& c :
       {Case{FG::CAMERA_UNKNOWN, "unknown", "unknown"},
        Case{FG::CAMERA_VOSSK_1300G, "vossk_1300g", "vosskuehler ccd1300g (8.3fps)"},
        Case{FG::CAMERA_VOSSK_CMC1300, "vossk_cmc1300", "vosskuehler cmc1300 (485 and more fps)"},
        Case{FG::CAMERA_BAUMER_TXG50I, "baumer_txg50i", "baumer txg50i (15fps)"},
        Case{FG::CAMERA_DALSA_1_4M100, "dalsa_1_4m100", "dalsa 1.4m100 (100 and more fps)"},
        Case{FG::CAMERA_BAUMER_HXC13, "baumer_hxc13", "baumer hxc13 (100/500 and more fps)"},
        Case{FG::CameraTypes_t(19), "unknown", "unknown"}, Case{FG::CameraTypes_t(-1), "unknown", "unknown"}})
  {
    EXPECT_EQ(CameraType::getCameraTypeNames(c.type), QString::fromLatin1(c.displayName)) << c.type;
    // Without a translator the short name comes back as it is.
    EXPECT_EQ(CameraType::getTranslatedTypeName(c.type), QString::fromLatin1(c.shortName)) << c.type;
    QString parameters = CameraType::createParameterString(QStringLiteral("cam"), c.type, QStringLiteral("x"));
    EXPECT_EQ(Kyb::Parse::getString(parameters, QStringLiteral("cam_type_name")), QString::fromLatin1(c.shortName));
  }
}

TEST(CameraTypeModels, ParameterTextHoldsModelAndName)
{
  CameraType camera = sampleCamera();
  camera.setName(QStringLiteral("it's \"mine\""));
  const QString parameters = camera.createParameterString(QStringLiteral("left"));
  EXPECT_EQ(parameters, Kyb::Parse::createString(QStringLiteral("left_type_name"), QStringLiteral("dalsa_4m60")) +
                            Kyb::Parse::createString(QStringLiteral("left_name"), camera.getName()));
  QString rest = parameters;
  EXPECT_EQ(Kyb::Parse::getString(rest, QStringLiteral("left_name")), camera.getName());
}

TEST(CameraTypeModelsDeathTest, EmptyBaseIsAProgrammingError)
{
  EXPECT_DEATH(CameraType::createParameterString(QString(), FG::CAMERA_UNKNOWN, QStringLiteral("x")),
               "Internal program error: parameter base must not be empty!\nin function "
               "Kyb::CameraType::createParameterString\nin file kyb_camera_type");
  EXPECT_DEATH(
      {
        CameraType camera;
        QString text = CameraType::createParameterString(QStringLiteral("c"), FG::CAMERA_UNKNOWN, QStringLiteral("x"));
        camera.parseParameterString(text, QString());
      },
      "Internal program error: parameter base must not be empty!\nin function "
      "Kyb::CameraType::parseParameterString\nin file kyb_camera_type");
}

TEST(CameraTypeModels, UnknownTypeNameIsAParameterError)
{
  QString text = Kyb::Parse::createString(QStringLiteral("c_type_name"), QStringLiteral("Vossk_1300g")) +
                 Kyb::Parse::createString(QStringLiteral("c_name"), QStringLiteral("x"));
  CameraType camera;
  try
  {
    camera.parseParameterString(text, QStringLiteral("c"));
    FAIL() << "no error";
  }
  catch (const Kyb::ParamError& error)
  {
    EXPECT_EQ(error.getText(), QStringLiteral("Camera type name 'Vossk_1300g' does not exist."));
    EXPECT_EQ(error.getOffset(), -1);
  }
}
