#pragma once

#include "BaVec2d.h"
#include "fig_global.h"
#include "fig_style.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace Kyb
{
class Image;
class ImageColor;
class Polygon2d;
class Rect;

namespace Fig2
{
class ChartParameters;
// The drawing interface through which every figure element draws itself.
// Implementations (screen, print, export) supply the primitives; the base
// builds the composite shapes on them. Coordinates are figure coordinates.
class KYBFIGURE2_EXPORT Painter
{
public:
  enum Mode_t : int
  {
    MODE_PRINT = 0,
    MODE_SCREEN = 1
  };

  // An outline in the unit square around (0, 0): point k is the start plus
  // the sum of steps 1 to k.
  struct SymbolData
  {
    int count;
    double start[2];
    double steps[16][2];
  };

  static const SymbolData symbol_circle;
  static const SymbolData symbol_box;
  static const SymbolData symbol_pyramid;
  static const SymbolData symbol_cheque;
  static const SymbolData symbol_star;
  static const SymbolData symbol_hexagon;
  static const SymbolData symbol_triangle;
  static const SymbolData symbol_cross;
  static const SymbolData symbol_border;
  static const SymbolData symbol_house;
  static const SymbolData symbol_corners;
  static const SymbolData symbol_none;
  static const SymbolData symbol_marker;
  static const SymbolData symbol_spot;

  Painter() = default;
  Painter(const Painter&) = default;
  Painter& operator=(const Painter&) = default;
  virtual ~Painter();

  virtual void drawLine(const Kyb::BaVec2d<double>& from, const Kyb::BaVec2d<double>& to, const LineStyle& line,
                        const Rotation& rotation) = 0;
  virtual void drawPolygon(const Kyb::Polygon2d& polygon, const LineStyle& line, const FillStyle& fill,
                           const Rotation& rotation, bool closed) = 0;
  virtual void drawEllipse(const Kyb::BaVec2d<double>& centre, const Kyb::BaVec2d<double>& radii, double angle,
                           const LineStyle& line, const FillStyle& fill, const Rotation& rotation) = 0;
  virtual void drawArc(const Kyb::BaVec2d<double>& centre, const Kyb::BaVec2d<double>& radii, double angle,
                       double startAngle, double spanAngle, const LineStyle& line, const FillStyle& fill,
                       const Rotation& rotation) = 0;
  virtual void drawText(const Kyb::BaVec2d<double>& position, const Kyb::Font& font, const QString& text,
                        const Kyb::Color& color, const Rotation& rotation) = 0;
  virtual void drawRichText(const Kyb::BaVec2d<double>& position, const QString& text, const Kyb::Font& font,
                            double width, const Rotation& rotation, int cacheId) = 0;
  virtual void drawImage(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size, const Kyb::Image* image,
                         const Kyb::ImageColor* overlay, const Kyb::BaVec2d<double>& innerOrigin, double scaling,
                         const QString& cacheId, const ImageConversion& conversion, const Rotation& rotation) = 0;
  virtual void drawColors(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size, bool horizontal,
                          const std::vector<Kyb::Color>& colors, const Rotation& rotation) = 0;
  virtual bool getVisibleArea(Kyb::Polygon2d* area) = 0;
  virtual void setClipping(const Kyb::Polygon2d& polygon) = 0;
  // Clips to the rectangle's corners p0 (x, y), p1 (x + w, y), p2 (x + w, y + h), p3 (x, y + h), turned.
  virtual void setClipping(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size,
                           const Rotation& rotation);
  virtual void resetClipping() = 0;
  virtual void setSnapshotMode(bool snapshotMode) = 0;
  virtual void setWorldMatrix(const Kyb::BaVec2d<double>& offset, double scaling, const Rotation& rotation) = 0;
  virtual void resetWorldMatrix() = 0;
  virtual void drawSymbol(const Kyb::BaVec2d<double>& position, const Symbol& symbol, const LineStyle& line,
                          const FillStyle& fill, const Rotation& rotation);

  void drawRect(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size, const LineStyle& line,
                const FillStyle& fill, const Rotation& rotation);
  // A filled triangle pointing towards negative y before turning.
  // A small sample of a chart data set's look inside the box, for legends.
  virtual void drawVisualisation(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size,
                                 const ChartParameters& parameters, const Rotation& rotation);
  void drawArrowHead(const Kyb::BaVec2d<double>& tip, double length, double opening, const Rotation& rotation,
                     const Kyb::Color& color);

  void setMode(Mode_t mode) { m_mode = mode; }
  Mode_t getMode() const { return m_mode; }

  void pushCacheId(const QString& id) { m_cacheIds.append(id); }
  void popCacheId();
  QString getStackedCacheId() const { return m_cacheIds.join(QLatin1Char('_')); }

protected:
  static const SymbolData* getSymbolData(const Symbol& symbol);

private:
  Mode_t m_mode = MODE_SCREEN;
  QStringList m_cacheIds;
};

} // namespace Fig2
} // namespace Kyb
