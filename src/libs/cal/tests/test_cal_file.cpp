#include "KybCALImage.h"
#include "KybCalibration.h"

#include <gtest/gtest.h>

#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_error.h"
#include "unprivileged.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

using namespace Kyb::Cal;
using V2 = Kyb::BaVec2d<double>;
using V3 = Kyb::BaVec3d<double>;

namespace
{
// Little-endian block content, encoded by hand so that older block versions
// can be written exactly as they were.
class Bytes
{
public:
  Bytes& u32(std::uint32_t v) { return raw(&v, 4); }
  Bytes& i32(std::int32_t v) { return raw(&v, 4); }
  Bytes& f64(double v) { return raw(&v, 8); }
  Bytes& f32(float v) { return raw(&v, 4); }
  Bytes& flag(bool v) { return byte(v ? 1 : 0); }
  Bytes& byte(unsigned char v) { return raw(&v, 1); }
  Bytes& v2(double x, double y) { return f64(x).f64(y); }
  Bytes& v3(double x, double y, double z) { return f64(x).f64(y).f64(z); }
  Bytes& io(double c)
  {
    f64(c);
    for (int i = 0; i < 9; ++i)
      f64(0.0);
    return *this;
  }
  Bytes& str(const QString& s)
  {
    u32(std::uint32_t(s.size()) | 0x80000000u);
    for (QChar ch : s)
    {
      const std::uint16_t unit = ch.unicode();
      raw(&unit, 2);
    }
    return *this;
  }
  const std::string& data() const { return m_data; }

private:
  Bytes& raw(const void* p, std::size_t n)
  {
    m_data.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string m_data;
};

struct Block
{
  std::uint32_t version;
  Bytes content;
};

Block emptyBlock(std::uint32_t id)
{
  Block block{1, {}};
  block.content.u32(id);
  if (id == 0)
  {
    block.version = 3;
    block.content.f64(0).f64(0).f64(0).str(QString()).u32(5).u32(6).f64(21.0);
  }
  else if (id == 4)
  {
    block.content.u32(0).u32(0);
    for (int i = 0; i < 6; ++i)
      block.content.i32(1).f64(0).f64(1).f64(0);
    block.content.flag(true).flag(true).f64(-1.0).u32(0);
  }
  else
    block.content.u32(0);
  return block;
}

// A calibration stream of the eleven blocks, each one replaceable.
std::string calStream(const std::map<std::uint32_t, Block>& replaced, const char* type = "KybCal")
{
  std::ostringstream out;
  Kyb::IO::OutStream stream(&out, false, QLatin1String(type), 6);
  for (std::uint32_t id = 0; id < 11; ++id)
  {
    const auto it = replaced.find(id);
    const Block block = it != replaced.end() ? it->second : emptyBlock(id);
    stream.beginBlock(std::uint32_t(block.content.data().size()), block.version);
    stream.writeData(block.content.data().data(), std::uint32_t(block.content.data().size()));
    stream.endBlock();
  }
  stream.close();
  return out.str();
}

struct Loaded
{
  bool ok;
  std::unique_ptr<Calibration> cal;
  QString log;
};

Loaded load(const std::string& bytes)
{
  std::istringstream in(bytes);
  Loaded result{false, std::make_unique<Calibration>(QStringLiteral("x.cal")), QString()};
  Kyb::ErrorLog log;
  result.ok = result.cal->loadStream(&in, &log, -1, -1);
  result.log = log.getLog();
  return result;
}

Block cameraBlock(std::uint32_t version, int hpx)
{
  Block block{version, {}};
  Bytes& b = block.content;
  b.u32(1).u32(1).i32(4).str(QStringLiteral("cam")).f64(12.0).f64(0.0074).u32(1000).u32(800);
  if (version >= 7)
    b.u32(0);
  b.i32(hpx).i32(0);
  if (version >= 2)
    b.i32(9);
  b.v2(0.1, 0.2).f64(250.0).io(2000.0).io(0).io(0).flag(false);
  if (version >= 3)
    b.flag(true);
  if (version >= 4)
    for (int i = 0; i < 10; ++i)
      b.flag(i % 2 == 0);
  if (version >= 5)
    b.flag(true);
  if (version >= 6)
    b.str(QStringLiteral("note"));
  return block;
}

// Image `imageId` of camera `cameraId`, with n point records.
void imageRecord(Bytes& b, std::uint32_t version, int imageId, int cameraId, const std::function<void(Bytes&)>& points,
                 std::uint32_t n)
{
  b.i32(imageId).i32(cameraId).str(QStringLiteral("a.tif"));
  b.v3(1, 2, 3).v3(0, 0, 0).v3(0.1, 0.2, 0.3).v3(0, 0, 0).i32(0).i32(-1).i32(-1).flag(false);
  if (version >= 2)
    b.flag(true);
  b.flag(true).flag(false);
  if (version >= 5)
    b.f64(55.0);
  if (version >= 7)
    b.u32(0).flag(true);
  b.u32(n);
  points(b);
}

// One image of camera `cameraId`, with the given point records.
Block imageBlock(std::uint32_t version, int cameraId, const std::function<void(Bytes&)>& points, std::uint32_t n)
{
  Block block{version, {}};
  block.content.u32(2).u32(1);
  imageRecord(block.content, version, 1, cameraId, points, n);
  return block;
}

void currentPoint(Bytes& b, std::uint32_t version, int id, ImagePoint::Type_t type = ImagePoint::CODED)
{
  b.i32(id).u32(type).v2(10, 20).v2(0.5, 0.25).v2(1, 1).flag(false).flag(true);
  if (version >= 6)
    b.flag(true);
  if (version >= 8)
    b.flag(true);
  if (version >= 4)
    b.f32(3.0f).f32(2.0f).f32(0.5f);
  if (version >= 9)
    b.f32(1.25f);
}
} // namespace

// ---------------------------------------------------------------------------
// Round trip through a file

namespace
{
void fillSample(Calibration& cal)
{
  auto* left = new Camera(nullptr);
  left->setName(QStringLiteral("left"));
  left->setHPOffset(2, -3);
  left->setCompressionMode(Camera::PARTIAL_IMAGE);
  left->setComment(QStringLiteral("c"));
  cal.addCamera(left);
  auto* right = new Camera(nullptr);
  right->setFeature(true);
  right->setFeatureBundled(true);
  right->setModel(std::bitset<Camera::MODEL_BITS>(0x155));
  cal.addCamera(right);
  auto* a = new Image(left, V3(1, 2, 3), V3(0.1, 0.2, 0.3), false);
  auto* b = new Image(right, V3(4, 5, 6), V3(0, 0, 0), true);
  a->setFileName(QStringLiteral("a.tif"));
  a->setDependencyMode(Image::DEPENDENCY_MODE_1);
  a->setDependencyImage(b); // stored after a
  b->setContrast(42.0);
  // Loading re-derives the point types from the measurements: two coded rays
  // keep points 7 and 8 coded.
  auto* c = new Image(left, V3(7, 8, 9), V3(0, 0, 0), false);
  c->createPoint(7, ImagePoint(ImagePoint::CODED, V2(30, 40), V2(1, 1), false, false, 0, 0, 0));
  c->createPoint(8, ImagePoint(ImagePoint::CODED, V2(50, 60), V2(1, 1), false, false, 0, 0, 0));
  a->createPoint(8, ImagePoint(ImagePoint::CODED, V2(70, 80), V2(1, 1), false, false, 0, 0, 0));
  ImagePoint point(ImagePoint::CODED, V2(10, 20), V2(1, 1), false, true, true, true, 3.0f, 2.0f, 0.5f);
  point.deviation = V2(0.5, -0.5);
  point.bcAngle = 1.5f;
  a->createPoint(7, point);
  a->createPoint(-1, ImagePoint(ImagePoint::UNCODED_UNIDENTIFIED, V2(1, 1), V2(1, 1), false, false, 0, 0, 0));
  ObjectPoint& op = cal.createObjectPoint(V3(7, 8, 9), true, 7);
  op.setThickness(0.5);
  op.setRadius(2.0);
  op.setType(ObjectPoint::CODED_POINT);
  op.setBCOrientation(Kyb::BaVec3d<float>(0.0f, 0.0f, 1.0f));
  cal.createObjectPoint(V3(1, 1, 1), false, 8).setType(ObjectPoint::CODED_POINT);
  cal.createEstimatedObjectPoint(3, V3(3, 3, 3));
  cal.createObservPoint(5, ObservPoint(ObservPoint::X | ObservPoint::Z, V3(1, 2, 3), V3(4, 5, 6), true));
  CoordSystem cs;
  cs.setType(CoordSystem::TYPE_WEIGHTED_FIT);
  cs.createPoint(4, V3(1, 0, 0), V3(1, 1, 1)).deviation = V3(0.1, 0, 0);
  cal.setCoordinateSystem(cs);
  cal.addAdapter(new Adapter(Adapter::POINTS_2, 7, 8, 9, V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 0), 0.25));
  cal.addScaleBar(new ScaleBar(QStringLiteral("coded"), 7, 8, 1000.0, 2.0, 0.0000115, 21.0));
  auto* uncoded = new ScaleBar(QStringLiteral("uncoded"), 7, 8, 15.0, 500.0, 3, 0.0, 20.0);
  uncoded->setValue(0, 2, 700.0);
  uncoded->setId(1, 44);
  cal.addScaleBar(uncoded);
  auto* ext = new ObservExtOr();
  ext->image = a;
  ext->prjCenterWeight = V3(1, 1, 1);
  ext->mask = 0x3F;
  cal.addObservExtOr(ext);
  auto* intOr = new ObservIntOr();
  intOr->camera = right;
  intOr->mask = 0x201;
  cal.addObservIntOr(intOr);
  cal.setMeasurementTemperature(23.5);
  cal.addToLog(QStringLiteral("log text"));
}

std::string fileBytes(const QString& name)
{
  std::ifstream in(QFile::encodeName(name).toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file's bytes with the save time of every stream header blanked: two saves
// of the same calibration differ only there when a second passes between them.
std::string fileBytesWithoutSaveTimes(const QString& name)
{
  constexpr std::size_t saveTimeOffset = 64; // seconds since 1970, 4 bytes
  std::string bytes = fileBytes(name);
  const std::string headerStart = "Kyb-V5.x";
  for (std::size_t at = bytes.find(headerStart); at != std::string::npos; at = bytes.find(headerStart, at + 1))
  {
    if (at + saveTimeOffset + 4 <= bytes.size())
      bytes.replace(at + saveTimeOffset, 4, 4, '\0');
  }
  return bytes;
}
} // namespace

TEST(CalFile, RoundTripKeepsEveryRecord)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("sample.cal"));
  Calibration cal(name);
  fillSample(cal);
  Information info;
  info.setObjectInfo(OBJ_CROSS, QStringLiteral("X"), {100.0}, 20.0, 0.0);
  Kyb::ErrorLog log;
  ASSERT_TRUE(saveCalibration(name, &cal, &info, &log)) << log.getLog().toStdString();
  EXPECT_FALSE(QFile::exists(name + QStringLiteral(".tmp")));

