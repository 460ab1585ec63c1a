#pragma once

#include "fig_global.h"
#include "fig_style.h"

#include "BaVec2d.h"
#include "BaVec3d.h"
#include "kyb_color.h"
#include "kyb_font.h"

#include <QString>
#include <iosfwd>

namespace Kyb
{
class Rect;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class Painter;
class Transformation;

// The three axes of a 3D coordinate system as coloured, named arrows over an
// image, projected through the image's transformation.
class KYBFIGURE2_EXPORT CoordinateSystem
{
public:
  static const QString PARAM_ORIGIN;
  static const QString PARAM_VISIBLE;
  static const QString PARAM_TEXT_VISIBLE;
  static const QString PARAM_LENGTH;
  static const QString PARAM_WIDTH;
  static const QString PARAM_FONT;

  CoordinateSystem();

  void setOrigin(const BaVec3d<double>& origin) { m_origin = origin; }
  const BaVec3d<double>& getOrigin() const { return m_origin; }
  void setVisible(bool visible) { m_visible = visible; }
  bool isVisible() const { return m_visible; }
  void setTextVisible(bool visible) { m_textVisible = visible; }
  bool getTextVisible() const { return m_textVisible; }
  void setLength(double length) { m_length = length; }
  double getLength() const { return m_length; }
  void setWidth(double width) { m_width = width; }
  double getWidth() const { return m_width; }
  void setFont(const Font& font) { m_font = font; }
  const Font& getFont() const { return m_font; }

  // Image point p lands on the page at imageOrigin + scale * p; arrows leaving
  // `visible` are cut at its border and lose head and name.
  void draw(Painter* painter, const BaVec2d<double>& imageOrigin, double scale, const Rect& visible,
            const Transformation* transformation, const Rotation& rotation) const;

  void save(IO::OutStream* stream) const;
  void load(IO::InStream* stream);
  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString& parameters, const QString& prefix);

  friend KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& out, const CoordinateSystem& system);
  friend KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& in, CoordinateSystem& system);

private:
  void loadBlock(IO::InStream* stream);
  void drawVector(Painter* painter, const BaVec2d<double>& a, BaVec2d<double> b, const QString& name, double scale,
                  const Rect& visible, const LineStyle& style, const Rotation& rotation) const;

  BaVec3d<double> m_origin{0.0, 0.0, 0.0};
  bool m_visible = false;
  bool m_textVisible = true;
  double m_length = 20.0;
  double m_width = 0.5;
  Font m_font;
};

} // namespace Fig2
} // namespace Kyb
