#pragma once

#include "BaVec2d.h"
#include "fig_global.h"
#include "kyb_color.h"
#include "kyb_font.h"

#include <QString>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace Kyb
{
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class Element;

// How a line is stroked.
class KYBFIGURE2_EXPORT LineStyle
{
public:
  enum Style : std::uint32_t
  {
    NONE = 0,
    FULL = 1,
    DOTTED = 2,
    DASHED = 3,
    DASH_DOTTED = 4
  };
  enum CapStyle : std::uint32_t
  {
    ROUND = 0,
    SHARP = 1
  };

  static const LineStyle null;
  static const char* const PARAM_WIDTH;
  static const char* const PARAM_COLOR;
  static const char* const PARAM_STYLE;
  static const char* const PARAM_CAP_STYLE;

  LineStyle() = default;
  LineStyle(double width, Style style, const Kyb::Color& color) : m_width(width), m_style(style), m_color(color) {}

  double getWidth() const { return m_width; }
  void setWidth(double width) { m_width = width; }
  Style getStyle() const { return m_style; }
  void setStyle(Style style) { m_style = style; }
  const Kyb::Color& getColor() const { return m_color; }
  void setColor(const Kyb::Color& color) { m_color = color; }
  CapStyle getCapStyle() const { return m_capStyle; }
  void setCapStyle(CapStyle capStyle) { m_capStyle = capStyle; }

  bool operator==(const LineStyle& other) const;
  bool operator!=(const LineStyle& other) const { return !(*this == other); }

  static QString getStyleParameterName(Style style);
  static QString getStyleName(Style style);
  static QString getCapStyleParameterName(CapStyle capStyle);
  static std::vector<Style> getAllStyles();

  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString& parameters, const QString& prefix);
  void createFromV541ParameterString(QString& parameters, const QString& prefix);
  static bool parameterExists(const QString& parameters, const QString& prefix);

  void save(Kyb::IO::OutStream& stream) const;
  void load(Kyb::IO::InStream& stream);

private:
  double m_width = 1.0;
  Style m_style = FULL;
  Kyb::Color m_color{0, 0, 0};
  CapStyle m_capStyle = SHARP;
};

// Whether and in which colour an area is filled.
class KYBFIGURE2_EXPORT FillStyle
{
public:
  static const FillStyle null;
  static const char* const PARAM_FILLED;
  static const char* const PARAM_COLOR;

  FillStyle() = default;
  explicit FillStyle(const Kyb::Color& color) : m_filled(true), m_color(color) {}

  bool getFilled() const { return m_filled; }
  void setFilled(bool filled) { m_filled = filled; }
  const Kyb::Color& getColor() const { return m_color; }
  void setColor(const Kyb::Color& color) { m_color = color; }

  bool operator==(const FillStyle& other) const = default;

  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString& parameters, const QString& prefix);
  void createFromV541ParameterString(QString& parameters, const QString& prefix);

  void save(Kyb::IO::OutStream& stream) const;
  void load(Kyb::IO::InStream& stream);

private:
  bool m_filled = false;
  Kyb::Color m_color{0, 0, 0};
};

// A point marker with an optional value text.
class KYBFIGURE2_EXPORT Symbol
{
public:
  enum Type : std::uint32_t
  {
    CIRCLE = 0,
    BOX = 1,
    PYRAMID = 2,
    CHEQUE = 3,
    STAR = 4,
    HEXAGON = 5,
    TRIANGLE = 6,
    CROSS = 7,
    BORDER = 8,
    HOUSE = 9,
    CORNERS = 10,
    NONE = 11,
    MARKER = 12,
    SPOT = 13
  };

  static const Symbol null;
  static const char* const PARAM_TYPE;
  static const char* const PARAM_SIZE;
  static const char* const PARAM_COLOR;
  static const char* const PARAM_SHOW_VALUE;
  static const char* const PARAM_DIGITS;
  static const char* const PARAM_FONT;
  static const char* const PARAM_SPACING;

  Symbol() = default;
  Symbol(Type type, double size, bool showValue) : m_type(type), m_size(size), m_showValue(showValue) {}

