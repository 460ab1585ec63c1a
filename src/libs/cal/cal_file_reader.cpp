// Reads a ".cal" file into a calibration and its information; a damaged file
// is refused with a message, never half read.
#include "KybCALAdapter.h"
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALCoordSystem.h"
#include "KybCALFile.h"
#include "KybCALImage.h"
#include "KybCALInformation.h"
#include "KybCALInternalOrientation.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"
#include "KybCALObservOr.h"
#include "KybCALObservPoint.h"
#include "KybCALScaleBar.h"
#include "cal_file_format.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_stream.h"
#include "kyb_error.h"
#include "kyb_progress.h"
#include "kyb_translator.h"

#include <QDir>
#include <QFileInfo>

#include <fstream>
#include <memory>
#include <new>

namespace Kyb::Cal
{
namespace CalNS
{
namespace
{
// A file whose content does not fit the model; reported as "invalid file format".
struct InvalidFormat
{};

[[noreturn]] void invalid()
{
  throw InvalidFormat();
}
} // namespace

class CalFileReader
{
public:
  CalFileReader(Calibration& calibration, IO::InStream& in, ErrorLog* log, bool progress)
      : m_cal(calibration),
        m_in(in),
        m_log(log),
        m_progress(progress)
  {}

  void read()
  {
    bool seen[NUMBER_OF_BLOCKS] = {};
    for (unsigned int n = 0; n < NUMBER_OF_BLOCKS; ++n)
    {
      m_in.openBlock();
      m_version = m_in.getBlockVersion();
      const unsigned int id = readUInt();
      if (id >= NUMBER_OF_BLOCKS || seen[id] || m_version > BLOCK_VERSIONS[id])
        invalid();
      seen[id] = true;
      readBlock(id);
      m_in.closeBlock();
      if (m_progress)
        Progress::addProgressSteps(1);
    }
    m_cal.checkPointTypes(false);
  }

private:
  unsigned int readUInt()
  {
    unsigned int value = 0;
    m_in.readUInt(&value);
    return value;
  }
  int readInt()
  {
    int value = 0;
    m_in.readInt(&value);
    return value;
  }
  double readDouble()
  {
    double value = 0.0;
    m_in.readDouble(&value);
    return value;
  }
  bool readBool()
  {
    bool value = false;
    m_in.readBool(&value);
    return value;
  }
  float readFloat()
  {
    float value = 0.0f;
    m_in.readFloat(&value);
    return value;
  }
  QString readString()
  {
    QString value;
    m_in.readString(&value);
    return value;
  }
  BaVec2d<double> readVec2d()
  {
    BaVec2d<double> v;
    IO::readVec2d(m_in, &v);
    return v;
  }
  BaVec3d<double> readVec3d()
  {
    BaVec3d<double> v;
    IO::readVec3d(m_in, &v);
    return v;
  }
  BaVec3d<float> readFloatVec3d()
  {
    BaVec3d<float> v;
    IO::readFloatVec3d(m_in, &v);
    return v;
  }
  InternalOrientation readIO()
  {
    InternalOrientation io;
    io.load(&m_in);
    return io;
  }
  Time readDoubleTime()
  {
    Time time;
    time.setSeconds(readDouble());
    return time;
  }
  // A record count that the open block cannot hold is refused before anything
  // is allocated for it.
  unsigned int readCount(std::uint64_t minimumRecordSize)
  {
    const unsigned int count = readUInt();
    if (count * minimumRecordSize > m_in.getBlockSize())
      invalid();
    return count;
  }

  void readBlock(unsigned int id)
  {
    switch (id)
    {
    case 0:
      readGeneral();
      break;
    case 1:
      readCameras();
      break;
    case 2:
      readImages();
      break;
    case 3:
      readObjectPoints();
      break;
    case 4:
      readCoordSystem();
      break;
    case 5:
      readEstimatedPoints();
      break;
    case 6:
      readAdapters();
      break;
    case 7:
      readScaleBars();
      break;
    case 8:
      readObservPoints();
      break;
    case 9:
      readObservExtOrs();
      break;
    default:
      readObservIntOrs();
      break;
    }
  }

