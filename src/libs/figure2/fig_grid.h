#pragma once

#include "fig_global.h"
#include "fig_style.h"

#include "BaVec2d.h"

#include <QString>

namespace Kyb
{
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class Axis;
class Painter;

// The grid of a chart: lines at the inner ticks of both axes.
class KYBFIGURE2_EXPORT Grid
{
public:
  Grid();

  const LineStyle& getLineStyle() const { return m_lineStyle; }
  void setLineStyle(const LineStyle& style) { m_lineStyle = style; }

  // The line style's block.
  void save(Kyb::IO::OutStream& stream) const;
  void load(Kyb::IO::InStream& stream);
  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString& text, const QString& prefix);

  // Lines across the plot area at every tick but the first and the last.
  void draw(Painter& painter, const BaVec2d<double>& origin, const BaVec2d<double>& size, const Axis& axisX,
            const Axis& axisY, const Rotation& rotation) const;

  static const char* const PARAM_LINE_STYLE;

private:
  LineStyle m_lineStyle;
};

} // namespace Fig2
} // namespace Kyb
