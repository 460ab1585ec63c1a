#include "fg_light_calibration.h"
#include "fg_server_functions.h"

#include "ellipse_parameter.h"
#include "fg_driver_type.h"
#include "fg_storage.h"
#include "image8.h"
#include "kyb_error.h"
#include "kyb_progress.h"
#include "kyb_translator.h"
#include "multi_ellipse_finder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace Kyb
{
namespace FG
{
namespace
{
constexpr double maxMatchDistance = 10.0;
constexpr std::size_t minComparedMarks = 10;

// The five pixels around p, clamped into the image; false when one is above maxGray.
bool crossMean(const Image8& image, std::int64_t x, std::int64_t y, std::uint32_t maxGray, double* mean)
{
  const std::int64_t w = image.getWidth();
  const std::int64_t h = image.getHeight();
  const std::int64_t offsets[5][2] = {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};
  double sum = 0.0;
  for (const auto& offset : offsets)
  {
    const auto px = static_cast<std::uint32_t>(std::clamp<std::int64_t>(x + offset[0], 0, w - 1));
    const auto py = static_cast<std::uint32_t>(std::clamp<std::int64_t>(y + offset[1], 0, h - 1));
    const unsigned int gray = image.getPixel(px, py);
    if (gray > maxGray)
      return false;
    sum += gray;
  }
  *mean = sum / 5.0;
  return true;
}
} // namespace

double computeMovement(const std::vector<std::vector<Ellipse>>& a, const std::vector<std::vector<Ellipse>>& b)
{
  double movement = -1.0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
  {
    std::vector<double> distances;
    for (const Ellipse& mark : a[i])
    {
      double nearest = std::numeric_limits<double>::infinity();
      for (const Ellipse& other : b[i])
      {
        const BaVec2d<double> d = mark.getCenter() - other.getCenter();
        const double distance = std::hypot(d.x, d.y);
        if (distance <= maxMatchDistance)
          nearest = std::min(nearest, distance);
      }
      if (nearest <= maxMatchDistance)
        distances.push_back(nearest);
    }
    if (distances.size() < 3)
      continue;
    std::sort(distances.begin(), distances.end());
    const double median = distances[distances.size() / 2];
    if (movement < 0.0 || median < movement)
      movement = median;
  }
  return movement;
}

bool compareAverageEllipseGray(const std::vector<Image*>& a, const std::vector<Image*>& b,
                               const std::vector<std::vector<Ellipse>>& ellipses, double* ratio)
{
  double sumA = 0.0;
  double sumB = 0.0;
  std::size_t marks = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size() && i < ellipses.size(); ++i)
  {
    const auto* imageA = dynamic_cast<const Image8*>(a[i]);
    const auto* imageB = dynamic_cast<const Image8*>(b[i]);
    if (!imageA || !imageB)
      continue;
    const std::uint32_t maxGray = imageA->getMaxValidGray();
    for (const Ellipse& mark : ellipses[i])
    {
      const auto x = static_cast<std::int64_t>(std::lround(mark.getCenter().x));
      const auto y = static_cast<std::int64_t>(std::lround(mark.getCenter().y));
      double meanA = 0.0;
      double meanB = 0.0;
      if (!crossMean(*imageA, x, y, maxGray, &meanA) || !crossMean(*imageB, x, y, maxGray, &meanB))
        continue;
      sumA += meanA;
      sumB += meanB;
      ++marks;
    }
  }
  if (marks < minComparedMarks)
    return false;
  *ratio = sumB / sumA;
  return true;
}

} // namespace FG

