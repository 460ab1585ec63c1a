#pragma once

#include "leg_global.h"
#include "leg_types.h"

#include "kyb_color.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <vector>

namespace Kyb::IO
{
class InStream;
class OutStream;
} // namespace Kyb::IO

namespace Kyb::Legend2
{
enum TolerancePassType_t : std::uint32_t
{
  TOL_POS_PASS = 0,
  TOL_POS_WARN = 1,
  TOL_POS_FAILED = 2,
  TOL_POS_EXTREMA = 3,
  TOL_UNUSED = 4,
  TOL_NO_VALUE = 5,
  TOL_NEG_PASS = 6,
  TOL_NEG_WARN = 7,
  TOL_NEG_FAILED = 8,
  TOL_NEG_EXTREMA = 9
};

// The two tolerance limits of a value, in either order, and whether they apply.
class KYBLEGEND2_EXPORT ToleranceData
{
public:
  ToleranceData() = default;
  ToleranceData(double first, double second, bool inUse) : m_first(first), m_second(second), m_in_use(inUse) {}

  double getFirstLimit() const { return m_first; }
  double getSecondLimit() const { return m_second; }
  bool isInUse() const { return m_in_use; }

  // In-use flags equal and each limit within one unit in the last place.
  bool operator==(const ToleranceData& other) const;
  bool operator!=(const ToleranceData& other) const { return !(*this == other); }

  void saveStream(Kyb::IO::OutStream* stream) const;
  void loadStream(Kyb::IO::InStream* stream);
  std::ostream& save(std::ostream& out) const;
  std::istream& load(std::istream& in);

private:
  double m_first = 0.0;
  double m_second = 0.0;
  bool m_in_use = false;
};

// How a tolerance legend shows its classes: colour, texts and levels.
class KYBLEGEND2_EXPORT ToleranceParams
{
public:
  struct PassTypeEntry
  {
    Kyb::Color color{0, 0, 0};
    bool valid = true;
    Kyb::Color label_color{0, 0, 0};
    QString text;
    QString label_text;

    bool operator==(const PassTypeEntry& other) const = default;
  };

  static constexpr const char* PARAM_TEMPLATE_NAME = "tolerance_template_name";
  static constexpr const char* PARAM_TITLE = "tolerance_title";
  static constexpr const char* PARAM_LINK_NEGATIVE = "link_negative";
  static constexpr const char* PARAM_LINK_COLORS = "link_colors";
  static constexpr const char* PARAM_LINK_STRINGS = "link_strings";
  static constexpr const char* PARAM_WARNING_LEVEL = "warning_level";
  static constexpr const char* PARAM_EXTREMA_LEVEL = "extrema_level";
  static constexpr const char* PARAM_USE_WARNING = "use_warning";
  static constexpr const char* PARAM_USE_EXTREMA = "use_extrema";
  static constexpr const char* PARAM_TOLERANCE_TYPES = "tolerance_types";
  static constexpr const char* PARAM_TOLERANCE_COLORS = "tolerance_colors";
  static constexpr const char* PARAM_TOLERANCE_COLORS_VALID = "tolerance_colors_valid";
  static constexpr const char* PARAM_TOLERANCE_STRINGS = "tolerance_strings";
  static constexpr const char* PARAM_TOLERANCE_LABEL_COLORS = "tolerance_label_colors";
  static constexpr const char* PARAM_TOLERANCE_LABEL_STRINGS = "tolerance_label_strings";

  ToleranceParams();
  explicit ToleranceParams(const QString& title);

  static std::vector<TolerancePassType_t> getAllTolerancePassTypes();
  static QString getTolerancePassToken(TolerancePassType_t type);
  static QString getTolerancePassName(TolerancePassType_t type);
  static bool isNegativePassType(TolerancePassType_t type) { return type >= TOL_NEG_PASS && type <= TOL_NEG_EXTREMA; }
  static TolerancePassType_t getPositivePassType(TolerancePassType_t type)
  {
    return isNegativePassType(type) ? TolerancePassType_t(type - TOL_NEG_PASS) : type;
  }

  const QString& getTemplateName() const { return m_template_name; }
  void setTemplateName(const QString& name) { m_template_name = name; }
  const QString& getTitle() const { return m_title; }
  void setTitle(const QString& title) { m_title = title; }
  bool areNegativeLinked() const { return m_negative_linked; }
  void setNegativeLinked(bool linked) { m_negative_linked = linked; }
  bool areColorsLinked() const { return m_colors_linked; }
  void setColorsLinked(bool linked) { m_colors_linked = linked; }
  bool areTextsLinked() const { return m_texts_linked; }
  void setTextsLinked(bool linked) { m_texts_linked = linked; }
  bool isWarningLevelUsed() const { return m_warning_level_used; }
  void setWarningLevelUsed(bool used) { m_warning_level_used = used; }
  bool isExtremaLevelUsed() const { return m_extrema_level_used; }
  void setExtremaLevelUsed(bool used) { m_extrema_level_used = used; }
  double getWarningLevel() const { return m_warning_level; }
  void setWarningLevel(double level);
  double getExtremaLevel() const { return m_extrema_level; }
  void setExtremaLevel(double level);

