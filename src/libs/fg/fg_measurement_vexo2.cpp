#include "fg_measurement_vexo2.h"

#include "KybGrabber.h"
#include "fg_light.h"
#include "fg_slide.h"
#include "kyb_error.h"
#include "kyb_progress.h"

#include <numbers>

namespace Kyb
{
namespace
{
constexpr std::uint32_t compBuffers16Bit = FG::Vexo2BufferMap::NUM_16_BIT_IMGS;
constexpr std::uint32_t compBuffers32Bit = FG::Vexo2BufferMap::NUM_32_BIT_IMGS;

} // namespace

bool Vexo2MeasurementObject::allocateMeasurementMemory(std::uint32_t steps, std::uint32_t shutters,
                                                       FG::ReferenceSnapMode_t /*mode*/, ErrorLog* log)
{
  if (steps == m_numberOfSteps && shutters == m_numberOfShutterTimes)
    return true;
  if (!checkShutterCount(shutters, FG::MAX_SHUTTERS, log) || !checkStepCount(steps, log))
    return false;
  if (!freeMeasurementMemory(log))
    return false;
  m_numberOfSteps = steps;
  m_numberOfShutterTimes = shutters;
  m_referenceSnapMode = FG::REFERENCE_SINGLE;
  const FG::Vexo2BufferMap buffers = map();
  if (!allocateBuffers(FG::Vexo2BufferMap::BASE_IMG_BUFFER, buffers.measurementBuffers(), 0, log))
    return false;
  m_numberOfMeasurementBuffers = buffers.measurementBuffers();
  if (!allocateCompBuffers(log))
    return false;
  m_grabber->setMinSnapImageBuffer(buffers.firstSnapBuffer());
  return true;
}

bool Vexo2MeasurementObject::freeMeasurementMemory(ErrorLog* log)
{
  if (!freeBuffers(FG::Vexo2BufferMap::BASE_IMG_BUFFER, m_numberOfMeasurementBuffers, log) || !freeCompBuffers(log))
    return false;
  m_numberOfShutterTimes = 0;
  m_numberOfSteps = 0;
  m_numberOfMeasurementBuffers = 0;
  return true;
}

bool Vexo2MeasurementObject::allocateCompBuffers(ErrorLog* log)
{
  if (!allocateBuffers(0, compBuffers16Bit, 1, log) || !allocateBuffers(compBuffers16Bit, compBuffers32Bit, 2, log))
    return false;
  m_numberOfCompBuffers = compBuffers16Bit + compBuffers32Bit;
  return true;
}

std::vector<std::vector<std::uint32_t>> Vexo2MeasurementObject::getHeterodyneBuffers()
{
  return bufferTable(6, 10, 4);
}

std::vector<std::vector<std::uint32_t>> Vexo2MeasurementObject::getUnwPhaseBuffers()
{
  return bufferTable(24, 27, 3);
}

std::vector<std::vector<std::uint32_t>> Vexo2MeasurementObject::getUnwHeterodyneBuffers()
{
  return bufferTable(30, 34, 4);
}

std::vector<std::vector<std::uint32_t>> Vexo2MeasurementObject::getDiffBuffers()
{
  return bufferTable(40, 46, 6);
}

std::uint32_t Vexo2MeasurementObject::getPhaseOffset(std::uint32_t phaseImage)
{
  return threePatternPhaseOffset(phaseImage);
}

bool Vexo2MeasurementObject::computeAbsPhase(const FG::AbsPhaseCorrectionParams& params, std::uint8_t minModulation,
                                             bool flag, ErrorLog* log)
{
  m_absPhaseCorrectionParams = params;
  return computeHeterodynePhase(params, minModulation, flag, log);
}

bool Vexo2MeasurementObject::abortSequence(ErrorLog* log, bool* aborted)
{
  LightGrabberObject* light = m_grabber->getLightObject();
  VexoSlideObject* slide = m_grabber->getVexoSlideObject();
  if (light->setLight(false, false, log) && slide->setSlide(VexoSlideObject::SLIDE_TARGET, true, log))
    *aborted = true;
  return false;
}

bool Vexo2MeasurementObject::snapMeasurementImages(const VexoMeasurementSnapParams& params, ErrorLog* log,
                                                   bool* aborted)
{
  beginSequence(params, aborted, log);
  m_usedShutterTimes = params.shutterTimes;
  m_referenceShutterTime = params.referenceShutterTime;

  LightGrabberObject* light = m_grabber->getLightObject();
  VexoSlideObject* slide = m_grabber->getVexoSlideObject();
  if (!switchOffLaser(log) || !light->setVexoReferenceLight(true, log) ||
      !slide->setSlide(VexoSlideObject::SLIDE_TARGET, false, log) || !setReferenceShutter(true, log) ||
      !snapCameras(map().target(true), params.triggered, log) || !light->setVexoMeasurementLight(true, log))
    return false;
  if (!snapFringes(params, log, aborted))
    return false;
  if (!light->setVexoReferenceLight(true, log) || !setReferenceShutter(true, log) ||
      !snapCameras(map().reference(true), params.triggered, log))
    return false;
  if (m_useTapeline && (!light->setLight(false, true, log) || !m_grabber->setShutterTime(m_tapeShutterTime, log) ||
                        !snapCameras(map().feature(true), params.triggered, log)))
    return false;
  return light->setLight(false, false, log) && slide->setSlide(VexoSlideObject::SLIDE_TARGET, true, log);
}

bool Vexo2MeasurementObject::snapFringes(const VexoMeasurementSnapParams& params, ErrorLog* log, bool* aborted)
{
  VexoSlideObject* slide = m_grabber->getVexoSlideObject();
  const VexoSlideObject::SlideType_t patterns[3] = {VexoSlideObject::SLIDE_LAMBDA1A, VexoSlideObject::SLIDE_LAMBDA2A,
                                                    VexoSlideObject::SLIDE_LAMBDA3A};
  std::uint32_t buffer = map().fringe(0, 0, 0, true);
  // One exposure series: the trigger only starts the first exposure.
  const auto snapExposures = [&]() {
    for (std::uint32_t c = 0; c < m_numberOfShutterTimes; ++c, buffer += 2)
    {
      if (Progress::getAbortFlag())
        return abortSequence(log, aborted);
      if (!setMeasurementShutter(c, log) || !snapCameras(buffer, params.triggered && c == 0, log))
        return false;
    }
    return true;
  };
  for (const VexoSlideObject::SlideType_t pattern : patterns)
    for (std::uint32_t k = 0; k < m_numberOfSteps; ++k)
    {
      const double phase = double(k) / m_numberOfSteps * (2.0 * std::numbers::pi);
      if (!slide->setSlideAdvanced(pattern, false, phase, log) || !snapExposures())
        return false;
    }
  return slide->setSlide(VexoSlideObject::SLIDE_TRANSPARENT, false, log) && snapExposures();
}

} // namespace Kyb