  void readGeneral()
  {
    m_cal.setBundleAdjustmentTime(readDoubleTime());
    m_cal.setOrientationTime(readDoubleTime());
    m_cal.setAverageError(readDouble());
    const QString log = readString();
    m_cal.clearLog();
    m_cal.addToLog(log);
    Time created(OLD_CREATION_SECONDS, 0);
    if (m_version >= 2)
    {
      const unsigned int seconds = readUInt();
      created = Time(seconds, readUInt());
    }
    m_cal.setCreationDate(created);
    m_cal.setMeasurementTemperature(m_version >= 3 ? readDouble() : 20.0);
  }

  void readCameras()
  {
    const unsigned int count = readCount(4);
    for (unsigned int i = 0; i < count; ++i)
      readCamera();
  }

  void readCamera()
  {
    const int id = readInt();
    if (id < 0 || m_cal.cameraExists(static_cast<unsigned int>(id)))
      invalid();
    auto camera = std::make_unique<Camera>(nullptr);
    camera->setName(readString());
    camera->setLense(readDouble());
    camera->setPixelSize(readDouble());
    const unsigned int width = readUInt();
    camera->setImageSize(width, readUInt());
    const bool withMode = m_version >= 7;
    const unsigned int mode = withMode ? readUInt() : 0;
    const int hpx = readInt();
    const int hpy = readInt();
    camera->setHPOffset(hpx, hpy);
    if (withMode)
      camera->setCompressionMode(static_cast<Camera::CompressionMode_t>(mode));
    else
      camera->setCompressionMode(hpx != 0 || hpy != 0 ? Camera::PARTIAL_IMAGE : Camera::FULL_IMAGE);
    camera->setBinarisationOffset(m_version >= 2 ? readInt() : 5);
    camera->setStdAccuracy(readVec2d());
    camera->setR0(readDouble());
    camera->setOrientation(readIO());
    camera->setOrientationDefault(readIO());
    camera->setOrientationError(readIO());
    camera->setBlocked(readBool());
    camera->setFeature(m_version >= 3 && readBool());
    if (m_version >= 4)
    {
      std::bitset<Camera::MODEL_BITS> model;
      for (std::size_t bit = 0; bit < Camera::MODEL_BITS; ++bit)
        model[bit] = readBool();
      camera->setModel(model);
    }
    if (m_version >= 5)
    {
      const bool bundled = readBool();
      if (camera->isFeature())
        camera->setFeatureBundled(bundled);
    }
    if (m_version >= 6)
      camera->setComment(readString());
    m_cal.addCamera(static_cast<unsigned int>(id), camera.release());
  }

  struct Dependency
  {
    Image* image;
    int cameraId;
    int imageId;
  };

  static bool hasImage(const Camera& camera, int id)
  {
    return camera.getImageContainer().count(static_cast<unsigned int>(id)) != 0;
  }

  Camera* cameraById(int id)
  {
    if (id < 0 || !m_cal.cameraExists(static_cast<unsigned int>(id)))
      invalid();
    return m_cal.getCameraById(static_cast<unsigned int>(id));
  }

  Image* imageById(int cameraId, int imageId)
  {
    Camera* camera = cameraById(cameraId);
    if (imageId < 0)
      invalid();
    if (!hasImage(*camera, imageId))
      invalid();
    return camera->getImageById(static_cast<unsigned int>(imageId));
  }

