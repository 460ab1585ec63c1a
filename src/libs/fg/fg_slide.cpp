#include "fg_slide.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_bytes.h"
#include "fg_storage.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>

namespace Kyb
{
namespace
{
constexpr std::size_t slideNameSize = 2048;

using Slide = VexoSlideObject::SlideType_t;

constexpr std::array<const char*, 22> slideNames{
    "target",    "lambda1a",  "lambda1b",  "lambda1c",  "lambda1d",    "lambda2a",  "lambda2b",  "lambda2c",
    "lambda2d",  "lambda3a",  "lambda3b",  "lambda3c",  "lambda3d",    "graycode0", "graycode1", "graycode2",
    "graycode3", "graycode4", "graycode5", "graycode6", "transparent", "points"};

std::uint32_t positionInList(const std::vector<Slide>& list, Slide type)
{
  const auto found = std::find(list.begin(), list.end(), type);
  if (found == list.end())
    KYB_PROG_ERROR("No kind of slide in this sensor!");
  return static_cast<std::uint32_t>(found - list.begin());
}

std::vector<Slide> brennGraySlides(bool singleEye, bool highResolution)
{
  std::vector<Slide> slides{VexoSlideObject::SLIDE_TARGET};
  if (singleEye)
    slides.push_back(VexoSlideObject::SLIDE_POINTS);
  for (Slide type : {VexoSlideObject::SLIDE_TRANSPARENT, VexoSlideObject::SLIDE_LAMBDA1A,
                     VexoSlideObject::SLIDE_LAMBDA1B, VexoSlideObject::SLIDE_LAMBDA1C, VexoSlideObject::SLIDE_LAMBDA1D})
    slides.push_back(type);
  const int lastGrayCode = highResolution ? VexoSlideObject::SLIDE_GRAYCODE6 : VexoSlideObject::SLIDE_GRAYCODE5;
  for (int code = VexoSlideObject::SLIDE_GRAYCODE0; code <= lastGrayCode; ++code)
    slides.push_back(static_cast<Slide>(code));
  return slides;
}

// The fringe periods of a slide with first period lambda1 and the phase factors of the sensor.
std::vector<double> measuredLambdas(double lambda1, const VexoStorageParams& storage)
{
  std::vector<double> factors;
  storage.getPhaseFactors(factors);
  return {lambda1, lambda1 * factors[0], lambda1 * factors[1]};
}
} // namespace

VexoSlideObject::~VexoSlideObject() = default;

VexoSlideObject::SlideType_t VexoSlideObject::getSlide(std::int32_t* position) const
{
  *position = m_currentPosition;
  return m_currentSlide;
}

VexoStorageParams& VexoSlideObject::storage() const
{
  return *m_grabber->getVexoStorageObject();
}

bool VexoSlideObject::setSlideAdvanced(SlideType_t /*type*/, bool /*flag*/, double /*phase*/, ErrorLog* /*log*/)
{
  KYB_PROG_ERROR("Standard implementation does not exist");
}

bool VexoSlideObject::isSlideMoving(bool* /*moving*/, ErrorLog* /*log*/)
{
  KYB_PROG_ERROR("Standard implementation does not exist");
}

bool VexoSlideObject::moveSlide(std::int32_t position, bool flag, ErrorLog* log)
{
  if (position < 0 || position > storage().getMaxSlidePosition())
  {
    std::cerr << "Position: " << position << std::endl;
    KYB_PROG_ERROR("Wrong position:");
  }
  char request[8]{};
  FG::putValue(FG::putValue(request, position), flag);
  if (!m_grabber->callServer(FG::Function::MOVE_SLIDE, request, {}, log))
    return false;
  m_currentPosition = position;
  return true;
}

bool VexoSlideObject::makeReferenceMovement(bool flag, ErrorLog* log)
{
  const char request[1]{static_cast<char>(flag)};
  return m_grabber->callServer(FG::Function::SLIDE_REFERENCE_MOVEMENT, request, {}, log);
}

std::vector<VexoSlideObject::SlideType_t> Vexo2SlideObject::getAvailableSlides()
{
  return {SLIDE_TARGET, SLIDE_LAMBDA1A, SLIDE_LAMBDA2A, SLIDE_LAMBDA3A, SLIDE_TRANSPARENT};
}

std::uint32_t Vexo2SlideObject::getIndexOfSlide(SlideType_t type)
{
  return positionInList(getAvailableSlides(), type);
}

bool Vexo2SlideObject::setSlide(SlideType_t type, bool flag, ErrorLog* log)
{
  return setSlideAdvanced(type, flag, 0.0, log);
}

bool Vexo2SlideObject::setSlideAdvanced(SlideType_t type, bool flag, double phase, ErrorLog* log)
{
  const std::vector<SlideType_t> available = getAvailableSlides();
  if (std::find(available.begin(), available.end(), type) == available.end())
    KYB_PROG_ERROR("Slide is not available for movement!");
  m_currentSlide = type;
  const auto position = static_cast<std::int32_t>(getSlidePosition(type, phase));
  // Sensor data that put a field outside the motor's range are not the caller's fault.
  if (position < 0 || position > storage().getMaxSlidePosition())
  {
    *log << translate("FG_err", "The slide position %1 computed from the sensor's slide parameters is out of range.")
                .arg(position)
         << END_LOG;
    return false;
  }
  return moveSlide(position, flag, log);
}

std::uint32_t Vexo2SlideObject::getSlidePosition(SlideType_t type, double phase)
{
  const VexoStorageParams& params = storage();
  const int slideType = params.getSlideType();
  if (slideType != 2 && slideType != 3)
    KYB_PROG_ERROR("No kind of slide in this sensor!");
  const std::uint32_t lambda = slideType == 2 ? 61000u : 38520u;
  std::vector<double> factors;
  params.getPhaseFactors(factors);
  constexpr double twoPi = 6.283185307179586;
  const auto first = static_cast<std::uint32_t>(params.getFirstSlidePosition());
  // Positions wrap in 32 bits as the motor counts them.
  const auto shift = [&](double period, std::uint32_t field) {
    return first - static_cast<std::uint32_t>(static_cast<std::int64_t>(period * phase / twoPi)) - field;
  };
  switch (type)
  {
  case SLIDE_TARGET:
    return first;
  case SLIDE_LAMBDA1A:
    return shift(lambda, 8400000u);
  case SLIDE_LAMBDA2A:
    return shift(lambda * factors[0], 16800000u);
  case SLIDE_LAMBDA3A:
    return shift(lambda * factors[1], 25200000u);
  case SLIDE_TRANSPARENT:
    return first - 33600000u;
  default:
    KYB_PROG_ERROR("No kind of slide in this sensor!");
  }
}

std::vector<double> Vexo2SlideObject::getNominalLambdaOfFringes() const
{
  switch (storage().getSlideType())
  {
  case 2:
    return {61.0, 65.0, 69.0};
  case 3:
    return {38.52, 39.96, 41.4};
  default:
    KYB_PROG_ERROR("No lambda for this slide type!");
  }
}

std::vector<double> Vexo2SlideObject::getLambdaOfFringes() const
{
  switch (storage().getSlideType())
  {
  case 2:
    return measuredLambdas(61.0, storage());
  case 3:
    return measuredLambdas(38.52, storage());
  default:
    KYB_PROG_ERROR("No lambda for this slide type!");
  }
}

bool NamedSlideObject::setSlide(SlideType_t type, bool flag, ErrorLog* log)
{
  const char* name = serverName(type);
  if (!name)
    KYB_PROG_ERROR("No kind of slide in this sensor!");
  std::array<char, slideNameSize + 1> request{};
  std::memcpy(request.data(), name, std::min(std::strlen(name), slideNameSize));
  request[slideNameSize] = static_cast<char>(flag);
  char reply[4];
  FG::putValue(reply, std::int32_t{-1});
  if (!m_grabber->callServer(FG::Function::SET_SLIDE_BY_NAME, request, reply, log))
    return false;
  FG::takeValue(reply, &m_currentPosition);
  m_currentSlide = type;
  return true;
}

bool NamedSlideObject::isSlideMoving(bool* moving, ErrorLog* log)
{
  char reply[1]{};
  if (!m_grabber->callServer(FG::Function::IS_SLIDE_MOVING, {}, reply, log))
    return false;
  *moving = reply[0] != 0;
  return true;
}

void NamedSlideObject::resetSlidePosition()
{
  m_currentSlide = SLIDE_TARGET;
  m_currentPosition = 0;
}

std::uint32_t NamedSlideObject::getSlidePosition(SlideType_t /*type*/, double /*phase*/)
{
  KYB_PROG_ERROR("Not implemented");
}

const char* BrennGraySlideBase::serverName(SlideType_t type) const
{
  const bool known =
      (type >= SLIDE_TARGET && type <= SLIDE_LAMBDA1D) || (type >= SLIDE_GRAYCODE0 && type <= SLIDE_POINTS);
  return known ? slideNames[type] : nullptr;
}

std::uint32_t BrennGraySlideBase::getIndexOfSlide(SlideType_t type)
{
  return positionInList(getAvailableSlides(), type);
}

std::vector<VexoSlideObject::SlideType_t> BrennGraySlideObject::getAvailableSlides()
{
  return brennGraySlides(false, false);
}

std::vector<VexoSlideObject::SlideType_t> BrennGraySlideSeObject::getAvailableSlides()
{
  return brennGraySlides(true, false);
}

std::vector<VexoSlideObject::SlideType_t> BrennGraySlideSeHrObject::getAvailableSlides()
{
  return brennGraySlides(true, true);
}

std::vector<VexoSlideObject::SlideType_t> TolvikHeterodyneSlideBase::getAvailableSlides()
{
  std::vector<SlideType_t> slides{SLIDE_TARGET, SLIDE_POINTS, SLIDE_TRANSPARENT};
  for (int type = SLIDE_LAMBDA1A; type <= SLIDE_LAMBDA3D; ++type)
    slides.push_back(static_cast<SlideType_t>(type));
  return slides;
}

std::uint32_t TolvikHeterodyneSlideBase::getIndexOfSlide(SlideType_t type)
{
  switch (type)
  {
  case SLIDE_TARGET:
    return 0;
  case SLIDE_TRANSPARENT:
    return 1;
  case SLIDE_POINTS:
    return 2;
  default:
    if (type >= SLIDE_LAMBDA1A && type <= SLIDE_LAMBDA3D)
      return static_cast<std::uint32_t>(type) + 2;
    KYB_PROG_ERROR("No kind of slide in this sensor!");
  }
}

std::vector<double> TolvikHeterodyneSlideBase::getLambdaOfFringes() const
{
  return measuredLambdas(61.0, storage());
}

const char* TolvikHeterodyneSlideBase::serverName(SlideType_t type) const
{
  const bool known =
      (type >= SLIDE_TARGET && type <= SLIDE_LAMBDA3D) || type == SLIDE_TRANSPARENT || type == SLIDE_POINTS;
  return known ? slideNames[type] : nullptr;
}

} // namespace Kyb