namespace
{
void deleteImages(std::vector<Image*>* images)
{
  for (Image* image : *images)
    delete image;
  images->clear();
}

// Shows the cool-down of the Tolvik lamp shutter until it is open for use.
bool waitForCoolLampShutter(TolvikLightGrabberObject& light, ErrorLog* log)
{
  for (;;)
  {
    unsigned int seconds = 0;
    if (!light.getLampShutterCoolTime(&seconds, log))
      return false;
    if (seconds == 0)
      return true;
    Progress::setProgressString(translate("FG_info", "lamp cool down time: %1 seconds").arg(seconds));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}
} // namespace

FGCalibrationObject::~FGCalibrationObject() = default;

void FGCalibrationObject::findEllipses(const EllipseParameter& parameter, const std::vector<Image*>& images,
                                       std::vector<std::vector<Ellipse>>* ellipses)
{
  MultiEllipseFinder finder;
  finder.setImages(std::vector<const Image*>(images.begin(), images.end()));
  finder.findEllipses(false, parameter);
  *ellipses = finder.getEllipses();
}

bool FGCalibrationObject::allocateBuffer(ErrorLog* log)
{
  m_firstBuffer = m_grabber->getMinSnapImageBuffer();
  for (std::uint32_t i = 0; i < m_numberOfBuffers; ++i)
    if (!m_grabber->allocateBuffer(m_firstBuffer + i, m_grabber->getImageWidth(), m_grabber->getImageHeight(), 8, 0,
                                   log))
      return false;
  return true;
}

bool FGCalibrationObject::freeBuffer(ErrorLog* log)
{
  for (std::uint32_t i = 0; i < m_numberOfBuffers; ++i)
    if (!m_grabber->freeBuffer(m_firstBuffer + i, log))
      return false;
  m_numberOfBuffers = 0;
  return true;
}

bool FGCalibrationObject::fetchImages(std::uint32_t first, const std::vector<QString>& names,
                                      std::vector<Image*>* images, ErrorLog* log)
{
  for (std::size_t i = 0; i < names.size(); ++i)
  {
    Image* image = m_grabber->getImage(first + static_cast<std::uint32_t>(i), names[i], log);
    if (!image)
      return false;
    images->push_back(image);
  }
  return true;
}

bool FGCalibrationObject::subtractDarkImages(std::uint32_t cameras, bool withMovement, ErrorLog* log)
{
  const std::uint32_t lit = m_firstBuffer;
  const std::uint32_t dark = m_firstBuffer + cameras;
  const std::uint32_t litAgain = m_firstBuffer + 2 * cameras;
  FG::NetDarkReference request;
  for (std::uint32_t i = 0; i < cameras; ++i)
  {
    request.darkBuffers[i] = request.referenceBuffers[i] = lit + i;
    request.resultBuffers[i] = dark + i;
    if (withMovement)
    {
      request.darkBuffers[cameras + i] = request.referenceBuffers[cameras + i] = litAgain + i;
      request.resultBuffers[cameras + i] = dark + i;
    }
  }
  request.cameraCount = withMovement ? 2 * cameras : cameras;
  return m_grabber->callServer(FG::Function::SUBTRACT_DARK_REFERENCE, FG::bytesOf(request), {}, log);
}

bool FGCalibrationObject::snapImages(const Time& shutter, const std::vector<Grabber::Camera>& cameras,
                                     const std::vector<QString>& names, double lightValue, bool useRetro,
                                     bool externalTrigger, LightGrabberObject::TolvikBrightness_t brightness,
                                     FG::ReferenceSnapMode_t mode, bool computeMovement,
                                     const EllipseParameter& parameter, std::vector<Image*>* images,
                                     std::vector<Image*>* referenceImages, std::vector<std::vector<Ellipse>>* ellipses,
                                     double* movement, ErrorLog* log, bool* aborted)
{
  *aborted = false;
  images->clear();
  referenceImages->clear();
  ellipses->clear();
  *movement = 0.0;
  const auto n = static_cast<std::uint32_t>(cameras.size());
  const bool difference = mode == FG::REFERENCE_DIFFERENCE;
  if (computeMovement && !difference)
    KYB_PROG_ERROR("Only in difference mode you can compute a movement");
  if (externalTrigger && FG::isTriggerlistCapable(m_grabber->getDriverType()) && m_grabber->isExternalTriggerPossible())
    return snapTriggered(shutter, cameras, lightValue, useRetro, parameter, images, ellipses, log, aborted);
  // The subtraction request names each camera's buffers in 16 slots.
  const std::uint32_t subtractEntries = computeMovement ? 2 * n : n;
  if (difference && subtractEntries > FG::MAX_CAMERAS)
  {
    *log << translate("FG_CAL_err", "too many cameras for the difference mode") << END_LOG;
    return false;
  }

  m_numberOfBuffers = n * (1 + (difference ? 1 : 0) + (computeMovement ? 1 : 0));
  const bool on = lightValue > 0.0;
  if (!allocateBuffer(log) || !setLight(on, brightness, lightValue, useRetro, log) ||
      (m_grabber->areShutterAvailable() && !m_grabber->setShutterTime(shutter, log)) ||
      !m_grabber->multiSnapBuffers(m_firstBuffer, cameras, false, log, false))
    return false;
  std::vector<Image*> again;
  const auto fail = [&]() {
    deleteImages(images);
    deleteImages(referenceImages);
    deleteImages(&again);
    return false;
  };
  if (difference)
  {
    if (!setLight(false, brightness, lightValue, useRetro, log) ||
        !m_grabber->multiSnapBuffers(m_firstBuffer + n, cameras, false, log, false))
      return false;
    if (computeMovement && (!setLight(on, brightness, lightValue, useRetro, log) ||
                            !m_grabber->multiSnapBuffers(m_firstBuffer + 2 * n, cameras, false, log, false)))
      return false;
    if (!fetchImages(m_firstBuffer, names, referenceImages, log))
      return fail();
    if (!subtractDarkImages(n, computeMovement, log))
      return false;
  }
  if (!setLight(on, LightGrabberObject::TOLVIK_BRIGHTNESS_QUARTER, lightValue, useRetro, log) ||
      !fetchImages(m_firstBuffer, names, images, log) ||
      (computeMovement && !fetchImages(m_firstBuffer + 2 * n, names, &again, log)))
    return fail();
  findEllipses(parameter, *images, ellipses);
  if (computeMovement)
  {
    std::vector<std::vector<Ellipse>> againEllipses;
    findEllipses(parameter, again, &againEllipses);
    *movement = FG::computeMovement(*ellipses, againEllipses);
    deleteImages(&again);
  }
  return true;
}

bool FGCalibrationObject::snapTriggered(const Time& shutter, const std::vector<Grabber::Camera>& cameras,
                                        double lightValue, bool useRetro, const EllipseParameter& parameter,
                                        std::vector<Image*>* images, std::vector<std::vector<Ellipse>>* ellipses,
                                        ErrorLog* log, bool* aborted)
{
  if (m_grabber->areShutterAvailable() && !m_grabber->setShutterTime(shutter, log))
    return false;
  if (!setLight(lightValue > 0.0, LightGrabberObject::TOLVIK_BRIGHTNESS_QUARTER, lightValue, useRetro, log))
    return false;
  std::vector<double> values;
  if (!m_grabber->setupSnapImagesExtTrigger(cameras, 1, false, FG::TriggerMode_t(0), {}, log) ||
      !m_grabber->createTriggerSignal(0, 0, false, true, 0, &values, log))
  {
    *log << translate("FG_CAL_err", "setup trigger signal failed") << END_LOG;
    Progress::reset();
    return false;
  }
  bool error = false;
  std::vector<unsigned int> counts;
  if (Progress::getAbortFlag())
    *aborted = true;
  else
    for (;;)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!m_grabber->getNumActualImagesExtTrigger(&counts, log))
      {
        error = true;
        break;
      }
      if (counts.size() != cameras.size())
      {
        *log << translate("FG_CAL_err", "different camera count") << END_LOG;
        error = true;
        break;
      }
      if (std::any_of(counts.begin(), counts.end(), [](unsigned int count) { return count >= 2; }))
      {
        *log << translate("FG_CAL_err", "invalid number of images snapped") << END_LOG;
        error = true;
        break;
      }
      if (std::all_of(counts.begin(), counts.end(), [](unsigned int count) { return count == 1; }))
        break;
      if (Progress::getAbortFlag())
      {
        *aborted = true;
        break;
      }
    }
  std::vector<std::vector<Image*>> fetched;
  if (!error && !*aborted)
  {
    if (!m_grabber->fetchSnapImagesExtTrigger(static_cast<unsigned int>(counts.size()), 1, &fetched, log, false))
      error = true;
    else if (fetched.size() != cameras.size() || fetched.empty() || fetched[0].size() != 1)
    {
      *log << translate("FG_CAL_err", "invalid number of images fetched") << END_LOG;
      error = true;
    }
  }
  Progress::reset();
  if (error || *aborted)
  {
    for (std::vector<Image*>& cameraImages : fetched)
      deleteImages(&cameraImages);
    return false;
  }
  for (std::vector<Image*>& cameraImages : fetched)
  {
    images->insert(images->end(), cameraImages.begin(), cameraImages.end());
    cameraImages.clear();
  }
  findEllipses(parameter, *images, ellipses);
  return true;
}

