#pragma once

#include "leg_global.h"
#include "leg_lut.h"
#include "leg_types.h"
#include "leg_unit_data.h"

#include "BaVec2d.h"
#include "kyb_color.h"
#include "kyb_unit.h"

#include <QString>

#include <iosfwd>
#include <vector>

namespace Kyb::IO
{
class InStream;
class OutStream;
} // namespace Kyb::IO

namespace Kyb::Legend2
{
// How each end of the automatic range is bounded in the scale mode "constraints".
class KYBLEGEND2_EXPORT Constraints
{
public:
  Auto_t getMaxAutoType() const { return m_max_auto_type; }
  void setMaxAutoType(Auto_t type) { m_max_auto_type = type; }
  double getMaxAutoMin() const { return m_max_auto_min; }
  void setMaxAutoMin(double value) { m_max_auto_min = value; }
  double getMaxAutoMax() const { return m_max_auto_max; }
  void setMaxAutoMax(double value) { m_max_auto_max = value; }
  Auto_t getMinAutoType() const { return m_min_auto_type; }
  void setMinAutoType(Auto_t type) { m_min_auto_type = type; }
  double getMinAutoMin() const { return m_min_auto_min; }
  void setMinAutoMin(double value) { m_min_auto_min = value; }
  double getMinAutoMax() const { return m_min_auto_max; }
  void setMinAutoMax(double value) { m_min_auto_max = value; }

  bool operator==(const Constraints& other) const;
  bool operator!=(const Constraints& other) const { return !(*this == other); }

  static std::vector<QString> getAutoModeList();

  QString getParameterString() const;
  void createFromParameterString(QString& text);
  void createFromV541ParameterString(QString& text);

  bool hasAutomaticEnds() const { return m_max_auto_type == AutoAutomatic && m_min_auto_type == AutoAutomatic; }

private:
  static constexpr const char* PARAM_MAX_AUTO_MODE = "legend_max_auto_mode";
  static constexpr const char* PARAM_MAX_AUTO_MIN = "legend_max_auto_min";
  static constexpr const char* PARAM_MAX_AUTO_MAX = "legend_max_auto_max";
  static constexpr const char* PARAM_MIN_AUTO_MODE = "legend_min_auto_mode";
  static constexpr const char* PARAM_MIN_AUTO_MIN = "legend_min_auto_min";
  static constexpr const char* PARAM_MIN_AUTO_MAX = "legend_min_auto_max";
  static constexpr const char* OLD_PARAM_MAX_AUTO_TYPE = "legend_max_auto_type";
  static constexpr const char* OLD_PARAM_MIN_AUTO_TYPE = "legend_min_auto_type";

  Auto_t m_max_auto_type = AutoAutomatic;
  double m_max_auto_min = 0.0;
  double m_max_auto_max = 0.0;
  Auto_t m_min_auto_type = AutoAutomatic;
  double m_min_auto_min = 0.0;
  double m_min_auto_max = 0.0;
};

// The statistics of the value set a legend shows.
class KYBLEGEND2_EXPORT Data
{
public:
  static constexpr const char* PARAM_MIN = "dynamic_minimum";
  static constexpr const char* PARAM_MAX = "dynamic_maximum";
  static constexpr const char* PARAM_AVERAGE = "dynamic_average";
  static constexpr const char* PARAM_SIGMA = "dynamic_sigma";

  double getDynamicMinimum() const { return m_dynamic_minimum; }
  void setDynamicMinimum(double value);
  double getDynamicMaximum() const { return m_dynamic_maximum; }
  void setDynamicMaximum(double value);
  double getAverage() const { return m_average; }
  void setAverage(double value);
  double getSigmaValue() const { return m_sigma_value; }
  void setSigmaValue(double value);

  bool operator==(const Data& other) const;
  bool operator!=(const Data& other) const { return !(*this == other); }

  QString getParameterString() const;
  void createFromParameterString(QString& text);
  void createFromV541ParameterString(QString& text);

  void save(Kyb::IO::OutStream* stream) const;
  void load(Kyb::IO::InStream* stream);

private:
  static constexpr const char* PARAM_MIN_DIGITS = "dynamic_digits";
  template <class Parser>
  void readParameters(QString& text);