  Calibration* read = nullptr;
  Information* readInfo = nullptr;
  ASSERT_TRUE(loadCalibration(name, &read, &readInfo, &log)) << log.getLog().toStdString();
  std::unique_ptr<Calibration> owned(read);
  std::unique_ptr<Information> ownedInfo(readInfo);
  EXPECT_EQ(readInfo->getObjectName(), QStringLiteral("X"));
  ASSERT_EQ(read->numberOfCameras(), 2u);
  const Camera* left = read->getCameraById(1);
  const Camera* right = read->getCameraById(2);
  EXPECT_EQ(left->getName(), QStringLiteral("left"));
  EXPECT_EQ(left->getCompressionMode(), Camera::PARTIAL_IMAGE);
  EXPECT_EQ(left->getHPYOffset(), -3);
  EXPECT_TRUE(right->isFeatureBundled());
  EXPECT_EQ(right->getModel().to_ulong(), 0x155u);
  const Image* a = left->getImageById(1);
  const Image* b = right->getImageById(1);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->getDependencyImage(), b);
  EXPECT_EQ(a->getDependencyMode(), Image::DEPENDENCY_MODE_1);
  EXPECT_EQ(b->getContrast(), 42.0);
  EXPECT_TRUE(b->getBlocked());
  ASSERT_TRUE(a->pointExists(7));
  EXPECT_TRUE(a->pointExists(-1));
  EXPECT_EQ(a->getPoint(7).bcAngle, 1.5f);
  EXPECT_TRUE(a->getPoint(7).featurePassPoint);
  const ObjectPoint& op = read->getObjectPoint(7);
  EXPECT_EQ(op.getRadius(), 2.0);
  EXPECT_EQ(op.getType(), ObjectPoint::CODED_POINT);
  EXPECT_TRUE(op.extraObservation);
  EXPECT_EQ(read->getObservPoint(5).type, ObservPoint::X | ObservPoint::Z);
  EXPECT_EQ(read->getCoordinateSystem().getType(), CoordSystem::TYPE_WEIGHTED_FIT);
  EXPECT_EQ(read->getCoordinateSystem().getPoint(4).deviation, V3(0.1, 0, 0));
  EXPECT_TRUE(read->estimatedObjectPointExists(3));
  ASSERT_EQ(read->numberOfScaleBars(), 2u);
  const ScaleBar* uncoded = *std::next(read->getScaleBarBegin());
  EXPECT_EQ(uncoded->getValue(0, 2), 700.0);
  EXPECT_EQ(uncoded->getId(1), 44);
  EXPECT_EQ((*read->getObservExtOrBegin())->image, a);
  EXPECT_EQ((*read->getObservIntOrBegin())->camera, right);
  EXPECT_EQ(read->getMeasurementTemperature(), 23.5);
  EXPECT_EQ(read->getLog(), QStringLiteral("log text"));

  // Writing what was read gives the same bytes again.
  const QString again = dir.filePath(QStringLiteral("again.cal"));
  ASSERT_TRUE(saveCalibration(again, read, readInfo, &log));
  EXPECT_EQ(fileBytesWithoutSaveTimes(again), fileBytesWithoutSaveTimes(name));
}

