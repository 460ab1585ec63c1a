#pragma once

#include "KybCALBase.h"

#include "kyb_change_log.h"
#include "kyb_time.h"
#include "token_info.h"
#include "token_value.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace Kyb
{
// Status record of the sensor hardware; carried through unchanged.
struct KYBCALIBRATION_EXPORT TolvikSensorStatus
{
  bool flagA = false;
  std::uint32_t wordA = 0;
  bool flagB = false;
  std::int32_t valueA = 20;
  std::int32_t valueB = 20;
  bool flagC = true;
};

namespace Cal
{
// Calibration information.
class KYBCALIBRATION_EXPORT Information
{
public:
  enum Brightness_t : std::uint32_t
  {
    NO_BRIGHTNESS_CONTROL = 0,
    BRIGHTNESS_100 = 1,
    BRIGHTNESS_50 = 2,
    BRIGHTNESS_25 = 3
  };
  enum RefSnapMode_t : std::uint32_t
  {
    SINGLE_SHOT = 0,
    DOUBLE_SNAP = 1
  };

  Information();
  Information(const Information&) = default;
  Information& operator=(const Information&) = default;

  void clear();
  bool hasData() const;
  std::uint32_t getModifiedCounter(const QString& name) const;
  void updateModifiedCounter() { ++m_modifiedCounter; }
  static ChangeLog::Log getTokenChangeLog(const QString& name);

  void setParameterInfo(const Time& time, std::uint32_t numberOfCameras, bool retro, bool quick, double lense,
                        double calibrationTemperature);
  void setResultInfo(double residual, double scaleDeviation, double cameraAngle);
  void setVolumeInfo(double width, double height, double minDepth, double maxDepth);
  void setQualityInfo(double minAngle, double maxAngle, double minHeight, double maxHeight);
  void setObjectInfo(Object_t type, const QString& name, const std::vector<double>& scales,
                     double certificationTemperature, double expansionCoefficient);
  void setObjectInfo(Object_t type, const QString& name, std::int32_t identifier, const std::vector<double>& scales,
                     double certificationTemperature, double expansionCoefficient);
  void setTolvikSensorStatus(const TolvikSensorStatus& status);
  void setSensorBrightness(Brightness_t brightness);
  void setSnapModeInfo(RefSnapMode_t mode, bool movementCheck);
  void setCameraIdentifier(bool flag, const std::vector<QString>& identifiers);

  QString getObjectTypeName() const;
  const QString& getObjectName() const { return m_objectName; }
  std::int32_t getObjectIdentifier() const { return m_objectIdentifier; }
  const std::vector<double>& getScales() const { return m_scales; }
  double getCertificationTemperature() const { return m_certificationTemperature; }
  double getExpansionCoefficient() const { return m_expansionCoefficient; }
  Time getTime() const { return m_time; }
  std::uint32_t getNumberOfCameras() const { return m_numberOfCameras; }
  double getCalibrationTemperature() const { return m_calibrationTemperature; }
  double getCameraLense() const { return m_cameraLense; }
  bool isRetroCalibration() const { return m_retroCalibration; }
  bool isQuickCalibration() const { return m_quickCalibration; }
  double getResidual() const { return m_residual; }
  double getScaleDeviation() const { return m_scaleDeviation; }
  double getCameraAngle() const { return m_cameraAngle; }
  double getSensorWidth() const { return m_sensorWidth; }
  double getSensorHeight() const { return m_sensorHeight; }
  double getSensorMinDepth() const { return m_sensorMinDepth; }
  double getSensorMaxDepth() const { return m_sensorMaxDepth; }
  double getMinAngle() const { return m_minAngle; }
  double getMaxAngle() const { return m_maxAngle; }
  double getMinHeight() const { return m_minHeight; }
  double getMaxHeight() const { return m_maxHeight; }
  const TolvikSensorStatus& getTolvikSensorStatus() const { return m_tolvikSensorStatus; }
  Brightness_t getSensorBrightness() const { return m_sensorBrightness; }
  RefSnapMode_t getReferenceSnapMode() const { return m_referenceSnapMode; }
  bool getMovementCheck() const { return m_movementCheck; }
  bool getCameraIdentifier(std::vector<QString>* out) const;

  static QString getBrightnessInfo(Brightness_t brightness);
  static QString getRefSnapModeInfo(RefSnapMode_t mode);

  static void getTokens(const QString& prefix, TokenInfo::Category_t category, std::vector<TokenInfo>* out);
  static bool isToken(const QString& prefix, const QString& name);
  Value getValue(const QString& prefix, const QString& name) const;

  void save(IO::OutStream* stream) const;
  void load(IO::InStream* stream);

private:
  Object_t m_objectType = OBJ_UNKNOWN;
  QString m_objectName;
  std::int32_t m_objectIdentifier = -1;
  std::vector<double> m_scales;
  double m_certificationTemperature;
  double m_expansionCoefficient;
  Time m_time;
  std::uint32_t m_numberOfCameras;
  double m_calibrationTemperature;
  double m_cameraLense;
  bool m_retroCalibration = false;
  bool m_quickCalibration = false;
  double m_residual;
  double m_scaleDeviation;
  double m_cameraAngle;
  double m_sensorWidth;
  double m_sensorHeight;
  double m_sensorMinDepth;
  double m_sensorMaxDepth;
  double m_minAngle;
  double m_maxAngle;
  double m_minHeight;
  double m_maxHeight;
  std::uint32_t m_modifiedCounter = 0;
  TolvikSensorStatus m_tolvikSensorStatus;
  bool m_cameraIdentifierFlag = false;
  std::vector<QString> m_cameraIdentifiers;
  Brightness_t m_sensorBrightness = NO_BRIGHTNESS_CONTROL;
  RefSnapMode_t m_referenceSnapMode = SINGLE_SHOT;
  bool m_movementCheck = false;
};
} // namespace Cal
} // namespace Kyb
