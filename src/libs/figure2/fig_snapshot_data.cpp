#include "fig_snapshot_data.h"

#include "fig_block_tools.h"
#include "fig_chart.h"
#include "fig_chart_data.h"
#include "fig_figure.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_error.h"
#include "leg_unit_data.h"
#include "token_container.h"
#include "token_value.h"

#include <set>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t CHART_ENTRIES_VERSION = 2;
constexpr std::uint32_t CHART_ENTRY_VERSION = 1;

bool isUnresolved(const Kyb::Value& value)
{
  return value.getType() == Kyb::Value::VALUE_INVALID || value.getType() == Kyb::Value::VALUE_UNKNOWN;
}
} // namespace

// ---- SnapshotTokenInterface ------------------------------------------------

SnapshotTokenInterface::SnapshotTokenInterface(const FigureTokenInterface* figureTokens,
                                               const Kyb::TokenContainer* projectTokens)
    : m_figureTokens(figureTokens),
      m_projectTokens(projectTokens)
{}

SnapshotTokenInterface::~SnapshotTokenInterface() = default;

void SnapshotTokenInterface::getTokens(std::vector<Kyb::TokenInfo>* tokens) const
{
  if (m_figureTokens)
    m_figureTokens->getTokens(tokens);
  if (!m_projectTokens)
    return;
  // The container replaces what it is given, so its tokens go behind through a list of their own.
  std::vector<Kyb::TokenInfo> projectTokens;
  m_projectTokens->getTokens(&projectTokens);
  tokens->insert(tokens->end(), projectTokens.begin(), projectTokens.end());
}

Kyb::Value SnapshotTokenInterface::getValue(QString name, const Kyb::IndexIdentifier& index,
                                            const Kyb::StageIdentifier& stage) const
{
  Kyb::Value value = Kyb::Value::UNKNOWN;
  if (m_figureTokens)
    value = m_figureTokens->getValue(name, index, stage);
  if (m_projectTokens && isUnresolved(value))
    value = m_projectTokens->getValue(name, index, stage);
  return value;
}

std::uint32_t SnapshotTokenInterface::getModifiedCounter(const QString& name) const
{
  std::uint32_t counter = m_figureTokens ? m_figureTokens->getModifiedCounter(name) : 0;
  if (m_projectTokens)
    counter += m_projectTokens->getModifiedCounter(name);
  return counter;
}

const ImageData* SnapshotTokenInterface::getImage(const QString& name) const
{
  return m_figureTokens ? m_figureTokens->getImage(name) : nullptr;
}

void SnapshotTokenInterface::releaseImage(const QString& name) const
{
  if (m_figureTokens)
    m_figureTokens->releaseImage(name);
}

const ChartData* SnapshotTokenInterface::getChart(const QString& name) const
{
  return m_figureTokens ? m_figureTokens->getChart(name) : nullptr;
}

void SnapshotTokenInterface::releaseChart(const QString& name) const
{
  if (m_figureTokens)
    m_figureTokens->releaseChart(name);
}

const SnapshotData* SnapshotTokenInterface::getSnapshot(const QString& name) const
{
  return m_figureTokens ? m_figureTokens->getSnapshot(name) : nullptr;
}

void SnapshotTokenInterface::releaseSnapshot(const QString& name) const
{
  if (m_figureTokens)
    m_figureTokens->releaseSnapshot(name);
}

// ---- SnapshotChartInterface ------------------------------------------------

SnapshotChartInterface::SnapshotChartInterface(const Figure& source)
{
  merge(source);
}

SnapshotChartInterface::SnapshotChartInterface(const SnapshotChartInterface& other)
    : ChartInterface(),
      m_entries(other.m_entries)
{}

SnapshotChartInterface::~SnapshotChartInterface() = default;

void SnapshotChartInterface::chartTokenUsed(const QString&) {}

void SnapshotChartInterface::chartTokenNoMoreUsed(const QString&) {}

std::vector<ChartInterface::DataToken> SnapshotChartInterface::getTokensX()
{
  return getTokensY();
}

