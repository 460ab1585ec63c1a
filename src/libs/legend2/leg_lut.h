#pragma once

#include "leg_global.h"
#include "leg_types.h"

#include "kyb_color.h"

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
inline constexpr const char* COLOR_LUT_256 = "color_lut_256";
inline constexpr const char* COLOR_FEM_256 = "deform_color_256";
inline constexpr const char* COLOR_LUT_8 = "deform_color_8";
inline constexpr const char* COLOR_LUT_5 = "color_lut_5";
inline constexpr const char* GRAY_LUT_256 = "deform_gray_256";
inline constexpr const char* GRAY_LUT_8 = "deform_gray_8";
inline constexpr const char* GO_NOGO_LUT = "go_nogo_lut";

class KYBLEGEND2_EXPORT LutEntry
{
public:
  LutEntry() : m_color(0, 0, 0) {}
  LutEntry(double value, Kyb::Color color, bool valid = true) : m_value(value), m_color(color), m_valid(valid) {}

  double getValue() const { return m_value; }
  void setValue(double value) { m_value = value; }
  Kyb::Color getColor() const { return m_color; }
  void setColor(Kyb::Color color) { m_color = color; }
  bool isValid() const { return m_valid; }
  void setValid(bool valid) { m_valid = valid; }

private:
  double m_value = 0.0;
  Kyb::Color m_color;
  bool m_valid = true;
};

// The colour look-up table of a legend: entries in non-decreasing value order,
// continuous (colours interpolated between entries) or discrete (entry i gives
// the colour of the class from its value up to the next entry's value).
class KYBLEGEND2_EXPORT LUT
{
public:
  struct LUTInfo
  {
    QString id;
    QString name;
    QString display_name;
  };

  static constexpr const char* PARAM_DISCRETE = "lut_discrete";
  static constexpr const char* PARAM_VALUES = "lut_values";
  static constexpr const char* PARAM_COLORS = "lut_colors";
  static constexpr const char* PARAM_FLAGS = "lut_flags";

  LUT() = default;
  explicit LUT(const QString& systemMapId);

  bool isDiscrete() const { return m_discrete; }
  void setDiscrete(bool discrete) { m_discrete = discrete; }

  unsigned int getNumberOfEntries() const { return static_cast<unsigned int>(m_entries.size()); }
  const LutEntry& getEntry(unsigned int index) const;
  unsigned int setEntry(unsigned int index, const LutEntry& entry);
  unsigned int insertEntry(const LutEntry& entry);
  unsigned int insertEntry(double value, Kyb::Color color, bool valid);
  void deleteEntry(unsigned int index);
  void setValues(const std::vector<double>& values);

  double getMinimum() const { return m_entries.empty() ? 0.0 : m_entries.front().getValue(); }
  double getMaximum() const { return m_entries.empty() ? 0.0 : m_entries.back().getValue(); }

  void setRange(double low, double high);
  void normalize();
  void equalize();
  void invertColors();

  unsigned int getEstimatedMemorySize() const { return 5 + 13 * getNumberOfEntries(); }

  bool operator==(const LUT& other) const;
  bool operator!=(const LUT& other) const { return !(*this == other); }

  void setSystemMap(const QString& id);
  static void initSystemLUTs();
  static std::vector<LUTInfo> getSystemLUTs();

  // `count` colours sampling a continuous table over [minimum, maximum].
  std::vector<Kyb::Color> getColorBar(ColorMode_t mode, bool v602Mode, double minimum, double maximum,
                                      unsigned int count) const;

  QString getParameterString() const;
  void createFromParameterString(QString& text);
  void createFromV541ParameterString(QString& text);

  void save(Kyb::IO::OutStream* stream) const;
  void load(Kyb::IO::InStream* stream);
  std::ostream& writeToStream(std::ostream& out) const;
  std::istream& readFromStream(std::istream& in);

private:
  template <class Parser>
  void readParameters(QString& text);
  Kyb::Color getInterpolatedColor(double position) const;
  Kyb::Color getEqualBoundsColor(ColorMode_t mode, bool v602Mode, double minimum) const;
  void checkInterpolatable(const char* function) const;

  bool m_discrete = false;
  std::vector<LutEntry> m_entries;

  static std::vector<LUTInfo> _system_luts;
};

KYBLEGEND2_EXPORT std::ostream& operator<<(std::ostream& out, const LUT& lut);
KYBLEGEND2_EXPORT std::istream& operator>>(std::istream& in, LUT& lut);

} // namespace Kyb::Legend2
