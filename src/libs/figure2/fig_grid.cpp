#include "fig_grid.h"

#include "fig_axis.h"
#include "fig_painter.h"

namespace Kyb::Fig2
{
const char* const Grid::PARAM_LINE_STYLE = "line_style";

Grid::Grid() : m_lineStyle(0.1, LineStyle::DOTTED, Kyb::Color(8, 8, 132)) {}

void Grid::save(Kyb::IO::OutStream& stream) const
{
  m_lineStyle.save(stream);
}

void Grid::load(Kyb::IO::InStream& stream)
{
  m_lineStyle.load(stream);
}

QString Grid::getParameterString(const QString& prefix) const
{
  return m_lineStyle.getParameterString(prefix + QLatin1Char('_') + QLatin1String(PARAM_LINE_STYLE));
}

void Grid::createFromParameterString(QString& text, const QString& prefix)
{
  m_lineStyle.createFromParameterString(text, prefix + QLatin1Char('_') + QLatin1String(PARAM_LINE_STYLE));
}

void Grid::draw(Painter& painter, const BaVec2d<double>& origin, const BaVec2d<double>& size, const Axis& axisX,
                const Axis& axisY, const Rotation& rotation) const
{
  const std::vector<double>& ticksX = axisX.getTickPositions();
  for (std::size_t i = 1; i + 1 < ticksX.size(); ++i)
  {
    const double x = origin.x + ticksX[i] - axisX.getMargin();
    painter.drawLine({x, origin.y}, {x, origin.y + size.y}, m_lineStyle, rotation);
  }
  const std::vector<double>& ticksY = axisY.getTickPositions();
  for (std::size_t i = 1; i + 1 < ticksY.size(); ++i)
  {
    const double y = origin.y + axisY.getLength() - ticksY[i] - axisY.getMargin();
    painter.drawLine({origin.x, y}, {origin.x + size.x, y}, m_lineStyle, rotation);
  }
}

} // namespace Kyb::Fig2
