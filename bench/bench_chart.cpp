// Charts of seeded random walks: the print-mode drawing of 10^3 to 10^6 points
// in line and point style into a painter that only counts, the first screen pass
// of a large point chart, and the tick computation of an axis.
#include "fig_chart.h"
#include "fig_chart_data.h"
#include "fig_painter.h"
#include "fig_range_calc.h"
#include "fig_token_interface.h"

#include "kyb_font.h"
#include "token_value.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <memory>
#include <random>

namespace
{
// Counts the primitives; drawing itself is the view's business.
class CountingPainter : public Kyb::Fig2::Painter
{
public:
  using BaVec2d = Kyb::BaVec2d<double>;
  void drawLine(const BaVec2d&, const BaVec2d&, const Kyb::Fig2::LineStyle&, const Kyb::Fig2::Rotation&) override
  {
    ++calls;
  }
  void drawPolygon(const Kyb::Polygon2d& polygon, const Kyb::Fig2::LineStyle&, const Kyb::Fig2::FillStyle&,
                   const Kyb::Fig2::Rotation&, bool) override
  {
    calls += polygon.getNumberOfPoints();
  }
  void drawEllipse(const BaVec2d&, const BaVec2d&, double, const Kyb::Fig2::LineStyle&, const Kyb::Fig2::FillStyle&,
                   const Kyb::Fig2::Rotation&) override
  {}
  void drawArc(const BaVec2d&, const BaVec2d&, double, double, double, const Kyb::Fig2::LineStyle&,
               const Kyb::Fig2::FillStyle&, const Kyb::Fig2::Rotation&) override
  {}
  void drawText(const BaVec2d&, const Kyb::Font&, const QString&, const Kyb::Color&,
                const Kyb::Fig2::Rotation&) override
  {}
  void drawRichText(const BaVec2d&, const QString&, const Kyb::Font&, double, const Kyb::Fig2::Rotation&, int) override
  {}
  void drawImage(const BaVec2d&, const BaVec2d&, const Kyb::Image*, const Kyb::ImageColor*, const BaVec2d&, double,
                 const QString&, const Kyb::Fig2::ImageConversion&, const Kyb::Fig2::Rotation&) override
  {}
  void drawColors(const BaVec2d&, const BaVec2d&, bool, const std::vector<Kyb::Color>&,
                  const Kyb::Fig2::Rotation&) override
  {}
  bool getVisibleArea(Kyb::Polygon2d*) override { return false; }
  using Painter::setClipping;
  void setClipping(const Kyb::Polygon2d&) override {}
  void resetClipping() override {}
  void setSnapshotMode(bool) override {}
  void setWorldMatrix(const BaVec2d&, double, const Kyb::Fig2::Rotation&) override {}
  void resetWorldMatrix() override {}

  std::uint64_t calls = 0;
};

class OneChart : public Kyb::Fig2::EmptyFigureTokenInterface
{
public:
  explicit OneChart(std::unique_ptr<Kyb::Fig2::ChartData> data) : m_data(std::move(data)) {}
  const Kyb::Fig2::ChartData* getChart(const QString&) const override { return m_data.get(); }
  void releaseChart(const QString&) const override {}

private:
  std::unique_ptr<Kyb::Fig2::ChartData> m_data;
};

// A random walk with one point in a hundred invalid.
std::unique_ptr<Kyb::Fig2::ChartData> makeWalk(std::int64_t points, Kyb::Fig2::ChartParameters::Style_t style)
{
  std::mt19937 random(7);
  std::normal_distribution<double> step(0.0, 1.0);
  auto dataset = std::make_unique<Kyb::Fig2::ChartDataset>(QStringLiteral("walk"));
  double y = 0.0;
  for (std::int64_t i = 0; i < points; ++i)
  {
    y += step(random);
    const double x = i % 100 == 99 ? DBL_MAX : double(i);
    dataset->addPoint(Kyb::Fig2::ChartPoint(int(i), {x, y}, y));
  }
  Kyb::Fig2::ChartParameters parameters;
  parameters.setStyle(style);
  dataset->setParameters(parameters);
  auto data = std::make_unique<Kyb::Fig2::ChartData>();
  data->addDataset(dataset.release());
  return data;
}

void drawChart(benchmark::State& state, Kyb::Fig2::ChartParameters::Style_t style, Kyb::Fig2::Painter::Mode_t mode)
{
  const OneChart tokens(makeWalk(state.range(0), style));
  Kyb::Fig2::Chart chart;
  chart.setToken(QStringLiteral("walk"));
  chart.setOrigin({100.0, 70.0});
  chart.setSize({200.0, 140.0});
  chart.computeDynamicData(Kyb::StageIdentifier(), &tokens);
  CountingPainter painter;
  painter.setMode(mode);
  for (auto _ : state)
  {
    // Print mode draws everything in pass 0; on screen only the first pass is timed.
    benchmark::DoNotOptimize(chart.draw(&tokens, painter, 0));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ChartLinePrint(benchmark::State& state)
{
  drawChart(state, Kyb::Fig2::ChartParameters::LINE, Kyb::Fig2::Painter::MODE_PRINT);
}
BENCHMARK(BM_ChartLinePrint)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ChartPointsPrint(benchmark::State& state)
{
  drawChart(state, Kyb::Fig2::ChartParameters::POINTS, Kyb::Fig2::Painter::MODE_PRINT);
}
BENCHMARK(BM_ChartPointsPrint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ChartPointsFirstScreenPass(benchmark::State& state)
{
  drawChart(state, Kyb::Fig2::ChartParameters::POINTS, Kyb::Fig2::Painter::MODE_SCREEN);
}
BENCHMARK(BM_ChartPointsFirstScreenPass)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AxisTicks(benchmark::State& state)
{
  Kyb::Fig2::RangeCalculator calculator{Kyb::Font()};
  for (auto _ : state)
  {
    calculator.computeHorizontal(-3.7, 12.2, 180.0, -1, 10);
    benchmark::DoNotOptimize(calculator.getTexts().data());
  }
}
BENCHMARK(BM_AxisTicks);
} // namespace

BENCHMARK_MAIN();
