#include "fg_measurement.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_light.h"
#include "fg_slide.h"
#include "image.h"
#include "kyb_error.h"
#include "kyb_ip.h"

#include <memory>

namespace Kyb
{
namespace
{
const std::vector<QString>& cameraNames()
{
  static const std::vector<QString> names{QStringLiteral("left"), QStringLiteral("right")};
  return names;
}

void deleteImages(std::vector<Image*>* images)
{
  for (Image* image : *images)
    delete image;
  images->clear();
}

// Takes the dark images away from the lit ones, image by image.
void subtractDark(std::vector<Image*>* lit, const std::vector<Image*>& dark)
{
  for (std::size_t i = 0; i < lit->size() && i < dark.size(); ++i)
    IP::subtractImages((*lit)[i], (*lit)[i], dark[i], IP::Sub_t(2));
}

Time scaled(const Time& time, double factor)
{
  return Time(time.getSeconds() * factor);
}
} // namespace

bool VexoMeasurementObject::prepareReferenceSnap(ErrorLog* log)
{
  VexoSlideObject* slide = m_grabber->getVexoSlideObject();
  if (!switchOffLaser(log) || !setReferenceLighting(true, log) || !slide)
    return false;
  // Any field that lets the light through will do; the reference does not depend on it.
  slide->setSlide(VexoSlideObject::SLIDE_TRANSPARENT, false, log);
  return true;
}

bool VexoMeasurementObject::snapReferenceImages(const Time& shutter, bool triggered, double shutterFactor,
                                                FG::ReferenceSnapMode_t mode, std::vector<Image*>* images,
                                                ErrorLog* log)
{
  const std::vector<Grabber::Camera> cameras = m_grabber->getInitializedCameras();
  if (!prepareReferenceSnap(log))
    return false;
  m_usedShutterTimes.clear();
  m_referenceShutterTime = scaled(shutter, shutterFactor);
  if (!setReferenceShutter(true, log) ||
      !m_grabber->multiSnapImages(cameras, false, cameraNames(), images, log, triggered))
    return false;
  if (mode == FG::REFERENCE_DIFFERENCE)
  {
    LightGrabberObject* light = m_grabber->getLightObject();
    std::vector<Image*> dark;
    const bool snapped = light->setLight(false, true, log) &&
                         m_grabber->multiSnapImages(cameras, false, cameraNames(), &dark, log, triggered);
    if (snapped)
      subtractDark(images, dark);
    deleteImages(&dark);
    if (!snapped || !light->setLight(true, false, log))
      return false;
  }
  return setTolvikLightingBrightness(false, log);
}

bool VexoMeasurementObject::snapCameraImages(double lightFactor, LightGrabberObject::TolvikBrightness_t brightness,
                                             const Time& shutter, bool triggered, std::vector<Image*>* images,
                                             ErrorLog* log)
{
  LightGrabberObject* light = m_grabber->getLightObject();
  const double savedAmplifier = light->getTolvikLightAmplifier();
  const LightGrabberObject::TolvikBrightness_t savedBrightness = light->getMeasureBrightness();
  light->setTolvikComputedLightAmplifier(lightFactor, true, brightness);
  if (!setTolvikLightingBrightness(true, log) ||
      !m_grabber->setShutterTime(
          m_grabber->getTolvikCorrectedShutterTime(scaled(shutter, lightFactor), Grabber::LIMIT_CAMERA), log) ||
      !m_grabber->multiSnapImages(m_grabber->getInitializedCameras(), false, cameraNames(), images, log, triggered) ||
      !setTolvikLightingBrightness(false, log))
    return false;
  light->setTolvikComputedLightAmplifier(savedAmplifier, true, savedBrightness);
  return true;
}

bool VexoMeasurementObject::combineGraylevelImages(ErrorLog* log)
{
  FG::NetCombineGraylevel request;
  request.resultBufferLeft = getGraylevelBuffer(true);
  request.resultBufferRight = getGraylevelBuffer(false);
  for (std::uint32_t i = 0; i < m_numberOfShutterTimes; ++i)
  {
    request.inputBuffersLeft[i] = getGraylevelBuffer(i, true);
    request.inputBuffersRight[i] = getGraylevelBuffer(i, false);
    request.shutterTimes[i][0] = m_usedShutterTimes.at(i).getSec();
    request.shutterTimes[i][1] = m_usedShutterTimes.at(i).getUSec();
  }
  request.count = m_numberOfShutterTimes;
  return m_grabber->callServer(FG::Function::COMBINE_GRAYLEVEL, FG::bytesOf(request), {}, log);
}

bool VexoMeasurementObject::snapFeatureImages(std::vector<Time> shutterTimes, const Time& referenceShutter,
                                              bool lampOff, const Time& lampOffShutter, double shutterFactor,
                                              bool triggered, FG::ReferenceSnapMode_t mode,
                                              std::vector<Image*>* referenceImages, std::vector<Image*>* combinedImages,
                                              std::vector<Image*>* litImages, ErrorLog* log)
{
  referenceImages->clear();
  combinedImages->clear();
  litImages->clear();
  for (Time& shutter : shutterTimes)
    shutter = m_grabber->getTolvikCorrectedShutterTime(scaled(shutter, shutterFactor), Grabber::LIMIT_MEASUREMENT);
  const Time reference = scaled(referenceShutter, shutterFactor);
  if (lampOff)
    shutterTimes.assign(1, lampOffShutter);
  const auto n = static_cast<std::uint32_t>(shutterTimes.size());
  if (!checkShutterCount(n, FG::MAX_SHUTTERS, log))
    return false;
  const std::uint32_t base = m_grabber->getMinSnapImageBuffer() + 50;
  if (!allocateBuffers(base, 2 * n, 0, log) || !allocateBuffers(base + 2 * n, 2, 1, log))
    return false;

  const std::vector<Grabber::Camera> cameras = m_grabber->getInitializedCameras();
  LightGrabberObject* light = m_grabber->getLightObject();
  std::vector<Image*> dark;
  const auto discard = [&]() {
    deleteImages(referenceImages);
    deleteImages(combinedImages);
    deleteImages(litImages);
    deleteImages(&dark);
    return false;
  };
  if (!prepareReferenceSnap(log))
    return discard();
  m_usedShutterTimes.clear();
  m_referenceShutterTime = reference;
  if (!setReferenceShutter(true, log) ||
      !m_grabber->multiSnapImages(cameras, false, cameraNames(), referenceImages, log, triggered))
    return discard();
  if (lampOff && !light->setLight(false, true, log))
    return discard();
  for (std::uint32_t j = 0; j < n; ++j)
    if (!m_grabber->setShutterTime(shutterTimes[j], log) ||
        !m_grabber->multiSnapBuffers(base + 2 * j, cameras, false, log, triggered))
      return discard();
  if (!setReferenceShutter(true, log))
    return discard();
  const bool difference = mode == FG::REFERENCE_DIFFERENCE;
  if (lampOff && difference && !m_grabber->multiSnapImages(cameras, false, cameraNames(), &dark, log, triggered))
    return discard();
  if (!setReferenceLighting(true, log) ||
      !m_grabber->multiSnapImages(cameras, false, cameraNames(), litImages, log, triggered))
    return discard();
  if (difference)
  {
    if (dark.empty())
    {
      light->setLight(false, true, log);
      if (!m_grabber->multiSnapImages(cameras, false, cameraNames(), &dark, log, triggered))
        return discard();
    }
    subtractDark(litImages, dark);
  }
  deleteImages(&dark);
  if (!setReferenceLighting(false, log))
    return discard();

  FG::NetCombineGraylevel request;
  request.resultBufferLeft = base + 2 * n;
  request.resultBufferRight = base + 2 * n + 1;
  for (std::uint32_t j = 0; j < n; ++j)
  {
    request.inputBuffersLeft[j] = base + 2 * j;
    request.inputBuffersRight[j] = base + 2 * j + 1;
    request.shutterTimes[j][0] = shutterTimes[j].getSec();
    request.shutterTimes[j][1] = shutterTimes[j].getUSec();
  }
  request.count = n;
  // After a refused combination the reference and lit images stay with the caller.
  if (!m_grabber->callServer(FG::Function::COMBINE_GRAYLEVEL, FG::bytesOf(request), {}, log))
    return false;
  for (std::uint32_t camera = 0; camera < 2; ++camera)
  {
    Image* combined = m_grabber->getImage(base + 2 * n + camera, cameraNames()[camera], log);
    if (!combined)
      return discard();
    combinedImages->push_back(combined);
  }
  return freeBuffers(base, 2 * n + 2, log);
}

} // namespace Kyb
