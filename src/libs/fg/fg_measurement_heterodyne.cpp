#include "fg_measurement_heterodyne.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_light.h"
#include "fg_slide.h"
#include "kyb_error.h"
#include "kyb_progress.h"
#include "kyb_translator.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Kyb
{
namespace
{
constexpr std::uint32_t patterns = 3;
constexpr std::uint32_t steps = 4;

template <std::size_t N>
void copyTable(const std::vector<std::vector<std::uint32_t>>& table, std::uint32_t (&to)[2][N])
{
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t k = 0; k < N; ++k)
      to[c][k] = table.at(c).at(k);
}

Time scaled(const Time& time, double factor)
{
  return Time(time.getSeconds() * factor);
}
} // namespace

// ---- Computed buffers of both generations ----

std::vector<std::vector<std::uint32_t>> BrentolHeterodyneMeasurementObject::getHeterodyneBuffers()
{
  return bufferTable(6, 10, 4);
}

std::vector<std::vector<std::uint32_t>> BrentolHeterodyneMeasurementObject::getUnwPhaseBuffers()
{
  return bufferTable(m_number16BitCompBuffers, m_number16BitCompBuffers + 3, 3);
}

std::vector<std::vector<std::uint32_t>> BrentolHeterodyneMeasurementObject::getUnwHeterodyneBuffers()
{
  return bufferTable(m_number16BitCompBuffers + 6, m_number16BitCompBuffers + 10, 4);
}

std::vector<std::vector<std::uint32_t>> BrentolHeterodyneMeasurementObject::getDiffBuffers()
{
  return bufferTable(m_number16BitCompBuffers + 16, m_number16BitCompBuffers + 22, 6);
}

std::uint32_t BrentolHeterodyneMeasurementObject::getModulationBuffer8Bit(std::uint32_t shutter, bool left) const
{
  return m_number16BitCompBuffers + m_number32BitCompBuffers + shutter + (left ? 0 : m_numberOfShutterTimes);
}

std::uint32_t BrentolHeterodyneMeasurementObject::getPhaseShutterBuffer(std::uint32_t shutter, bool left) const
{
  return m_number16BitCompBuffers + 28 + shutter + (left ? 0 : m_numberOfShutterTimes);
}

bool BrentolHeterodyneMeasurementObject::allocateCompBuffers(ErrorLog* log)
{
  const std::uint32_t b16 = m_number16BitCompBuffers;
  const std::uint32_t b32 = m_number32BitCompBuffers;
  if (!allocateBuffers(0, b16, 1, log) || !allocateBuffers(b16, b32, 2, log) ||
      !allocateBuffers(b16 + b32, m_number8BitCompBuffers, 0, log))
    return false;
  m_numberOfCompBuffers = b16 + b32 + m_number8BitCompBuffers;
  return true;
}

bool BrentolHeterodyneMeasurementObject::computeModulationImage(std::uint8_t minModulation, ErrorLog* log)
{
  for (std::uint32_t c = 0; c < m_numberOfShutterTimes; ++c)
  {
    FG::NetShutterModulation request;
    for (std::uint32_t p = 0; p < patterns; ++p)
      for (std::uint32_t k = 0; k < steps; ++k)
      {
        request.fringeBuffersLeft[4 * p + k] = getFringeBuffer(p, k, c, true);
        request.fringeBuffersRight[4 * p + k] = getFringeBuffer(p, k, c, false);
      }
    request.graylevelBufferLeft = getGraylevelBuffer(c, true);
    request.graylevelBufferRight = getGraylevelBuffer(c, false);
    request.modulation8BitBufferLeft = getModulationBuffer8Bit(c, true);
    request.modulation8BitBufferRight = getModulationBuffer8Bit(c, false);
    request.fringesInverted = isDirectionOfFringesInverted();
    request.minModulation = minModulation;
    if (!m_grabber->callServer(FG::Function::SHUTTER_MODULATION, FG::bytesOf(request), {}, log))
      return false;
  }
  FG::NetCombineModulation combine;
  for (std::uint32_t c = 0; c < m_numberOfShutterTimes; ++c)
  {
    combine.modulation8BitBuffersLeft[c] = getModulationBuffer8Bit(c, true);
    combine.modulation8BitBuffersRight[c] = getModulationBuffer8Bit(c, false);
  }
  combine.count = m_numberOfShutterTimes;
  combine.resultBufferLeft = getModulationBuffer(true);
  combine.resultBufferRight = getModulationBuffer(false);
  return m_grabber->callServer(FG::Function::COMBINE_MODULATION, FG::bytesOf(combine), {}, log);
}

