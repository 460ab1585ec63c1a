#include "fg_measurement.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_slide.h"
#include "image16.h"
#include "kyb_error.h"

#include <algorithm>

namespace Kyb
{
namespace
{
constexpr std::uint8_t slideCalibrationModulation = 10;

// A fetched 16-bit image goes to the list; anything else is deleted.
bool appendImage16(Image* image, std::vector<Image16*>* images)
{
  auto* image16 = dynamic_cast<Image16*>(image);
  if (!image16)
  {
    delete image;
    return false;
  }
  images->push_back(image16);
  return true;
}

void copyTable(const std::vector<std::vector<std::uint32_t>>& table, std::size_t count, std::uint32_t(*left),
               std::uint32_t(*right))
{
  for (std::size_t k = 0; k < count; ++k)
  {
    left[k] = table.at(0).at(k);
    right[k] = table.at(1).at(k);
  }
}
} // namespace

bool VexoMeasurementObject::computeModulationImage(std::uint8_t /*minModulation*/, ErrorLog* log)
{
  for (std::uint32_t p = 0; p < getNumberOfPhaseImages(); ++p)
    for (std::uint32_t s = 0; s < m_numberOfShutterTimes; ++s)
    {
      FG::NetModulation request;
      for (std::uint32_t k = 0; k < m_numberOfSteps; ++k)
      {
        request.fringeBuffersLeft[k] = getFringeBuffer(p, k, s, true);
        request.fringeBuffersRight[k] = getFringeBuffer(p, k, s, false);
      }
      request.numberOfSteps = m_numberOfSteps;
      request.shutter = s;
      request.graylevelBufferLeft = getGraylevelBuffer(s, true);
      request.graylevelBufferRight = getGraylevelBuffer(s, false);
      request.modulationBufferLeft = getModulationBuffer(p, true);
      request.modulationBufferRight = getModulationBuffer(p, false);
      request.fringesInverted = isDirectionOfFringesInverted();
      fill8BitModulationParameter(&request, s);
      if (!m_grabber->callServer(FG::Function::MODULATION, FG::bytesOf(request), {}, log))
        return false;
    }
  return true;
}

bool VexoMeasurementObject::computePhaseImages(ErrorLog* log)
{
  for (std::uint32_t p = 0; p < getNumberOfPhaseImages(); ++p)
    if (!computePhaseImages(p, getPhaseOffset(p), log))
      return false;
  return true;
}

bool VexoMeasurementObject::computePhaseImages(std::uint32_t phaseImage, std::uint32_t phaseOffset, ErrorLog* log)
{
  FG::NetPhaseVexo2 request;
  for (std::uint32_t s = 0; s < m_numberOfShutterTimes; ++s)
    for (std::uint32_t k = 0; k < m_numberOfSteps; ++k)
    {
      request.fringeBuffersLeft[s][k] = getFringeBuffer(phaseImage, k, s, true);
      request.fringeBuffersRight[s][k] = getFringeBuffer(phaseImage, k, s, false);
    }
  request.numberOfShutterTimes = m_numberOfShutterTimes;
  request.numberOfSteps = m_numberOfSteps;
  request.modulationBufferLeft = getModulationBuffer(phaseImage, true);
  request.modulationBufferRight = getModulationBuffer(phaseImage, false);
  request.phaseBufferLeft = getPhaseBuffer(phaseImage, true);
  request.phaseBufferRight = getPhaseBuffer(phaseImage, false);
  request.fringesInverted = isDirectionOfFringesInverted();
  request.phaseOffset = phaseOffset;
  fillShutterSeparatedPhases(&request);
  return m_grabber->callServer(FG::Function::PHASE, FG::bytesOf(request), {}, log);
}

bool VexoMeasurementObject::computeHeterodynePhase(const FG::AbsPhaseCorrectionParams& params,
                                                   std::uint8_t minModulation, bool flag, ErrorLog* log)
{
  FG::NetHeterodynePhase request;
  const std::vector<double> lambdas = m_grabber->getVexoSlideObject()->getLambdaOfFringes();
  std::copy_n(lambdas.begin(), std::min<std::size_t>(lambdas.size(), 3), request.lambdaOfFringes);
  const std::uint32_t phaseImages = std::min<std::uint32_t>(getNumberOfPhaseImages(), 3);
  for (int c = 0; c < 2; ++c)
  {
    const bool left = c == 0;
    for (std::uint32_t p = 0; p < phaseImages; ++p)
    {
      request.phaseBuffers[c][p] = getPhaseBuffer(p, left);
      request.modulationBuffers[c][p] = getModulationBuffer(p, left);
    }
    request.resultPhaseBuffer[c] = getPhaseBuffer(left);
    request.resultModulationBuffer[c] = getModulationBuffer(left);
  }
  copyTable(getHeterodyneBuffers(), 4, request.heterodyneBuffers[0], request.heterodyneBuffers[1]);
  copyTable(getUnwPhaseBuffers(), 3, request.unwPhaseBuffers[0], request.unwPhaseBuffers[1]);
  copyTable(getUnwHeterodyneBuffers(), 4, request.unwHeterodyneBuffers[0], request.unwHeterodyneBuffers[1]);
  copyTable(getDiffBuffers(), 6, request.diffBuffers[0], request.diffBuffers[1]);
  request.minModulation = minModulation;
  request.flag = flag;
  request.correction = params;
  if (!m_grabber->callServer(FG::Function::HETERODYNE_PHASE, FG::bytesOf(request), {}, log))
    return false;
  writeMeasurementInfo(minModulation);
  return true;
}

bool VexoMeasurementObject::computeLightChange(std::uint8_t minModulation, bool flag,
                                               std::vector<std::vector<double>>* values1,
                                               std::vector<std::vector<double>>* values2,
                                               std::vector<std::vector<double>>* values3,
                                               std::vector<std::vector<double>>* values4, ErrorLog* log)
{
  for (auto* values : {values1, values2, values3, values4})
    values->clear();
  for (std::uint32_t p = 0; p < getNumberOfPhaseImages(); ++p)
  {
    FG::NetLightChange request;
    for (std::uint32_t s = 0; s < m_numberOfShutterTimes; ++s)
    {
      for (std::uint32_t k = 0; k < m_numberOfSteps; ++k)
      {
        request.fringeBuffersLeft[s][k] = getFringeBuffer(p, k, s, true);
        request.fringeBuffersRight[s][k] = getFringeBuffer(p, k, s, false);
      }
      request.graylevelBuffersLeft[s] = getGraylevelBuffer(s, true);
      request.graylevelBuffersRight[s] = getGraylevelBuffer(s, false);
    }
    request.numberOfShutterTimes = static_cast<std::uint8_t>(m_numberOfShutterTimes);
    request.numberOfSteps = m_numberOfSteps;
    request.modulationBufferLeft = getModulationBuffer(p, true);
    request.modulationBufferRight = getModulationBuffer(p, false);
    request.minModulation = minModulation;
    request.flag = flag;
    FG::NetLightChangeResult result;
    if (!m_grabber->callServer(FG::Function::LIGHT_CHANGE, FG::bytesOf(request), FG::bytesOf(result), log))
      return false;
    // The server's count is not trusted beyond the record's slots.
    const std::size_t count = std::min<std::size_t>(result.count, 16);
    values1->emplace_back(result.values1, result.values1 + count);
    values2->emplace_back(result.values2, result.values2 + count);
    values3->emplace_back(result.values3, result.values3 + count);
    values4->emplace_back(result.values4, result.values4 + count);
  }
  return true;
}

bool VexoMeasurementObject::calibrateSlide(const BaVec2d<double>& first, const BaVec2d<double>& second,
                                           const BaVec2d<double>& third, std::uint32_t phaseOffset16,
                                           std::vector<double>* values, std::uint32_t* newPhaseOffset16,
                                           std::vector<Image16*>* images, bool* notFlagA, bool* notFlagB, ErrorLog* log)
{
  if (getNumberOfPhaseImages() != 3)
    return false;
  if (!computeModulationImage(slideCalibrationModulation, log))
    return false;
  const std::uint32_t offset16 = phaseOffset16 & 0xFFFF;
  for (std::uint32_t p = 0; p < 3; ++p)
    if (!computePhaseImages(p, p == 2 ? 0x10000 - offset16 : 0, log))
      return false;

  const std::vector<std::vector<std::uint32_t>> heterodyne = getHeterodyneBuffers();
  FG::NetSlideHeterodyne slideHeterodyne;
  FG::NetSlideCalibration calibration;
  for (std::uint32_t p = 0; p < 3; ++p)
  {
    slideHeterodyne.phaseBuffers[p] = calibration.phaseBuffers[p] = getPhaseBuffer(p, true);
    calibration.modulationBuffers[p] = getModulationBuffer(p, true);
  }
  for (std::uint32_t k = 0; k < 4; ++k)
    slideHeterodyne.heterodyneBuffers[k] = calibration.heterodyneBuffers[k] = heterodyne.at(0).at(k);
  if (!m_grabber->callServer(FG::Function::SLIDE_HETERODYNE, FG::bytesOf(slideHeterodyne), {}, log))
    return false;
  calibration.minModulation = slideCalibrationModulation;
  const double positions[5] = {second.x, second.y, third.x, third.y, first.x};
  for (int i = 0; i < 5; ++i)
    calibration.values[i] = static_cast<std::int32_t>(positions[i]);
  FG::NetSlideCalibrationResult result;
  if (!m_grabber->callServer(FG::Function::SLIDE_CALIBRATION, FG::bytesOf(calibration), FG::bytesOf(result), log))
    return false;

  images->clear();
  if (!appendImage16(m_grabber->getImage(heterodyne[0][3], QStringLiteral("old_heterodyne"), log), images))
    return false;
  if (result.newHeterodyne &&
      !appendImage16(m_grabber->getImage(heterodyne[0][2], QStringLiteral("new_heterodyne"), log), images))
    return false;
  *notFlagA = !result.flagA;
  *notFlagB = !result.flagB;
  if (result.newHeterodyne)
  {
    values->assign(result.values, result.values + 3);
    *newPhaseOffset16 = (offset16 + static_cast<std::uint32_t>(result.phaseOffsetCorrection)) & 0xFFFF;
  }
  return true;
}

} // namespace Kyb
