// Writes a calibration and its information as a ".cal" file.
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
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_progress.h"
#include "kyb_translator.h"

#include <QDir>
#include <QSaveFile>

#include <sstream>

namespace Kyb::Cal
{
namespace CalNS
{
namespace
{
double timeToDouble(const Time& time)
{
  return time.getSec() + time.getUSec() / 1000000.0;
}
} // namespace

class CalFileWriter
{
public:
  CalFileWriter(const Calibration& calibration, IO::OutStream& out, bool progress)
      : m_cal(calibration),
        m_out(out),
        m_progress(progress)
  {}

  void write()
  {
    writeGeneral();
    writeCameras();
    writeImages();
    writeObjectPoints();
    writeCoordSystem();
    writeEstimatedPoints();
    writeAdapters();
    writeScaleBars();
    writeObservPoints();
    writeObservExtOrs();
    writeObservIntOrs();
  }

private:
  void begin(std::uint32_t id, std::uint64_t size)
  {
    m_out.beginBlock(IO::Stream::blockSize(size), BLOCK_VERSIONS[id]);
    m_out.writeUInt(id);
  }
  void end()
  {
    m_out.endBlock();
    if (m_progress)
      Progress::addProgressSteps(1);
  }
  void writeTime(const Time& time) { m_out.writeDouble(timeToDouble(time)); }
  void writeIO(const InternalOrientation& io) { io.save(&m_out); }

  void writeGeneral()
  {
    begin(0, 44 + IO::Stream::sizeOf(m_cal.getLog()));
    writeTime(m_cal.getBundleAdjustmentTime());
    writeTime(m_cal.getOrientationTime());
    m_out.writeDouble(m_cal.getAverageError());
    m_out.writeString(m_cal.getLog());
    m_out.writeUInt(m_cal.getCreationDate().getSec());
    m_out.writeUInt(m_cal.getCreationDate().getUSec());
    m_out.writeDouble(m_cal.getMeasurementTemperature());
    end();
  }

  void writeCameras()
  {
    std::uint64_t size = 8;
    for (auto it = m_cal.getCameraBegin(); it != m_cal.getCameraEnd(); ++it)
      size += 321 + IO::Stream::sizeOf(it->getName()) + IO::Stream::sizeOf(it->getComment());
    begin(1, size);
    m_out.writeUInt(m_cal.numberOfCameras());
    for (auto it = m_cal.getCameraBegin(); it != m_cal.getCameraEnd(); ++it)
      writeCamera(*it);
    end();
  }

  void writeCamera(const Camera* camera)
  {
    m_out.writeInt(static_cast<int>(m_cal.getCameraId(camera)));
    m_out.writeString(camera->getName());
    m_out.writeDouble(camera->getLense());
    m_out.writeDouble(camera->getPixelSize());
    m_out.writeUInt(camera->getImageWidth());
    m_out.writeUInt(camera->getImageHeight());
    m_out.writeUInt(camera->getCompressionMode());
    m_out.writeInt(camera->getHPXOffset());
    m_out.writeInt(camera->getHPYOffset());
    m_out.writeInt(camera->getBinarisationOffset());
    IO::writeVec2d(m_out, camera->getStdAccuracy());
    m_out.writeDouble(camera->getR0());
    writeIO(camera->getOrientation());
    writeIO(camera->getOrientationDefault());
    writeIO(camera->getOrientationError());
    m_out.writeBool(camera->isBlocked());
    m_out.writeBool(camera->isFeature());
    for (std::size_t bit = 0; bit < Camera::MODEL_BITS; ++bit)
      m_out.writeBool(camera->getModel()[bit]);
    m_out.writeBool(camera->isFeatureBundled());
    m_out.writeString(camera->getComment());
  }

  std::uint64_t imageSize(const Image* image) const
  {
    return 132 + std::uint64_t(IMAGE_POINT_SIZE) * image->numberOfPoints() + IO::Stream::sizeOf(image->getFileName()) +
           IO::sizeOfPolygon2d(image->getAreaOfInterest());
  }

  void writeImages()
  {
    std::uint64_t size = 8;
    std::uint64_t count = 0;
    for (auto it = m_cal.getImageBegin(true); it != m_cal.getImageEnd(); ++it, ++count)
      size += imageSize(*it);
    begin(2, size);
    m_out.writeUInt(static_cast<unsigned int>(count));
    StepSpreader steps(m_progress, IMAGE_STEPS, count);
    for (auto it = m_cal.getImageBegin(true); it != m_cal.getImageEnd(); ++it)
    {
      writeImage(*it);
      steps.itemDone();
    }
    steps.finish();
    end();
  }

