#include "fg_measurement.h"

#include "KybGrabber.h"
#include "fg_light.h"
#include "fg_storage.h"
#include "image8.h"
#include "kyb_error.h"
#include "kyb_progress.h"
#include "kyb_translator.h"

#include <chrono>
#include <thread>

namespace Kyb
{
VexoMeasurementObject::~VexoMeasurementObject() = default;

void VexoMeasurementObject::getUsedShutterTimes(std::vector<Time>* shutters, Time* reference)
{
  *shutters = m_usedShutterTimes;
  *reference = m_referenceShutterTime;
}

void VexoMeasurementObject::fill8BitModulationParameter(FG::NetModulation* request, std::uint32_t /*shutter*/)
{
  request->use8BitModulation = false;
}

void VexoMeasurementObject::fillShutterSeparatedPhases(FG::NetPhaseVexo2* request)
{
  request->shutterSeparatedPhases = false;
}

bool VexoMeasurementObject::setReferenceLighting(bool on, ErrorLog* log)
{
  return m_grabber->getLightObject()->setVexoReferenceLight(on, log);
}

bool VexoMeasurementObject::setTolvikLightingBrightness(bool /*on*/, ErrorLog* /*log*/)
{
  return true;
}

std::vector<std::vector<std::uint32_t>> VexoMeasurementObject::getHeterodyneBuffers()
{
  KYB_PROG_ERROR("Not implemented for the standard computation");
}

std::vector<std::vector<std::uint32_t>> VexoMeasurementObject::getUnwHeterodyneBuffers()
{
  KYB_PROG_ERROR("Not implemented for the standard computation");
}

std::vector<std::vector<std::uint32_t>> VexoMeasurementObject::getUnwPhaseBuffers()
{
  KYB_PROG_ERROR("Not implemented for the standard computation");
}

std::vector<std::vector<std::uint32_t>> VexoMeasurementObject::getDiffBuffers()
{
  KYB_PROG_ERROR("Not implemented for the standard computation");
}

std::uint32_t VexoMeasurementObject::getNumberOfGraycodes()
{
  KYB_PROG_ERROR("Not implemented for the standard computation");
}

std::uint32_t VexoMeasurementObject::getGraycodeBuffer(std::uint32_t /*code*/, std::uint32_t /*shutter*/, bool /*left*/)
{
  KYB_PROG_ERROR("Not implemented for the standard computation");
}

std::uint32_t VexoMeasurementObject::getGraycodeBuffer(bool /*left*/)
{
  KYB_PROG_ERROR("Not implemented for the standard computation");
}

std::uint32_t VexoMeasurementObject::getDarkReferenceBuffer(bool /*left*/)
{
  KYB_PROG_ERROR("Not implemented for the standard computation");
}

std::uint32_t VexoMeasurementObject::getPhaseOffset(std::uint32_t /*phaseImage*/)
{
  return 0;
}

std::uint32_t VexoMeasurementObject::getReferenceBuffer(bool left)
{
  return m_referenceSnapMode == FG::REFERENCE_DIFFERENCE ? getDarkReferenceBuffer(left) : getReferenceBufferImp(left);
}

bool VexoMeasurementObject::wasLightFactorActuallyCalibrated(bool* actually, Time* when) const
{
  if (!m_lightFactorValid)
    return false;
  *actually = m_lightFactorActuallyCalibrated;
  *when = m_lightFactorTime;
  return true;
}

bool VexoMeasurementObject::waitOnLampWarmup(ErrorLog* log, bool* aborted)
{
  *aborted = false;
  LightGrabberObject* light = m_grabber->getLightObject();
  bool warming = false;
  unsigned int total = 0;
  if (!light->getLampWarmupTime(&warming, &total, log))
    return false;
  if (!warming || total == 0)
    return true;
  Progress::setProgressString(translate("FG_MeasureObject", "waiting on lamp warmup"));
  Progress::setProgress(0, 100, 0);
  unsigned int remaining = 0;
  if (!light->getLampWarmupTime(&warming, &remaining, log))
    return false;
  while (remaining != 0)
  {
    if (Progress::getAbortFlag())
    {
      *aborted = true;
      return false;
    }
    Progress::setProgress(0, 100, static_cast<unsigned int>(double(total - remaining) / total * 100.0));
    std::this_thread::sleep_for(std::chrono::microseconds(500000));
    if (!light->getLampWarmupTime(&warming, &remaining, log))
      return false;
  }
  Progress::setProgress(0, 100, 100);
  return true;
}

bool VexoMeasurementObject::switchOffLaser(ErrorLog* log)
{
  LightGrabberObject* light = m_grabber->getLightObject();
  if (light->hasLaser() && light->isLaserOn())
    return light->setLaser(false, log);
  return true;
}

bool VexoMeasurementObject::checkShutterCount(std::uint32_t shutters, std::uint32_t limit, ErrorLog* log) const
{
  if (shutters <= limit)
    return true;
  *log << translate("FG_MeasureObject", "A measurement takes at most %1 exposures, not %2.").arg(limit).arg(shutters)
       << END_LOG;
  return false;
}

void VexoMeasurementObject::computeMovementEllipseSnapMode()
{
  m_movementEllipseSnapMode = 0;
  m_movementEllipseShutter = 0;
  if (m_grabber->isLoadOrSaveServer() || m_usedShutterTimes.empty())
    return;
  const double ratio = m_referenceShutterTime.getSeconds() / m_usedShutterTimes[0].getSeconds();
  if (ratio >= 0.5 && ratio <= 2.0)
    m_movementEllipseSnapMode = 1;
}

bool VexoMeasurementObject::getMovementEllipseImages(std::vector<Image8*>* images, ErrorLog* log)
{
  for (bool left : {true, false})
  {
    Image* image = nullptr;
    if (m_movementEllipseSnapMode == 0)
      image = m_grabber->getImage(getTargetBuffer(left), QStringLiteral("target_image"), log);
    else if (m_movementEllipseSnapMode == 1)
      image = m_grabber->getImage(getGraylevelBuffer(m_movementEllipseShutter, left), QStringLiteral("graylevel_image"),
                                  log);
    else
      continue;
    auto* image8 = dynamic_cast<Image8*>(image);
    if (!image8)
    {
      delete image;
      return false;
    }
    images->push_back(image8);
  }
  return true;
}

bool VexoMeasurementObject::snapCameras(std::uint32_t first, bool triggered, ErrorLog* log)
{
  return m_grabber->multiSnapBuffers(first, m_grabber->getInitializedCameras(), false, log, triggered);
}

bool VexoMeasurementObject::allocateBuffers(std::uint32_t first, std::uint32_t count, std::uint32_t type, ErrorLog* log)
{
  const std::uint32_t bitsPerPixel = 8u << type;
  for (std::uint32_t buffer = first; buffer < first + count; ++buffer)
    if (!m_grabber->allocateBuffer(buffer, m_grabber->getImageWidth(), m_grabber->getImageHeight(), bitsPerPixel, type,
                                   log))
      return false;
  return true;
}

bool VexoMeasurementObject::freeBuffers(std::uint32_t first, std::uint32_t count, ErrorLog* log)
{
  for (std::uint32_t buffer = first; buffer < first + count; ++buffer)
    if (!m_grabber->freeBuffer(buffer, log))
      return false;
  return true;
}

bool VexoMeasurementObject::freeCompBuffers(ErrorLog* log)
{
  if (!freeBuffers(0, m_numberOfCompBuffers, log))
    return false;
  m_numberOfCompBuffers = 0;
  return true;
}

bool VexoMeasurementObject::freeSequenceMeasurementMemory(ErrorLog* log)
{
  if (!m_grabber->allocateSequenceBuffer(0, log) ||
      !freeBuffers(m_numberOfCompBuffers, m_numberOfMeasurementBuffers, log) || !freeCompBuffers(log))
    return false;
  m_numberOfShutterTimes = 0;
  m_numberOfSteps = 0;
  // Forgotten too, so that freeing twice does not free buffers that are gone.
  m_numberOfMeasurementBuffers = 0;
  return true;
}

std::uint32_t VexoMeasurementObject::threePatternPhaseBuffer(std::uint32_t phaseImage, bool left)
{
  if (phaseImage >= 3)
    KYB_PROG_ERROR("Only 3 phases");
  return phaseImage + (left ? 0 : 3);
}

std::vector<std::vector<std::uint32_t>>
VexoMeasurementObject::bufferTable(std::uint32_t leftFirst, std::uint32_t rightFirst, std::uint32_t count)
{
  std::vector<std::vector<std::uint32_t>> buffers(2);
  for (std::uint32_t k = 0; k < count; ++k)
  {
    buffers[0].push_back(leftFirst + k);
    buffers[1].push_back(rightFirst + k);
  }
  return buffers;
}

std::uint32_t VexoMeasurementObject::threePatternPhaseOffset(std::uint32_t phaseImage) const
{
  if (phaseImage != 2)
    return 0;
  const std::int64_t offset = m_grabber->getVexoStorageObject()->get16BitPhaseOffset();
  const std::int64_t shifted = 0x10000 - offset;
  return static_cast<std::uint32_t>(shifted < 0 ? 0x20000 - offset : shifted);
}

bool VexoMeasurementObject::checkStepCount(std::uint32_t steps, ErrorLog* log) const
{
  if (steps <= FG::MAX_STEPS)
    return true;
  *log << translate("FG_MeasureObject", "A measurement takes at most %1 phase steps, not %2.")
              .arg(FG::MAX_STEPS)
              .arg(steps)
       << END_LOG;
  return false;
}

void VexoMeasurementObject::checkSnapParams(const VexoMeasurementSnapParams& params) const
{
  if (params.shutterTimes.empty())
    KYB_PROG_ERROR("Shutter times must be greater than 0");
  if (params.shutterTimes.size() != m_numberOfShutterTimes)
    KYB_PROG_ERROR("Shutter times inequal to allocated memory");
  if (params.numberOfSteps != m_numberOfSteps)
    KYB_PROG_ERROR("Steps inequal to allocated memory");
}

} // namespace Kyb