TEST(CalFile, EmptyCalibrationWritesElevenEmptyBlocks)
{
  Calibration cal(QStringLiteral("e.cal"));
  std::ostringstream out;
  Kyb::ErrorLog log;
  ASSERT_TRUE(cal.saveStream(&out, &log, -1, -1));
  const Loaded back = load(out.str());
  ASSERT_TRUE(back.ok) << back.log.toStdString();
  EXPECT_EQ(back.cal->numberOfCameras(), 0u);
  EXPECT_EQ(back.cal->numberOfObjectPoints(), 0u);
  const std::string bytes = out.str();
  const std::vector<char> head(bytes.begin(), bytes.end());
  EXPECT_TRUE(Calibration::canOpenFile(head));
}

TEST(CalFile, WithoutInformationStreamAnEmptyRecordIsHandedOut)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("plain.cal"));
  Calibration cal(name);
  Kyb::ErrorLog log;
  ASSERT_TRUE(saveCalibration(name, &cal, nullptr, &log));
  Calibration* read = nullptr;
  Information* info = nullptr;
  ASSERT_TRUE(loadCalibration(name, &read, &info, &log));
  std::unique_ptr<Calibration> owned(read);
  std::unique_ptr<Information> ownedInfo(info);
  ASSERT_NE(info, nullptr);
  EXPECT_FALSE(info->hasData());
}