  void readImages()
  {
    const unsigned int count = readCount(4);
    std::vector<Dependency> dependencies;
    StepSpreader steps(m_progress, IMAGE_STEPS, count);
    for (unsigned int i = 0; i < count; ++i)
    {
      readImage(&dependencies);
      steps.itemDone();
    }
    steps.finish();
    // Resolved only now, so that an image may depend on one stored later.
    for (const Dependency& dependency : dependencies)
      dependency.image->setDependencyImage(imageById(dependency.cameraId, dependency.imageId));
  }

  void readImage(std::vector<Dependency>* dependencies)
  {
    const int id = readInt();
    Camera* camera = cameraById(readInt());
    if (id < 0 || hasImage(*camera, id))
      invalid();
    auto owned = std::make_unique<Image>(nullptr);
    Image* image = owned.get();
    image->setFileName(readString());
    image->setPrjCenter(readVec3d());
    image->setPrjCenterError(readVec3d());
    image->setAngles(readVec3d());
    image->setAnglesError(readVec3d());
    const unsigned int mode = readUInt();
    if (mode <= Image::DEPENDENCY_MODE_2)
      image->setDependencyMode(static_cast<Image::Dependency_t>(mode));
    const int dependencyCamera = readInt();
    const int dependencyImage = readInt();
    image->setBlocked(readBool());
    image->setDisabled(m_version >= 2 && readBool());
    image->setOriented(readBool());
    image->setBack(readBool());
    image->setContrast(m_version >= 5 ? readDouble() : -1.0);
    if (m_version >= 7)
    {
      Polygon2d area(true);
      IO::readPolygon2d(m_in, &area);
      image->setAreaOfInterest(area);
    }
    camera->addImage(static_cast<unsigned int>(id), owned.release());
    if (dependencyCamera != -1 || dependencyImage != -1)
      dependencies->push_back({image, dependencyCamera, dependencyImage});
    const unsigned int points = readCount(m_version >= 3 ? IMAGE_POINT_SIZE - 16 : OLD_IMAGE_POINT_SIZE);
    for (unsigned int i = 0; i < points; ++i)
    {
      if (m_version >= 3)
        readImagePoint(image);
      else
        readOldImagePoint(image);
    }
  }

  void addImagePoint(Image* image, int id, const ImagePoint& point)
  {
    if (image->pointExists(id))
    {
      if (m_log)
        *m_log << translate("CalLoad_err", "removed duplicate point %1").arg(id) << END_LOG;
      return;
    }
    image->createPoint(id, point);
  }

  void readImagePoint(Image* image)
  {
    const int id = readInt();
    ImagePoint point;
    point.type = static_cast<ImagePoint::Type_t>(readUInt());
    point.position = readVec2d();
    point.deviation = readVec2d();
    point.accuracy = readVec2d();
    point.blocked = readBool();
    point.outlier = readBool();
    point.robust = m_version >= 6 && readBool();
    point.featurePassPoint = m_version >= 8 && readBool();
    if (m_version >= 4)
    {
      point.bigRadius = readFloat();
      point.smallRadius = readFloat();
      point.angle = readFloat();
    }
    if (m_version >= 9)
      point.bcAngle = readFloat();
    addImagePoint(image, id, point);
  }

  void readOldImagePoint(Image* image)
  {
    const int id = readInt();
    const unsigned int type = readUInt();
    ImagePoint point;
    point.type = type <= ImagePoint::MATCHING_FEATURE ? static_cast<ImagePoint::Type_t>(type) : ImagePoint::CODED;
    point.position = readVec2d();
    point.deviation = readVec2d();
    point.accuracy = readVec2d();
    point.blocked = readBool();
    point.outlier = readBool();
    unsigned char ignored = 0;
    m_in.readByte(&ignored);
    m_in.readByte(&ignored);
    if (id < 0 && point.type == ImagePoint::UNCODED)
      image->createPoint(point);
    else
      addImagePoint(image, id, point);
  }

