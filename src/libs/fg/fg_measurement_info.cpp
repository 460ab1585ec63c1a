#include "fg_measurement.h"

#include "KybGrabber.h"
#include "fg_driver_type.h"
#include "fg_light.h"

#include <QFile>

namespace Kyb
{
namespace
{
const char* driverLine(FG::DriverType_t driverType)
{
  switch (driverType)
  {
  case FG::DEV_VEXO2:
    return "Driver: vexo2";
  case FG::DEV_BRENN_GRAYCODE:
    return "Driver: brenn_graycode";
  case FG::DEV_BRENN_GRAYCODE_SE:
    return "Driver: brenn_graycode_se";
  case FG::DEV_BRENN_GRAYCODE_SE_HR:
    return "Driver: brenn_graycode_se_hr";
  case FG::DEV_BRENN_HETERODYNE:
    return "Driver: brenn_heterodyne";
  case FG::DEV_TOLVIK_HETERODYNE:
    return "Driver: tolvik_heterodyne";
  case FG::DEV_TOLVIK_HETERODYNE_HR:
    return "Driver: tolvik_heterodyne_hr";
  case FG::DEV_BRENN_HETERODYNE_SO4M:
    return "Driver: brenn_heterodyne_so4m";
  default:
    return "Driver: not_supported";
  }
}

bool hasShutterSeparatedPhases(FG::DriverType_t driverType)
{
  return driverType >= FG::DEV_BRENN_HETERODYNE && driverType <= FG::DEV_BRENN_HETERODYNE_SO4M;
}
} // namespace

QString VexoMeasurementObject::measurementInfoFileName() const
{
  const QString directory = m_grabber->getSaveDirectory();
  if (directory.isEmpty())
    return {};
  return directory + QStringLiteral("/MeasurementInfo%1.txt").arg(m_infoFileCounter, 4, 10, QLatin1Char('0'));
}

bool VexoMeasurementObject::writeMeasurementInfo(std::uint32_t minModulation)
{
  const QString name = measurementInfoFileName();
  if (name.isEmpty())
    return false;
  std::vector<Time> shutters;
  Time reference;
  getUsedShutterTimes(&shutters, &reference);
  const FG::DriverType_t driverType = m_grabber->getDriverType();
  // Numbers in the C form whatever the user's locale: the file is read by programs.
  const auto seconds = [](double value) { return QByteArray::number(value, 'f', 6); };
  QByteArray text = "LOADSERVER_INFO\nVersion: 1.6\nNumCameras: 2\n";
  text += "Width: " + QByteArray::number(m_grabber->getImageWidth()) + '\n';
  text += "Height: " + QByteArray::number(m_grabber->getImageHeight()) + '\n';
  text += QByteArray("SnapMode: vexo\n") + driverLine(driverType) + '\n';
  text += "NumShutter: " + QByteArray::number(m_numberOfShutterTimes) + '\n';
  for (const Time& shutter : shutters)
    text += seconds(shutter.getSeconds()) + '\n';
  text += "RefShutter: " + seconds(reference.getSeconds()) + '\n';
  text +=
      QByteArray("ModeRefShutter: ") + (m_referenceSnapMode == FG::REFERENCE_SINGLE ? "Single" : "Difference") + '\n';
  text += "UseTapeline: " + QByteArray::number(int(m_useTapeline)) + '\n';
  text += "TapeShutter: " + seconds(m_tapeShutterTime.getSeconds()) + '\n';
  text += "ShutterSeparatedPhase: " + QByteArray::number(hasShutterSeparatedPhases(driverType) ? 1 : 0) + '\n';
  text += "NumSteps: " + QByteArray::number(m_numberOfSteps) + '\n';
  text += "MinModulation: " + QByteArray::number(minModulation) + '\n';
  text += "CheckPhaseParams: " + QByteArray::number(m_absPhaseCorrectionParams.checkPhaseParams) + '\n';
  text += "Lightfactor_calibrated: " + QByteArray::number(int(m_lightFactorCalibrated)) + '\n';
  text += "Lightfactor: " + seconds(m_grabber->getLightObject()->getTolvikLightAmplifier()) + '\n';
  text += "ImageNumber: " + QByteArray::number(m_imageNumber) + '\n';
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
    return false;
  file.close();
  ++m_infoFileCounter;
  return true;
}

} // namespace Kyb