TEST(CalFile, DamagedTrailingStreamsFailTheWholeLoad)
{
  QTemporaryDir dir;
  const std::string cal = calStream({});
  struct Case
  {
    std::string tail;
    const char* message;
  };
  std::ostringstream other;
  {
    Kyb::IO::OutStream s(&other, false, QStringLiteral("Other"), 1);
    s.writeInt(1);
    s.close();
  }
  std::ostringstream newer;
  {
    Kyb::IO::OutStream s(&newer, false, QStringLiteral("KybCalInfo"), 1);
    s.beginBlock(4, 6);
    s.writeUInt(0);
    s.endBlock();
    s.close();
  }
  for (const Case& c : {Case{other.str(), "invalid file format"}, Case{newer.str(), "invalid info block"}})
  {
    const QString name = dir.filePath(QStringLiteral("t.cal"));
    std::ofstream(QFile::encodeName(name).toStdString(), std::ios::binary) << cal << c.tail;
    Calibration* read = nullptr;
    Information* info = nullptr;
    Kyb::ErrorLog log;
    EXPECT_FALSE(loadCalibration(name, &read, &info, &log));
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(info, nullptr);
    EXPECT_TRUE(log.getLog().contains(QLatin1String(c.message))) << log.getLog().toStdString();
  }
}

