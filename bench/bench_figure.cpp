// A figure page of 10,000 labels with three tokens each: an update after one
// token changed against a forced update of every label, and reading the page
// from its ".fig" bytes. Labels are measured as the figure view does, by laying
// out their rich text; "dummy" measures with the library's stand-by calculator.
#include "fig_calculator.h"
#include "fig_figure.h"
#include "fig_label.h"
#include "fig_token_interface.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "token_identifier.h"
#include "token_value.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QTextDocument>

#include <memory>
#include <sstream>

namespace
{
constexpr int LABELS = 10000;
constexpr int TOKENS_PER_LABEL = 3;

QString tokenName(int label, int token)
{
  return QStringLiteral("t%1_%2").arg(label).arg(token);
}

// Values that a data source keeps, each with its modified counter.
class PageTokens : public Kyb::Fig2::FigureTokenInterface
{
public:
  PageTokens()
  {
    for (int label = 0; label < LABELS; ++label)
      for (int token = 0; token < TOKENS_PER_LABEL; ++token)
        m_entries[tokenName(label, token)] = {double(label + token) / 7, 1};
  }

  void change(const QString& name)
  {
    Entry& entry = m_entries[name];
    entry.value += 1.0;
    ++entry.counter;
  }

  void getTokens(std::vector<Kyb::TokenInfo>*) const override {}
  Kyb::Value getValue(QString name, const Kyb::IndexIdentifier&, const Kyb::StageIdentifier&) const override
  {
    const auto found = m_entries.constFind(name);
    return found == m_entries.cend() ? Kyb::Value::UNKNOWN : Kyb::Value(found->value, nullptr);
  }
  std::uint32_t getModifiedCounter(const QString& name) const override
  {
    const auto found = m_entries.constFind(name);
    return found == m_entries.cend() ? 0 : found->counter;
  }
  const Kyb::Fig2::ImageData* getImage(const QString&) const override { return nullptr; }
  void releaseImage(const QString&) const override {}
  const Kyb::Fig2::ChartData* getChart(const QString&) const override { return nullptr; }
  void releaseChart(const QString&) const override {}
  const Kyb::Fig2::SnapshotData* getSnapshot(const QString&) const override { return nullptr; }
  void releaseSnapshot(const QString&) const override {}

private:
  struct Entry
  {
    double value;
    std::uint32_t counter;
  };
  QHash<QString, Entry> m_entries;
};

// Measures rich text with a text document, as the figure view's calculator does.
class DocumentCalculator : public Kyb::Fig2::Calculator
{
public:
  DocumentCalculator() : Calculator(96.0) {}
  Kyb::BaVec2d<double> getTextSize(const Kyb::Font& font, const QString& text) const override
  {
    return getRichTextSize(font, text.toHtmlEscaped(), nullptr);
  }
  Kyb::BaVec2d<double> getRichTextSize(const Kyb::Font& font, const QString& richText,
                                       Kyb::BaVec2d<double>* offset) const override
  {
    QTextDocument document;
    document.setDefaultFont(QFont(font.getFamily(), int(font.getSize())));
    document.setHtml(richText);
    if (offset)
      *offset = {0, 0};
    const QSizeF size = document.size();
    return {size.width() * getScreenPixelSizeMM(), size.height() * getScreenPixelSizeMM()};
  }
};

std::unique_ptr<Kyb::Fig2::Figure> makePage(const Kyb::Fig2::FigureTokenInterface* tokens)
{
  auto figure = std::make_unique<Kyb::Fig2::Figure>(tokens);
  for (int i = 0; i < LABELS; ++i)
  {
    auto* label = new Kyb::Fig2::Label;
    label->setOrigin({double(i % 100) * 2, double(i / 100) * 3});
    label->setText(QStringLiteral("<html>x $.2%1$ y $.2%2$ z $.2%3$</html>")
                       .arg(tokenName(i, 0), tokenName(i, 1), tokenName(i, 2)));
    figure->getRoot()->addChild(label);
  }
  return figure;
}

void BM_FigureUpdate(benchmark::State& state)
{
  const bool forceAll = state.range(0) != 0;
  std::unique_ptr<DocumentCalculator> calculator;
  if (state.range(1) != 0)
    calculator = std::make_unique<DocumentCalculator>();
  PageTokens tokens;
  auto figure = makePage(&tokens);
  figure->update(Kyb::StageIdentifier(), true);
  int next = 0;
  for (auto _ : state)
  {
    tokens.change(tokenName(next, next % TOKENS_PER_LABEL));
    next = (next + 1) % LABELS;
    benchmark::DoNotOptimize(figure->update(Kyb::StageIdentifier(), forceAll));
  }
}
BENCHMARK(BM_FigureUpdate)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->ArgNames({"force_all", "document"})
    ->Unit(benchmark::kMillisecond);

const std::string& pageBytes()
{
  static const std::string bytes = [] {
    PageTokens tokens;
    std::ostringstream out;
    Kyb::IO::OutStream stream(&out, QString::fromLatin1(Kyb::Fig2::Figure::FILE_TYPE_ID), 1);
    makePage(&tokens)->save(stream, -1, -1);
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
} // namespace

int main(int argc, char** argv)
{
  // Text documents need the fonts of a GUI application.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
