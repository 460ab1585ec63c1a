#pragma once

#include "fig_global.h"
#include "fig_style.h"

#include "BaVec2d.h"
#include "kyb_color.h"
#include "kyb_font.h"
#include "leg_unit_data.h"

#include <QString>

#include <iosfwd>
#include <vector>

namespace Kyb
{
class StageIdentifier;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class ChartData;
class Painter;

// One axis of a chart: placement, value range and its modes, ticks and labels.
// A value copied with its chart; the computed fields change only in update.
class KYBFIGURE2_EXPORT Axis
{
public:
  enum Type : std::uint32_t
  {
    HORIZONTAL_TOP = 0,
    HORIZONTAL_BOTTOM = 1,
    VERTICAL_LEFT = 2,
    VERTICAL_RIGHT = 3
  };
  enum RangeMode : std::uint32_t
  {
    RANGE_MANUAL = 0,
    RANGE_AUTO = 1,
    RANGE_OPTIMUM = 2
  };
  enum DigitsMode : std::uint32_t
  {
    DIGITS_MANUAL = 0,
    DIGITS_AUTO = 1,
    DIGITS_3D = 2
  };

  explicit Axis(Type type);

  void setType(Type type) { m_type = type; }
  Type getType() const { return m_type; }
  void setLength(double length) { m_length = length; }
  double getLength() const { return m_length; }
  void setRangeModeMin(RangeMode mode) { m_rangeModeMin = mode; }
  RangeMode getRangeModeMin() const { return m_rangeModeMin; }
  void setRangeModeMax(RangeMode mode) { m_rangeModeMax = mode; }
  RangeMode getRangeModeMax() const { return m_rangeModeMax; }
  void setVisible(bool visible) { m_visible = visible; }
  bool isVisible() const { return m_visible; }
  void setRange(const BaVec2d<double>& range) { m_range = range; }
  const BaVec2d<double>& getRange() const { return m_range; }
  void setLineStyle(const LineStyle& style) { m_lineStyle = style; }
  const LineStyle& getLineStyle() const { return m_lineStyle; }
  void setTickLength(double length) { m_tickLength = length; }
  double getTickLength() const { return m_tickLength; }
  void setTicks(int ticks) { m_ticks = ticks; }
  int getTicks() const { return m_ticks; }
  void setDigitsMode(DigitsMode mode) { m_digitsMode = mode; }
  DigitsMode getDigitsMode() const { return m_digitsMode; }
  void setDigits(int digits) { m_digits = digits; }
  int getDigits() const { return m_digits; }
  void setFont(const Kyb::Font& font) { m_font = font; }
  const Kyb::Font& getFont() const { return m_font; }
  void setFontColor(const Kyb::Color& color) { m_fontColor = color; }
  const Kyb::Color& getFontColor() const { return m_fontColor; }
  void setUnit(const Kyb::UnitData& unit) { m_unit = unit; }
  const Kyb::UnitData& getUnit() const { return m_unit; }

  const BaVec2d<double>& getMinimumSize() const { return m_minimumSize; }
  const BaVec2d<double>& getVisibleRange() const { return m_visibleRange; }
  const Kyb::UnitData& getVisibleUnit() const { return m_visibleUnit; }
  const std::vector<double>& getTickPositions() const { return m_tickPositions; }
  double getMargin() const { return m_margin; }
  BaVec2d<double> getSize() const;
  unsigned int getEstimatedObjectSize() const;

  // Takes the unit of the chart data's values on this axis.
  void computeDynamicData(const Kyb::StageIdentifier& stage, const ChartData* data);
  // The unit the labels are shown in.
  Kyb::UnitData computeUnitData() const;
  void update(double minimumWidthLeft, double minimumWidthRight, int callerDigits);
  // Ticks and labels from the top-left corner of the axis area.
  void draw(Painter& painter, const BaVec2d<double>& origin, const Rotation& rotation) const;

  static QString getTypeName(Type type);
  static QString getRangeModeName(RangeMode mode);
  static RangeMode getRangeModeFromName(const QString& name);
  static QString getDigitsModeName(DigitsMode mode);
  static DigitsMode getDigitsModeFromName(const QString& name);

  void save(Kyb::IO::OutStream& stream) const;
  void load(Kyb::IO::InStream& stream);
  void saveToStream(std::ostream& stream) const;
  void loadFromStream(std::istream& stream);
  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString& text, const QString& prefix);

  static constexpr double SPACING = 0.1;

  static const char* const PARAM_TYPE;
  static const char* const PARAM_LENGTH;
  static const char* const PARAM_RANGE_MODE_MIN;
  static const char* const PARAM_RANGE_MODE_MAX;
  static const char* const PARAM_VISIBLE;
  static const char* const PARAM_RANGE;
  static const char* const PARAM_LINE_STYLE;
  static const char* const PARAM_TICK_LENGTH;
  static const char* const PARAM_TICKS;
  static const char* const PARAM_DIGITS;
  static const char* const PARAM_DIGITS_MODE;
  static const char* const PARAM_FONT;
  static const char* const PARAM_FONT_COLOR;
  static const char* const PARAM_UNIT;

private:
  bool isHorizontal() const { return m_type == HORIZONTAL_TOP || m_type == HORIZONTAL_BOTTOM; }
  bool isVertical() const { return m_type == VERTICAL_LEFT || m_type == VERTICAL_RIGHT; }
  static double convertUnit(const Kyb::UnitData& unit, double value);
  int computeDigits(int callerDigits) const;
  void updateHorizontal(int callerDigits);
  void updateVertical(double minimumWidthLeft, double minimumWidthRight, int callerDigits);
  void drawHorizontal(Painter& painter, const BaVec2d<double>& origin, const Rotation& rotation) const;
  void drawVertical(Painter& painter, const BaVec2d<double>& origin, const Rotation& rotation) const;
  // Returns the block version.
  std::uint32_t readBlock(Kyb::IO::InStream& stream);

  Type m_type;
  double m_length = 0.0;
  RangeMode m_rangeModeMin = RANGE_AUTO;
  RangeMode m_rangeModeMax = RANGE_AUTO;
  bool m_visible = true;
  BaVec2d<double> m_range{0.0, 0.0};
  LineStyle m_lineStyle;
  double m_tickLength = 3.0;
  int m_ticks = 10;
  DigitsMode m_digitsMode = DIGITS_MANUAL;
  int m_digits = 2;
  Kyb::Font m_font;
  Kyb::Color m_fontColor{0, 0, 0};
  BaVec2d<double> m_minimumSize{0.0, 0.0};
  BaVec2d<double> m_visibleRange{0.0, 0.0};
  Kyb::UnitData m_visibleUnit;
  std::vector<QString> m_texts;
  std::vector<bool> m_drawTexts;
  std::vector<double> m_tickPositions;
  double m_margin = 0.0;
  Kyb::UnitData m_unit;
  Kyb::UnitData m_dataUnit;
};

KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& stream, const Axis& axis);
KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& stream, Axis& axis);

} // namespace Fig2
} // namespace Kyb
