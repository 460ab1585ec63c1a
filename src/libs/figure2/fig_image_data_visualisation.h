#pragma once

#include "fig_global.h"
#include "fig_painter.h"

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
// Drawing options of image data objects: displayed components of point sets,
// vector length and heads, point ids, the line style of lines, markers and
// texts, and the point mask that selects points.
class KYBFIGURE2_EXPORT ImageDataVisualisation
{
public:
  enum Mode_t : std::uint32_t
  {
    MODE_X = 0,
    MODE_Y = 1,
    MODE_Z = 2,
    MODE_XY = 3,
    MODE_YZ = 4,
    MODE_XZ = 5,
    MODE_XYZ = 6
  };

  enum ArrowMode_t : std::uint32_t
  {
    ARROWS_NONE = 0,
    ARROWS_FIRST = 1,
    ARROWS_SECOND = 2,
    ARROWS_BOTH = 3
  };

  static const ImageDataVisualisation NONE;

  static const QString PARAM_IS_NULL;
  static const QString PARAM_MODE;
  static const QString PARAM_LINE_STYLE;
  static const QString PARAM_POINT_MARKER_SIZE;
  static const QString PARAM_VECTOR_SCALING;
  static const QString PARAM_VECTOR_LINE_WIDTH;
  static const QString PARAM_DRAW_ARROWS;
  static const QString PARAM_DRAW_COMBINED_VECTORS;
  static const QString PARAM_DRAW_HIDDEN_POINTS;
  static const QString PARAM_DRAW_POINT_IDS;
  static const QString PARAM_USE_FIXED_POINT_ID_COLOR;
  static const QString PARAM_POINT_ID_FONT;
  static const QString PARAM_POINT_ID_COLOR;
  static const QString PARAM_POINT_MASK;

  explicit ImageDataVisualisation(bool isNull);

  bool isNull() const { return m_null; }
  void setNull(bool isNull) { m_null = isNull; }
  Mode_t getMode() const { return m_mode; }
  void setMode(Mode_t mode) { m_mode = mode; }
  const LineStyle& getLineStyle() const { return m_lineStyle; }
  void setLineStyle(const LineStyle& style) { m_lineStyle = style; }
  double getPointMarkerSize() const { return m_pointMarkerSize; }
  void setPointMarkerSize(double size) { m_pointMarkerSize = size; }
  double getVectorScaling() const { return m_vectorScaling; }
  void setVectorScaling(double scaling);
  double getVectorLineWidth() const { return m_vectorLineWidth; }
  void setVectorLineWidth(double width);
  ArrowMode_t getDrawArrows() const { return m_arrows; }
  void setDrawArrows(ArrowMode_t arrows) { m_arrows = arrows; }
  bool getDrawCombinedVectors() const { return m_drawCombinedVectors; }
  void setDrawCombinedVectors(bool on) { m_drawCombinedVectors = on; }
  bool getDrawHiddenPoints() const { return m_drawHiddenPoints; }
  void setDrawHiddenPoints(bool on) { m_drawHiddenPoints = on; }
  bool getDrawPointIds() const { return m_drawPointIds; }
  void setDrawPointIds(bool on) { m_drawPointIds = on; }
  const Font& getPointIdFont() const { return m_pointIdFont; }
  void setPointIdFont(const Font& font) { m_pointIdFont = font; }
  bool getUseFixedPointIdColor() const { return m_useFixedPointIdColor; }
  void setUseFixedPointIdColor(bool on) { m_useFixedPointIdColor = on; }
  const Color& getPointIdColor() const { return m_pointIdColor; }
  void setPointIdColor(const Color& color) { m_pointIdColor = color; }
  int getMask() const { return m_pointMask; }
  void setMask(int mask) { m_pointMask = mask; }
  int getPointMask() const { return m_pointMask; }
  void setPointMask(int mask) { m_pointMask = mask; }

  // Null visualisations are equal whatever they hold; vector line width and
  // the hidden-points flag take no part.
  bool operator==(const ImageDataVisualisation& other) const;
  bool operator!=(const ImageDataVisualisation& other) const { return !(*this == other); }

  // Empty texts for codes outside the tables.
  static QString getModeName(std::uint32_t mode);
  static QString getParameterModeName(std::uint32_t mode);
  static QString getArrowModeName(std::uint32_t arrows);
  static ArrowMode_t getArrowModeByName(const QString& name);
  static std::vector<Mode_t> getAllModes();

  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString text, const QString& prefix);
  static bool parameterExists(const QString& text, const QString& prefix);

  void save(IO::OutStream* stream) const;
  void load(IO::InStream* stream);

  friend KYBFIGURE2_EXPORT std::ostream& operator<<(std::ostream& out, const ImageDataVisualisation& v);
  friend KYBFIGURE2_EXPORT std::istream& operator>>(std::istream& in, ImageDataVisualisation& v);

private:
  void loadBlock(IO::InStream* stream);

  bool m_null;
  Mode_t m_mode = MODE_XYZ;
  LineStyle m_lineStyle;
  double m_pointMarkerSize;
  double m_vectorScaling = 1.0;
  double m_vectorLineWidth = 1.0;
  ArrowMode_t m_arrows = ARROWS_BOTH;
  bool m_drawCombinedVectors = true;
  bool m_drawHiddenPoints = true;
  bool m_drawPointIds = false;
  bool m_useFixedPointIdColor = false;
  Font m_pointIdFont;
  Color m_pointIdColor;
  int m_pointMask;
};

} // namespace Fig2
} // namespace Kyb
