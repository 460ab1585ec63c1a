#pragma once

#include "fg_measurement.h"
#include "fg_measurement_buffers.h"

namespace Kyb
{
class TolvikLightGrabberObject;

// The computed buffers of the sequence-mode heterodyne sensors.
class KYBFGRABBER_EXPORT BrentolHeterodyneMeasurementObject : public VexoMeasurementObject
{
public:
  using VexoMeasurementObject::VexoMeasurementObject;

  std::uint32_t getPhaseBuffer(std::uint32_t phaseImage, bool left) override
  {
    return threePatternPhaseBuffer(phaseImage, left);
  }
  std::uint32_t getPhaseBuffer(bool left) override { return m_number16BitCompBuffers + (left ? 14 : 15); }
  std::uint32_t getModulationBuffer(std::uint32_t /*phaseImage*/, bool left) override { return left ? 16 : 17; }
  std::uint32_t getModulationBuffer(bool left) override { return left ? 16 : 17; }
  bool isAbsolutePhaseCorrected() override { return true; }
  bool computeModulationImage(std::uint8_t minModulation, ErrorLog* log) override;
  bool computeAbsPhase(const FG::AbsPhaseCorrectionParams& params, std::uint8_t minModulation, bool flag,
                       ErrorLog* log) override;
  std::vector<std::vector<std::uint32_t>> getHeterodyneBuffers() override;
  std::vector<std::vector<std::uint32_t>> getUnwHeterodyneBuffers() override;
  std::vector<std::vector<std::uint32_t>> getUnwPhaseBuffers() override;
  std::vector<std::vector<std::uint32_t>> getDiffBuffers() override;
  std::uint32_t getPhaseOffset(std::uint32_t phaseImage) override { return threePatternPhaseOffset(phaseImage); }

  std::uint32_t getModulationBuffer8Bit(std::uint32_t shutter, bool left) const;
  std::uint32_t getPhaseShutterBuffer(std::uint32_t shutter, bool left) const;

protected:
  bool allocateCompBuffers(ErrorLog* log);

  std::uint32_t m_number8BitCompBuffers = 0;
  std::uint32_t m_number16BitCompBuffers = 0;
  std::uint32_t m_number32BitCompBuffers = 0;
};

// The first sequence-mode generation: the projector runs through three
// patterns of four steps while the server records one sequence per camera.
class KYBFGRABBER_EXPORT BrennHeterodyneMeasurementObject : public BrentolHeterodyneMeasurementObject
{
public:
  using BrentolHeterodyneMeasurementObject::BrentolHeterodyneMeasurementObject;

  bool allocateMeasurementMemory(std::uint32_t steps, std::uint32_t shutters, FG::ReferenceSnapMode_t mode,
                                 ErrorLog* log) override;
  bool freeMeasurementMemory(ErrorLog* log) override;
  std::uint32_t getGraylevelBuffer(std::uint32_t shutter, bool left) override { return map().graylevel(shutter, left); }
  std::uint32_t getGraylevelBuffer(bool left) override { return left ? 14 : 15; }
  std::uint32_t getFeatureBuffer(bool left) override { return map().feature(left); }
  std::uint32_t getTargetBuffer(bool left) override { return map().target(left); }
  std::vector<std::uint32_t> getNumberOfStepPossibilities() override { return {4}; }
  std::uint32_t getNumberOfPhaseImages() override { return 3; }
  bool snapMeasurementImages(const VexoMeasurementSnapParams& params, ErrorLog* log, bool* aborted) override;
  bool finishMeasurement(ErrorLog* log) override;
  void getUsedShutterTimes(std::vector<Time>* shutters, Time* reference) override;
  std::uint32_t getReferenceBufferImp(bool left) override { return map().reference(left); }
  std::uint32_t getDarkReferenceBuffer(bool left) override { return map().darkReference(left); }
  std::uint32_t getFringeBuffer(std::uint32_t phaseImage, std::uint32_t step, std::uint32_t shutter, bool left) override
  {
    return map().fringe(phaseImage, step, shutter, left);
  }
  bool isDirectionOfFringesInverted() override { return true; }

  // Lights the sensor for the sequence and snaps the target images.
  virtual bool initLightAndSnapTarget(const Time& shutter, bool triggered, bool* aborted, ErrorLog* log);

protected:
  FG::HeterodyneBufferMap map() const { return {m_numberOfShutterTimes, m_referenceSnapMode}; }
};

// The second generation: a lamp with a mechanical shutter whose light factor
// between the openings is calibrated with the measurement.
class KYBFGRABBER_EXPORT TolvikHeterodyneMeasurementObject : public BrennHeterodyneMeasurementObject
{
public:
  using BrennHeterodyneMeasurementObject::BrennHeterodyneMeasurementObject;

  bool setReferenceLighting(bool on, ErrorLog* log) override { return setTolvikLightingBrightness(on, log); }
  bool setTolvikLightingBrightness(bool on, ErrorLog* log) override;
  bool initLightAndSnapTarget(const Time& shutter, bool triggered, bool* aborted, ErrorLog* log) override;

protected:
  bool computeLightFactor(const Time& shutter, bool triggered, ErrorLog* log);
  std::uint32_t getTargetBuffer25(bool left) { return getFeatureBuffer(left) + 2; }

private:
  TolvikLightGrabberObject& tolvikLight() const;
  // Waits until the lamp shutter has cooled; false when the query fails or the user aborts.
  bool waitOnLampShutter(bool abortable, bool* aborted, ErrorLog* log);
};

} // namespace Kyb
