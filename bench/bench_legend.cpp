// Colour lookup of the legend handler against VTK's lookup table on the same
// values: 10^7 doubles in [-1.2, 1.2], 1 % of them uncomputed (NaN for VTK),
// a continuous 1022-colour table over [-1, 1], a discrete table of 5 classes
// and the tolerance classes. Single-threaded, then several threads sharing
// one handler.
#include "leg_color_map.h"
#include "leg_handler.h"

#include <benchmark/benchmark.h>
#include <vtkDoubleArray.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkUnsignedCharArray.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Kyb::Legend2;

namespace
{
constexpr std::size_t VALUE_COUNT = 10'000'000;
const Kyb::Color FALLBACK(128, 128, 128);

const std::vector<double>& values()
{
  static const std::vector<double> data = [] {
    std::mt19937_64 random(20100205);
    std::uniform_real_distribution<double> uniform(-1.2, 1.2);
    std::vector<double> result(VALUE_COUNT);
    for (std::size_t i = 0; i < VALUE_COUNT; ++i)
      result[i] = i % 100 == 0 ? UNCOMPUTED_VALUE : uniform(random);
    return result;
  }();
  return data;
}

Legend scaleLegend(const char* table)
{
  Legend legend(nullptr);
  legend.setLUT(QString::fromLatin1(table));
  legend.setScaleMode(ScaleFixed);
  legend.setFixedMinimum(-1);
  legend.setFixedMaximum(1);
  legend.setUseExtremaColors(true);
  legend.setMinColor(Kyb::Color(0, 0, 128), true);
  legend.setMaxColor(Kyb::Color(128, 0, 0), true);
  legend.setUncomputedColor(Kyb::Color(255, 255, 255), true);
  return legend;
}

const LegendHandler& handlerOf(const char* table)
{
  static const Data data;
  static const Legend continuous = scaleLegend(COLOR_LUT_256);
  static const Legend discrete = scaleLegend(COLOR_LUT_5);
  static const LegendHandler continuousHandler(&continuous, &data);
  static const LegendHandler discreteHandler(&discrete, &data);
  return table == COLOR_LUT_256 ? continuousHandler : discreteHandler;
}

const LegendHandler& toleranceHandler()
{
  static const LegendHandler handler = [] {
    ToleranceParams params;
    for (TolerancePassType_t type : ToleranceParams::getAllTolerancePassTypes())
      params.setColor(type, Kyb::Color(std::uint8_t(20 * type), 100, 0), true);
    ColorMap::setToleranceMode(true);
    const Legend legend = scaleLegend(COLOR_LUT_256);
    const Data data;
    LegendHandler built(&legend, &data, &params);
    ColorMap::setToleranceMode(false);
    return built;
  }();
  return handler;
}

// The values of this thread's share, so that more threads share the same work.
std::pair<std::size_t, std::size_t> shareOf(const benchmark::State& state)
{
  const std::size_t per = VALUE_COUNT / std::size_t(state.threads());
  const std::size_t begin = per * std::size_t(state.thread_index());
  return {begin, state.thread_index() + 1 == state.threads() ? VALUE_COUNT : begin + per};
}

template <typename Lookup>
void mapColors(benchmark::State& state, Lookup lookup)
{
  const std::vector<double>& input = values();
  const auto [begin, end] = shareOf(state);
  std::vector<Kyb::Color> output(end - begin);
  for (auto _ : state)
  {
    for (std::size_t i = begin; i < end; ++i)
      output[i - begin] = lookup(input[i]);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(end - begin));
}

void BM_LegendContinuousColor(benchmark::State& state)
{
  const LegendHandler& handler = handlerOf(COLOR_LUT_256);
  mapColors(state, [&](double v) { return handler.getColor(v, FALLBACK); });
}

void BM_LegendDiscreteColor(benchmark::State& state)
{
  const LegendHandler& handler = handlerOf(COLOR_LUT_5);
  mapColors(state, [&](double v) { return handler.getColor(v, FALLBACK); });
}

void BM_LegendToleranceColor(benchmark::State& state)
{
  const LegendHandler& handler = toleranceHandler();
  const ToleranceData limits(-1, 1, true);
  mapColors(state, [&](double v) { return handler.getColor(limits, v, FALLBACK); });
}

void BM_LegendContinuousIndex(benchmark::State& state)
{
  const LegendHandler& handler = handlerOf(COLOR_LUT_256);
  const std::vector<double>& input = values();
  std::vector<float> output(VALUE_COUNT);
  for (auto _ : state)
  {
    for (std::size_t i = 0; i < VALUE_COUNT; ++i)
      output[i] = handler.getColorIndex(input[i]);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(VALUE_COUNT));
}

// VTK's table holds the handler's 1022 colours with the same range and colours
// for values below and above it and for NaN.
vtkNew<vtkLookupTable> vtkTableLike(const LegendHandler& handler)
{
  vtkNew<vtkLookupTable> table;
  const std::vector<Kyb::Color> colors = handler.getColors();
  table->SetNumberOfTableValues(vtkIdType(colors.size()));
  for (std::size_t i = 0; i < colors.size(); ++i)
    table->SetTableValue(vtkIdType(i), colors[i].r / 255.0, colors[i].g / 255.0, colors[i].b / 255.0, 1.0);
  table->SetTableRange(-1, 1);
  table->UseBelowRangeColorOn();
  table->SetBelowRangeColor(0, 0, 0.5, 1);
  table->UseAboveRangeColorOn();
  table->SetAboveRangeColor(0.5, 0, 0, 1);
  table->SetNanColor(1, 1, 1, 1);
  table->Build();
  return table;
}

vtkNew<vtkDoubleArray> vtkValues()
{
  vtkNew<vtkDoubleArray> array;
  array->SetNumberOfValues(vtkIdType(VALUE_COUNT));
  const std::vector<double>& input = values();
  for (std::size_t i = 0; i < VALUE_COUNT; ++i)
    array->SetValue(vtkIdType(i), input[i] == UNCOMPUTED_VALUE ? std::nan("") : input[i]);
  return array;
}

void BM_VtkMapScalars(benchmark::State& state)
{
  vtkNew<vtkLookupTable> table = vtkTableLike(handlerOf(COLOR_LUT_256));
  vtkNew<vtkDoubleArray> array = vtkValues();
  for (auto _ : state)
  {
    vtkUnsignedCharArray* colors = table->MapScalars(array, VTK_COLOR_MODE_MAP_SCALARS, -1, VTK_RGBA);
    benchmark::DoNotOptimize(colors->GetPointer(0));
    colors->Delete();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(VALUE_COUNT));
}

// The mapping core of MapScalars without its allocation of the result.
void BM_VtkMapScalarsThroughTable(benchmark::State& state)
{
  vtkNew<vtkLookupTable> table = vtkTableLike(handlerOf(COLOR_LUT_256));
  vtkNew<vtkDoubleArray> array = vtkValues();
  std::vector<unsigned char> output(4 * VALUE_COUNT);
  for (auto _ : state)
  {
    table->MapScalarsThroughTable(array, output.data(), VTK_RGBA);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(VALUE_COUNT));
}
} // namespace

BENCHMARK(BM_LegendContinuousColor)->Unit(benchmark::kMillisecond)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(BM_LegendDiscreteColor)->Unit(benchmark::kMillisecond)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(BM_LegendToleranceColor)->Unit(benchmark::kMillisecond)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(BM_LegendContinuousIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VtkMapScalars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VtkMapScalarsThroughTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
