#pragma once

#include "kyb_global.h"

#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <iosfwd>

namespace Kyb
{
// A toolkit-independent font description with a compact, versioned text
// form, the parameter string "3-size-mask-style-family".
class KYB_EXPORT Font
{
public:
  // Style bits: the weight and slant part (mask 31) and the effects (mask 96).
  static constexpr std::uint32_t NORMAL = 0;
  static constexpr std::uint32_t ITALIC = 1;
  static constexpr std::uint32_t BOLD = 2;
  static constexpr std::uint32_t LIGHT = 4;
  static constexpr std::uint32_t DEMI_BOLD = 8;
  static constexpr std::uint32_t BLACK = 16;
  static constexpr std::uint32_t UNDERLINE = 32;
  static constexpr std::uint32_t STRIKEOUT = 64;

  static constexpr QLatin1String DEFAULT_FONT_SANS{"Verdana"};
  static constexpr QLatin1String DEFAULT_FONT_SERIF{"Times New Roman"};
  static constexpr QLatin1String DEFAULT_FONT_FIXED{"Courier New"};

  // Key names of a font's parameters in scripts and configuration.
  static constexpr QLatin1String PARAM_FAMILY{"family"};
  static constexpr QLatin1String PARAM_SIZE{"size"};
  static constexpr QLatin1String PARAM_STYLE{"style"};
  static constexpr QLatin1String PARAM_UNDERLINE{"underline"};
  static constexpr QLatin1String PARAM_STRIKEOUT{"strikeout"};
  static constexpr QLatin1String PARAM_STYLE_NORMAL{"normal"};
  static constexpr QLatin1String PARAM_STYLE_ITALIC{"italic"};
  static constexpr QLatin1String PARAM_STYLE_BOLD{"bold"};
  static constexpr QLatin1String PARAM_STYLE_LIGHT{"light"};
  static constexpr QLatin1String PARAM_STYLE_DEMI_BOLD{"demi_bold"};
  static constexpr QLatin1String PARAM_STYLE_BLACK{"black"};

  explicit Font(const QString& family = DEFAULT_FONT_SANS, double size = 12.0, std::uint32_t style = NORMAL);
  Font(const Font& other) = default;
  Font& operator=(const Font& other) = default;
  ~Font();

  const QString& getFamily() const { return m_family; }
  double getSize() const { return m_size; }
  std::uint32_t getStyle() const { return m_style; }
  void setFamily(const QString& family) { m_family = family; }
  void setSize(double size) { m_size = size; }
  void setStyle(std::uint32_t style) { m_style = style; }

  bool getUnderline() const { return (m_style & UNDERLINE) != 0; }
  bool getStrikeout() const { return (m_style & STRIKEOUT) != 0; }
  void setUnderline(bool on) { setStyleBit(UNDERLINE, on); }
  void setStrikeout(bool on) { setStyleBit(STRIKEOUT, on); }

  static std::uint32_t getStyleMask() { return 31; }
  static std::uint32_t getEffectsMask() { return 96; }

  // Sizes compare with a relative tolerance of 1e-12.
  bool operator==(const Font& other) const;
  bool operator!=(const Font& other) const { return !(*this == other); }

  // The font of labels in views; callers may change it through the reference.
  static Font& getSystemLabelFont();
  static void setSystemLabelFont(const Font& font);

  // Always version 3. A string without family or size leaves them to the
  // reader; the mask names the style bits the string sets.
  static QString createParameterString(bool withFamily, const QString& family, bool withSize, double size,
                                       std::uint32_t mask, std::uint32_t style);
  QString getParameterString() const;
  // Reads versions 1 to 3; fields the text does not give keep their values.
  // False, with nothing changed, for a text of another version.
  bool createFromParameterString(const QString& text);

private:
  void setStyleBit(std::uint32_t bit, bool on) { m_style = on ? (m_style | bit) : (m_style & ~bit); }

  QString m_family;
  double m_size;
  std::uint32_t m_style;
};

// One whitespace-free word holding the parameter string.
KYB_EXPORT std::ostream& operator<<(std::ostream& out, const Font& font);
KYB_EXPORT std::istream& operator>>(std::istream& in, Font& font);

} // namespace Kyb
