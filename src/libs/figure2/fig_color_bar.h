#pragma once

#include "fig_global.h"
#include "fig_style.h"

#include "BaVec2d.h"
#include "kyb_color.h"

#include <QString>

#include <iosfwd>

namespace Kyb
{
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class Painter;

// The small bar beside a label's text that shows a value against a symmetric
// range: filled from a centre line towards the plus or the minus end.
class KYBFIGURE2_EXPORT ColorBar
{
public:
  enum Side_t : std::uint32_t
  {
    LEFT = 0,
    RIGHT = 1,
    TOP = 2,
    BOTTOM = 3
  };

  ColorBar();

  void setRange(const BaVec2d<double>& range) { m_range = range; }
  const BaVec2d<double>& getRange() const { return m_range; }
  void setValue(double value, bool valid);
  double getValue() const { return m_value; }
  bool isValueValid() const { return m_valueValid; }
  void setColor(const Kyb::Color& color) { m_color = color; }
  const Kyb::Color& getColor() const { return m_color; }
  void setWidth(double width) { m_width = width; }
  double getWidth() const { return m_width; }
  void setUseVariableLength(bool use) { m_useVariableLength = use; }
  bool getUseVariableLength() const { return m_useVariableLength; }
  void setMinimumLength(double length) { m_minimumLength = length; }
  double getMinimumLength() const { return m_minimumLength; }
  void setSide(Side_t side) { m_side = side; }
  Side_t getSide() const { return m_side; }
  void setBackground(const FillStyle& background) { m_background = background; }
  const FillStyle& getBackground() const { return m_background; }
  void setBorder(const LineStyle& border) { m_border = border; }
  const LineStyle& getBorder() const { return m_border; }

  // The smallest rectangle a label reserves for the bar.
  BaVec2d<double> computeMinimumSize() const;
  void draw(Painter& painter, const BaVec2d<double>& origin, const BaVec2d<double>& size,
            const Rotation& rotation) const;

  void save(Kyb::IO::OutStream& stream) const;
  void load(Kyb::IO::InStream& stream);
  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString& text, const QString& prefix);

  static const char* const PARAM_RANGE;
  static const char* const PARAM_VALUE;
  static const char* const PARAM_VALUE_VALID;
  static const char* const PARAM_COLOR;
  static const char* const PARAM_WIDTH;
  static const char* const PARAM_VARIABLE_LENGTH;
  static const char* const PARAM_MINIMUM_LENGTH;
  static const char* const PARAM_SIDE;
  static const char* const PARAM_BORDER;
  static const char* const PARAM_BACKGROUND;

private:
  friend KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& stream, const ColorBar& bar);
  friend KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& stream, ColorBar& bar);

  enum SymbolKind
  {
    PLUS = 0,
    MINUS = 1
  };
  void drawSymbol(Painter& painter, const BaVec2d<double>& centre, double halfSize, SymbolKind symbol,
                  const Rotation& rotation) const;
  // Vertical bars for the sides left and right, horizontal ones for top and bottom.
  void drawBar(Painter& painter, const BaVec2d<double>& origin, const BaVec2d<double>& size, bool vertical,
               const Rotation& rotation) const;
  // The signed length of the value part, limited to half the bar; 0 without a range.
  double valueLength(double length) const;
  double barLength(double available) const;
  void readBlock(Kyb::IO::InStream& stream);

  BaVec2d<double> m_range{0.0, 0.0};
  double m_value = 0.0;
  bool m_valueValid = false;
  Kyb::Color m_color{0, 0, 0};
  double m_width = 0.0;
  bool m_useVariableLength = true;
  double m_minimumLength = 0.0;
  Side_t m_side = RIGHT;
  LineStyle m_border;
  FillStyle m_background;
};

KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& stream, const ColorBar& bar);
KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& stream, ColorBar& bar);

} // namespace Fig2
} // namespace Kyb
