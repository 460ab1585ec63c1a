// The calibration information: how a calibration was made and how good it is.
#include "KybCALInformation.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_translator.h"
#include "kyb_unit.h"
#include "token_value.h"

#include <cmath>
#include <limits>
#include <set>

namespace Kyb::Cal
{
namespace
{
constexpr double NOT_SET = std::numeric_limits<double>::max();
constexpr std::uint32_t NO_CAMERA_COUNT = 0xFFFFFFFFu;
constexpr std::uint32_t INFO_BLOCK_VERSION = 5;

struct InfoToken
{
  const char* name;
  const char* display;
  TokenInfo::Type_t type;
};

const InfoToken INFO_TOKENS[] = {
    {"cal_time", QT_TRANSLATE_NOOP("cal_info", "calibration time"), TokenInfo::TYPE_STRING},
    {"cal_num_cameras", QT_TRANSLATE_NOOP("cal_info", "number of cameras"), TokenInfo::TYPE_DOUBLE},
    {"cal_retro", QT_TRANSLATE_NOOP("cal_info", "retro calibration"), TokenInfo::TYPE_BOOL},
    {"cal_quick", QT_TRANSLATE_NOOP("cal_info", "quick calibration"), TokenInfo::TYPE_BOOL},
    {"cal_lense", QT_TRANSLATE_NOOP("cal_info", "lense"), TokenInfo::TYPE_LENGTH},
    {"cal_temp", QT_TRANSLATE_NOOP("cal_info", "cal. temperature"), TokenInfo::TYPE_TEMPERATURE},
    {"cal_light_intensity", QT_TRANSLATE_NOOP("cal_info", "sensor light intensity"), TokenInfo::TYPE_STRING},
    {"cal_snap_mode", QT_TRANSLATE_NOOP("cal_info", "sensor snap mode"), TokenInfo::TYPE_STRING},
    {"cal_obj_type", QT_TRANSLATE_NOOP("cal_info", "object type"), TokenInfo::TYPE_STRING},
    {"cal_obj_name", QT_TRANSLATE_NOOP("cal_info", "object name"), TokenInfo::TYPE_STRING},
    {"cal_obj_id", QT_TRANSLATE_NOOP("cal_info", "object identifier"), TokenInfo::TYPE_DOUBLE},
    {"cal_num_scales", QT_TRANSLATE_NOOP("cal_info", "number of scales"), TokenInfo::TYPE_DOUBLE},
    {"cal_ref_temp", QT_TRANSLATE_NOOP("cal_info", "ref. temperature"), TokenInfo::TYPE_TEMPERATURE},
    {"cal_exp_coeff", QT_TRANSLATE_NOOP("cal_info", "exp. coefficient"), TokenInfo::TYPE_DOUBLE},
    {"cal_residual", QT_TRANSLATE_NOOP("cal_info", "residual"), TokenInfo::TYPE_DOUBLE},
    {"cal_scale_dev", QT_TRANSLATE_NOOP("cal_info", "scale deviation"), TokenInfo::TYPE_LENGTH},
    {"cal_cam_angle", QT_TRANSLATE_NOOP("cal_info", "camera angle"), TokenInfo::TYPE_ANGLE},
    {"cal_sensor_width", QT_TRANSLATE_NOOP("cal_info", "sensor width"), TokenInfo::TYPE_LENGTH},
    {"cal_sensor_height", QT_TRANSLATE_NOOP("cal_info", "sensor height"), TokenInfo::TYPE_LENGTH},
    {"cal_sensor_depth", QT_TRANSLATE_NOOP("cal_info", "sensor depth"), TokenInfo::TYPE_LENGTH},
    {"cal_min_angle", QT_TRANSLATE_NOOP("cal_info", "min. angle"), TokenInfo::TYPE_ANGLE},
    {"cal_max_angle", QT_TRANSLATE_NOOP("cal_info", "max. angle"), TokenInfo::TYPE_ANGLE},
    {"cal_var_height", QT_TRANSLATE_NOOP("cal_info", "height variance"), TokenInfo::TYPE_LENGTH},
};

struct KeyedText
{
  const char* key;
  const char* text;
};

const KeyedText BRIGHTNESS_TEXTS[] = {
    {"none", QT_TRANSLATE_NOOP("cal_brightness_info", "no brightness control")},
    {"100%", QT_TRANSLATE_NOOP("cal_brightness_info", "100% brightness")},
    {"50%", QT_TRANSLATE_NOOP("cal_brightness_info", "50% brightness")},
    {"25%", QT_TRANSLATE_NOOP("cal_brightness_info", "25% brightness")},
};

const KeyedText SNAP_MODE_TEXTS[] = {
    {"single_shot", QT_TRANSLATE_NOOP("cal_snap_mode_info", "single shot")},
    {"double_snap", QT_TRANSLATE_NOOP("cal_snap_mode_info", "double snap")},
};

template <std::size_t N>
Value translatedValue(const char* context, const KeyedText (&table)[N], std::uint32_t value)
{
  if (value >= N)
    return Value::UNKNOWN;
  return Value(Value::TranslatedString(QString::fromLatin1(table[value].key), translate(context, table[value].text)));
}

Value number(double value, const Unit* unit)
{
  if (value == NOT_SET)
    return Value::INVALID;
  return Value(value, unit);
}

// Temperatures below absolute zero and the old integer marker mean "not
// measured"; the not-set marker is treated alike so that no report shows it
// as a temperature.
Value temperature(double value)
{
  if (value < -273.15 || value == 2147483647.0)
    return Value::INVALID;
  return number(value, &uTemp);
}

const std::set<QString>& tokenNames()
{
  static const std::set<QString> names = [] {
    std::set<QString> result;
    for (const InfoToken& token : INFO_TOKENS)
      result.insert(QString::fromLatin1(token.name));
    return result;
  }();
  return names;
}
} // namespace

Information::Information()
{
  clear();
}

void Information::clear()
{
  m_objectType = OBJ_UNKNOWN;
  m_objectName.clear();
  m_objectIdentifier = -1;
  m_scales.clear();
  m_certificationTemperature = NOT_SET;
  m_expansionCoefficient = NOT_SET;
  m_time = Time();
  m_numberOfCameras = NO_CAMERA_COUNT;
  m_calibrationTemperature = NOT_SET;
  m_cameraLense = NOT_SET;
  m_retroCalibration = false;
  m_quickCalibration = false;
  m_residual = m_scaleDeviation = m_cameraAngle = NOT_SET;
  m_sensorWidth = m_sensorHeight = m_sensorMinDepth = m_sensorMaxDepth = NOT_SET;
  m_minAngle = m_maxAngle = m_minHeight = m_maxHeight = NOT_SET;
  m_tolvikSensorStatus = TolvikSensorStatus();
  m_cameraIdentifierFlag = false;
  m_cameraIdentifiers.clear();
  m_sensorBrightness = NO_BRIGHTNESS_CONTROL;
  m_referenceSnapMode = SINGLE_SHOT;
  m_movementCheck = false;
  ++m_modifiedCounter;
}

bool Information::hasData() const
{
  return !m_scales.empty() && m_numberOfCameras != NO_CAMERA_COUNT;
}

std::uint32_t Information::getModifiedCounter(const QString&) const
{
  return m_modifiedCounter;
}

ChangeLog::Log Information::getTokenChangeLog(const QString&)
{
  return ChangeLog::Log();
}

void Information::setParameterInfo(const Time& time, std::uint32_t numberOfCameras, bool retro, bool quick,
                                   double lense, double calibrationTemperature)
{
  m_time = time;
  m_numberOfCameras = numberOfCameras;
  m_retroCalibration = retro;
  m_quickCalibration = quick;
  m_cameraLense = lense;
  m_calibrationTemperature = calibrationTemperature;
  ++m_modifiedCounter;
}

void Information::setResultInfo(double residual, double scaleDeviation, double cameraAngle)
{
  m_residual = residual;
  m_scaleDeviation = scaleDeviation;
  m_cameraAngle = cameraAngle;
  ++m_modifiedCounter;
}

void Information::setVolumeInfo(double width, double height, double minDepth, double maxDepth)
{
  m_sensorWidth = width;
  m_sensorHeight = height;
  m_sensorMinDepth = minDepth;
  m_sensorMaxDepth = maxDepth;
  ++m_modifiedCounter;
}

void Information::setQualityInfo(double minAngle, double maxAngle, double minHeight, double maxHeight)
{
  m_minAngle = minAngle;
  m_maxAngle = maxAngle;
  m_minHeight = minHeight;
  m_maxHeight = maxHeight;
  ++m_modifiedCounter;
}

void Information::setObjectInfo(Object_t type, const QString& name, const std::vector<double>& scales,
                                double certificationTemperature, double expansionCoefficient)
{
  m_objectType = type;
  m_objectName = name;
  m_scales = scales;
  m_certificationTemperature = certificationTemperature;
  m_expansionCoefficient = expansionCoefficient;
  ++m_modifiedCounter;
}

void Information::setObjectInfo(Object_t type, const QString& name, std::int32_t identifier,
                                const std::vector<double>& scales, double certificationTemperature,
                                double expansionCoefficient)
{
  m_objectIdentifier = identifier;
  setObjectInfo(type, name, scales, certificationTemperature, expansionCoefficient);
}

void Information::setTolvikSensorStatus(const TolvikSensorStatus& status)
{
  m_tolvikSensorStatus = status;
  ++m_modifiedCounter;
}

void Information::setSensorBrightness(Brightness_t brightness)
{
  m_sensorBrightness = brightness;
  ++m_modifiedCounter;
}

void Information::setSnapModeInfo(RefSnapMode_t mode, bool movementCheck)
{
  m_referenceSnapMode = mode;
  m_movementCheck = movementCheck;
  ++m_modifiedCounter;
}

void Information::setCameraIdentifier(bool flag, const std::vector<QString>& identifiers)
{
  m_cameraIdentifierFlag = flag;
  m_cameraIdentifiers = identifiers;
  ++m_modifiedCounter;
}

QString Information::getObjectTypeName() const
{
  return getTypeName(m_objectType);
}

bool Information::getCameraIdentifier(std::vector<QString>* out) const
{
  *out = m_cameraIdentifiers;
  return m_cameraIdentifierFlag;
}

QString Information::getBrightnessInfo(Brightness_t brightness)
{
  if (brightness >= std::size(BRIGHTNESS_TEXTS))
    return QString();
  return translate("cal_brightness_info", BRIGHTNESS_TEXTS[brightness].text);
}

QString Information::getRefSnapModeInfo(RefSnapMode_t mode)
{
  if (mode >= std::size(SNAP_MODE_TEXTS))
    return QString();
  return translate("cal_snap_mode_info", SNAP_MODE_TEXTS[mode].text);
}

void Information::getTokens(const QString& prefix, TokenInfo::Category_t category, std::vector<TokenInfo>* out)
{
  for (const InfoToken& token : INFO_TOKENS)
    out->emplace_back(category, token.type, prefix + QString::fromLatin1(token.name),
                      translate("cal_info", token.display));
}

bool Information::isToken(const QString& prefix, const QString& name)
{
  return name.startsWith(prefix) && tokenNames().count(name.mid(prefix.size())) != 0;
}

Value Information::getValue(const QString& prefix, const QString& name) const
{
  if (!isToken(prefix, name))
    return Value::UNKNOWN;
  if (!hasData())
    return Value::INVALID;
  const QString token = name.mid(prefix.size());
  if (token == QLatin1String("cal_time"))
    return Value(m_time.getTimeString(false));
  if (token == QLatin1String("cal_num_cameras"))
    return Value(static_cast<unsigned int>(m_numberOfCameras));
  if (token == QLatin1String("cal_retro"))
    return Value(m_retroCalibration);
  if (token == QLatin1String("cal_quick"))
    return Value(m_quickCalibration);
  if (token == QLatin1String("cal_lense"))
    return m_cameraLense <= 0.0 ? Value::INVALID : number(m_cameraLense, &uLength);
  if (token == QLatin1String("cal_temp"))
    return temperature(m_calibrationTemperature);
  if (token == QLatin1String("cal_light_intensity"))
    return translatedValue("cal_brightness_info", BRIGHTNESS_TEXTS, m_sensorBrightness);
  if (token == QLatin1String("cal_snap_mode"))
    return translatedValue("cal_snap_mode_info", SNAP_MODE_TEXTS, m_referenceSnapMode);
  if (token == QLatin1String("cal_obj_type"))
    return Value(getTypeName(m_objectType));
  if (token == QLatin1String("cal_obj_name"))
    return Value(m_objectName);
  if (token == QLatin1String("cal_obj_id"))
    return Value(static_cast<int>(m_objectIdentifier));
  if (token == QLatin1String("cal_num_scales"))
    return Value(static_cast<unsigned int>(m_scales.size()));
  if (token == QLatin1String("cal_ref_temp"))
    return temperature(m_certificationTemperature);
  if (token == QLatin1String("cal_exp_coeff"))
    return number(m_expansionCoefficient, nullptr);
  if (token == QLatin1String("cal_residual"))
    return number(m_residual, nullptr);
  if (token == QLatin1String("cal_scale_dev"))
    return number(m_scaleDeviation, &uLength);
  if (token == QLatin1String("cal_cam_angle"))
    return number(m_cameraAngle, &uAngle);
  if (token == QLatin1String("cal_sensor_width"))
    return number(m_sensorWidth, &uLength);
  if (token == QLatin1String("cal_sensor_height"))
    return number(m_sensorHeight, &uLength);
  if (token == QLatin1String("cal_sensor_depth"))
  {
    if (m_sensorMinDepth == NOT_SET || m_sensorMaxDepth == NOT_SET)
      return Value::INVALID;
    return Value(std::abs(m_sensorMinDepth - m_sensorMaxDepth), &uLength);
  }
  if (token == QLatin1String("cal_min_angle"))
    return number(m_minAngle, &uAngle);
  if (token == QLatin1String("cal_max_angle"))
    return number(m_maxAngle, &uAngle);
  // cal_var_height
  if (m_minHeight == NOT_SET || m_maxHeight == NOT_SET)
    return Value::INVALID;
  return Value(std::abs(m_minHeight) + std::abs(m_maxHeight), &uLength);
}

void Information::save(IO::OutStream* stream) const
{
  std::uint64_t size = 175 + 8 * m_scales.size() + IO::Stream::sizeOf(m_objectName);
  for (const QString& identifier : m_cameraIdentifiers)
    size += IO::Stream::sizeOf(identifier);
  stream->beginBlock(IO::Stream::blockSize(size), INFO_BLOCK_VERSION);
  stream->writeUInt(m_objectType);
  stream->writeString(m_objectName);
  stream->writeInt(m_objectIdentifier);
  stream->writeUInt(static_cast<unsigned int>(m_scales.size()));
  for (double scale : m_scales)
    stream->writeDouble(scale);
  stream->writeDouble(m_certificationTemperature);
  stream->writeDouble(m_expansionCoefficient);
  stream->writeUInt(m_time.getSec());
  stream->writeUInt(m_time.getUSec());
  stream->writeUInt(m_numberOfCameras);
  stream->writeDouble(m_calibrationTemperature);
  stream->writeDouble(m_cameraLense);
  stream->writeBool(m_retroCalibration);
  stream->writeBool(m_quickCalibration);
  for (double value : {m_residual, m_scaleDeviation, m_cameraAngle, m_sensorWidth, m_sensorHeight, m_sensorMinDepth,
                       m_sensorMaxDepth, m_minAngle, m_maxAngle, m_minHeight, m_maxHeight})
    stream->writeDouble(value);
  stream->writeBool(m_tolvikSensorStatus.flagA);
  stream->writeUInt(m_tolvikSensorStatus.wordA);
  stream->writeBool(m_tolvikSensorStatus.flagB);
  stream->writeInt(m_tolvikSensorStatus.valueA);
  stream->writeInt(m_tolvikSensorStatus.valueB);
  stream->writeBool(m_tolvikSensorStatus.flagC);
  stream->writeBool(m_cameraIdentifierFlag);
  stream->writeUInt(static_cast<unsigned int>(m_cameraIdentifiers.size()));
  for (const QString& identifier : m_cameraIdentifiers)
    stream->writeString(identifier);
  stream->writeUInt(m_sensorBrightness);
  stream->writeUInt(m_referenceSnapMode);
  stream->writeBool(m_movementCheck);
  stream->endBlock();
}

void Information::load(IO::InStream* stream)
{
  clear();
  stream->openBlock();
  const std::uint32_t version = stream->getBlockVersion();
  if (version > INFO_BLOCK_VERSION)
    throw IO::StreamException(translate("CalLoad_err", "invalid info block"));
  unsigned int word = 0;
  stream->readUInt(&word);
  m_objectType = static_cast<Object_t>(word);
  stream->readString(&m_objectName);
  if (version >= 5)
    stream->readInt(&m_objectIdentifier);
  // Counts come from the file: the vectors grow with the values actually read,
  // so a damaged count ends at the block's end instead of in an allocation.
  unsigned int count = 0;
  stream->readUInt(&count);
  for (unsigned int i = 0; i < count; ++i)
  {
    double scale = 0.0;
    stream->readDouble(&scale);
    m_scales.push_back(scale);
  }
  stream->readDouble(&m_certificationTemperature);
  stream->readDouble(&m_expansionCoefficient);
  unsigned int seconds = 0, microseconds = 0;
  stream->readUInt(&seconds);
  stream->readUInt(&microseconds);
  m_time = Time(seconds, microseconds);
  stream->readUInt(&m_numberOfCameras);
  stream->readDouble(&m_calibrationTemperature);
  stream->readDouble(&m_cameraLense);
  stream->readBool(&m_retroCalibration);
  stream->readBool(&m_quickCalibration);
  for (double* value : {&m_residual, &m_scaleDeviation, &m_cameraAngle, &m_sensorWidth, &m_sensorHeight,
                        &m_sensorMinDepth, &m_sensorMaxDepth, &m_minAngle, &m_maxAngle, &m_minHeight, &m_maxHeight})
    stream->readDouble(value);
  if (version >= 2)
  {
    stream->readBool(&m_tolvikSensorStatus.flagA);
    stream->readUInt(&m_tolvikSensorStatus.wordA);
    stream->readBool(&m_tolvikSensorStatus.flagB);
    stream->readInt(&m_tolvikSensorStatus.valueA);
    stream->readInt(&m_tolvikSensorStatus.valueB);
    stream->readBool(&m_tolvikSensorStatus.flagC);
  }
  if (version >= 3)
  {
    stream->readBool(&m_cameraIdentifierFlag);
    stream->readUInt(&count);
    for (unsigned int i = 0; i < count; ++i)
    {
      QString identifier;
      stream->readString(&identifier);
      m_cameraIdentifiers.push_back(identifier);
    }
  }
  if (version >= 4)
  {
    stream->readUInt(&word);
    m_sensorBrightness = static_cast<Brightness_t>(word);
  }
  if (version >= 5)
  {
    stream->readUInt(&word);
    m_referenceSnapMode = static_cast<RefSnapMode_t>(word);
    stream->readBool(&m_movementCheck);
  }
  stream->closeBlock();
}

} // namespace Kyb::Cal