  void readObjectPoints()
  {
    const unsigned int count = readCount(4 + 24 + 24 + 12 + 2);
    StepSpreader steps(m_progress, OBJECT_POINT_STEPS, count);
    for (unsigned int i = 0; i < count; ++i)
    {
      readObjectPoint();
      steps.itemDone();
    }
    steps.finish();
  }

  void readObjectPoint()
  {
    const int id = readInt();
    if (m_cal.objectPointExists(id))
      invalid();
    const BaVec3d<double> position = readVec3d();
    const BaVec3d<double> deviation = readVec3d();
    const BaVec3d<float> normal = readFloatVec3d();
    const bool excluded = readBool();
    const bool extraObservation = readBool();
    ObjectPoint& point = m_cal.createObjectPoint(position, extraObservation, id);
    point.deviation = deviation;
    point.normal = normal;
    point.excluded = excluded;
    point.setThickness(m_version >= 2 ? readDouble() : 0.0);
    point.setFeatureFixed(m_version >= 3 && readBool());
    if (m_version >= 4)
    {
      const unsigned int type = readUInt();
      if (type <= ObjectPoint::PASS_POINT)
        point.setType(static_cast<ObjectPoint::Type_t>(type));
    }
    point.setRadius(m_version >= 5 ? readDouble() : 0.0);
    if (m_version >= 6)
      point.setBCOrientation(readFloatVec3d());
  }

  void readCoordSystem()
  {
    CoordSystem cs;
    const unsigned int type = readUInt();
    if (type > CoordSystem::TYPE_IDENTIFIED_FIT)
      invalid();
    cs.setType(static_cast<CoordSystem::Type_t>(type));
    CoordSystem321 cs321;
    const unsigned int mode = readUInt();
    if (mode > 5)
      invalid();
    cs321.mode = static_cast<int>(mode);
    for (CoordSystem321::Entry& entry : cs321.entries)
    {
      entry.pointId = readInt();
      entry.nominal = readDouble();
      entry.weight = readDouble();
      entry.deviation = readDouble();
    }
    cs321.flag1 = readBool();
    cs321.flag2 = readBool();
    cs.setCoordinateSystem321(cs321);
    cs.setPointIdentThreshold(readDouble());
    const unsigned int count = readCount(76);
    for (unsigned int i = 0; i < count; ++i)
    {
      const int id = readInt();
      const BaVec3d<double> nominal = readVec3d();
      const BaVec3d<double> weights = readVec3d();
      cs.createPoint(id, nominal, weights).deviation = readVec3d();
    }
    m_cal.setCoordinateSystem(cs);
  }

  void readEstimatedPoints()
  {
    const unsigned int count = readCount(28);
    for (unsigned int i = 0; i < count; ++i)
    {
      const int id = readInt();
      if (m_cal.estimatedObjectPointExists(id))
        invalid();
      m_cal.createEstimatedObjectPoint(id, readVec3d());
    }
  }

  void readAdapters()
  {
    const unsigned int count = readCount(126);
    for (unsigned int i = 0; i < count; ++i)
    {
      const unsigned int type = readUInt();
      if (type > Adapter::PLANE)
        invalid();
      const double value = readDouble();
      int ids[4];
      for (int& id : ids)
        id = readInt();
      BaVec3d<double> points[4];
      for (BaVec3d<double>& point : points)
        point = readVec3d();
      auto adapter = std::make_unique<Adapter>(static_cast<Adapter::AdapterType_t>(type), ids[0], ids[1], ids[2],
                                               ids[3], points[0], points[1], points[2], points[3], value);
      adapter->first = readBool();
      adapter->unused = readBool();
      m_cal.addAdapter(adapter.release());
    }
  }

  void readScaleBars()
  {
    const unsigned int count = readCount(m_version >= 3 ? 4 + 53 : 4 + 61);
    for (unsigned int i = 0; i < count; ++i)
    {
      std::unique_ptr<ScaleBar> bar = m_version >= 3 ? readScaleBar() : readOldScaleBar();
      m_cal.addScaleBar(bar.release());
    }
  }

