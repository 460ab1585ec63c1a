// Parameter texts written for every recorded command, and binary blocks both ways.
#include "kyb_parse_parameter.h"
#include "kyb_parser_cache.h"

#include "BaVec3d.h"
#include "kyb_struct_vector.h"

#include <benchmark/benchmark.h>

namespace
{
Kyb::StructVector<unsigned char> sampleData(uint32_t size)
{
  Kyb::StructVector<unsigned char> data;
  for (uint32_t i = 0; i < size; ++i)
    data.push_back(static_cast<unsigned char>((i * 31) ^ (i >> 5)));
  return data;
}

void writeVec3dVector(benchmark::State& state)
{
  std::vector<Kyb::BaVec3d<double>> points;
  for (int i = 0; i < state.range(0); ++i)
    points.emplace_back(i * 0.5, -i * 0.25, i * 1e-3);
  for (auto _ : state)
    benchmark::DoNotOptimize(Kyb::Parse::createVec3dVector(QStringLiteral("points"), points));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(writeVec3dVector)->Arg(1)->Arg(1000)->Arg(100000);

void writeBinary(benchmark::State& state)
{
  const auto data = sampleData(uint32_t(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(Kyb::Parse::createBinary(QStringLiteral("b"), data));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(writeBinary)->Arg(128)->Arg(1 << 16)->Arg(1 << 22);

void readBinary(benchmark::State& state)
{
  const QString written = Kyb::Parse::createBinary(QStringLiteral("b"), sampleData(uint32_t(state.range(0))));
  const qsizetype begin = written.indexOf(QLatin1Char('\'')) + 1;
  const std::string base64 = written.mid(begin, written.lastIndexOf(QLatin1Char('\'')) - begin).toStdString();
  for (auto _ : state)
  {
    Kyb::ParserCache cache;
    cache.add(QStringLiteral("b"), base64);
    Kyb::StructVector<unsigned char> out;
    cache.getBinary(QStringLiteral("b"), &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(readBinary)->Arg(128)->Arg(1 << 16)->Arg(1 << 22);
} // namespace
BENCHMARK_MAIN();