std::vector<ChartInterface::DataToken> SnapshotChartInterface::getTokensY()
{
  std::vector<DataToken> tokens;
  tokens.reserve(m_entries.size());
  for (const auto& entry : m_entries)
    tokens.emplace_back(entry.second.token);
  return tokens;
}

QString SnapshotChartInterface::getGroupDisplayName(const QString& group)
{
  return group;
}

QString SnapshotChartInterface::getDescription(const DataToken& token)
{
  return findDescription(token.getName());
}

QString SnapshotChartInterface::getLegendDescription(const DataToken& token, const ChartParameters&) const
{
  return findDescription(token.getName());
}

Kyb::UnitData SnapshotChartInterface::getUnit(const DataToken&)
{
  return Kyb::UnitData();
}

QString SnapshotChartInterface::findDescription(const QString& name) const
{
  const auto found = m_entries.find(name);
  return found == m_entries.end() ? QString() : found->second.description;
}

void SnapshotChartInterface::insert(const QString& name, const QString& description)
{
  m_entries.emplace(name, Entry{name, description});
}

void SnapshotChartInterface::merge(const Figure& source)
{
  const ChartInterface* sourceInterface = source.getChartInterface();
  if (!sourceInterface)
    Kyb::progError("Kyb::Fig2::SnapshotChartInterface::merge", "fig_snapshot_data", __LINE__,
                   "Figure chart interface not set");
  std::set<QString> handled;
  for (auto element = source.getElementBegin(); element != source.getElementEnd(); ++element)
  {
    const auto* chart = dynamic_cast<const GenericChart*>(*element);
    if (!chart)
      continue;
    for (const GenericChart::Series& series : chart->getData())
    {
      const QString& name = series.first.getName();
      if (handled.insert(name).second)
        insert(name, sourceInterface->getLegendDescription(series.first, series.second));
    }
    const DataToken tokenX(chart->getTokenX());
    insert(tokenX.getName(), sourceInterface->getLegendDescription(tokenX, ChartParameters()));
  }
}

void SnapshotChartInterface::saveEntries(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(4, CHART_ENTRIES_VERSION);
  stream.writeUInt(static_cast<unsigned int>(m_entries.size()));
  stream.endBlock();
  for (const auto& entry : m_entries)
  {
    const std::uint64_t size =
        std::uint64_t(Kyb::IO::Stream::sizeOf(entry.second.token)) + Kyb::IO::Stream::sizeOf(entry.second.description);
    stream.beginBlock(Kyb::IO::Stream::blockSize(size), CHART_ENTRY_VERSION);
    stream.writeString(entry.second.token);
    stream.writeString(entry.second.description);
    stream.endBlock();
  }
}

void SnapshotChartInterface::loadEntries(Kyb::IO::InStream& stream)
{
  m_entries.clear();
  const std::uint32_t version = openBlockUpTo(stream, CHART_ENTRIES_VERSION);
  unsigned int extra = 0;
  if (version < 2)
    stream.readUInt(&extra);
  unsigned int count = 0;
  stream.readUInt(&count);
  stream.closeBlock();
  // Each entry is a block of its own: a damaged count runs into the end of the stream, not into an allocation.
  const std::uint64_t total = std::uint64_t(extra) + count;
  for (std::uint64_t i = 0; i < total; ++i)
  {
    openBlockUpTo(stream, CHART_ENTRY_VERSION);
    QString name;
    QString description;
    stream.readString(&name);
    stream.readString(&description);
    stream.closeBlock();
    insert(name, description);
  }
}

// ---- Filters ---------------------------------------------------------------

SnapshotElementFilter::~SnapshotElementFilter() = default;

SnapshotAllElementFilter::~SnapshotAllElementFilter() = default;

bool SnapshotAllElementFilter::isFiltered(const Element&) const
{
  return false;
}

UsedTokenFilter::UsedTokenFilter(const Figure* figure) : m_figure(figure) {}

UsedTokenFilter::~UsedTokenFilter() = default;

bool UsedTokenFilter::isFiltered(const Kyb::TokenInfo& info) const
{
  QString name;
  if (!Kyb::TokenInterface::parseToken(info.token, &name, nullptr))
    return true;
  return !m_figure->isTokenUsed(name);
}

} // namespace Kyb::Fig2
