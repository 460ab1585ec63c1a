// Figure pages of 10,000 elements: reading a page from its ".fig" bytes, and
// an update after one element changed against a forced update of all.
#include "fig_area.h"
#include "fig_figure.h"
#include "fig_token_interface.h"
#include "io_istream.h"
#include "io_ostream.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

namespace
{
constexpr int ELEMENTS = 10000;

std::unique_ptr<Kyb::Fig2::Figure> makePage()
{
  auto figure = std::make_unique<Kyb::Fig2::Figure>();
  for (int i = 0; i < ELEMENTS; ++i)
  {
    auto* rectangle = new Kyb::Fig2::Rectangle;
    rectangle->setOrigin({double(i % 100) * 2, double(i / 100) * 3});
    rectangle->setSize({1.5, 2});
    figure->getRoot()->addChild(rectangle);
  }
  return figure;
}

const std::string& pageBytes()
{
  static const std::string bytes = [] {
    std::ostringstream out;
    Kyb::IO::OutStream stream(&out, QString::fromLatin1(Kyb::Fig2::Figure::FILE_TYPE_ID), 1);
    makePage()->save(stream, -1, -1);
    stream.close();
    return out.str();
  }();
  return bytes;
}

void BM_FigureLoad(benchmark::State& state)
{
  const std::string& bytes = pageBytes();
  for (auto _ : state)
  {
    std::istringstream in(bytes);
    Kyb::IO::InStream stream(&in);
    Kyb::Fig2::Figure figure;
    figure.load(stream, -1, -1);
    benchmark::DoNotOptimize(figure.getRoot());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_FigureLoad)->Unit(benchmark::kMillisecond);

void BM_FigureUpdate(benchmark::State& state)
{
  const bool forceAll = state.range(0) != 0;
  Kyb::Fig2::EmptyFigureTokenInterface tokens;
  auto figure = makePage();
  figure->setTokenInterface(&tokens);
  figure->update(Kyb::StageIdentifier(), true);
  Kyb::Fig2::Element* changed = *figure->getRoot()->getChildBegin();
  bool highlighted = false;
  for (auto _ : state)
  {
    highlighted = !highlighted;
    changed->setHighlighted(highlighted);
    benchmark::DoNotOptimize(figure->update(Kyb::StageIdentifier(), forceAll));
  }
}
BENCHMARK(BM_FigureUpdate)->Arg(0)->Arg(1)->ArgNames({"force_all"})->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
