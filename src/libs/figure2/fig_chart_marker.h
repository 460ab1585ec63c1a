#pragma once

#include "fig_global.h"
#include "fig_style.h"

#include "BaVec2d.h"

#include <QString>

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
class ChartBase;
class Painter;

// An extra mark of chart data: a stage line, highlighted points or a named point.
class KYBFIGURE2_EXPORT ChartMarker
{
public:
  enum Type_t : std::uint32_t
  {
    LINE_MARKER = 0,
    POINTS_MARKER = 1,
    NAMED_POINT_MARKER = 2
  };

  explicit ChartMarker(Type_t type) : m_type(type) {}
  ChartMarker(const ChartMarker& other) = default;
  virtual ~ChartMarker();

  virtual ChartMarker* copy() const = 0;
  // Draws clipped to the plot rectangle from plotOrigin to plotOrigin + plotSize.
  virtual void draw(Painter& painter, const ChartBase& chart, const BaVec2d<double>& plotOrigin,
                    const BaVec2d<double>& plotSize) const = 0;
  // The base block; subclasses read and write their own block after it.
  virtual void load(Kyb::IO::InStream& stream);
  virtual void save(Kyb::IO::OutStream& stream) const;

  Type_t getType() const { return m_type; }

  // A whole list: the type list block, then every marker. A failed load deletes
  // what it appended and leaves the list empty.
  static void save(Kyb::IO::OutStream& stream, const std::vector<ChartMarker*>& markers);
  static void load(Kyb::IO::InStream& stream, std::vector<ChartMarker*>* markers);

protected:
  ChartMarker& operator=(const ChartMarker& other) = default;

private:
  Type_t m_type;
};

// A vertical line at one x value, drawn while the chart shows the current stage.
class KYBFIGURE2_EXPORT LineChartMarker : public ChartMarker
{
public:
  LineChartMarker() : LineChartMarker(0.0) {}
  explicit LineChartMarker(double x) : ChartMarker(LINE_MARKER), m_x(x) {}
  ~LineChartMarker() override;

  ChartMarker* copy() const override;
  void draw(Painter& painter, const ChartBase& chart, const BaVec2d<double>& plotOrigin,
            const BaVec2d<double>& plotSize) const override;
  void load(Kyb::IO::InStream& stream) override;
  void save(Kyb::IO::OutStream& stream) const override;

  double getX() const { return m_x; }

private:
  double m_x;
};

// Highlighted points, drawn while the chart shows point markers.
class KYBFIGURE2_EXPORT PointsChartMarker : public ChartMarker
{
public:
  PointsChartMarker() : ChartMarker(POINTS_MARKER) {}
  explicit PointsChartMarker(const std::vector<BaVec2d<double>>& points) : ChartMarker(POINTS_MARKER), m_points(points)
  {}
  ~PointsChartMarker() override;

  ChartMarker* copy() const override;
  void draw(Painter& painter, const ChartBase& chart, const BaVec2d<double>& plotOrigin,
            const BaVec2d<double>& plotSize) const override;
  void load(Kyb::IO::InStream& stream) override;
  void save(Kyb::IO::OutStream& stream) const override;

  const std::vector<BaVec2d<double>>& getPoints() const { return m_points; }

private:
  std::vector<BaVec2d<double>> m_points;
};

// One point with its own symbol and name, always drawn.
class KYBFIGURE2_EXPORT NamedPointChartMarker : public ChartMarker
{
public:
  NamedPointChartMarker();
  NamedPointChartMarker(const BaVec2d<double>& point, const QString& name);
  ~NamedPointChartMarker() override;

  ChartMarker* copy() const override;
  void draw(Painter& painter, const ChartBase& chart, const BaVec2d<double>& plotOrigin,
            const BaVec2d<double>& plotSize) const override;
  void load(Kyb::IO::InStream& stream) override;
  void save(Kyb::IO::OutStream& stream) const override;

  const BaVec2d<double>& getPoint() const { return m_point; }
  void setPoint(const BaVec2d<double>& point) { m_point = point; }
  const QString& getName() const { return m_name; }
  void setName(const QString& name) { m_name = name; }
  const Symbol& getSymbol() const { return m_symbol; }
  void setSymbol(const Symbol& symbol) { m_symbol = symbol; }

  static const Kyb::Color DEFAULT_COLOR;

private:
  BaVec2d<double> m_point;
  QString m_name;
  Symbol m_symbol;
};

} // namespace Fig2
} // namespace Kyb
