#pragma once

// A measurement kind for the tests of the shared measurement operations.
#include "fg_measurement.h"

#include <vector>

namespace FGTest
{
using namespace Kyb;

// A measurement kind with a buffer map that shows each index in its number:
// fringe 1000 + 100 pattern + 10 step + exposure, the right camera 500 above.
class NumberedMeasurement : public VexoMeasurementObject
{
public:
  using VexoMeasurementObject::VexoMeasurementObject;

  bool allocateMeasurementMemory(std::uint32_t steps, std::uint32_t shutters, FG::ReferenceSnapMode_t mode,
                                 ErrorLog* /*log*/) override
  {
    m_numberOfSteps = steps;
    m_numberOfShutterTimes = shutters;
    m_referenceSnapMode = mode;
    m_usedShutterTimes.assign(shutters, Time(0, 5000));
    m_referenceShutterTime = Time(0, 20000);
    return true;
  }
  bool freeMeasurementMemory(ErrorLog* /*log*/) override { return true; }
  std::uint32_t getPhaseBuffer(std::uint32_t p, bool left) override { return 400 + p + right(left); }
  std::uint32_t getPhaseBuffer(bool left) override { return 490 + right(left); }
  std::uint32_t getModulationBuffer(std::uint32_t p, bool left) override { return 300 + p + right(left); }
  std::uint32_t getModulationBuffer(bool left) override { return 390 + right(left); }
  std::uint32_t getGraylevelBuffer(std::uint32_t c, bool left) override { return 200 + c + right(left); }
  std::uint32_t getGraylevelBuffer(bool left) override { return 290 + right(left); }
  std::uint32_t getFeatureBuffer(bool left) override { return 30 + right(left); }
  std::uint32_t getTargetBuffer(bool left) override { return 10 + right(left); }
  std::vector<std::uint32_t> getNumberOfStepPossibilities() override { return {4}; }
  std::uint32_t getNumberOfPhaseImages() override { return phaseImages; }
  bool snapMeasurementImages(const VexoMeasurementSnapParams&, ErrorLog*, bool*) override { return true; }
  bool finishMeasurement(ErrorLog*) override { return true; }
  bool computeAbsPhase(const FG::AbsPhaseCorrectionParams& params, std::uint8_t minModulation, bool flag,
                       ErrorLog* log) override
  {
    m_absPhaseCorrectionParams = params;
    return computeHeterodynePhase(params, minModulation, flag, log);
  }
  std::vector<std::vector<std::uint32_t>> getHeterodyneBuffers() override { return table(600, 4); }
  std::vector<std::vector<std::uint32_t>> getUnwHeterodyneBuffers() override { return table(700, 4); }
  std::vector<std::vector<std::uint32_t>> getUnwPhaseBuffers() override { return table(800, 3); }
  std::vector<std::vector<std::uint32_t>> getDiffBuffers() override { return table(900, 6); }
  std::uint32_t getReferenceBufferImp(bool left) override { return 20 + right(left); }
  std::uint32_t getFringeBuffer(std::uint32_t p, std::uint32_t k, std::uint32_t c, bool left) override
  {
    return 1000 + 100 * p + 10 * k + c + right(left);
  }
  std::uint32_t getPhaseOffset(std::uint32_t p) override { return 7 * p; }
  bool isDirectionOfFringesInverted() override { return true; }

  std::uint32_t getDarkReferenceBuffer(bool left) override { return 40 + right(left); }

  using VexoMeasurementObject::computeMovementEllipseSnapMode;
  using VexoMeasurementObject::measurementInfoFileName;
  using VexoMeasurementObject::writeMeasurementInfo;
  std::int32_t movementEllipseSnapMode() const { return m_movementEllipseSnapMode; }
  void setShutters(const std::vector<Time>& shutters, const Time& reference)
  {
    m_usedShutterTimes = shutters;
    m_referenceShutterTime = reference;
  }
  void setInfoFileCounter(std::uint32_t counter) { m_infoFileCounter = counter; }

  std::uint32_t phaseImages = 3;

private:
  static std::uint32_t right(bool left) { return left ? 0 : 500; }
  static std::vector<std::vector<std::uint32_t>> table(std::uint32_t first, std::uint32_t count)
  {
    std::vector<std::vector<std::uint32_t>> buffers(2);
    for (std::uint32_t k = 0; k < count; ++k)
    {
      buffers[0].push_back(first + k);
      buffers[1].push_back(first + 50 + k);
    }
    return buffers;
  }
};

} // namespace FGTest
