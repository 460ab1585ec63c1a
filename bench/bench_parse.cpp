// Reading a 10 MB parameter text of mixed values through the parser cache,
// against strtod over the same numbers written as plain text. The counter
// ratio_to_strtod is the time of the parse and read over the time of strtod.
#include "kyb_parse_parameter.h"
#include "kyb_parser_cache.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <array>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int TEXT_BYTES = 10 << 20;
constexpr int VECTOR_SIZE = 48;

struct Fixture
{
  QString text;                              // the parameter text
  std::string numbers;                       // its numbers, one blank between them
  std::vector<std::array<QString, 6>> names; // of each group, in the order below
};

// One group of parameters per index: a real, an integer, a text, a list, a
// real vector and an integer vector.
const Fixture& fixture()
{
  static const Fixture fixture = [] {
    Fixture f;
    std::vector<double> reals(VECTOR_SIZE);
    std::vector<int> ints(VECTOR_SIZE / 4);
    const std::vector<QString> items{QStringLiteral("first"), QStringLiteral("second")};
    for (int group = 0; f.text.size() < TEXT_BYTES; ++group)
    {
      const QString n = QString::number(group);
      const auto& name = f.names.emplace_back(std::array{u'r' + n, u'i' + n, u's' + n, u'l' + n, u'v' + n, u'w' + n});
      const double real = group * 1.25e-3 - 7.0;
      for (std::size_t i = 0; i < reals.size(); ++i)
        reals[i] = real * static_cast<double>(i + 1) / 3.0;
      for (std::size_t i = 0; i < ints.size(); ++i)
        ints[i] = group * 31 - static_cast<int>(i) * 1000;
      f.text += Kyb::Parse::createDouble(name[0], real) + Kyb::Parse::createInt(name[1], group) +
                Kyb::Parse::createString(name[2], QStringLiteral("text ") + n) +
                Kyb::Parse::createList(name[3], 1u, items) + Kyb::Parse::createDoubleVector(name[4], reals) +
                Kyb::Parse::createIntVector(name[5], ints);
      QString numbers = Kyb::Parse::toString(real) + u' ' + n;
      for (double value : reals)
        numbers += u' ' + Kyb::Parse::toString(value);
      for (int value : ints)
        numbers += u' ' + QString::number(value);
      f.numbers += numbers.toStdString() + ' ';
    }
    return f;
  }();
  return fixture;
}

void parseAndRead(const Fixture& f)
{
  Kyb::ParserCache cache;
  Kyb::Parse::parse(f.text, &cache);
  std::vector<QString> items;
  for (const auto& name : f.names)
  {
    benchmark::DoNotOptimize(cache.getDouble(name[0], -DBL_MAX, DBL_MAX));
    benchmark::DoNotOptimize(cache.getInt(name[1], INT_MIN, INT_MAX));
    benchmark::DoNotOptimize(cache.getString(name[2]));
    benchmark::DoNotOptimize(cache.getList(name[3], &items));
    benchmark::DoNotOptimize(cache.getDoubleVector(name[4], -DBL_MAX, DBL_MAX, 0, UINT_MAX));
    benchmark::DoNotOptimize(cache.getIntVector(name[5], INT_MIN, INT_MAX, 0, UINT_MAX));
  }
  cache.checkEmptyParameters();
}

void strtodAll(const std::string& numbers)
{
  const char* p = numbers.c_str();
  char* end = nullptr;
  for (double value = std::strtod(p, &end); end != p; value = std::strtod(p, &end))
  {
    benchmark::DoNotOptimize(value);
    p = end;
  }
}

double seconds(std::chrono::steady_clock::duration duration)
{
  return std::chrono::duration<double>(duration).count();
}

void parseTenMegabytes(benchmark::State& state)
{
  const Fixture& f = fixture();
  double parseTime = 0.0;
  double strtodTime = 0.0;
  for (auto _ : state)
  {
    const auto start = std::chrono::steady_clock::now();
    parseAndRead(f);
    const auto parsed = std::chrono::steady_clock::now();
    strtodAll(f.numbers);
    const auto converted = std::chrono::steady_clock::now();
    parseTime += seconds(parsed - start);
    strtodTime += seconds(converted - parsed);
  }
  state.counters["ratio_to_strtod"] = parseTime / strtodTime;
  state.counters["parse_MB/s"] =
      static_cast<double>(f.text.size()) * static_cast<double>(state.iterations()) / parseTime / 1e6;
}
BENCHMARK(parseTenMegabytes)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
