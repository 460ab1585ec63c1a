#pragma once

#include "fg_measurement.h"
#include "fg_measurement_buffers.h"

namespace Kyb
{
// The Vexo2 sensor: the client moves the slide between the three fringe
// patterns and steps the phase through the slide position.
class KYBFGRABBER_EXPORT Vexo2MeasurementObject : public VexoMeasurementObject
{
public:
  using VexoMeasurementObject::VexoMeasurementObject;

  bool allocateMeasurementMemory(std::uint32_t steps, std::uint32_t shutters, FG::ReferenceSnapMode_t mode,
                                 ErrorLog* log) override;
  bool freeMeasurementMemory(ErrorLog* log) override;
  std::uint32_t getPhaseBuffer(std::uint32_t phaseImage, bool left) override
  {
    return threePatternPhaseBuffer(phaseImage, left);
  }
  std::uint32_t getPhaseBuffer(bool left) override { return left ? 38 : 39; }
  std::uint32_t getModulationBuffer(std::uint32_t phaseImage, bool left) override
  {
    return (left ? 16 : 19) + phaseImage;
  }
  std::uint32_t getModulationBuffer(bool left) override { return left ? 22 : 23; }
  std::uint32_t getGraylevelBuffer(std::uint32_t shutter, bool left) override { return map().graylevel(shutter, left); }
  std::uint32_t getGraylevelBuffer(bool left) override { return left ? 14 : 15; }
  std::uint32_t getFeatureBuffer(bool left) override { return map().feature(left); }
  std::uint32_t getTargetBuffer(bool left) override { return map().target(left); }
  std::vector<std::uint32_t> getNumberOfStepPossibilities() override { return {4, 8, 16}; }
  std::uint32_t getNumberOfPhaseImages() override { return 3; }
  bool snapMeasurementImages(const VexoMeasurementSnapParams& params, ErrorLog* log, bool* aborted) override;
  bool finishMeasurement(ErrorLog* /*log*/) override { return true; }
  bool computeAbsPhase(const FG::AbsPhaseCorrectionParams& params, std::uint8_t minModulation, bool flag,
                       ErrorLog* log) override;
  std::vector<std::vector<std::uint32_t>> getHeterodyneBuffers() override;
  std::vector<std::vector<std::uint32_t>> getUnwHeterodyneBuffers() override;
  std::vector<std::vector<std::uint32_t>> getUnwPhaseBuffers() override;
  std::vector<std::vector<std::uint32_t>> getDiffBuffers() override;
  std::uint32_t getReferenceBufferImp(bool left) override { return map().reference(left); }
  std::uint32_t getFringeBuffer(std::uint32_t phaseImage, std::uint32_t step, std::uint32_t shutter, bool left) override
  {
    return map().fringe(phaseImage, step, shutter, left);
  }
  std::uint32_t getPhaseOffset(std::uint32_t phaseImage) override;
  bool isDirectionOfFringesInverted() override { return true; }

protected:
  bool allocateCompBuffers(ErrorLog* log);

private:
  FG::Vexo2BufferMap map() const { return {m_numberOfSteps, m_numberOfShutterTimes}; }
  bool snapFringes(const VexoMeasurementSnapParams& params, ErrorLog* log, bool* aborted);
  // Lights off and the slide back to the target after a user abort.
  bool abortSequence(ErrorLog* log, bool* aborted);
};

} // namespace Kyb
