#pragma once

#include "fg_global.h"

#include "kyb_time.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace Kyb
{
class ErrorLog;
class Grabber;

namespace FG
{
// The two devices of a sensor that keep parameters in non-volatile memory.
enum DeviceTypes_t : std::uint32_t
{
  DEVICE_TYPE_0 = 0,
  DEVICE_TYPE_1 = 1
};

// How the server writes a device record; the client passes it through.
enum EEpromMode_t : std::uint32_t
{
};

constexpr std::uint32_t SLIDE_PARAM_RECORD_SIZE = 40;
constexpr std::uint32_t DEVICE_RECORD_SIZE = 1088;
// Device type, mode, record.
constexpr std::uint32_t DEVICE_MESSAGE_SIZE = 8 + DEVICE_RECORD_SIZE;

using SlideParamRecord = std::array<char, SLIDE_PARAM_RECORD_SIZE>;
using DeviceRecord = std::array<char, DEVICE_RECORD_SIZE>;
using DeviceMessage = std::array<char, DEVICE_MESSAGE_SIZE>;
} // namespace FG

// The client copy of the parameters a scanning sensor keeps in its own
// memory: the projector slide parameters and one identification and
// statistics record per device. Setters change only this copy; the save
// operations write it back.
class KYBFGRABBER_EXPORT VexoStorageParams
{
public:
  explicit VexoStorageParams(Grabber* grabber);
  VexoStorageParams(const VexoStorageParams&) = default;
  VexoStorageParams& operator=(const VexoStorageParams&) = default;
  virtual ~VexoStorageParams();

  // Loads the slide parameters and the records of getDevices() from the server.
  virtual bool furtherInit(ErrorLog* log);
  virtual bool isCreationOfDevicesPossible() const = 0;
  virtual bool isUpdateOfDevicesPossible() const = 0;
  virtual std::vector<FG::DeviceTypes_t> getDevices() const = 0;
  virtual bool isSaveFirstSlidePositionAllowed() const = 0;
  virtual bool saveFirstSlidePosition(ErrorLog* log) = 0;
  virtual bool isSaveSlideParamsToEEpromAllowed() const = 0;
  virtual bool isSaveDeviceParamsToEEpromAllowed() const = 0;
  // The slide jump offset scaled to 16 bits; sensors without one answer 0.
  virtual std::uint32_t get16BitPhaseOffset() const;
  virtual void set16BitPhaseOffset(std::uint32_t offset);

  // Device 0 selects the device-0 record, any other value the device-1 record.
  void setAssembleTime(FG::DeviceTypes_t device, const Time& time);
  Time getAssembleTime(FG::DeviceTypes_t device) const;
  void setUpdateTime(FG::DeviceTypes_t device, const Time& time);
  Time getUpdateTime(FG::DeviceTypes_t device) const;
  float getOverallWorkTime(FG::DeviceTypes_t device) const;
  float getOverhaulWorkTime(FG::DeviceTypes_t device) const;
  unsigned int getNumberOfMeasurements(FG::DeviceTypes_t device) const;
  unsigned int getNumCalibrations(FG::DeviceTypes_t device) const;
  int getTemperature(FG::DeviceTypes_t device) const;
  void setHwVersion(FG::DeviceTypes_t device, int version);
  int getHwVersion(FG::DeviceTypes_t device) const;
  // Keeps at most 16 characters.
  void setIdentifier(FG::DeviceTypes_t device, const QString& identifier);
  QString getIdentifier(FG::DeviceTypes_t device) const;
  double getSwVersion() const;

  int getSlideType() const { return m_slideType; }
  int getMaxSlidePosition() const { return m_maxSlidePosition; }
  int getFirstSlidePosition() const { return m_firstSlidePosition; }
  void setFirstSlidePosition(int position);
  // Two values replace the first two factors, three all of them.
  void setPhaseFactors(const std::vector<double>& factors);
  // The first two factors.
  void getPhaseFactors(std::vector<double>& factors) const;

  void setTolvikLightAmplifierFactor(double factor, double factorHalfOpening);
  double getTolvikLightAmplifierFactor() const { return m_tolvikLightFactor; }
  double getTolvikLightAmplifierFactor50() const { return m_tolvikLightFactor50; }

  bool saveSlideParamsToEEprom(ErrorLog* log);
  bool saveDeviceParamsToEEprom(FG::DeviceTypes_t device, FG::EEpromMode_t mode, ErrorLog* log);
  bool storeTolvikLightFactorToDevice(ErrorLog* log);

  // The wire forms of the slide parameters and of a device message.
  FG::SlideParamRecord slideParamRecord() const;
  void takeSlideParamRecord(const FG::SlideParamRecord& record);
  FG::DeviceMessage deviceMessage(FG::DeviceTypes_t device, FG::EEpromMode_t mode) const;
  // Takes the record part of a device message.
  void takeDeviceMessage(FG::DeviceTypes_t device, const FG::DeviceMessage& message);

protected:
  int getSlideJumpOffset() const { return m_slideJumpOffset; }
  void setSlideJumpOffset(int offset);
  // The jump offset as a fraction of phaseScale, in 16 bits.
  std::uint32_t jumpOffsetTo16Bit(double phaseScale) const;
  void setJumpOffsetFrom16Bit(std::uint32_t offset, double phaseScale);

  Grabber* m_grabber;

private:
  FG::DeviceRecord& record(FG::DeviceTypes_t device);
  const FG::DeviceRecord& record(FG::DeviceTypes_t device) const;

  std::int32_t m_slideType = 0;
  std::int32_t m_maxSlidePosition = 0;
  std::int32_t m_firstSlidePosition = 0;
  std::int32_t m_slideJumpOffset = 0;
  std::array<double, 3> m_phaseFactors{};
  FG::DeviceRecord m_device1Record{};
  FG::DeviceRecord m_device0Record{};
  double m_tolvikLightFactor = 1.0;
  double m_tolvikLightFactor50 = 1.0;
};

class KYBFGRABBER_EXPORT Vexo2StorageParams : public VexoStorageParams
{
public:
  using VexoStorageParams::VexoStorageParams;

  bool isCreationOfDevicesPossible() const override { return true; }
  bool isUpdateOfDevicesPossible() const override { return true; }
  std::vector<FG::DeviceTypes_t> getDevices() const override { return {FG::DEVICE_TYPE_0, FG::DEVICE_TYPE_1}; }
  bool isSaveFirstSlidePositionAllowed() const override { return false; }
  bool saveFirstSlidePosition(ErrorLog* log) override;
  bool isSaveSlideParamsToEEpromAllowed() const override { return true; }
  bool isSaveDeviceParamsToEEpromAllowed() const override { return true; }
  std::uint32_t get16BitPhaseOffset() const override;
  void set16BitPhaseOffset(std::uint32_t offset) override;
};

class KYBFGRABBER_EXPORT BrennGrayStorageParams : public VexoStorageParams
{
public:
  using VexoStorageParams::VexoStorageParams;

  bool isCreationOfDevicesPossible() const override { return false; }
  bool isUpdateOfDevicesPossible() const override { return false; }
  std::vector<FG::DeviceTypes_t> getDevices() const override { return {FG::DEVICE_TYPE_1}; }
  bool isSaveFirstSlidePositionAllowed() const override { return true; }
  bool saveFirstSlidePosition(ErrorLog* log) override { return saveSlideParamsToEEprom(log); }
  bool isSaveSlideParamsToEEpromAllowed() const override { return false; }
  bool isSaveDeviceParamsToEEpromAllowed() const override { return false; }
};

class KYBFGRABBER_EXPORT TolvikHeterodyneStorageParams : public VexoStorageParams
{
public:
  using VexoStorageParams::VexoStorageParams;

  bool isCreationOfDevicesPossible() const override { return false; }
  bool isUpdateOfDevicesPossible() const override { return false; }
  std::vector<FG::DeviceTypes_t> getDevices() const override { return {FG::DEVICE_TYPE_1}; }
  bool isSaveFirstSlidePositionAllowed() const override { return false; }
  bool saveFirstSlidePosition(ErrorLog* log) override;
  bool isSaveSlideParamsToEEpromAllowed() const override { return true; }
  bool isSaveDeviceParamsToEEpromAllowed() const override { return false; }
  std::uint32_t get16BitPhaseOffset() const override;
  void set16BitPhaseOffset(std::uint32_t offset) override;
};

} // namespace Kyb
