#include "fg_storage.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_bytes.h"
#include "fg_sensor_objects.h"
#include "fg_slide.h"
#include "kyb_error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

namespace Kyb
{
namespace
{
// Offsets in a device record.
constexpr std::size_t assembleTimeAt = 0;
constexpr std::size_t updateTimeAt = 8;
constexpr std::size_t overallWorkAt = 16;
constexpr std::size_t overhaulWorkAt = 20;
constexpr std::size_t measurementsAt = 24;
constexpr std::size_t calibrationsAt = 28;
constexpr std::size_t temperatureAt = 32;
constexpr std::size_t hwVersionAt = 48;
constexpr std::size_t swVersionAt = 56;
constexpr std::size_t identifierAt = 64;
constexpr std::size_t identifierSize = 1024;
constexpr std::size_t maxIdentifierLength = 16;

// Jump offset of a whole phase per Vexo2 slide type; Tolvik sensors use the first.
constexpr double phaseScaleSlideType2 = 69000.0;
constexpr double phaseScaleSlideType3 = 41400.0;

template <typename T>
T fieldAt(const FG::DeviceRecord& record, std::size_t at)
{
  T value;
  FG::takeValue(record.data() + at, &value);
  return value;
}

template <typename T>
void setFieldAt(FG::DeviceRecord& record, std::size_t at, T value)
{
  FG::putValue(record.data() + at, value);
}

Time timeAt(const FG::DeviceRecord& record, std::size_t at)
{
  return Time(fieldAt<std::uint32_t>(record, at), fieldAt<std::uint32_t>(record, at + 4));
}

void setTimeAt(FG::DeviceRecord& record, std::size_t at, const Time& time)
{
  setFieldAt(record, at, time.getSec());
  setFieldAt(record, at + 4, time.getUSec());
}

// 0 for slide types without a known phase scale.
double vexo2PhaseScale(int slideType)
{
  switch (slideType)
  {
  case 2:
    return phaseScaleSlideType2;
  case 3:
    return phaseScaleSlideType3;
  default:
    return 0.0;
  }
}
} // namespace

VexoStorageParams::VexoStorageParams(Grabber* grabber) : m_grabber(grabber) {}

VexoStorageParams::~VexoStorageParams() = default;

FG::DeviceRecord& VexoStorageParams::record(FG::DeviceTypes_t device)
{
  return device == FG::DEVICE_TYPE_0 ? m_device0Record : m_device1Record;
}

const FG::DeviceRecord& VexoStorageParams::record(FG::DeviceTypes_t device) const
{
  return device == FG::DEVICE_TYPE_0 ? m_device0Record : m_device1Record;
}

void VexoStorageParams::setAssembleTime(FG::DeviceTypes_t device, const Time& time)
{
  setTimeAt(record(device), assembleTimeAt, time);
}

Time VexoStorageParams::getAssembleTime(FG::DeviceTypes_t device) const
{
  return timeAt(record(device), assembleTimeAt);
}

void VexoStorageParams::setUpdateTime(FG::DeviceTypes_t device, const Time& time)
{
  setTimeAt(record(device), updateTimeAt, time);
}

Time VexoStorageParams::getUpdateTime(FG::DeviceTypes_t device) const
{
  return timeAt(record(device), updateTimeAt);
}

float VexoStorageParams::getOverallWorkTime(FG::DeviceTypes_t device) const
{
  return fieldAt<float>(record(device), overallWorkAt);
}

float VexoStorageParams::getOverhaulWorkTime(FG::DeviceTypes_t device) const
{
  return fieldAt<float>(record(device), overhaulWorkAt);
}

unsigned int VexoStorageParams::getNumberOfMeasurements(FG::DeviceTypes_t device) const
{
  return fieldAt<std::uint32_t>(record(device), measurementsAt);
}

unsigned int VexoStorageParams::getNumCalibrations(FG::DeviceTypes_t device) const
{
  return fieldAt<std::uint32_t>(record(device), calibrationsAt);
}

int VexoStorageParams::getTemperature(FG::DeviceTypes_t device) const
{
  return fieldAt<std::int32_t>(record(device), temperatureAt);
}

void VexoStorageParams::setHwVersion(FG::DeviceTypes_t device, int version)
{
  setFieldAt<std::int32_t>(record(device), hwVersionAt, version);
}

int VexoStorageParams::getHwVersion(FG::DeviceTypes_t device) const
{
  return fieldAt<std::int32_t>(record(device), hwVersionAt);
}

void VexoStorageParams::setIdentifier(FG::DeviceTypes_t device, const QString& identifier)
{
  const QByteArray text = identifier.left(maxIdentifierLength).toLatin1();
  char* field = record(device).data() + identifierAt;
  std::memcpy(field, text.constData(), static_cast<std::size_t>(text.size()));
  field[text.size()] = '\0';
  field[maxIdentifierLength] = '\0';
}

QString VexoStorageParams::getIdentifier(FG::DeviceTypes_t device) const
{
  // The server need not terminate the field.
  const char* field = record(device).data() + identifierAt;
  return QString::fromLatin1(field, static_cast<qsizetype>(strnlen(field, identifierSize)));
}

double VexoStorageParams::getSwVersion() const
{
  return fieldAt<double>(m_device0Record, swVersionAt);
}

void VexoStorageParams::setFirstSlidePosition(int position)
{
  if (position < 0 || position > m_maxSlidePosition)
  {
    std::cerr << "Position: " << position << std::endl;
    KYB_PROG_ERROR("Wrong position:");
  }
  m_firstSlidePosition = position;
}

void VexoStorageParams::setSlideJumpOffset(int offset)
{
  if (offset < 0)
  {
    std::cerr << "Offset: " << offset << std::endl;
    KYB_PROG_ERROR("Wrong offset");
  }
  m_slideJumpOffset = offset;
}

void VexoStorageParams::setPhaseFactors(const std::vector<double>& factors)
{
  if (factors.size() != 2 && factors.size() != 3)
  {
    std::cerr << "Number of factors: " << factors.size() << std::endl;
    KYB_PROG_ERROR("Wrong number of factors");
  }
  std::copy(factors.begin(), factors.end(), m_phaseFactors.begin());
}

void VexoStorageParams::getPhaseFactors(std::vector<double>& factors) const
{
  factors.assign(m_phaseFactors.begin(), m_phaseFactors.begin() + 2);
}

void VexoStorageParams::setTolvikLightAmplifierFactor(double factor, double factorHalfOpening)
{
  m_tolvikLightFactor = factor;
  m_tolvikLightFactor50 = factorHalfOpening;
}

std::uint32_t VexoStorageParams::get16BitPhaseOffset() const
{
  return 0;
}

void VexoStorageParams::set16BitPhaseOffset(std::uint32_t /*offset*/) {}

std::uint32_t VexoStorageParams::jumpOffsetTo16Bit(double phaseScale) const
{
  if (m_slideJumpOffset < 0 || phaseScale == 0.0)
    return 0;
  return static_cast<std::uint32_t>(m_slideJumpOffset / phaseScale * 65536.0);
}

void VexoStorageParams::setJumpOffsetFrom16Bit(std::uint32_t offset, double phaseScale)
{
  if (phaseScale == 0.0)
    return;
  const double fraction = (offset % 65536u) / 65536.0;
  m_slideJumpOffset = static_cast<std::int32_t>(fraction * phaseScale);
}

FG::SlideParamRecord VexoStorageParams::slideParamRecord() const
{
  FG::SlideParamRecord record{};
  char* at = record.data();
  at = FG::putValue(at, m_slideType);
  at = FG::putValue(at, m_maxSlidePosition);
  at = FG::putValue(at, m_firstSlidePosition);
  at = FG::putValue(at, m_slideJumpOffset);
  for (double factor : m_phaseFactors)
    at = FG::putValue(at, factor);
  return record;
}

void VexoStorageParams::takeSlideParamRecord(const FG::SlideParamRecord& record)
{
  const char* at = record.data();
  at = FG::takeValue(at, &m_slideType);
  at = FG::takeValue(at, &m_maxSlidePosition);
  at = FG::takeValue(at, &m_firstSlidePosition);
  at = FG::takeValue(at, &m_slideJumpOffset);
  for (double& factor : m_phaseFactors)
    at = FG::takeValue(at, &factor);
}

FG::DeviceMessage VexoStorageParams::deviceMessage(FG::DeviceTypes_t device, FG::EEpromMode_t mode) const
{
  FG::DeviceMessage message{};
  char* at = FG::putValue(message.data(), static_cast<std::uint32_t>(device));
  at = FG::putValue(at, static_cast<std::uint32_t>(mode));
  const FG::DeviceRecord& source = record(device);
  std::copy(source.begin(), source.end(), at);
  return message;
}

void VexoStorageParams::takeDeviceMessage(FG::DeviceTypes_t device, const FG::DeviceMessage& message)
{
  std::copy(message.begin() + 8, message.end(), record(device).begin());
}

bool VexoStorageParams::furtherInit(ErrorLog* log)
{
  FG::SlideParamRecord slideParams{};
  if (!m_grabber->callServer(FG::Function::READ_SLIDE_PARAMS, {}, slideParams, log))
    return false;
  takeSlideParamRecord(slideParams);
  for (FG::DeviceTypes_t device : getDevices())
  {
    const auto deviceType = static_cast<std::uint32_t>(device);
    char request[sizeof deviceType];
    FG::putValue(request, deviceType);
    FG::DeviceMessage reply{};
    if (!m_grabber->callServer(FG::Function::READ_DEVICE, request, reply, log))
      return false;
    takeDeviceMessage(device, reply);
  }
  return true;
}

bool VexoStorageParams::saveSlideParamsToEEprom(ErrorLog* log)
{
  if (!m_grabber->callServer(FG::Function::SAVE_SLIDE_PARAMS, slideParamRecord(), {}, log))
    return false;
  if (VexoSlideObject* slide = m_grabber->getVexoSlideObject())
    slide->resetSlidePosition();
  return true;
}

bool VexoStorageParams::saveDeviceParamsToEEprom(FG::DeviceTypes_t device, FG::EEpromMode_t mode, ErrorLog* log)
{
  return m_grabber->callServer(FG::Function::SAVE_DEVICE, deviceMessage(device, mode), {}, log);
}

bool VexoStorageParams::storeTolvikLightFactorToDevice(ErrorLog* log)
{
  char request[sizeof m_tolvikLightFactor];
  FG::putValue(request, m_tolvikLightFactor);
  return m_grabber->callServer(FG::Function::STORE_TOLVIK_FACTOR, request, {}, log);
}

bool Vexo2StorageParams::saveFirstSlidePosition(ErrorLog* /*log*/)
{
  KYB_PROG_ERROR("Not implemented for these storage params");
}

std::uint32_t Vexo2StorageParams::get16BitPhaseOffset() const
{
  return jumpOffsetTo16Bit(vexo2PhaseScale(getSlideType()));
}

void Vexo2StorageParams::set16BitPhaseOffset(std::uint32_t offset)
{
  setJumpOffsetFrom16Bit(offset, vexo2PhaseScale(getSlideType()));
}

bool TolvikHeterodyneStorageParams::saveFirstSlidePosition(ErrorLog* /*log*/)
{
  KYB_PROG_ERROR("Not implemented for these storage params");
}

std::uint32_t TolvikHeterodyneStorageParams::get16BitPhaseOffset() const
{
  return jumpOffsetTo16Bit(phaseScaleSlideType2);
}

void TolvikHeterodyneStorageParams::set16BitPhaseOffset(std::uint32_t offset)
{
  setJumpOffsetFrom16Bit(offset, phaseScaleSlideType2);
}

} // namespace Kyb
