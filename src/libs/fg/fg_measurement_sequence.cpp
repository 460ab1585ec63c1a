#include "fg_measurement.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_slide.h"
#include "kyb_error.h"
#include "kyb_progress.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Kyb
{
namespace
{
constexpr std::int32_t triggerLostCode = 276;
constexpr std::uint32_t maxSequenceShutters = 20;

void putTime(std::uint32_t (&to)[2], const Time& time)
{
  to[0] = time.getSec();
  to[1] = time.getUSec();
}

bool allCamerasComplete(const std::vector<unsigned int>& counts, std::uint32_t imagesPerCamera)
{
  return !counts.empty() &&
         std::all_of(counts.begin(), counts.end(), [=](unsigned int count) { return count == imagesPerCamera; });
}
} // namespace

bool VexoMeasurementObject::setReferenceShutter(bool corrected, ErrorLog* log)
{
  if (!m_grabber->areShutterAvailable())
    return true;
  const Time shutter = corrected
                           ? m_grabber->getTolvikCorrectedShutterTime(m_referenceShutterTime, Grabber::LIMIT_REFERENCE)
                           : m_referenceShutterTime;
  return m_grabber->setShutterTime(shutter, log);
}

bool VexoMeasurementObject::setMeasurementShutter(std::uint32_t shutter, ErrorLog* log)
{
  if (!m_grabber->areShutterAvailable())
    return true;
  return m_grabber->setShutterTime(
      m_grabber->getTolvikCorrectedShutterTime(m_usedShutterTimes.at(shutter), Grabber::LIMIT_MEASUREMENT), log);
}

bool VexoMeasurementObject::snapDarkReferenceBuffer(const Time& shutter, ErrorLog* log)
{
  if (!m_grabber->setShutterTime(shutter, log) || !snapCameras(getDarkReferenceBuffer(true), false, log))
    return false;
  FG::NetDarkReference request;
  request.cameraCount = 2;
  for (int camera = 0; camera < 2; ++camera)
  {
    const bool left = camera == 0;
    request.darkBuffers[camera] = getDarkReferenceBuffer(left);
    request.referenceBuffers[camera] = getReferenceBufferImp(left);
    request.resultBuffers[camera] = getDarkReferenceBuffer(left);
  }
  return m_grabber->callServer(FG::Function::SUBTRACT_DARK_REFERENCE, FG::bytesOf(request), {}, log);
}

void VexoMeasurementObject::beginSequence(const VexoMeasurementSnapParams& params, bool* aborted, ErrorLog* log)
{
  checkSnapParams(params);
  std::uint32_t saveNumber = 0;
  m_imageNumber = m_grabber->getActualSaveNumber(0, &saveNumber, log) ? static_cast<std::int32_t>(saveNumber) : -1;
  m_lightFactorCalibrated = false;
  *aborted = false;
  m_useTapeline = params.useTapeline;
  m_tapeShutterTime = params.tapeShutterTime;
}

bool VexoMeasurementObject::allocateSequenceBuffers(std::uint32_t first, std::uint32_t end, std::uint32_t plainTail,
                                                    ErrorLog* log)
{
  if (!allocateBuffers(first, 2, 0, log))
    return false;
  for (std::uint32_t buffer = first + 2; buffer < plainTail; ++buffer)
    if (!m_grabber->allocateSequenceBufferImageList(buffer, log))
      return false;
  return allocateBuffers(plainTail, end - plainTail, 0, log) &&
         m_grabber->allocateSequenceBuffer((end - first) / 2, log);
}

bool VexoMeasurementObject::recordSequence(const std::vector<Time>& exposures, const Time& reference,
                                           std::uint32_t repeats, bool* aborted, ErrorLog* log)
{
  std::vector<Time> shutters = exposures;
  shutters.push_back(reference);
  std::vector<unsigned int> repeatCounts(exposures.size(), repeats);
  repeatCounts.push_back(1);
  if (!m_grabber->startSequenceMode(m_grabber->getInitializedCameras(), shutters, repeatCounts, log))
    return false;

  FG::NetSequenceShutters request;
  for (std::size_t c = 0; c < exposures.size() && c < maxSequenceShutters; ++c)
    putTime(request.shutterTimes[c], exposures[c]);
  request.count = static_cast<std::uint32_t>(exposures.size());
  putTime(request.referenceShutterTime, reference);
  if (!m_grabber->callServer(FG::Function::SEQUENCE_SHUTTERS, FG::bytesOf(request), {}, log))
    return false;

  const std::uint32_t imagesPerCamera = repeats * static_cast<std::uint32_t>(exposures.size()) + 1;
  VexoSlideObject* slide = m_grabber->getVexoSlideObject();
  bool slideStopped = false;
  for (;;)
  {
    std::vector<unsigned int> counts;
    bool serverError = false;
    if (!m_grabber->getNumImagesSequenceMode(&counts, &serverError, log))
      throw Exception("images snapped error");
    if (allCamerasComplete(counts, imagesPerCamera))
      return true;
    // The projector ended its patterns but images are missing: triggers were lost.
    if (slideStopped)
    {
      m_grabber->translateResultCode(triggerLostCode, log, false);
      throw Exception("trigger lost error");
    }
    bool moving = false;
    if (!slide->isSlideMoving(&moving, log))
      return false;
    if (moving)
    {
      if (Progress::getAbortFlag())
      {
        *aborted = true;
        throw Exception("aborted");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    else
    {
      slideStopped = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

bool VexoMeasurementObject::placeSequenceImages(std::uint32_t imagesPerCamera, ErrorLog* log)
{
  FG::NetSequenceFetch request;
  request.startBuffers[0] = getGraylevelBuffer(0, true);
  request.startBuffers[1] = getGraylevelBuffer(0, false);
  request.numberOfCameras = 2;
  request.imagesPerCamera = imagesPerCamera;
  request.flag = 1;
  char reply[4]{};
  return m_grabber->callServer(FG::Function::PLACE_SEQUENCE_IMAGES, FG::bytesOf(request), reply, log) &&
         m_grabber->stopSequenceMode(log);
}

void VexoMeasurementObject::cleanUpSequence(ErrorLog* log)
{
  if (m_grabber->stopSequenceMode(log) && m_grabber->callServer(FG::Function::CLEAN_UP_SEQUENCE, {}, {}, log))
    m_grabber->releaseSequenceModeImages(log);
}

} // namespace Kyb