  void writeImage(const Image* image)
  {
    const Camera* camera = image->getCamera();
    m_out.writeInt(static_cast<int>(camera->getImageId(image)));
    m_out.writeInt(static_cast<int>(m_cal.getCameraId(camera)));
    m_out.writeString(image->getFileName());
    IO::writeVec3d(m_out, image->getPrjCenter());
    IO::writeVec3d(m_out, image->getPrjCenterError());
    IO::writeVec3d(m_out, image->getAngles());
    IO::writeVec3d(m_out, image->getAnglesError());
    m_out.writeInt(static_cast<int>(image->getDependencyMode()));
    const Image* dependency = image->getDependencyImage();
    if (dependency && dependency->getCamera() && m_cal.imageExists(dependency))
    {
      m_out.writeInt(static_cast<int>(m_cal.getCameraId(dependency->getCamera())));
      m_out.writeInt(static_cast<int>(dependency->getCamera()->getImageId(dependency)));
    }
    else
    {
      m_out.writeInt(-1);
      m_out.writeInt(-1);
    }
    m_out.writeBool(image->getBlocked());
    m_out.writeBool(image->isDisabled());
    m_out.writeBool(image->isOriented());
    m_out.writeBool(image->isBack());
    m_out.writeDouble(image->getContrast());
    IO::writePolygon2d(m_out, image->getAreaOfInterest());
    m_out.writeUInt(image->numberOfPoints());
    for (auto it = image->getPointBegin(); it != image->getPointEnd(); ++it)
      writeImagePoint(it->first, it->second);
  }

  void writeImagePoint(int id, const ImagePoint& point)
  {
    m_out.writeInt(id);
    m_out.writeUInt(point.type);
    IO::writeVec2d(m_out, point.position);
    IO::writeVec2d(m_out, point.deviation);
    IO::writeVec2d(m_out, point.accuracy);
    m_out.writeBool(point.blocked);
    m_out.writeBool(point.outlier);
    m_out.writeBool(point.robust);
    m_out.writeBool(point.featurePassPoint);
    m_out.writeFloat(point.bigRadius);
    m_out.writeFloat(point.smallRadius);
    m_out.writeFloat(point.angle);
    m_out.writeFloat(point.bcAngle);
  }

  void writeObjectPoints()
  {
    const unsigned int count = m_cal.numberOfObjectPoints();
    begin(3, 8 + 99 * std::uint64_t(count));
    m_out.writeUInt(count);
    StepSpreader steps(m_progress, OBJECT_POINT_STEPS, count);
    for (auto it = m_cal.getObjectPointBegin(); it != m_cal.getObjectPointEnd(); ++it)
    {
      const ObjectPoint& point = it->second;
      m_out.writeInt(it->first);
      IO::writeVec3d(m_out, point.position);
      IO::writeVec3d(m_out, point.deviation);
      IO::writeFloatVec3d(m_out, point.normal);
      m_out.writeBool(point.excluded);
      m_out.writeBool(point.extraObservation);
      m_out.writeDouble(point.getThickness());
      m_out.writeBool(point.isFeatureFixed());
      m_out.writeUInt(point.getType());
      m_out.writeDouble(point.getRadius());
      BaVec3d<float> orientation(0.0f, 0.0f, 0.0f);
      if (!point.getBCOrientation(&orientation) || orientation.lengthSquared() <= 1e-50)
        orientation = BaVec3d<float>(0.0f, 0.0f, 0.0f);
      IO::writeFloatVec3d(m_out, orientation);
      steps.itemDone();
    }
    steps.finish();
    end();
  }

