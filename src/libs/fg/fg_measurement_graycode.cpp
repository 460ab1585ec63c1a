#include "fg_measurement_graycode.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_light.h"
#include "fg_slide.h"
#include "kyb_error.h"

namespace Kyb
{
namespace
{
constexpr std::uint32_t onlySteps = 4;
} // namespace

bool BrennGrayMeasurementBase::allocateMeasurementMemory(std::uint32_t steps, std::uint32_t shutters,
                                                         FG::ReferenceSnapMode_t mode, ErrorLog* log)
{
  if (steps != onlySteps)
    KYB_PROG_ERROR("Only 4 step possible");
  if (m_numberOfSteps == onlySteps && shutters == m_numberOfShutterTimes && mode == m_referenceSnapMode)
    return true;
  if (!checkShutterCount(shutters, FG::MAX_SHUTTERS, log) || !freeMeasurementMemory(log))
    return false;
  m_referenceSnapMode = mode;
  m_numberOfShutterTimes = shutters;
  m_numberOfSteps = onlySteps;
  const FG::BrennGrayBufferMap buffers = map();
  const std::uint32_t first = buffers.first();
  const std::uint32_t end = buffers.end();
  const std::uint32_t plainTail = end - (mode == FG::REFERENCE_DIFFERENCE ? 4 : 2);
  if (!allocateSequenceBuffers(first, end, plainTail, log))
    return false;
  m_numberOfMeasurementBuffers = end - first;
  const std::uint32_t n = shutters;
  if (!allocateBuffers(0, 2 * n + 2, 0, log) || !allocateBuffers(2 * n + 2, 2 * n + 4, 1, log) ||
      !allocateBuffers(4 * n + 6, 2, 2, log))
    return false;
  m_numberOfCompBuffers = first;
  m_grabber->setMinSnapImageBuffer(end);
  return true;
}

bool BrennGrayMeasurementBase::freeMeasurementMemory(ErrorLog* log)
{
  return freeSequenceMeasurementMemory(log);
}

bool BrennGrayMeasurementBase::finishMeasurement(ErrorLog* log)
{
  return m_grabber->releaseSequenceModeImages(log);
}

void BrennGrayMeasurementBase::fill8BitModulationParameter(FG::NetModulation* request, std::uint32_t shutter)
{
  request->modulation8BitBufferLeft = getShutterModulationBuffer(shutter, true);
  request->modulation8BitBufferRight = getShutterModulationBuffer(shutter, false);
  request->use8BitModulation = true;
}

void BrennGrayMeasurementBase::fillShutterSeparatedPhases(FG::NetPhaseVexo2* request)
{
  request->shutterSeparatedPhases = true;
  for (std::uint32_t c = 0; c < m_numberOfShutterTimes; ++c)
  {
    request->shutterPhaseBuffersLeft[c] = getShutterPhaseBuffer(c, true);
    request->shutterPhaseBuffersRight[c] = getShutterPhaseBuffer(c, false);
  }
}

bool BrennGrayMeasurementBase::snapMeasurementImages(const VexoMeasurementSnapParams& params, ErrorLog* log,
                                                     bool* aborted)
{
  beginSequence(params, aborted, log);
  m_usedShutterTimes = params.shutterTimes;
  m_referenceShutterTime = params.referenceShutterTime;

  LightGrabberObject* light = m_grabber->getLightObject();
  if (!switchOffLaser(log) || !light->setVexoReferenceLight(true, log) ||
      !m_grabber->getVexoSlideObject()->setSlide(VexoSlideObject::SLIDE_TARGET, false, log) ||
      !setReferenceShutter(true, log) || !snapCameras(getTargetBuffer(true), params.triggered, log) ||
      !light->setVexoMeasurementLight(true, log))
    return false;
  const std::uint32_t imagesPerShutter = getNumberOfGraycodes() + 5;
  try
  {
    if (!recordSequence(m_usedShutterTimes, m_referenceShutterTime, imagesPerShutter, aborted, log))
      return false;
  }
  catch (const Exception&)
  {
    cleanUpSequence(log);
    return false;
  }
  if (!placeSequenceImages(imagesPerShutter * m_numberOfShutterTimes + 1, log))
    return false;
  if (m_useTapeline || m_referenceSnapMode == FG::REFERENCE_DIFFERENCE)
  {
    if (!light->setLight(false, true, log))
      return false;
    if (m_referenceSnapMode == FG::REFERENCE_DIFFERENCE && !snapDarkReferenceBuffer(m_referenceShutterTime, log))
      return false;
    if (m_useTapeline && (!m_grabber->setShutterTime(m_tapeShutterTime, log) ||
                          !snapCameras(getFeatureBuffer(true), params.triggered, log)))
      return false;
  }
  return light->setLight(false, false, log);
}

bool BrennGrayMeasurementBase::computeAbsPhase(const FG::AbsPhaseCorrectionParams& params, std::uint8_t minModulation,
                                               bool /*flag*/, ErrorLog* log)
{
  m_absPhaseCorrectionParams = params;
  const std::uint32_t n = m_numberOfShutterTimes;
  FG::NetShutterPhaseBrenn phases;
  for (std::uint32_t c = 0; c < n; ++c)
  {
    phases.modulation8BitBuffersLeft[c] = getShutterModulationBuffer(c, true);
    phases.modulation8BitBuffersRight[c] = getShutterModulationBuffer(c, false);
    phases.shutterPhaseBuffersLeft[c] = getShutterPhaseBuffer(c, true);
    phases.shutterPhaseBuffersRight[c] = getShutterPhaseBuffer(c, false);
  }
  phases.modulationBufferLeft = getModulationBuffer(true);
  phases.modulationBufferRight = getModulationBuffer(false);
  phases.minModulation = minModulation;
  phases.numberOfShutterTimes = n;
  if (!m_grabber->callServer(FG::Function::SHUTTER_PHASE, FG::bytesOf(phases), {}, log))
    return false;

  FG::NetGraycodeBrenn codes;
  const std::uint32_t graycodes = getNumberOfGraycodes();
  for (std::uint32_t c = 0; c < n; ++c)
  {
    for (std::uint32_t k = 0; k < onlySteps; ++k)
    {
      codes.fringeBuffersLeft[c][k] = getFringeBuffer(0, k, c, true);
      codes.fringeBuffersRight[c][k] = getFringeBuffer(0, k, c, false);
    }
    for (std::uint32_t j = 0; j < graycodes; ++j)
    {
      codes.graycodeBuffersLeft[c][j] = getGraycodeBuffer(j, c, true);
      codes.graycodeBuffersRight[c][j] = getGraycodeBuffer(j, c, false);
    }
  }
  codes.numberOfGraycodes = graycodes;
  codes.modulationBufferLeft = getModulationBuffer(true);
  codes.modulationBufferRight = getModulationBuffer(false);
  codes.numberOfShutterTimes = n;
  codes.graycodeBufferLeft = getGraycodeBuffer(true);
  codes.graycodeBufferRight = getGraycodeBuffer(false);
  if (!m_grabber->callServer(FG::Function::GRAYCODE, FG::bytesOf(codes), {}, log))
    return false;

  FG::NetAbsPhaseBrenn absolute;
  absolute.phaseBufferLeft = getPhaseBuffer(0, true);
  absolute.phaseBufferRight = getPhaseBuffer(0, false);
  absolute.modulationBufferLeft = getModulationBuffer(true);
  absolute.modulationBufferRight = getModulationBuffer(false);
  absolute.graycodeBufferLeft = getGraycodeBuffer(true);
  absolute.graycodeBufferRight = getGraycodeBuffer(false);
  absolute.resultPhaseBufferLeft = getPhaseBuffer(true);
  absolute.resultPhaseBufferRight = getPhaseBuffer(false);
  absolute.minModulation = minModulation;
  if (!m_grabber->callServer(FG::Function::ABSOLUTE_PHASE, FG::bytesOf(absolute), {}, log))
    return false;
  writeMeasurementInfo(minModulation);
  return true;
}

} // namespace Kyb