  double m_dynamic_minimum = 0.0;
  double m_dynamic_maximum = 100.0;
  double m_average = 0.0;
  double m_sigma_value = 0.0;
};

// The settings of one colour legend.
class KYBLEGEND2_EXPORT Legend
{
public:
  static constexpr const char* PARAM_TEMPLATE_NAME = "legend_template_name";
  static constexpr const char* PARAM_COLOR_MODE = "legend_color_mode";
  static constexpr const char* PARAM_SCALE_MODE = "legend_scale_mode";
  static constexpr const char* PARAM_USE_SIGMA = "legend_use_sigma";
  static constexpr const char* PARAM_SIGMA = "legend_sigma_value";
  static constexpr const char* PARAM_MIN = "legend_minimum";
  static constexpr const char* PARAM_MAX = "legend_maximum";
  static constexpr const char* PARAM_DIGITS = "legend_digits";
  static constexpr const char* PARAM_MAX_TICKS = "legend_max_ticks";
  static constexpr const char* PARAM_UNIT = "legend_unit";
  static constexpr const char* PARAM_ACT_UNIT = "legend_act_unit";
  static constexpr const char* PARAM_UNIT_NAME = "legend_unit_name";
  static constexpr const char* PARAM_USE_EXTREMA = "legend_use_extrema";
  static constexpr const char* PARAM_COLOR_MAX = "legend_color_maximum";
  static constexpr const char* PARAM_COLOR_MIN = "legend_color_minimum";
  static constexpr const char* PARAM_COLOR_MAX_VALID = "legend_color_max_valid";
  static constexpr const char* PARAM_COLOR_MIN_VALID = "legend_color_min_valid";
  static constexpr const char* PARAM_COL_UNCOMP = "legend_color_uncomp";
  static constexpr const char* PARAM_COL_UNCOMP_VALID = "legend_color_uncomp_valid";

  explicit Legend(const Kyb::Unit* unit = &Kyb::uLength);
  ~Legend();
  Legend(const Legend&) = default;
  Legend& operator=(const Legend&) = default;

  const QString& getTemplateName() const { return m_template_name; }
  void setTemplateName(const QString& name) { m_template_name = name; }
  bool getV602CompatibilityMode() const { return m_v602_mode; }
  void setV602CompatibilityMode(bool on) { m_v602_mode = on; }

  const LUT& getLUT() const { return m_lut; }
  void setLUT(const LUT& lut) { m_lut = lut; }
  void setLUT(const QString& name) { m_lut.setSystemMap(name); }
  bool isDiscrete() const { return m_lut.isDiscrete(); }

  ColorMode_t getColorMode() const { return m_color_mode; }
  void setColorMode(ColorMode_t mode) { m_color_mode = mode; }
  ScaleMode_t getScaleMode() const { return m_scale_mode; }
  void setScaleMode(ScaleMode_t mode) { m_scale_mode = mode; }
  bool getUseSigma() const { return m_use_sigma; }
  void setUseSigma(bool use) { m_use_sigma = use; }
  unsigned int getSigma() const { return m_sigma; }
  void setSigma(unsigned int sigma) { m_sigma = sigma; }

  // A discrete table defines the fixed range itself.
  double getFixedMinimum() const { return isDiscrete() ? m_lut.getMinimum() : m_fixed_minimum; }
  double getFixedMaximum() const { return isDiscrete() ? m_lut.getMaximum() : m_fixed_maximum; }
  void setFixedMinimum(double value);
  void setFixedMaximum(double value);

  int getDigits() const { return m_digits; }
  void setDigits(int digits) { m_digits = digits < 0 ? -1 : digits; }
  int getMaxTicks() const { return m_max_ticks; }
  void setMaxTicks(int ticks) { m_max_ticks = ticks < 0 ? -1 : ticks; }

  const Kyb::Unit* getUnit() const { return m_unit; }
  Kyb::Unit::Units_t getActiveUnit() const { return m_active_unit; }
  void setUnit(const Kyb::Unit* unit, Kyb::Unit::Units_t activeUnit);
  void setUnitName(const QString& name) { m_unit_name = name; }
  QString getUnitName() const;
  Kyb::UnitData getUnitData() const;
  void setUnitData(const Kyb::UnitData& data);