  void writeCoordSystem()
  {
    const CoordSystem& cs = m_cal.getCoordinateSystem();
    begin(4, 194 + 76 * std::uint64_t(cs.numberOfPoints()));
    m_out.writeUInt(cs.getType());
    const CoordSystem321& cs321 = cs.getCoordinateSystem321();
    m_out.writeUInt(static_cast<unsigned int>(cs321.mode));
    for (const CoordSystem321::Entry& entry : cs321.entries)
    {
      m_out.writeInt(entry.pointId);
      m_out.writeDouble(entry.nominal);
      m_out.writeDouble(entry.weight);
      m_out.writeDouble(entry.deviation);
    }
    m_out.writeBool(cs321.flag1);
    m_out.writeBool(cs321.flag2);
    m_out.writeDouble(cs.getPointIdentThreshold());
    m_out.writeUInt(cs.numberOfPoints());
    for (auto it = cs.getPointBegin(); it != cs.getPointEnd(); ++it)
    {
      m_out.writeInt(it->first);
      IO::writeVec3d(m_out, it->second.nominal);
      IO::writeVec3d(m_out, it->second.weights);
      IO::writeVec3d(m_out, it->second.deviation);
    }
    end();
  }

  void writeEstimatedPoints()
  {
    begin(5, 8 + 28 * std::uint64_t(m_cal.numberOfEstimatedObjectPoints()));
    m_out.writeUInt(m_cal.numberOfEstimatedObjectPoints());
    for (auto it = m_cal.getEstimatedObjectPointBegin(); it != m_cal.getEstimatedObjectPointEnd(); ++it)
    {
      m_out.writeInt(it->first);
      IO::writeVec3d(m_out, it->second);
    }
    end();
  }

  void writeAdapters()
  {
    begin(6, 8 + 126 * std::uint64_t(m_cal.numberOfAdapters()));
    m_out.writeUInt(m_cal.numberOfAdapters());
    for (auto it = m_cal.getAdapterBegin(); it != m_cal.getAdapterEnd(); ++it)
    {
      const Adapter* adapter = *it;
      m_out.writeUInt(static_cast<unsigned int>(adapter->getType()));
      m_out.writeDouble(adapter->value);
      for (int id : adapter->pointIds)
        m_out.writeInt(id);
      m_out.writeInt(adapter->resultId);
      for (int i = 0; i < 3; ++i)
        IO::writeVec3d(m_out, adapter->getPoints()[i]);
      IO::writeVec3d(m_out, adapter->getResult());
      m_out.writeBool(adapter->first);
      m_out.writeBool(adapter->unused);
    }
    end();
  }

  static std::uint64_t scaleBarSize(const ScaleBar* bar)
  {
    const std::uint64_t name = IO::Stream::sizeOf(bar->getName());
    if (bar->getType() == ScaleBar::CODED)
      return name + 53;
    const std::uint64_t n = bar->getNumberOfPoints();
    return name + 58 + 24 * (n * (n - 1) / 2) + 4 * n;
  }

  void writeScaleBars()
  {
    std::uint64_t size = 8;
    for (auto it = m_cal.getScaleBarBegin(); it != m_cal.getScaleBarEnd(); ++it)
      size += scaleBarSize(*it);
    begin(7, size);
    m_out.writeUInt(m_cal.numberOfScaleBars());
    for (auto it = m_cal.getScaleBarBegin(); it != m_cal.getScaleBarEnd(); ++it)
      writeScaleBar(*it);
    end();
  }

  void writeScaleBar(const ScaleBar* bar)
  {
    m_out.writeString(bar->getName());
    m_out.writeUInt(bar->getType());
    m_out.writeInt(bar->getCoded1());
    m_out.writeInt(bar->getCoded2());
    m_out.writeDouble(bar->getTemperature());
    m_out.writeDouble(bar->getExpCoeff());
    m_out.writeBool(bar->isBlocked());
    if (bar->getType() == ScaleBar::CODED)
    {
      m_out.writeDouble(bar->getValue());
      m_out.writeDouble(bar->getWeight());
      m_out.writeDouble(bar->getError());
      return;
    }
    const unsigned int n = bar->getNumberOfPoints();
    m_out.writeUInt(n);
    m_out.writeBool(bar->isSymetric());
    m_out.writeDouble(bar->getCodedPosition1());
    m_out.writeDouble(bar->getCodedPosition2());
    m_out.writeDouble(bar->getCodedHeight());
    for (unsigned int i = 0; i < n; ++i)
      for (unsigned int j = i + 1; j < n; ++j)
      {
        m_out.writeDouble(bar->getValue(i, j));
        m_out.writeDouble(bar->getWeight(i, j));
        m_out.writeDouble(bar->getError(i, j));
      }
    for (unsigned int i = 0; i < n; ++i)
      m_out.writeInt(bar->getId(i));
  }

