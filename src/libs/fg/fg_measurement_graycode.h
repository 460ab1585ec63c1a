#pragma once

#include "fg_measurement.h"
#include "fg_measurement_buffers.h"

namespace Kyb
{
// The grey-code sensors: one fringe pattern in four steps and a series of
// grey-code patterns that number the fringes, recorded in sequence mode.
class KYBFGRABBER_EXPORT BrennGrayMeasurementBase : public VexoMeasurementObject
{
public:
  using VexoMeasurementObject::VexoMeasurementObject;

  bool allocateMeasurementMemory(std::uint32_t steps, std::uint32_t shutters, FG::ReferenceSnapMode_t mode,
                                 ErrorLog* log) override;
  bool freeMeasurementMemory(ErrorLog* log) override;
  std::uint32_t getPhaseBuffer(std::uint32_t /*phaseImage*/, bool left) override { return map().phase(left); }
  std::uint32_t getPhaseBuffer(bool left) override { return map().finalPhase(left); }
  std::uint32_t getModulationBuffer(std::uint32_t /*phaseImage*/, bool left) override { return map().modulation(left); }
  std::uint32_t getModulationBuffer(bool left) override { return map().modulation(left); }
  std::uint32_t getGraylevelBuffer(std::uint32_t shutter, bool left) override { return map().graylevel(shutter, left); }
  std::uint32_t getGraylevelBuffer(bool left) override { return map().combinedGraylevel(left); }
  std::uint32_t getFeatureBuffer(bool left) override { return map().feature(left); }
  std::uint32_t getTargetBuffer(bool left) override { return map().target(left); }
  std::vector<std::uint32_t> getNumberOfStepPossibilities() override { return {4}; }
  std::uint32_t getNumberOfPhaseImages() override { return 1; }
  bool snapMeasurementImages(const VexoMeasurementSnapParams& params, ErrorLog* log, bool* aborted) override;
  bool finishMeasurement(ErrorLog* log) override;
  bool computeAbsPhase(const FG::AbsPhaseCorrectionParams& params, std::uint8_t minModulation, bool flag,
                       ErrorLog* log) override;
  void fill8BitModulationParameter(FG::NetModulation* request, std::uint32_t shutter) override;
  void fillShutterSeparatedPhases(FG::NetPhaseVexo2* request) override;
  std::uint32_t getGraycodeBuffer(std::uint32_t code, std::uint32_t shutter, bool left) override
  {
    return map().graycode(code, shutter, left);
  }
  std::uint32_t getGraycodeBuffer(bool left) override { return map().graycode(left); }
  std::uint32_t getReferenceBufferImp(bool left) override { return map().reference(left); }
  std::uint32_t getDarkReferenceBuffer(bool left) override { return map().darkReference(left); }
  // The pattern index is ignored: there is one pattern.
  std::uint32_t getFringeBuffer(std::uint32_t /*phaseImage*/, std::uint32_t step, std::uint32_t shutter,
                                bool left) override
  {
    return map().fringe(step, shutter, left);
  }
  bool isDirectionOfFringesInverted() override { return true; }

  std::uint32_t getShutterPhaseBuffer(std::uint32_t shutter, bool left) { return map().shutterPhase(shutter, left); }
  std::uint32_t getShutterModulationBuffer(std::uint32_t shutter, bool left)
  {
    return map().shutterModulation(shutter, left);
  }
  std::uint32_t getFringeBufferBase(std::uint32_t shutter, bool left) { return map().fringeBase(shutter, left); }

private:
  FG::BrennGrayBufferMap map() { return {m_numberOfShutterTimes, getNumberOfGraycodes(), m_referenceSnapMode}; }
};

class KYBFGRABBER_EXPORT BrennGrayMeasurementObject : public BrennGrayMeasurementBase
{
public:
  using BrennGrayMeasurementBase::BrennGrayMeasurementBase;
  std::uint32_t getNumberOfGraycodes() override { return 6; }
};

class KYBFGRABBER_EXPORT BrennGrayHrMeasurementObject : public BrennGrayMeasurementBase
{
public:
  using BrennGrayMeasurementBase::BrennGrayMeasurementBase;
  std::uint32_t getNumberOfGraycodes() override { return 7; }
};

} // namespace Kyb