bool FGCalibrationObject::setLight(bool on, LightGrabberObject::TolvikBrightness_t /*brightness*/, double value,
                                   bool useRetro, ErrorLog* log)
{
  LightGrabberObject* light = m_grabber->getLightObject();
  if (!light || (!light->hasWhiteLight() && !light->hasRetroLight()))
    return true;
  if (useRetro && light->hasRetroLight())
  {
    light->setRetroBrightness(value);
    return light->setRetro(on, true, log);
  }
  if (!useRetro && light->hasWhiteLight())
  {
    light->setLightBrightness(value);
    return light->setLight(on, true, log);
  }
  // The requested light does not exist: only darkness can be had.
  return !on || value == 0.0;
}

bool FGCalibrationObject::calibrateLightAmplifierFactor(const std::vector<Grabber::Camera>& /*cameras*/,
                                                        const Time& shutter, double /*multiplier*/,
                                                        const EllipseParameter& /*parameter*/,
                                                        LightGrabberObject::TolvikBrightness_t /*brightness*/,
                                                        bool* tooFewMarks, Time* correctedShutter, ErrorLog* /*log*/)
{
  m_calibratedLightAmplifier = 1.0;
  *correctedShutter = shutter;
  *tooFewMarks = false;
  return true;
}

double TolvikCalibrationObject::getStaticLightAmplifierFactor(LightGrabberObject::TolvikBrightness_t brightness) const
{
  const VexoStorageParams* storage = m_grabber->getVexoStorageObject();
  if (!storage)
    return 1.0;
  switch (brightness)
  {
  case LightGrabberObject::TOLVIK_BRIGHTNESS_FULL:
    return storage->getTolvikLightAmplifierFactor();
  case LightGrabberObject::TOLVIK_BRIGHTNESS_HALF:
    return storage->getTolvikLightAmplifierFactor50();
  default:
    return 1.0;
  }
}