  void writeObservPoints()
  {
    begin(8, 8 + 78 * std::uint64_t(m_cal.numberOfObservPoints()));
    m_out.writeUInt(m_cal.numberOfObservPoints());
    for (auto it = m_cal.getObservPointBegin(); it != m_cal.getObservPointEnd(); ++it)
    {
      m_out.writeInt(it->first);
      IO::writeVec3d(m_out, it->second.coordinates);
      IO::writeVec3d(m_out, it->second.weights);
      IO::writeVec3d(m_out, it->second.deviation);
      m_out.writeByte(it->second.type);
      m_out.writeBool(it->second.blocked);
    }
    end();
  }

  void writeObservExtOrs()
  {
    begin(9, 8 + 157 * std::uint64_t(m_cal.numberOfObservExtOrs()));
    m_out.writeUInt(m_cal.numberOfObservExtOrs());
    for (auto it = m_cal.getObservExtOrBegin(); it != m_cal.getObservExtOrEnd(); ++it)
    {
      const ObservExtOr* record = *it;
      const Image* image = record->image;
      const bool known = image && image->getCamera() && m_cal.imageExists(image);
      m_out.writeInt(known ? static_cast<int>(m_cal.getCameraId(image->getCamera())) : -1);
      m_out.writeInt(known ? static_cast<int>(image->getCamera()->getImageId(image)) : -1);
      for (const BaVec3d<double>* v : {&record->prjCenter, &record->prjCenterWeight, &record->prjCenterError,
                                       &record->angles, &record->anglesWeight, &record->anglesError})
        IO::writeVec3d(m_out, *v);
      m_out.writeUInt(record->mask);
      m_out.writeBool(record->blocked);
    }
    end();
  }

  void writeObservIntOrs()
  {
    begin(10, 8 + 249 * std::uint64_t(m_cal.numberOfObservIntOrs()));
    m_out.writeUInt(m_cal.numberOfObservIntOrs());
    for (auto it = m_cal.getObservIntOrBegin(); it != m_cal.getObservIntOrEnd(); ++it)
    {
      const ObservIntOr* record = *it;
      const bool known = record->camera && m_cal.cameraExists(record->camera);
      m_out.writeInt(known ? static_cast<int>(m_cal.getCameraId(record->camera)) : -1);
      writeIO(record->orientation);
      writeIO(record->weight);
      writeIO(record->error);
      m_out.writeUInt(record->mask);
      m_out.writeBool(record->blocked);
    }
    end();
  }

  const Calibration& m_cal;
  IO::OutStream& m_out;
  bool m_progress;
};
} // namespace CalNS

bool Calibration::saveStream(std::ostream* stream, ErrorLog* log, int progressMin, int progressMax)
{
  const bool progress = progressMin != -1;
  try
  {
    if (progress)
      Progress::splitProgress(progressMin, progressMax, CalNS::PROGRESS_STEPS);
    IO::OutStream out(stream, false, QLatin1String(CalNS::FILE_TYPE), CalNS::FILE_VERSION);
    CalNS::CalFileWriter(*this, out, progress).write();
    out.close();
    return true;
  }
  catch (const Exception& e)
  {
    CalNS::logText(log, e.getText());
  }
  return false;
}

bool saveCalibration(const QString& fileName, const Calibration* calibration, const Information* information,
                     ErrorLog* log)
{
  // The whole file is made in memory and then replaced in one step, so that a
  // failed save never leaves a damaged file in place of the previous one.
  std::ostringstream bytes;
  if (!const_cast<Calibration*>(calibration)->saveStream(&bytes, log, -1, -1))
    return false;
  try
  {
    if (information)
    {
      IO::OutStream out(&bytes, false, QLatin1String(CalNS::INFO_FILE_TYPE), CalNS::INFO_FILE_VERSION);
      information->save(&out);
      out.close();
    }
  }
  catch (const Exception& e)
  {
    CalNS::logText(log, e.getText());
    return false;
  }
  QSaveFile file(fileName);
  const std::string data = bytes.str();
  if (!file.open(QIODevice::WriteOnly) || file.write(data.data(), qint64(data.size())) != qint64(data.size()) ||
      !file.commit())
  {
    CalNS::logText(log, translate("Cal_err", "cannot write file %1").arg(QDir::toNativeSeparators(fileName)));
    return false;
  }
  return true;
}

} // namespace Kyb::Cal
