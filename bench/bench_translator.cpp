// Kyb::translate is called from thousands of places; a repeated lookup must
// stay a pair of map searches under a short lock.
#include "kyb_translator.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Many contexts and texts, as a running program accumulates them.
std::vector<std::string> makeTexts(int count, const char* stem)
{
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i)
    texts.push_back(stem + std::to_string(i));
  return texts;
}

void cachedLookup(benchmark::State& state)
{
  Kyb::Translator translator{QStringLiteral("en")};
  const auto contexts = makeTexts(50, "Context_err_");
  const auto texts = makeTexts(static_cast<int>(state.range(0)), "a user-visible message number ");
  for (const auto& context : contexts)
    for (const auto& text : texts)
      Kyb::translate(context.c_str(), text.c_str());
  std::size_t i = 0;
  for (auto _ : state)
  {
    const auto& context = contexts[i % contexts.size()];
    const auto& text = texts[(i * 7) % texts.size()];
    benchmark::DoNotOptimize(Kyb::translate(context.c_str(), text.c_str()));
    ++i;
  }
}
BENCHMARK(cachedLookup)->Arg(10)->Arg(1000);

void toolkitLookupWithoutCatalogues(benchmark::State& state)
{
  const auto texts = makeTexts(1000, "a user-visible message number ");
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(QCoreApplication::translate("Context_err_1", texts[i++ % texts.size()].c_str()));
}
BENCHMARK(toolkitLookupWithoutCatalogues);
} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