bool TolvikCalibrationObject::setLight(bool on, LightGrabberObject::TolvikBrightness_t brightness, double /*value*/,
                                       bool /*useRetro*/, ErrorLog* log)
{
  auto* light = dynamic_cast<TolvikLightGrabberObject*>(m_grabber->getLightObject());
  if (!light)
    return false;
  if (!on)
    return light->setLightShutter(TolvikLightGrabberObject::SHUTTER_CLOSED, log);
  switch (brightness)
  {
  case LightGrabberObject::TOLVIK_BRIGHTNESS_FULL:
    return waitForCoolLampShutter(*light, log) && light->setLightShutter(TolvikLightGrabberObject::SHUTTER_FULL, log);
  case LightGrabberObject::TOLVIK_BRIGHTNESS_HALF:
    return waitForCoolLampShutter(*light, log) && light->setLightShutter(TolvikLightGrabberObject::SHUTTER_HALF, log);
  default:
    return light->setLightShutter(TolvikLightGrabberObject::SHUTTER_QUARTER, log);
  }
}

bool TolvikCalibrationObject::calibrateLightAmplifierFactor(const std::vector<Grabber::Camera>& cameras,
                                                            const Time& shutter, double multiplier,
                                                            const EllipseParameter& parameter,
                                                            LightGrabberObject::TolvikBrightness_t brightness,
                                                            bool* tooFewMarks, Time* correctedShutter, ErrorLog* log)
{
  *tooFewMarks = false;
  if (brightness == LightGrabberObject::TOLVIK_BRIGHTNESS_QUARTER)
  {
    *correctedShutter = shutter;
    m_calibratedLightAmplifier = 1.0;
    return true;
  }
  const Time longer(
      std::min(shutter.getSeconds() * multiplier, m_grabber->getMaxShutterTime(Grabber::LIMIT_CAMERA).getSeconds()));
  if (!m_grabber->setShutterTime(longer, log))
    return false;
  const std::vector<QString> names(cameras.size());
  std::vector<Image*> current;
  std::vector<Image*> opened;
  const auto fail = [&]() {
    deleteImages(&current);
    deleteImages(&opened);
    return false;
  };
  if (!m_grabber->multiSnapImages(cameras, false, names, &current, log, true))
    return fail();
  std::vector<std::vector<Ellipse>> ellipses;
  findEllipses(parameter, current, &ellipses);
  if (!m_grabber->setShutterTime(shutter, log))
    return fail();
  if (!setLight(true, brightness, 1.0, false, log) ||
      !m_grabber->multiSnapImages(cameras, false, names, &opened, log, true) ||
      !setLight(true, LightGrabberObject::TOLVIK_BRIGHTNESS_QUARTER, 1.0, false, log))
    return fail();
  double ratio = 0.0;
  if (!FG::compareAverageEllipseGray(current, opened, ellipses, &ratio))
  {
    *tooFewMarks = true;
    return fail();
  }
  const bool half = brightness == LightGrabberObject::TOLVIK_BRIGHTNESS_HALF;
  m_calibratedLightAmplifier = std::clamp(ratio * multiplier * 1.05, half ? 1.0 : 2.0, half ? 3.0 : 6.0);
  *correctedShutter = Time(shutter.getSeconds() * multiplier / m_calibratedLightAmplifier);
  fail();
  return true;
}

} // namespace Kyb