TEST(CalFile, MissingAndUnwritableFiles)
{
  QTemporaryDir dir;
  Calibration* read = nullptr;
  Kyb::ErrorLog log;
  EXPECT_FALSE(loadCalibration(dir.filePath(QStringLiteral("none.cal")), &read, nullptr, &log));
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("does not exist")));
  Calibration cal(QStringLiteral("x.cal"));
  Kyb::ErrorLog saveLog;
  EXPECT_FALSE(saveCalibration(dir.filePath(QStringLiteral("no/such/dir/x.cal")), &cal, nullptr, &saveLog));
  EXPECT_TRUE(saveLog.getLog().contains(QStringLiteral("cannot write file")));
}

TEST(CalFile, FailedSaveKeepsThePreviousFile)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("keep.cal"));
  std::ofstream(QFile::encodeName(name).toStdString(), std::ios::binary) << "previous";
  TestSupport::runUnprivileged({dir.path()}, [&] {
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Calibration cal(name);
    Kyb::ErrorLog log;
    EXPECT_FALSE(saveCalibration(name, &cal, nullptr, &log));
    EXPECT_TRUE(log.getLog().contains(QStringLiteral("cannot write file")));
    EXPECT_EQ(fileBytes(name), "previous");
  });
}

// ---------------------------------------------------------------------------
// Older block versions

TEST(CalFileLegacy, GeneralValuesOfVersionOne)
{
  Block general{1, {}};
  general.content.u32(0).f64(1.5).f64(2.25).f64(0.125).str(QStringLiteral("old"));
  const Loaded back = load(calStream({{0, general}}));
  ASSERT_TRUE(back.ok) << back.log.toStdString();
  EXPECT_EQ(back.cal->getCreationDate(), Kyb::Time(1017753305, 0));
  EXPECT_EQ(back.cal->getMeasurementTemperature(), 20.0);
  EXPECT_EQ(back.cal->getBundleAdjustmentTime(), Kyb::Time(1, 500000));
  EXPECT_EQ(back.cal->getAverageError(), 0.125);
}