  std::unique_ptr<ScaleBar> readScaleBar()
  {
    const QString name = readString();
    const unsigned int type = readUInt();
    if (type > ScaleBar::UNCODED)
      invalid();
    const int coded1 = readInt();
    const int coded2 = readInt();
    const double temperature = readDouble();
    const double expCoeff = readDouble();
    const bool blocked = readBool();
    std::unique_ptr<ScaleBar> bar;
    if (type == ScaleBar::CODED)
    {
      const double value = readDouble();
      const double weight = readDouble();
      bar = std::make_unique<ScaleBar>(name, coded1, coded2, value, weight, expCoeff, temperature);
      bar->setError(readDouble());
    }
    else
      bar = readUncodedTail(name, coded1, coded2, expCoeff, temperature);
    bar->setBlocked(blocked);
    return bar;
  }

  std::unique_ptr<ScaleBar> readUncodedTail(const QString& name, int coded1, int coded2, double expCoeff,
                                            double temperature)
  {
    const std::uint64_t n = readUInt();
    // The pair table grows with the square of n: bound it by the block first.
    if (n < 2 || 24 * (n * (n - 1) / 2) + 4 * n > m_in.getBlockSize())
      invalid();
    const bool symmetric = readBool();
    const double position1 = readDouble();
    const double position2 = readDouble();
    const double codedHeight = readDouble();
    auto bar = std::make_unique<ScaleBar>(name, coded1, coded2, codedHeight, position1, static_cast<unsigned int>(n),
                                          expCoeff, temperature);
    if (!symmetric)
      bar->setCodedPositions(position1, position2);
    for (unsigned int i = 0; i < n; ++i)
      for (unsigned int j = i + 1; j < n; ++j)
      {
        bar->setValue(i, j, readDouble());
        bar->setWeight(i, j, readDouble());
        bar->setError(i, j, readDouble());
      }
    for (unsigned int i = 0; i < n; ++i)
      bar->setId(i, readInt());
    return bar;
  }

  std::unique_ptr<ScaleBar> readOldScaleBar()
  {
    const QString name = m_version >= 2 ? readString() : QString();
    const unsigned int type = readUInt();
    if (type > ScaleBar::UNCODED)
      invalid();
    const double value = readDouble();
    const double weight = readDouble();
    const double error = readDouble();
    const int coded1 = readInt();
    const int coded2 = readInt();
    const int id1 = readInt();
    const int id2 = readInt();
    const double distance = readDouble();
    const double temperature = readDouble();
    const double expCoeff = readDouble();
    const bool blocked = readBool();
    std::unique_ptr<ScaleBar> bar;
    if (type == ScaleBar::CODED)
      bar = std::make_unique<ScaleBar>(name, coded1, coded2, value, weight, expCoeff, temperature);
    else
    {
      bar = std::make_unique<ScaleBar>(name, coded1, coded2, 0.0, distance, 2u, expCoeff, temperature);
      bar->setId(0, id1);
      bar->setId(1, id2);
      bar->setValue(value);
      bar->setWeight(weight);
    }
    bar->setError(error);
    bar->setBlocked(blocked);
    return bar;
  }

  void readObservPoints()
  {
    const unsigned int count = readCount(78);
    for (unsigned int i = 0; i < count; ++i)
    {
      const int id = readInt();
      if (m_cal.observPointExists(id))
        invalid();
      ObservPoint point;
      point.coordinates = readVec3d();
      point.weights = readVec3d();
      point.deviation = readVec3d();
      m_in.readByte(&point.type);
      point.blocked = readBool();
      m_cal.createObservPoint(id, point);
    }
  }

