// Token queries return values by value and labels format them on every redraw.
#include "kyb_unit.h"
#include "token_format.h"
#include "token_value.h"

#include <benchmark/benchmark.h>

namespace
{
void copyDouble(benchmark::State& state)
{
  const Kyb::Value value(1.25, &Kyb::uLength);
  for (auto _ : state)
  {
    Kyb::Value copy = value;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(copyDouble);

void copyString(benchmark::State& state)
{
  const Kyb::Value value(QStringLiteral("Point 17 deviation"));
  for (auto _ : state)
  {
    Kyb::Value copy = value;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(copyString);

void formatDoubleInUnit(benchmark::State& state)
{
  const Kyb::Value value(1.25, &Kyb::uLength);
  const Kyb::TokenFormat format(QStringLiteral("+8.3[in]"));
  for (auto _ : state)
    benchmark::DoNotOptimize(value.toString(format));
}
BENCHMARK(formatDoubleInUnit);

void parseFormatText(benchmark::State& state)
{
  const QString text = QStringLiteral("+8.3<pdp=1,iv=\"-\">[mm]");
  for (auto _ : state)
    benchmark::DoNotOptimize(Kyb::TokenFormat(text));
}
BENCHMARK(parseFormatText);

void lookUpUnitIdentifier(benchmark::State& state)
{
  const QString id = QStringLiteral("ANGLE_ACCELERATION");
  for (auto _ : state)
    benchmark::DoNotOptimize(Kyb::Unit::getUnit(id));
}
BENCHMARK(lookUpUnitIdentifier);
} // namespace

BENCHMARK_MAIN();
