#include "fig_painter.h"

#include "Polygon2d.h"
#include "fig_chart_data.h"
#include "kyb_error.h"
#include "spline.h"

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

void Painter::drawVisualisation(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size,
                                const ChartParameters& parameters, const Rotation& rotation)
{
  const double x = origin.x;
  const double y = origin.y;
  const double w = size.x;
  const double h = size.y;
  // Line widths and symbol sizes follow the height of the box.
  LineStyle line = parameters.getLineStyle();
  if (line.getWidth() < h / 10.0)
    line.setWidth(h / 10.0);
  else if (line.getWidth() > h / 3.0)
    line.setWidth(h / 3.0);
  Symbol symbol = parameters.getSymbol();
  if (symbol.getSize() < h / 3.0)
    symbol.setSize(h / 3.0);
  else if (symbol.getSize() > h)
    symbol.setSize(h);
  const LineStyle outline(0.1, LineStyle::NONE, symbol.getColor());
  const FillStyle fill(symbol.getColor());
  auto drawSampleSymbol = [&](const Kyb::BaVec2d<double>& position) {
    drawSymbol(position, symbol, outline, fill, rotation);
  };
  const Kyb::BaVec2d<double> centre(x + w / 2.0, y + h / 2.0);
  switch (parameters.getStyle())
  {
  case ChartParameters::LINE:
    drawLine({x + 0.1 * w, centre.y}, {x + 0.9 * w, centre.y}, line, rotation);
    drawSampleSymbol(centre);
    break;
  case ChartParameters::BARS:
    drawRect({x + w / 10.0, y + 2.0 * h / 3.0}, {2.0 * w / 10.0, h / 3.0}, line, parameters.getFillStyle(), rotation);
    drawRect({x + 4.0 * w / 10.0, y}, {2.0 * w / 10.0, h}, line, parameters.getFillStyle(), rotation);
    drawRect({x + 7.0 * w / 10.0, y + h / 3.0}, {2.0 * w / 10.0, 2.0 * h / 3.0}, line, parameters.getFillStyle(),
             rotation);
    break;
  case ChartParameters::POINTS:
    drawSampleSymbol(centre);
    break;
  case ChartParameters::SPLINE:
  {
    const Kyb::BaVec2d<double> points[] = {{x + w / 10.0, y + 9.0 * h / 10.0},
                                           {x + 5.0 * w / 10.0, y + h / 10.0},
                                           {x + 9.0 * w / 10.0, y + 9.0 * h / 10.0}};
    Kyb::Spline spline;
    for (const Kyb::BaVec2d<double>& point : points)
      spline.appendPoint({point.x, point.y, 0.0});
    std::vector<Kyb::BaVec3d<double>> samples;
    spline.interpolatePoints(0.0, 1.0, 10, &samples);
    Kyb::BaVec2d<double> previous = points[0];
    for (const Kyb::BaVec3d<double>& sample : samples)
    {
      drawLine(previous, {sample.x, sample.y}, line, rotation);
      previous = {sample.x, sample.y};
    }
    for (const Kyb::BaVec2d<double>& point : points)
      drawSampleSymbol(point);
    break;
  }
  case ChartParameters::SPIKES:
    for (const Kyb::BaVec2d<double>& spike :
         {Kyb::BaVec2d<double>(0.2, 0.2), Kyb::BaVec2d<double>(0.5, 0.8), Kyb::BaVec2d<double>(0.8, 0.6)})
    {
      const Kyb::BaVec2d<double> top(x + spike.x * w, y + spike.y * h);
      drawLine({top.x, y + h}, top, line, rotation);
      drawSampleSymbol(top);
    }
    break;
  case ChartParameters::X_MARKER:
    for (double f : {0.2, 0.5, 0.8})
      drawLine({x, y + f * h}, {x + w, y + f * h}, line, rotation);
    drawSampleSymbol(centre);
    break;
  case ChartParameters::Y_MARKER:
    for (double f : {0.25, 0.5, 0.75})
      drawLine({x + f * w, y}, {x + f * w, y + h}, line, rotation);
    drawSampleSymbol(centre);
    break;
  }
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