bool BrentolHeterodyneMeasurementObject::computeAbsPhase(const FG::AbsPhaseCorrectionParams& params,
                                                         std::uint8_t minModulation, bool flag, ErrorLog* log)
{
  m_absPhaseCorrectionParams = params;
  FG::NetHeterodyneBrentol request;
  const std::vector<double> lambdas = m_grabber->getVexoSlideObject()->getLambdaOfFringes();
  std::copy_n(lambdas.begin(), std::min<std::size_t>(lambdas.size(), 3), request.lambdaOfFringes);
  for (int cam = 0; cam < 2; ++cam)
  {
    const bool left = cam == 0;
    for (std::uint32_t p = 0; p < patterns; ++p)
      request.phaseBuffers[cam][p] = getPhaseBuffer(p, left);
    for (std::uint32_t c = 0; c < m_numberOfShutterTimes; ++c)
    {
      for (std::uint32_t p = 0; p < patterns; ++p)
        for (std::uint32_t k = 0; k < steps; ++k)
          request.fringeBuffers[cam][c][p][k] = getFringeBuffer(p, k, c, left);
      request.phaseShutterBuffers[cam][c] = getPhaseShutterBuffer(c, left);
      request.modulation8BitBuffers[cam][c] = getModulationBuffer8Bit(c, left);
    }
    request.resultPhaseBuffer[cam] = getPhaseBuffer(left);
    request.resultModulationBuffer[cam] = getModulationBuffer(left);
  }
  copyTable(getHeterodyneBuffers(), request.heterodyneBuffers);
  copyTable(getUnwPhaseBuffers(), request.unwPhaseBuffers);
  copyTable(getUnwHeterodyneBuffers(), request.unwHeterodyneBuffers);
  copyTable(getDiffBuffers(), request.diffBuffers);
  request.phaseOffset = getPhaseOffset(2);
  request.numberOfShutterTimes = m_numberOfShutterTimes;
  request.minModulation = minModulation;
  request.flag = flag;
  request.correction = params;
  if (!m_grabber->callServer(FG::Function::HETERODYNE_BRENTOL, FG::bytesOf(request), {}, log))
    return false;
  writeMeasurementInfo(minModulation);
  return true;
}

// ---- First generation ----

bool BrennHeterodyneMeasurementObject::allocateMeasurementMemory(std::uint32_t steps, std::uint32_t shutters,
                                                                 FG::ReferenceSnapMode_t mode, ErrorLog* log)
{
  if (steps == m_numberOfSteps && shutters == m_numberOfShutterTimes && mode == m_referenceSnapMode)
    return true;
  if (!checkShutterCount(shutters, FG::MAX_SHUTTERS, log) || !checkStepCount(steps, log))
    return false;
  if (!freeMeasurementMemory(log))
    return false;
  m_referenceSnapMode = mode;
  m_numberOfShutterTimes = shutters;
  m_numberOfSteps = steps;
  const FG::HeterodyneBufferMap buffers = map();
  m_number8BitCompBuffers = buffers.comp8Bit();
  m_number16BitCompBuffers = buffers.comp16Bit();
  m_number32BitCompBuffers = buffers.comp32Bit();
  if (!allocateSequenceBuffers(buffers.base(), buffers.end(), buffers.firstPlainTail(), log))
    return false;
  m_numberOfMeasurementBuffers = buffers.end() - buffers.base();
  if (!allocateCompBuffers(log))
    return false;
  m_grabber->setMinSnapImageBuffer(buffers.end());
  return true;
}

bool BrennHeterodyneMeasurementObject::freeMeasurementMemory(ErrorLog* log)
{
  return freeSequenceMeasurementMemory(log);
}

bool BrennHeterodyneMeasurementObject::finishMeasurement(ErrorLog* log)
{
  return m_grabber->releaseSequenceModeImages(log);
}