TEST(CalFileLegacy, CameraVersions)
{
  struct Case
  {
    std::uint32_t version;
    int hpx;
    Camera::CompressionMode_t mode;
    int binarisation;
    bool feature;
    unsigned long model;
    bool bundled;
  };
  const Case cases[] = {
      {1, 2, Camera::PARTIAL_IMAGE, 5, false, 0x3FF, false}, {1, 0, Camera::FULL_IMAGE, 5, false, 0x3FF, false},
      {3, 0, Camera::FULL_IMAGE, 9, true, 0x3FF, false},     {4, 0, Camera::FULL_IMAGE, 9, true, 0x155, false},
      {6, 2, Camera::PARTIAL_IMAGE, 9, true, 0x155, true},   {7, 2, Camera::FULL_IMAGE, 9, true, 0x155, true},
  };
  for (const Case& c : cases)
  {
    const Loaded back = load(calStream({{1, cameraBlock(c.version, c.hpx)}}));
    ASSERT_TRUE(back.ok) << c.version << back.log.toStdString();
    const Camera* camera = back.cal->getCameraById(4);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getCompressionMode(), c.mode) << c.version;
    EXPECT_EQ(camera->getBinarisationOffset(), c.binarisation) << c.version;
    EXPECT_EQ(camera->isFeature(), c.feature) << c.version;
    EXPECT_EQ(camera->getModel().to_ulong(), c.model) << c.version;
    EXPECT_EQ(camera->isFeatureBundled(), c.bundled) << c.version;
    EXPECT_EQ(camera->getComment(), c.version >= 6 ? QStringLiteral("note") : QString()) << c.version;
  }
}

TEST(CalFileLegacy, ImagePointVersions)
{
  for (std::uint32_t version : {3u, 4u, 5u, 6u, 7u, 8u, 9u})
  {
    const Block image = imageBlock(
        version, 4, [version](Bytes& b) { currentPoint(b, version, 12); }, 1);
    const Loaded back = load(calStream({{1, cameraBlock(7, 0)}, {2, image}}));
    ASSERT_TRUE(back.ok) << version << back.log.toStdString();
    const Image* img = back.cal->getCameraById(4)->getImageById(1);
    EXPECT_EQ(img->getContrast(), version >= 5 ? 55.0 : -1.0);
    EXPECT_TRUE(img->isDisabled());
    const ImagePoint& p = img->getPoint(12);
    EXPECT_EQ(p.deviation, V2(0.5, 0.25));
    EXPECT_TRUE(p.outlier);
    EXPECT_EQ(p.robust, version >= 6) << version;
    EXPECT_EQ(p.featurePassPoint, version >= 8) << version;
    EXPECT_EQ(p.bigRadius, version >= 4 ? 3.0f : 0.0f) << version;
    EXPECT_EQ(p.bcAngle, version >= 9 ? 1.25f : -1.0f) << version;
  }
}

TEST(CalFileLegacy, OldImagePointRecords)
{
  auto oldPoint = [](Bytes& b, int id, std::uint32_t type) {
    b.i32(id).u32(type).v2(1, 2).v2(0, 0).v2(1, 1).flag(true).flag(false).byte(7).byte(8);
  };
  const Block image = imageBlock(
      1, 4,
      [&](Bytes& b) {
        oldPoint(b, 3, 9);  // unknown type becomes coded
        oldPoint(b, -5, 1); // unidentified: renumbered by the image
      },
      2);
  const Loaded back = load(calStream({{1, cameraBlock(7, 0)}, {2, image}}));
  ASSERT_TRUE(back.ok) << back.log.toStdString();
  const Image* img = back.cal->getCameraById(4)->getImageById(1);
  EXPECT_FALSE(img->isDisabled());
  EXPECT_EQ(img->getPoint(3).type, ImagePoint::CODED);
  EXPECT_TRUE(img->getPoint(3).blocked);
  EXPECT_FALSE(img->pointExists(-5));
  EXPECT_EQ(img->numberOfPoints(), 2u);
}

