#include "fig_chart.h"

#include "fig_block_tools.h"
#include "fig_stream_support.h"
#include "fig_tools.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"
#include "token_info.h"

#include <istream>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t GENERIC_BLOCK_VERSION = 6;
constexpr unsigned int CHART_TEXT_VERSION = 1;

const ElementRegistration s_chartCreator(Element::CHART, []() -> Element* { return new Chart(); });
const ElementRegistration s_genericChartCreator(Element::GENERIC_CHART,
                                                []() -> Element* { return new GenericChart(); });

QString seriesKey(std::size_t index)
{
  return QString::fromLatin1(GenericChart::PARAM_TOKENS_Y).arg(index);
}
} // namespace

const char* const Chart::PARAM_TOKEN = "token";
const char* const GenericChart::PARAM_TOKEN_X = "token_x";
const char* const GenericChart::PARAM_TOKENS_Y = "chart_dataset_%1";
const char* const GenericChart::TOKEN_VALUE_AXIS_X = "X_VALUE";

// ---- Chart -------------------------------------------------------------------

Chart::Chart() : ChartBase(CHART) {}

Chart::Chart(const Chart& other) = default;

Chart::Chart(const GenericChart& generic, ChartData* data) : ChartBase(generic)
{
  setType(CHART);
  if (data == nullptr)
    return;
  for (const GenericChart::Series& series : generic.getData())
  {
    for (auto entry = data->getDatasetBegin(); entry != data->getDatasetEnd(); ++entry)
    {
      if (entry->first == series.first.getName())
        entry->second->setParameters(series.second);
    }
  }
}

Chart::~Chart() = default;

void Chart::setToken(const QString& token)
{
  ChartBase::setToken(token);
  invalidate();
}

unsigned int Chart::getEstimatedObjectSize() const
{
  return ChartBase::getEstimatedObjectSize();
}

void Chart::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  ChartBase::save(stream, arg1, arg2);
  Tools::saveToken(stream, getToken());
}

void Chart::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  ChartBase::load(stream, arg1, arg2);
  ChartBase::setToken(Tools::loadToken(stream, nullptr));
}

std::istream& Chart::loadFromStream(std::istream& in)
{
  unsigned int version = 0;
  in >> version;
  if (version > CHART_TEXT_VERSION)
    StreamSupport::throwWrongBlockVersion();
  return ChartBase::loadFromStream(in);
}

QString Chart::getParameterString() const
{
  return ChartBase::getParameterString() + Kyb::Parse::createString(QLatin1String(PARAM_TOKEN), getToken());
}

void Chart::createFromParameterString(QString& parameters)
{
  ChartBase::createFromParameterString(parameters);
  if (Kyb::Parse::parameterExists(parameters, QLatin1String(PARAM_TOKEN)))
    ChartBase::setToken(Tools::getToken(parameters, QLatin1String(PARAM_TOKEN)));
}

// ---- GenericChart ------------------------------------------------------------------

GenericChart::GenericChart() : ChartBase(GENERIC_CHART) {}

GenericChart::GenericChart(const GenericChart& other) : ChartBase(other), m_data(other.m_data), m_tokenX(other.m_tokenX)
{
  registerToken();
}

GenericChart::~GenericChart()
{
  unregisterToken();
}

void GenericChart::registerToken()
{
  ChartInterface* chartInterface = ChartInterface::getInterface(this);
  if (chartInterface == nullptr || m_registeredWith != nullptr || getToken().isEmpty())
    return;
  chartInterface->registerChartToken(getToken());
  m_registeredWith = chartInterface;
}

void GenericChart::unregisterToken()
{
  if (m_registeredWith == nullptr || getToken().isEmpty())
    return;
  m_registeredWith->unregisterChartToken(getToken());
  m_registeredWith = nullptr;
}

void GenericChart::updateToken()
{
  std::vector<QString> names;
  for (const Series& series : m_data)
    names.push_back(series.first.getName());
  setToken(!m_tokenX.isEmpty() && !m_data.empty() ? ChartInterface::createToken(m_tokenX, names) : QString());
}

void GenericChart::replaceSeries(const QString& tokenX, const std::vector<Series>& data)
{
  unregisterToken();
  m_tokenX = tokenX;
  m_data = data;
  updateToken();
  registerToken();
  invalidate();
}

void GenericChart::setData(const std::vector<Series>& data)
{
  replaceSeries(m_tokenX, data);
}

void GenericChart::setTokenX(const QString& token)
{
  replaceSeries(token, m_data);
}

void GenericChart::tokenDeleted(const std::set<DataToken>& tokensX, const std::set<DataToken>& tokensY)
{
  bool changed = false;
  QString tokenX = m_tokenX;
  const bool keepX =
      std::any_of(tokensX.begin(), tokensX.end(), [&](const DataToken& token) { return token.getName() == m_tokenX; });
  if (!keepX)
  {
    tokenX = tokensX.empty() ? QString() : tokensX.begin()->getName();
    changed = true;
  }
  std::vector<Series> data;
  for (const Series& series : m_data)
  {
    if (tokensY.count(series.first) != 0)
      data.push_back(series);
    else
      changed = true;
  }
  if (changed)
    replaceSeries(tokenX, data);
}

unsigned int GenericChart::getEstimatedObjectSize() const
{
  return ChartBase::getEstimatedObjectSize() + static_cast<unsigned int>(sizeof(GenericChart) - sizeof(ChartBase)) +
         static_cast<unsigned int>(m_data.size() * sizeof(Series));
}