void BrennHeterodyneMeasurementObject::getUsedShutterTimes(std::vector<Time>* shutters, Time* reference)
{
  shutters->clear();
  for (const Time& shutter : m_usedShutterTimes)
    shutters->push_back(m_grabber->getTolvikCorrectedShutterTime(shutter, Grabber::LIMIT_MEASUREMENT));
  *reference = m_grabber->getTolvikCorrectedShutterTime(m_referenceShutterTime, Grabber::LIMIT_REFERENCE);
}

bool BrennHeterodyneMeasurementObject::initLightAndSnapTarget(const Time& /*shutter*/, bool triggered,
                                                              bool* /*aborted*/, ErrorLog* log)
{
  LightGrabberObject* light = m_grabber->getLightObject();
  if (!light->setVexoReferenceLight(true, log) ||
      !m_grabber->getVexoSlideObject()->setSlide(VexoSlideObject::SLIDE_TARGET, false, log))
    return false;
  if (m_movementEllipseSnapMode != 1 &&
      (!setReferenceShutter(true, log) || !snapCameras(getTargetBuffer(true), triggered, log)))
    return false;
  return light->setVexoMeasurementLight(true, log);
}

bool BrennHeterodyneMeasurementObject::snapMeasurementImages(const VexoMeasurementSnapParams& params, ErrorLog* log,
                                                             bool* aborted)
{
  beginSequence(params, aborted, log);
  m_usedShutterTimes.clear();
  for (const Time& shutter : params.shutterTimes)
    m_usedShutterTimes.push_back(scaled(shutter, params.shutterFactor));
  m_referenceShutterTime = scaled(params.referenceShutterTime, params.shutterFactor);
  m_lightFactorValidity = params.lightFactorValidity;
  m_forceLightFactorCalibration = params.forceLightFactorCalibration;
  computeMovementEllipseSnapMode();

  if (!switchOffLaser(log) || !initLightAndSnapTarget(m_usedShutterTimes[0], params.triggered, aborted, log))
    return false;
  std::vector<Time> exposures;
  Time reference;
  getUsedShutterTimes(&exposures, &reference);
  LightGrabberObject* light = m_grabber->getLightObject();
  const std::uint32_t imagesPerCamera = FG::HeterodyneBufferMap::IMAGES_PER_SHUTTER * m_numberOfShutterTimes + 1;
  try
  {
    if (!recordSequence(exposures, reference, FG::HeterodyneBufferMap::IMAGES_PER_SHUTTER, aborted, log))
      return false;
  }
  catch (const Exception&)
  {
    if (light->setLight(false, false, log))
      cleanUpSequence(log);
    return false;
  }
  const bool darkAfterwards = m_useTapeline || m_referenceSnapMode == FG::REFERENCE_DIFFERENCE;
  if (!light->setLight(false, darkAfterwards, log) || !placeSequenceImages(imagesPerCamera, log))
    return false;
  if (m_referenceSnapMode == FG::REFERENCE_DIFFERENCE && !snapDarkReferenceBuffer(reference, log))
    return false;
  return !m_useTapeline || (m_grabber->setShutterTime(m_tapeShutterTime, log) &&
                            snapCameras(getFeatureBuffer(true), params.triggered, log));
}

// ---- Second generation ----

TolvikLightGrabberObject& TolvikHeterodyneMeasurementObject::tolvikLight() const
{
  auto* light = dynamic_cast<TolvikLightGrabberObject*>(m_grabber->getLightObject());
  if (!light)
    KYB_PROG_ERROR("Wrong internal light object for Tolvik");
  return *light;
}

bool TolvikHeterodyneMeasurementObject::waitOnLampShutter(bool abortable, bool* aborted, ErrorLog* log)
{
  unsigned int seconds = 0;
  if (!tolvikLight().getLampShutterCoolTime(&seconds, log))
    return false;
  while (seconds != 0)
  {
    if (abortable && Progress::getAbortFlag())
    {
      Progress::setProgressString(QString());
      *aborted = true;
      return false;
    }
    Progress::setProgressString(translate("FG_info", "lamp cool down time: %1 seconds").arg(seconds));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (!tolvikLight().getLampShutterCoolTime(&seconds, log))
      return false;
  }
  Progress::setProgressString(QString());
  return true;
}

