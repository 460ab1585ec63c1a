// Number texts and escapes written and read for every value of text files and labels.
#include "kyb_text_tools.h"
#include "kyb_tstring.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace
{
void formatInteger(benchmark::State& state)
{
  long long n = -1234567890123LL;
  for (auto _ : state)
    benchmark::DoNotOptimize(Kyb::TString::number(n++));
}
BENCHMARK(formatInteger);

void formatDouble(benchmark::State& state)
{
  double x = 1234.56789;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(Kyb::TString::number(x, 'g', 10));
    x += 0.001;
  }
}
BENCHMARK(formatDouble);

void parseInteger(benchmark::State& state)
{
  const Kyb::TString text("  -1234567890123 ");
  for (auto _ : state)
    benchmark::DoNotOptimize(text.toInt64());
}
BENCHMARK(parseInteger);

void parseQStringInteger(benchmark::State& state)
{
  const QString text = QStringLiteral("  -1234567890123 ");
  for (auto _ : state)
    benchmark::DoNotOptimize(Kyb::qstringToInt64(text));
}
BENCHMARK(parseQStringInteger);

void parseDouble(benchmark::State& state)
{
  const Kyb::TString text("-1234.5678e-3");
  for (auto _ : state)
    benchmark::DoNotOptimize(text.toDouble());
}
BENCHMARK(parseDouble);

void argChain(benchmark::State& state)
{
  const Kyb::TString templ("point %1 at %2 of %3");
  for (auto _ : state)
    benchmark::DoNotOptimize(templ.arg(17).arg(2.5).arg("mesh"));
}
BENCHMARK(argChain);

void richText(benchmark::State& state)
{
  const QString text = QStringLiteral("Deviation <x> & \"limit\" of the selected points\nin mm");
  for (auto _ : state)
    benchmark::DoNotOptimize(Kyb::tokenizeRT(text, true));
}
BENCHMARK(richText);

void tokenRoundTrip(benchmark::State& state)
{
  const Kyb::TString text("Point name with blanks \xe4\xf6\xfc and a \\ backslash");
  for (auto _ : state)
    benchmark::DoNotOptimize(Kyb::untokenize(Kyb::tokenize(text)));
}
BENCHMARK(tokenRoundTrip);
} // namespace
BENCHMARK_MAIN();