  Type getType() const { return m_type; }
  void setType(Type type) { m_type = type; }
  double getSize() const { return m_size; }
  void setSize(double size) { m_size = size; }
  const Kyb::Color& getColor() const { return m_color; }
  void setColor(const Kyb::Color& color) { m_color = color; }
  bool getShowValue() const { return m_showValue; }
  void setShowValue(bool showValue) { m_showValue = showValue; }
  std::uint32_t getDigits() const { return m_digits; }
  void setDigits(std::uint32_t digits) { m_digits = digits; }
  const Kyb::Font& getFont() const { return m_font; }
  void setFont(const Kyb::Font& font) { m_font = font; }
  std::uint32_t getSpacing() const { return m_spacing; }
  void setSpacing(std::uint32_t spacing) { m_spacing = spacing; }

  bool operator==(const Symbol& other) const;
  bool operator!=(const Symbol& other) const { return !(*this == other); }

  static QString getTypeId(Type type);
  static Type getTypeFromId(const QString& id);
  static QString getSymbolName(Type type);
  static std::vector<Type> getAllSymbols();

  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString& parameters, const QString& prefix);

  void save(Kyb::IO::OutStream& stream) const;
  void load(Kyb::IO::InStream& stream);

private:
  Type m_type = CIRCLE;
  double m_size = 0.0;
  Kyb::Color m_color{0, 0, 0};
  bool m_showValue = false;
  std::uint32_t m_digits = 2;
  Kyb::Font m_font;
  std::uint32_t m_spacing = 0;
};

// How the grey values of a displayed image are mapped.
class KYBFIGURE2_EXPORT ImageConversion
{
public:
  enum Type : std::uint32_t
  {
    NORMAL = 0,
    LIGHTEN = 1,
    OVEREXPOSED = 2,
    RANGE = 3,
    EQUALIZE = 4,
    PSEUDO = 5
  };

  static const ImageConversion null;
  static const char* const PARAM_TYPE;
  static const char* const PARAM_MIN;
  static const char* const PARAM_MAX;

  ImageConversion() = default;
  ImageConversion(Type type, int min, int max) : m_type(type), m_min(min), m_max(max) {}

  Type getType() const { return m_type; }
  void setType(Type type) { m_type = type; }
  int getMin() const { return m_min; }
  void setMin(int min) { m_min = min; }
  int getMax() const { return m_max; }
  void setMax(int max) { m_max = max; }

  bool operator==(const ImageConversion& other) const = default;
  bool operator<(const ImageConversion& other) const;

  static const std::vector<QString>& getTypeNames();

  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString& parameters, const QString& prefix);

  void save(Kyb::IO::OutStream& stream) const;
  void load(Kyb::IO::InStream& stream);

private:
  Type m_type = NORMAL;
  int m_min = 0;
  int m_max = 255;
};

// A rotation about a base point in the figure's sense: (x, y) turns to
// (cos a x + sin a y, -sin a x + cos a y).
class KYBFIGURE2_EXPORT Rotation
{
public:
  static const Rotation null;

  Rotation() = default;
  Rotation(const Kyb::BaVec2d<double>& base, double angle) : m_base(base), m_angle(angle) {}
  // The rotation of an element: its origin and, when it has one, its angle.
  explicit Rotation(const Element* element);

  const Kyb::BaVec2d<double>& getBase() const { return m_base; }
  void setBase(const Kyb::BaVec2d<double>& base) { m_base = base; }
  double getAngle() const { return m_angle; }
  void setAngle(double angle) { m_angle = angle; }

  Kyb::BaVec2d<double> applyTo(const Kyb::BaVec2d<double>& point) const;
  Kyb::BaVec2d<double> removeFrom(const Kyb::BaVec2d<double>& point) const;

  void save(Kyb::IO::OutStream& stream) const;
  void load(Kyb::IO::InStream& stream);

private:
  Kyb::BaVec2d<double> m_base;
  double m_angle = 0.0;
};

// An angle counts as zero up to this magnitude everywhere in the figure model.
inline constexpr double ZERO_ANGLE = 1e-50;

KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& out, const LineStyle& style);
KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& in, LineStyle& style);
KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& out, const FillStyle& style);
KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& in, FillStyle& style);
KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& out, const Symbol& symbol);
KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& in, Symbol& symbol);
KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& out, const ImageConversion& conversion);
KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& in, ImageConversion& conversion);

} // namespace Fig2
} // namespace Kyb