TEST(CalFileLegacy, DuplicateImagePointIsDroppedAndLoadingGoesOn)
{
  const Block image = imageBlock(
      9, 4,
      [](Bytes& b) {
        currentPoint(b, 9, 12);
        currentPoint(b, 9, 12);
      },
      2);
  const Loaded back = load(calStream({{1, cameraBlock(7, 0)}, {2, image}}));
  ASSERT_TRUE(back.ok);
  EXPECT_TRUE(back.log.contains(QStringLiteral("removed duplicate point 12")));
  EXPECT_EQ(back.cal->getCameraById(4)->getImageById(1)->numberOfPoints(), 1u);
}

TEST(CalFileLegacy, ObjectPointVersions)
{
  // Two uncoded rays in images of a measuring camera keep point 20 a mark, so
  // its stored flags stand.
  Block images{9, {}};
  images.content.u32(2).u32(2);
  for (int image : {1, 2})
    imageRecord(
        images.content, 9, image, 4, [](Bytes& b) { currentPoint(b, 9, 20, ImagePoint::UNCODED); }, 1);
  for (std::uint32_t version = 1; version <= 6; ++version)
  {
    Block block{version, {}};
    Bytes& b = block.content;
    b.u32(3).u32(1).i32(20).v3(1, 2, 3).v3(0, 0, 0).f32(0).f32(0).f32(1).flag(true).flag(false);
    if (version >= 2)
      b.f64(0.5);
    if (version >= 3)
      b.flag(true);
    if (version >= 4)
      b.u32(9); // out of range: the default type stays
    if (version >= 5)
      b.f64(4.0);
    if (version >= 6)
      b.f32(0).f32(1).f32(0);
    const Loaded back = load(calStream({{1, cameraBlock(1, 0)}, {2, images}, {3, block}}));
    ASSERT_TRUE(back.ok) << version << back.log.toStdString();
    const ObjectPoint& p = back.cal->getObjectPoint(20);
    EXPECT_TRUE(p.excluded);
    EXPECT_EQ(p.getThickness(), version >= 2 ? 0.5 : 0.0);
    EXPECT_EQ(p.isFeatureFixed(), version >= 3) << version;
    EXPECT_EQ(p.getType(), ObjectPoint::UNCODED_POINT);
    EXPECT_EQ(p.getRadius(), version >= 5 ? 4.0 : 0.0);
    Kyb::BaVec3d<float> bc;
    EXPECT_EQ(p.getBCOrientation(&bc), version >= 6) << version;
  }
}

TEST(CalFileLegacy, ScaleBarVersions)
{
  for (std::uint32_t version : {1u, 2u})
  {
    Block block{version, {}};
    Bytes& b = block.content;
    b.u32(7).u32(2);
    for (std::uint32_t type : {0u, 1u})
    {
      if (version == 2)
        b.str(QStringLiteral("bar"));
      b.u32(type).f64(800.0).f64(3.0).f64(0.01).i32(1).i32(2).i32(30).i32(31).f64(123.0).f64(22.0).f64(0.5).flag(true);
    }
    const Loaded back = load(calStream({{7, block}}));
    ASSERT_TRUE(back.ok) << version << back.log.toStdString();
    ASSERT_EQ(back.cal->numberOfScaleBars(), 2u);
    const ScaleBar* coded = *back.cal->getScaleBarBegin();
    const ScaleBar* uncoded = *std::next(back.cal->getScaleBarBegin());
    EXPECT_EQ(coded->getName(), version == 2 ? QStringLiteral("bar") : QString());
    EXPECT_EQ(coded->getType(), ScaleBar::CODED);
    EXPECT_EQ(coded->getValue(), 800.0);
    EXPECT_EQ(coded->getError(), 0.01);
    EXPECT_TRUE(coded->isBlocked());
    EXPECT_EQ(uncoded->getType(), ScaleBar::UNCODED);
    EXPECT_EQ(uncoded->getNumberOfPoints(), 2u);
    EXPECT_EQ(uncoded->getId(0), 30);
    EXPECT_EQ(uncoded->getId(1), 31);
    EXPECT_EQ(uncoded->getSymUncodedDistance(), 123.0);
    EXPECT_EQ(uncoded->getValue(), 800.0);
    EXPECT_EQ(uncoded->getError(), 0.01);
  }
}