void GenericChart::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  ChartBase::save(stream, arg1, arg2);
  stream.beginBlock(Kyb::IO::Stream::blockSize(std::uint64_t(Kyb::IO::Stream::sizeOf(m_tokenX)) + 4),
                    GENERIC_BLOCK_VERSION);
  stream.writeString(m_tokenX);
  stream.writeUInt(static_cast<unsigned int>(m_data.size()));
  stream.endBlock();
  for (const Series& series : m_data)
  {
    series.first.save(stream);
    series.second.save(stream);
  }
}

void GenericChart::readBlock(Kyb::IO::InStream& stream, unsigned int* count)
{
  openBlockUpTo(stream, GENERIC_BLOCK_VERSION);
  stream.readString(&m_tokenX);
  stream.readUInt(count);
  stream.closeBlock();
}

void GenericChart::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  ChartBase::load(stream, arg1, arg2);
  unregisterToken();
  unsigned int count = 0;
  StreamSupport::wrapStreamErrors("Figure_Chart_err", "cannot load figure chart: %1",
                                  [&] { readBlock(stream, &count); });
  // Every series has blocks of its own: a damaged count ends at the end of the stream.
  m_data.clear();
  for (unsigned int i = 0; i < count; ++i)
  {
    Series series;
    series.first.load(stream);
    series.second.load(stream);
    m_data.push_back(series);
  }
  updateToken();
  registerToken();
}

std::istream& GenericChart::loadFromStream(std::istream&)
{
  Kyb::progError("Kyb::Fig2::GenericChart::loadFromStream", "fig_chart", __LINE__, "not implemented");
}

std::ostream& GenericChart::saveToStream(std::ostream&) const
{
  Kyb::progError("Kyb::Fig2::GenericChart::saveToStream", "fig_chart", __LINE__, "not implemented");
}

QString GenericChart::getParameterString() const
{
  QString text = ChartBase::getParameterString() + Kyb::Parse::createString(QLatin1String(PARAM_TOKEN_X), m_tokenX);
  for (std::size_t i = 0; i < m_data.size(); ++i)
    text += Kyb::Parse::createStringVector(
        seriesKey(i), {m_data[i].first.getParameterString(QString()), m_data[i].second.getParameterString(QString())});
  return text;
}

void GenericChart::createFromParameterString(QString& parameters)
{
  ChartBase::createFromParameterString(parameters);
  const bool hasTokenX = Kyb::Parse::parameterExists(parameters, QLatin1String(PARAM_TOKEN_X));
  const bool hasSeries = Kyb::Parse::parameterExists(parameters, seriesKey(0));
  if (!hasTokenX && !hasSeries)
  {
    invalidate();
    return;
  }
  QString tokenX = m_tokenX;
  std::vector<Series> data = m_data;
  if (hasTokenX)
  {
    tokenX = Kyb::Parse::getString(parameters, QLatin1String(PARAM_TOKEN_X));
    if (tokenX.trimmed().isEmpty())
      data.clear();
  }
  if (hasSeries)
  {
    data.clear();
    for (std::size_t i = 0; Kyb::Parse::parameterExists(parameters, seriesKey(i)); ++i)
    {
      std::vector<QString> texts = Kyb::Parse::getStringVector(parameters, seriesKey(i), 2, 2);
      Series series;
      series.first.createFromParameterString(texts[0], QString());
      series.second.createFromParameterString(texts[1], QString());
      if (!series.first.isEmpty())
        data.push_back(series);
    }
  }
  replaceSeries(tokenX, data);
}

void GenericChart::computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens)
{
  // Catches a chart that got its figure only after it was made.
  registerToken();
  ChartBase::computeDynamicData(stage, tokens);
}

void GenericChart::getTokens(const ChartData* data, std::vector<Kyb::TokenInfo>* tokens) const
{
  tokens->emplace_back(Kyb::TokenInfo::CAT_INFO, Kyb::TokenInfo::TYPE_STRING, QLatin1String(TOKEN_VALUE_AXIS_X),
                       Kyb::translate("Figure_Chart_Token", "value axis x"));
  ChartBase::getTokens(data, tokens);
}

Kyb::Value GenericChart::getValue(const Kyb::StageIdentifier& stage, const ChartData* data, const QString& token) const
{
  const Kyb::Value value = ChartBase::getValue(stage, data, token);
  if (value != Kyb::Value::UNKNOWN || token != QLatin1String(TOKEN_VALUE_AXIS_X))
    return value;
  ChartInterface* chartInterface = ChartInterface::getInterface(this);
  if (chartInterface == nullptr || m_tokenX.isEmpty())
    return value;
  return Kyb::Value(chartInterface->getDescription(DataToken(m_tokenX)));
}

const GenericChart::Series* GenericChart::findSeries(const QString& id) const
{
  const auto found =
      std::find_if(m_data.begin(), m_data.end(), [&](const Series& series) { return series.first.getName() == id; });
  return found != m_data.end() ? &*found : nullptr;
}

const ChartParameters* GenericChart::getChartParameters(const ChartDataset* dataset) const
{
  const Series* series = findSeries(dataset->getId());
  return series != nullptr ? &series->second : nullptr;
}

bool GenericChart::isDatasetUsed(const QString& id) const
{
  return findSeries(id) != nullptr;
}

QString GenericChart::getDatasetDescription(const ChartDataset* dataset) const
{
  QString description;
  if (const Series* series = findSeries(dataset->getId()))
  {
    for (const QString& group : series->first.getGroups())
      description += group + QStringLiteral(" - ");
  }
  return description + dataset->getDisplayText();
}

} // namespace Kyb::Fig2
