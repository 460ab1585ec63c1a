#pragma once

#include "KybCALBase.h"
#include "KybCALInformation.h"

#include "BaPoint2d.h"
#include "BaVec2d.h"
#include "kyb_cfg_level.h"

#include <QString>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace Kyb
{
namespace Cal
{
// Calibration objects.
class KYBCALIBRATION_EXPORT CalObject
{
public:
  static constexpr double MIN_SCALE = 0.001;
  static constexpr double MAX_SCALE = 2500.0;
  static constexpr std::int32_t MIN_IDENTIFIER = 360;
  static constexpr std::int32_t MAX_IDENTIFIER = 405;
  static constexpr std::int32_t ID_CROSS_CENTER = 26;

  class KYBCALIBRATION_EXPORT Scale
  {
  public:
    Scale(std::int32_t id1, std::int32_t id2, double distance);
    std::int32_t getId1() const { return m_id1; }
    std::int32_t getId2() const { return m_id2; }
    double getDistance() const { return m_distance; }
    void setDistance(double distance);
    bool operator==(const Scale& other) const = default;

  private:
    std::int32_t m_id1;
    std::int32_t m_id2;
    double m_distance;
  };

  struct Axis
  {
    double angle = 0.0;
    std::vector<std::int32_t> ids;
  };
  using Quad = std::vector<std::int32_t>;

  enum Axis_t : std::uint32_t
  {
    AXES_CENTER = 0,
    AXES_DISTANCE = 1,
    AXES_ANGLE = 2
  };
  enum PosError_t : std::uint32_t
  {
    POS_OK = 0,
    POS_TOO_FEW_POINTS = 1,
    POS_NO_QUADS = 2,
    POS_AXES_DISAGREE = 3
  };

  CalObject();
  explicit CalObject(Object_t type);
  CalObject(const CalObject&) = default;
  CalObject& operator=(const CalObject&) = default;
  ~CalObject() = default;

  bool operator==(const CalObject& other) const;

  Object_t getType() const { return m_type; }
  void setName(const QString& name) { m_name = name; }
  const QString& getName() const { return m_name; }
  void setConfigLevel(Cfg::Level level) { m_configLevel = level; }
  Cfg::Level getConfigLevel() const { return m_configLevel; }
  Cfg::Template getTemplate() const;

  static bool hasIdentifier(Object_t type);
  bool hasIdentifier() const { return hasIdentifier(m_type); }
  void setIdentifier(std::int32_t id);
  std::int32_t getIdentifier() const { return m_identifier; }

  static std::uint32_t getNumberOfScales(Object_t type);
  std::uint32_t getNumberOfScales() const { return static_cast<std::uint32_t>(m_scales.size()); }
  const std::vector<Scale>& getScales() const { return m_scales; }
  const Scale& getScale(std::uint32_t i) const;
  void setScale(std::uint32_t i, double distance);
  std::vector<double> getScaleDistances() const;
  QString getScaleText(std::uint32_t i) const;
  std::vector<Scale> getScalesForPrincipleDistance() const;

  void setExpCoeff(double value);
  double getExpCoeff() const { return m_expCoeff; }
  void setTemperature(double value);
  double getTemperature() const { return m_temperature; }
  void setEllipseRadius(double value);
  double getEllipseRadius() const { return m_ellipseRadius; }
  void setEllipseQuality(double value);
  double getEllipseQuality() const { return m_ellipseQuality; }
  void setLense(double value);
  double getLense() const { return m_lense; }
  void setDefaultBrightness(Information::Brightness_t brightness);
  Information::Brightness_t getDefaultBrightness() const { return m_defaultBrightness; }
  void setDefaultSnapMode(Information::RefSnapMode_t mode) { m_defaultSnapMode = mode; }
  Information::RefSnapMode_t getDefaultSnapMode() const { return m_defaultSnapMode; }

  bool checkObjectType(const Calibration* calibration, ErrorLog* log) const;
  bool transformCalibration(Calibration* calibration) const;

  // Position checks on the marks found in a live image.
  static PosError_t getObjectCenter(Object_t type, std::vector<BaPoint2d<double>> points, BaVec2d<double>* center);
  static PosError_t getObjectAngle(Object_t type, std::vector<BaPoint2d<double>> points, double* angle);
  static PosError_t getDistanceRatio(Object_t type, std::vector<BaPoint2d<double>> current,
                                     std::vector<BaPoint2d<double>> reference, double* ratio);
  static PosError_t getTiltAngles(Object_t type, std::vector<BaPoint2d<double>> points, std::int32_t imageHeight,
                                  double* upper, double* lower);

private:
  static std::vector<Axis> getAxes(Object_t type, Axis_t axes);
  static std::vector<Quad> getQuads(Object_t type);
  static bool findAxisPoints(const std::vector<BaPoint2d<double>>& points, const Axis& axis, std::int32_t* first,
                             std::int32_t* last);
  static bool findAxisPoints(const std::vector<BaPoint2d<double>>& a, const std::vector<BaPoint2d<double>>& b,
                             const Axis& axis, std::int32_t* first, std::int32_t* last);

  Cfg::Level m_configLevel = static_cast<Cfg::Level>(2);
  Object_t m_type = OBJ_UNKNOWN;
  QString m_name;
  std::int32_t m_identifier = -1;
  std::vector<Scale> m_scales;
  double m_expCoeff = 0.0;
  double m_temperature = 20.0;
  double m_ellipseRadius = 3.0;
  double m_ellipseQuality = 0.4;
  double m_lense = 12.0;
  Information::Brightness_t m_defaultBrightness = Information::BRIGHTNESS_25;
  Information::RefSnapMode_t m_defaultSnapMode = Information::SINGLE_SHOT;
};

KYBCALIBRATION_EXPORT std::ostream& operator<<(std::ostream& stream, const CalObject& object);
KYBCALIBRATION_EXPORT std::istream& operator>>(std::istream& stream, CalObject& object);
} // namespace Cal
} // namespace Kyb