TEST(CalFileLegacy, DamagedContentIsRefused)
{
  auto withCount = [](std::uint32_t id, std::uint32_t count) {
    Block block{1, {}};
    block.content.u32(id).u32(count);
    return block;
  };
  Block unknownAdapter{1, {}};
  unknownAdapter.content.u32(6).u32(1).u32(3).f64(0);
  for (int i = 0; i < 4; ++i)
    unknownAdapter.content.i32(0);
  for (int i = 0; i < 4; ++i)
    unknownAdapter.content.v3(0, 0, 0);
  unknownAdapter.content.flag(false).flag(false);
  Block hugeBar{3, {}};
  hugeBar.content.u32(7).u32(1).str(QString()).u32(1).i32(1).i32(2).f64(20).f64(0).flag(false).u32(100000);
  Block duplicateCamera = cameraBlock(7, 0);
  Block tooNew{2, {}};
  tooNew.content.u32(8).u32(0);
  Block extOrWithoutImage{1, {}};
  extOrWithoutImage.content.u32(9).u32(1).i32(1).i32(1);
  for (int i = 0; i < 6; ++i)
    extOrWithoutImage.content.v3(0, 0, 0);
  extOrWithoutImage.content.u32(0).flag(false);
  Block unknownId{1, {}};
  unknownId.content.u32(11).u32(0);

  const std::vector<std::pair<const char*, std::map<std::uint32_t, Block>>> cases = {
      {"image of a missing camera",
       {{2, imageBlock(
                9, 4, [](Bytes&) {}, 0)}}},
      {"adapter type 3", {{6, unknownAdapter}}},
      {"uncoded bar larger than its block", {{7, hugeBar}}},
      {"camera count beyond the block", {{1, withCount(1, 0x10000000)}}},
      {"observation block too new", {{8, tooNew}}},
      {"observed orientation of a missing image", {{9, extOrWithoutImage}}},
      {"block id 11", {{10, unknownId}}},
      {"block 1 twice", {{1, duplicateCamera}, {5, cameraBlock(7, 0)}}},
  };
  for (const auto& [what, blocks] : cases)
  {
    const Loaded back = load(calStream(blocks));
    EXPECT_FALSE(back.ok) << what;
    EXPECT_TRUE(back.log.contains(QStringLiteral("invalid file format"))) << what << ": " << back.log.toStdString();
  }
}

TEST(CalFileLegacy, DependencyOnAMissingImageIsRefused)
{
  Block block{9, {}};
  Bytes& b = block.content;
  b.u32(2).u32(1).i32(1).i32(4).str(QString()).v3(0, 0, 0).v3(0, 0, 0).v3(0, 0, 0).v3(0, 0, 0);
  b.i32(1).i32(4).i32(77).flag(false).flag(false).flag(false).flag(false).f64(-1).u32(0).flag(true).u32(0);
  const Loaded back = load(calStream({{1, cameraBlock(7, 0)}, {2, block}}));
  EXPECT_FALSE(back.ok);
  EXPECT_TRUE(back.log.contains(QStringLiteral("invalid file format")));
}

TEST(CalFileLegacy, WrongStreamTypeAndTruncation)
{
  Loaded back = load(calStream({}, "KybOther"));
  EXPECT_FALSE(back.ok);
  EXPECT_TRUE(back.log.contains(QStringLiteral("invalid file format")));
  const std::string whole = calStream({});
  back = load(whole.substr(0, whole.size() - 10));
  EXPECT_FALSE(back.ok);
  EXPECT_FALSE(back.log.isEmpty());
}