  void readObservExtOrs()
  {
    const unsigned int count = readCount(157);
    for (unsigned int i = 0; i < count; ++i)
    {
      const int cameraId = readInt();
      auto record = std::make_unique<ObservExtOr>();
      record->image = imageById(cameraId, readInt());
      for (BaVec3d<double>* v : {&record->prjCenter, &record->prjCenterWeight, &record->prjCenterError, &record->angles,
                                 &record->anglesWeight, &record->anglesError})
        *v = readVec3d();
      record->mask = readUInt() & 0x3Fu;
      record->blocked = readBool();
      m_cal.addObservExtOr(record.release());
    }
  }

  void readObservIntOrs()
  {
    const unsigned int count = readCount(249);
    for (unsigned int i = 0; i < count; ++i)
    {
      auto record = std::make_unique<ObservIntOr>();
      record->camera = cameraById(readInt());
      record->orientation = readIO();
      record->weight = readIO();
      record->error = readIO();
      record->mask = readUInt() & 0x3FFu;
      record->blocked = readBool();
      m_cal.addObservIntOr(record.release());
    }
  }

  Calibration& m_cal;
  IO::InStream& m_in;
  ErrorLog* m_log;
  bool m_progress;
  std::uint32_t m_version = 0;
};
} // namespace CalNS

namespace
{
using CalNS::logText;

void logInvalidFormat(ErrorLog* log)
{
  logText(log, translate("CalLoad_err", "invalid file format"));
}

void logOutOfMemory(ErrorLog* log)
{
  logText(log, translate("CalLoad_err", "not enough memory to read the calibration"));
}
} // namespace

bool Calibration::canOpenFile(const std::vector<char>& head)
{
  return IO::Stream::isOfFileType(head, QLatin1String(CalNS::FILE_TYPE));
}

bool Calibration::loadStream(std::istream* stream, ErrorLog* log, int progressMin, int progressMax)
{
  clearCalibration();
  const bool progress = progressMin != -1;
  try
  {
    IO::InStream in(stream, true, CalNS::FILE_VERSION);
    if (!in.isOfType(QLatin1String(CalNS::FILE_TYPE)))
    {
      logInvalidFormat(log);
      return false;
    }
    if (progress)
      Progress::splitProgress(progressMin, progressMax, CalNS::PROGRESS_STEPS);
    CalNS::CalFileReader(*this, in, log, progress).read();
    return true;
  }
  catch (const CalNS::InvalidFormat&)
  {
    logInvalidFormat(log);
  }
  catch (const Exception& e)
  {
    logText(log, e.getText());
  }
  catch (const std::bad_alloc&)
  {
    logOutOfMemory(log);
  }
  return false;
}

bool loadCalibration(const QString& fileName, Calibration** calibration, Information** information, ErrorLog* log)
{
  const QString shown = QDir::toNativeSeparators(fileName);
  if (!QFileInfo::exists(fileName))
  {
    logText(log, translate("Cal_err", "file %1 does not exist").arg(shown));
    return false;
  }
  std::ifstream file(QFile::encodeName(fileName).toStdString(), std::ios::binary);
  if (!file)
  {
    logText(log, translate("Cal_err", "cannot open file %1").arg(shown));
    return false;
  }
  try
  {
    auto cal = std::make_unique<Calibration>(fileName);
    auto info = std::make_unique<Information>();
    if (!cal->loadStream(&file, log, -1, -1))
      return false;
    if (file.peek() != std::char_traits<char>::eof())
    {
      IO::InStream in(&file, true, CalNS::INFO_FILE_VERSION);
      if (!in.isOfType(QLatin1String(CalNS::INFO_FILE_TYPE)))
        throw IO::StreamException(translate("CalLoad_err", "invalid file format"));
      info->load(&in);
    }
    *calibration = cal.release();
    if (information)
      *information = info.release();
    return true;
  }
  catch (const Exception& e)
  {
    logText(log, e.getText());
  }
  catch (const std::bad_alloc&)
  {
    logOutOfMemory(log);
  }
  return false;
}

} // namespace Kyb::Cal