  Kyb::Color getColor(TolerancePassType_t type) const { return entry(type).color; }
  bool isColorValid(TolerancePassType_t type) const { return entry(type).valid; }
  const QString& getText(TolerancePassType_t type) const { return entry(type).text; }
  Kyb::Color getLabelColor(TolerancePassType_t type) const { return entry(type).label_color; }
  const QString& getLabelText(TolerancePassType_t type) const { return entry(type).label_text; }
  void setColor(TolerancePassType_t type, Kyb::Color color, bool valid);
  void setText(TolerancePassType_t type, const QString& text) { m_entries[type].text = text; }
  void setLabelColor(TolerancePassType_t type, Kyb::Color color) { m_entries[type].label_color = color; }
  void setLabelText(TolerancePassType_t type, const QString& text) { m_entries[type].label_text = text; }

  // The class of a value; *ratio (when given) becomes the deviation in half
  // tolerance widths, or the largest double when it has none.
  TolerancePassType_t testTolerance(const ToleranceData& data, double value, double* ratio) const;
  // The class alone, inline for the lookups per value. The order of the
  // comparisons keeps NaN on the negative side and boundaries in the inner class.
  TolerancePassType_t classify(const ToleranceData& data, double value) const
  {
    if (!data.isInUse())
      return TOL_UNUSED;
    if (value == UNCOMPUTED_VALUE)
      return TOL_NO_VALUE;
    const double mid = (data.getFirstLimit() + data.getSecondLimit()) * 0.5;
    const double half = std::fabs(data.getFirstLimit() - data.getSecondLimit()) * 0.5;
    const double dev = value - mid;
    const bool positive = dev >= 0;
    const double magnitude = positive ? dev : -dev;
    constexpr double epsilon = 1e-12;
    // Outermost class first, so that the innermost matching class wins.
    TolerancePassType_t type = m_extrema_level_used ? TOL_POS_EXTREMA : TOL_POS_FAILED;
    type = magnitude <= m_extrema_level * half + epsilon ? TOL_POS_FAILED : type;
    type = magnitude <= half + epsilon ? (m_warning_level_used ? TOL_POS_WARN : TOL_POS_PASS) : type;
    type = magnitude <= m_warning_level * half + epsilon ? TOL_POS_PASS : type;
    return positive ? type : TolerancePassType_t(type + TOL_NEG_PASS);
  }
  std::vector<TolerancePassType_t> getPassTypesForDrawing() const;
  std::vector<QString> getStringsForDrawing() const;

  bool operator==(const ToleranceParams& other) const;
  bool operator!=(const ToleranceParams& other) const { return !(*this == other); }
  bool isEquivalent(const ToleranceParams& other) const;
  unsigned int getEstimatedMemorySize() const { return 33 + 21 * unsigned(m_entries.size()); }

  QString getParameterString() const;
  void createFromParameterString(QString& text);
  void save(Kyb::IO::OutStream* stream) const;
  void load(Kyb::IO::InStream* stream);
  std::ostream& writeToStream(std::ostream& out) const;
  std::istream& readFromStream(std::istream& in);

private:
  static TolerancePassType_t getTolerancePassType(const QString& token);
  const PassTypeEntry& entry(TolerancePassType_t type) const;
  bool hasSameSettings(const ToleranceParams& other) const;
  void setOldDefaults();
  void applyOldColor(TolerancePassType_t type, Kyb::Color color);
  void applyOldText(TolerancePassType_t type, const QString& text);
  void readCurrentParameters(QString& text);
  void readOldParameters(QString& text);

  std::map<TolerancePassType_t, PassTypeEntry> m_entries;
  QString m_template_name;
  QString m_title;
  bool m_negative_linked = true;
  bool m_colors_linked = true;
  bool m_texts_linked = true;
  double m_warning_level = 0.75;
  double m_extrema_level = 1.5;
  bool m_warning_level_used = true;
  bool m_extrema_level_used = true;
};

KYBLEGEND2_EXPORT std::ostream& operator<<(std::ostream& out, const ToleranceParams& params);
KYBLEGEND2_EXPORT std::istream& operator>>(std::istream& in, ToleranceParams& params);
KYBLEGEND2_EXPORT std::ostream& operator<<(std::ostream& out, const ToleranceData& data);
KYBLEGEND2_EXPORT std::istream& operator>>(std::istream& in, ToleranceData& data);

} // namespace Kyb::Legend2