  bool getUseExtremaColors() const { return m_use_extrema_colors; }
  void setUseExtremaColors(bool use) { m_use_extrema_colors = use; }
  Kyb::Color getMinColor() const { return m_min_color; }
  bool isMinColorValid() const { return m_min_color_valid; }
  void setMinColor(Kyb::Color color, bool valid);
  Kyb::Color getMaxColor() const { return m_max_color; }
  bool isMaxColorValid() const { return m_max_color_valid; }
  void setMaxColor(Kyb::Color color, bool valid);
  Kyb::Color getUncomputedColor() const { return m_uncomputed_color; }
  bool isUncomputedColorValid() const { return m_uncomputed_color_valid; }
  void setUncomputedColor(Kyb::Color color, bool valid);

  const Constraints& getConstraints() const { return m_constraints; }
  void setConstraints(const Constraints& constraints) { m_constraints = constraints; }

  unsigned int getEstimatedMemorySize() const { return m_lut.getEstimatedMemorySize() + 109; }

  static std::vector<QString> getColorModeList();
  static std::vector<QString> getScaleModeList();

  bool operator==(const Legend& other) const;
  bool operator!=(const Legend& other) const { return !(*this == other); }
  // Equality for finding the template a legend came from (see the source).
  bool isEquivalent(const Legend& other) const;

  // Displayed range and ticks for a data set; ranges in the base unit.
  double getMinimum(const Data& data) const;
  double getMaximum(const Data& data) const;
  void getLegendTicks(const Data& data, bool inActiveUnit, std::vector<double>* ticks) const;
  void getDiscreteTicks(const Data& data, bool inActiveUnit, std::vector<double>* ticks,
                        std::vector<int>* indices) const;

  QString getParameterString() const;
  void createFromParameterString(QString& text);
  void createFromV541ParameterString(QString& text);

  void save(Kyb::IO::OutStream* stream) const;
  void load(Kyb::IO::InStream* stream);

private:
  friend KYBLEGEND2_EXPORT std::ostream& operator<<(std::ostream& out, const Legend& legend);
  friend KYBLEGEND2_EXPORT std::istream& operator>>(std::istream& in, Legend& legend);

  static constexpr const char* OLD_PARAM_MAP = "legend_map";
  static constexpr const char* OLD_PARAM_MODE = "legend_mode";
  static constexpr const char* OLD_PARAM_AUTO = "legend_autoscale";
  static constexpr const char* OLD_PARAM_INVERSE = "legend_inverse";
  static constexpr const char* OLD_PARAM_EXTREMA = "legend_extrema_mode";
  static constexpr const char* OLD_PARAM_DIGITS = "legend_min_digits";

  Kyb::BaVec2d<double> getDataRange(const Data& data) const;
  bool hasSameSettings(const Legend& other, bool compareUnitData) const;
  void fixupActiveUnit();
  double toActive(double value) const;
  double fromActive(double value) const;
  void computeDistribution(double lo, double hi, unsigned int blocks, bool force, std::vector<double>* ticks) const;
  void applyExtremaMode(unsigned int mode);
  void applyOldReadingRules(bool autoscale, bool inverse);
  void resolveStoredUnit(const QString& id);
  template <class Parser>
  void readCommonParameters(QString& text);

  QString m_template_name;
  bool m_v602_mode = false;
  ColorMode_t m_color_mode = ColorFullRange;
  ScaleMode_t m_scale_mode = ScaleAutomatic;
  bool m_use_sigma = false;
  unsigned int m_sigma = 3;
  double m_fixed_minimum = 0.0;
  double m_fixed_maximum = 100.0;
  int m_digits = -1;
  int m_max_ticks = 9;
  const Kyb::Unit* m_unit;
  Kyb::Unit::Units_t m_active_unit = Kyb::Unit::Units_t(0);
  QString m_unit_name;
  LUT m_lut{QString::fromLatin1(COLOR_LUT_256)};
  bool m_use_extrema_colors = false;
  Kyb::Color m_min_color{0, 0, 0};
  bool m_min_color_valid = true;
  Kyb::Color m_max_color{0, 0, 0};
  bool m_max_color_valid = true;
  Kyb::Color m_uncomputed_color{0, 0, 0};
  bool m_uncomputed_color_valid = false;
  Constraints m_constraints;
};

KYBLEGEND2_EXPORT std::ostream& operator<<(std::ostream& out, const Legend& legend);
KYBLEGEND2_EXPORT std::istream& operator>>(std::istream& in, Legend& legend);
KYBLEGEND2_EXPORT std::ostream& operator<<(std::ostream& out, const Data& data);
KYBLEGEND2_EXPORT std::istream& operator>>(std::istream& in, Data& data);

} // namespace Kyb::Legend2