bool TolvikHeterodyneMeasurementObject::setTolvikLightingBrightness(bool on, ErrorLog* log)
{
  TolvikLightGrabberObject& light = tolvikLight();
  if (!on)
    return light.setLightShutter(TolvikLightGrabberObject::SHUTTER_QUARTER, log);
  const LightGrabberObject::TolvikBrightness_t brightness = light.getMeasureBrightness();
  if (brightness >= LightGrabberObject::TOLVIK_BRIGHTNESS_QUARTER)
  {
    Progress::setProgressString(QString());
    return light.setLightShutter(TolvikLightGrabberObject::SHUTTER_QUARTER, log);
  }
  bool aborted = false;
  if (!waitOnLampShutter(false, &aborted, log))
    return false;
  return light.setLightShutter(brightness == LightGrabberObject::TOLVIK_BRIGHTNESS_FULL
                                   ? TolvikLightGrabberObject::SHUTTER_FULL
                                   : TolvikLightGrabberObject::SHUTTER_HALF,
                               log);
}

bool TolvikHeterodyneMeasurementObject::initLightAndSnapTarget(const Time& shutter, bool triggered, bool* aborted,
                                                               ErrorLog* log)
{
  TolvikLightGrabberObject& light = tolvikLight();
  if (!waitOnLampShutter(true, aborted, log))
    return false;
  if (!m_grabber->getVexoSlideObject()->setSlide(VexoSlideObject::SLIDE_TARGET, false, log) ||
      !light.setLightShutter(TolvikLightGrabberObject::SHUTTER_QUARTER, log))
    return false;
  if (light.getMeasureBrightness() != LightGrabberObject::TOLVIK_BRIGHTNESS_QUARTER)
  {
    m_lightFactorCalibrated = true;
    if (!computeLightFactor(shutter, triggered, log))
      return false;
  }
  return m_movementEllipseSnapMode == 1 ||
         (setReferenceShutter(true, log) && snapCameras(getTargetBuffer(true), triggered, log));
}

bool TolvikHeterodyneMeasurementObject::computeLightFactor(const Time& shutter, bool triggered, ErrorLog* log)
{
  TolvikLightGrabberObject& light = tolvikLight();
  const LightGrabberObject::TolvikBrightness_t brightness = light.getMeasureBrightness();
  const bool half = brightness == LightGrabberObject::TOLVIK_BRIGHTNESS_HALF;
  const auto position = half ? TolvikLightGrabberObject::SHUTTER_HALF : TolvikLightGrabberObject::SHUTTER_FULL;
  const bool stillValid = m_lightFactorValid && !m_grabber->isLoadOrSaveServer() && !m_forceLightFactorCalibration &&
                          double(m_lightFactorValidity) > Time::currentTime().difference(m_lightFactorTime);
  if (stillValid)
  {
    if (!light.setLightShutter(position, log))
      return false;
    m_lightFactorActuallyCalibrated = false;
    return true;
  }

  const double minFactor = half ? 1.0 : 2.0;
  const double maxFactor = half ? 3.0 : 6.0;
  const std::uint32_t full = getTargetBuffer25(true);
  if (!m_grabber->setShutterTime(shutter, log) || !snapCameras(full, triggered, log) ||
      !light.setLightShutter(position, log))
    return false;
  light.setTolvikComputedLightAmplifier(maxFactor, true, brightness);
  if (!m_grabber->setShutterTime(Time(shutter.getSeconds() / maxFactor), log) || !snapCameras(full + 2, triggered, log))
    return false;

  FG::NetLightFactor request;
  request.fullBufferLeft = full;
  request.fullBufferRight = full + 1;
  request.reducedBufferLeft = full + 2;
  request.reducedBufferRight = full + 3;
  request.maxFactor = maxFactor;
  FG::NetLightFactorResult result;
  if (!m_grabber->callServer(FG::Function::LIGHT_FACTOR, FG::bytesOf(request), FG::bytesOf(result), log))
    return false;

  double factor = 1.0;
  bool valid = true;
  if (result.validLeft && result.validRight)
    factor = std::max(result.factorLeft, result.factorRight);
  else if (result.validLeft || result.validRight)
    factor = result.validLeft ? result.factorLeft : result.factorRight;
  else
    valid = false;
  if (valid)
  {
    factor = std::clamp(factor, minFactor, maxFactor);
    m_lightFactorTime = Time::currentTime();
    m_lightFactorValid = true;
    m_lightFactorActuallyCalibrated = true;
  }
  light.setTolvikComputedLightAmplifier(factor, valid, brightness);
  return true;
}

} // namespace Kyb
