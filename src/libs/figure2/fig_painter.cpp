#include "fig_painter.h"

#include "Polygon2d.h"
#include "kyb_error.h"

#include <cmath>

namespace Kyb::Fig2
{
// clang-format off
const Painter::SymbolData Painter::symbol_circle = {16, {0, -0.5}, {{0.19, 0.04}, {0.16, 0.11}, {0.11, 0.16}, {0.04, 0.19},
  {-0.04, 0.19}, {-0.11, 0.16}, {-0.16, 0.11}, {-0.19, 0.04}, {-0.19, -0.04}, {-0.16, -0.11}, {-0.11, -0.16},
  {-0.04, -0.19}, {0.04, -0.19}, {0.11, -0.16}, {0.16, -0.11}, {0.19, -0.04}}};
const Painter::SymbolData Painter::symbol_box = {4, {-0.5, -0.5}, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
const Painter::SymbolData Painter::symbol_pyramid = {3, {0, -0.5}, {{0.5, 1}, {-1, 0}, {0.5, -1}}};
const Painter::SymbolData Painter::symbol_cheque = {4, {0, -0.5}, {{0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}, {0.5, -0.5}}};
const Painter::SymbolData Painter::symbol_star = {10, {0, -0.5}, {{0.15, 0.33}, {0.36, 0.04}, {-0.26, 0.26},
  {0.08, 0.35}, {-0.33, -0.19}, {-0.33, 0.19}, {0.08, -0.35}, {-0.26, -0.26}, {0.36, -0.04}, {0.15, -0.33}}};
const Painter::SymbolData Painter::symbol_hexagon = {6, {0, -0.5}, {{0.5, 0.25}, {0, 0.5}, {-0.5, 0.25},
  {-0.5, -0.25}, {0, -0.5}, {0.5, -0.25}}};
const Painter::SymbolData Painter::symbol_triangle = {3, {-0.5, -0.5}, {{1, 0}, {-0.5, 1}, {-0.5, -1}}};
const Painter::SymbolData Painter::symbol_cross = {8, {0, -0.25}, {{0.5, -0.25}, {-0.25, 0.5}, {0.25, 0.5},
  {-0.5, -0.25}, {-0.5, 0.25}, {0.25, -0.5}, {-0.25, -0.5}, {0.5, 0.25}}};
const Painter::SymbolData Painter::symbol_border = {10, {-0.5, -0.5}, {{1, 0}, {0, 1}, {-1, 0}, {0, -1},
  {0.25, 0.25}, {0, 0.5}, {0.5, 0}, {0, -0.5}, {-0.5, 0}, {-0.25, -0.25}}};
const Painter::SymbolData Painter::symbol_house = {5, {0, -0.5}, {{0.5, 0.5}, {0, 0.5}, {-1, 0}, {0, -0.5},
  {0.5, -0.5}}};
const Painter::SymbolData Painter::symbol_corners = {12, {0, -0.5}, {{0.25, 0.07}, {0.18, 0.18}, {0.07, 0.25},
  {-0.07, 0.25}, {-0.18, 0.18}, {-0.25, 0.07}, {-0.25, -0.07}, {-0.18, -0.18}, {-0.07, -0.25}, {0.07, -0.25},
  {0.18, -0.18}, {0.25, -0.07}}};
const Painter::SymbolData Painter::symbol_none = {0, {0, -0.5}, {}};
const Painter::SymbolData Painter::symbol_marker = {12, {-0.1, 0}, {{-0.5, -0.5}, {0.1, -0.1}, {0.5, 0.5},
  {0.5, -0.5}, {0.1, 0.1}, {-0.5, 0.5}, {0.5, 0.5}, {-0.1, 0.1}, {-0.5, -0.5}, {-0.5, 0.5}, {-0.1, -0.1},
  {0.5, -0.5}}};
const Painter::SymbolData Painter::symbol_spot = {12, {-0.05, -0.05}, {{0, -0.5}, {0.1, 0}, {0, 0.5}, {0.5, 0},
  {0, 0.1}, {-0.5, 0}, {0, 0.5}, {-0.1, 0}, {0, -0.5}, {-0.5, 0}, {0, -0.1}, {0.5, 0}}};
// clang-format on

Painter::~Painter()
{
  if (!m_cacheIds.isEmpty())
    KYB_PROG_ERROR("Cache ID stack is not empty");
}

void Painter::setClipping(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size,
                          const Rotation& rotation)
{
  const Kyb::BaVec2d<double> corners[] = {
      origin, {origin.x + size.x, origin.y}, origin + size, {origin.x, origin.y + size.y}};
  Kyb::Polygon2d polygon(true);
  for (const auto& corner : corners)
    polygon.addPoint(std::fabs(rotation.getAngle()) < ZERO_ANGLE ? corner : rotation.applyTo(corner));
  setClipping(polygon);
}

void Painter::drawSymbol(const Kyb::BaVec2d<double>& position, const Symbol& symbol, const LineStyle& line,
                         const FillStyle& fill, const Rotation& rotation)
{
  const SymbolData* data = getSymbolData(symbol);
  if (!data)
    return;
  Kyb::Polygon2d polygon(true);
  double x = data->start[0];
  double y = data->start[1];
  for (int k = 0; k < data->count; ++k)
  {
    x += data->steps[k][0];
    y += data->steps[k][1];
    polygon.addPoint({position.x + x * symbol.getSize(), position.y + y * symbol.getSize()});
  }
  drawPolygon(polygon, line, fill, rotation, true);
}

void Painter::drawRect(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size, const LineStyle& line,
                       const FillStyle& fill, const Rotation& rotation)
{
  Kyb::Polygon2d polygon(true);
  polygon.addPoint(origin);
  polygon.addPoint({origin.x + size.x, origin.y});
  polygon.addPoint(origin + size);
  polygon.addPoint({origin.x, origin.y + size.y});
  drawPolygon(polygon, line, fill, rotation, true);
}

void Painter::drawArrowHead(const Kyb::BaVec2d<double>& tip, double length, double opening, const Rotation& rotation,
                            const Kyb::Color& color)
{
  // The half base width uses atan, as figures drawn so far have always done.
  const double d = length * std::atan(opening / 2);
  Kyb::Polygon2d polygon(true);
  polygon.addPoint(tip);
  polygon.addPoint({tip.x - d, tip.y + length});
  polygon.addPoint({tip.x + d, tip.y + length});
  drawPolygon(polygon, LineStyle::null, FillStyle(color), rotation, true);
}

void Painter::popCacheId()
{
  if (m_cacheIds.isEmpty())
    KYB_PROG_ERROR("Cache ID stack is empty");
  m_cacheIds.removeLast();
}

const Painter::SymbolData* Painter::getSymbolData(const Symbol& symbol)
{
  static const SymbolData* const table[] = {
      &symbol_circle, &symbol_box,    &symbol_pyramid, &symbol_cheque,  &symbol_star, &symbol_hexagon, &symbol_triangle,
      &symbol_cross,  &symbol_border, &symbol_house,   &symbol_corners, &symbol_none, &symbol_marker,  &symbol_spot};
  return symbol.getType() <= Symbol::SPOT ? table[symbol.getType()] : nullptr;
}

} // namespace Kyb::Fig2
