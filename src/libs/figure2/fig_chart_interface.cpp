#include "fig_chart_interface.h"

#include "fig_block_tools.h"
#include "fig_chart.h"
#include "fig_element.h"
#include "fig_figure.h"
#include "fig_stream_support.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_parse_parameter.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <set>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t DATA_TOKEN_VERSION = 5;
constexpr unsigned int TEXT_FORM_VERSION = 2;

[[noreturn]] void reportProgError(const char* function, const QString& message)
{
  const QByteArray text = message.toUtf8();
  Kyb::progError(function, "fig_chart_interface", __LINE__, text.constData());
}

QString prefixed(const QString& prefix, const char* key)
{
  return prefix.isEmpty() ? QString::fromLatin1(key) : prefix + QLatin1Char('_') + QLatin1String(key);
}
} // namespace

const char* const ChartInterface::TOKEN_PREFIX = "GENERIC_CHART";
const char* const ChartInterface::DataToken::PARAM_NAME = "name";
const char* const ChartInterface::DataToken::PARAM_GROUP = "group";
const char* const ChartInterface::DataToken::PARAM_GROUPS = "groups";
const char* const ChartInterface::DataToken::PARAM_CATEGORY = "category";

// ---- DataToken ------------------------------------------------------------

ChartInterface::DataToken::DataToken() : m_category(Kyb::TokenInfo::CAT_NO_CATEGORY) {}

ChartInterface::DataToken::DataToken(const QString& name) : m_name(name), m_category(Kyb::TokenInfo::CAT_NO_CATEGORY) {}

ChartInterface::DataToken::DataToken(const QString& name, const std::vector<QString>& groups)
    : m_name(name),
      m_groups(groups),
      m_category(Kyb::TokenInfo::CAT_NO_CATEGORY)
{}

ChartInterface::DataToken::DataToken(const QString& name, const QString& group)
    : m_name(name),
      m_groups{group},
      m_category(Kyb::TokenInfo::CAT_NO_CATEGORY)
{}

void ChartInterface::DataToken::setParams(const QString& name, const std::vector<QString>& groups)
{
  m_name = name;
  m_groups = groups;
}

bool ChartInterface::DataToken::operator<(const DataToken& other) const
{
  if (m_name != other.m_name)
    return m_name < other.m_name;
  if (m_category != other.m_category)
    return m_category < other.m_category;
  if (m_groups.size() != other.m_groups.size())
    return m_groups.size() < other.m_groups.size();
  const auto differing = std::mismatch(m_groups.begin(), m_groups.end(), other.m_groups.begin());
  return differing.first != m_groups.end() && *differing.first < *differing.second;
}

bool ChartInterface::DataToken::operator==(const DataToken& other) const
{
  return m_name == other.m_name && m_category == other.m_category && m_groups == other.m_groups;
}

void ChartInterface::DataToken::save(Kyb::IO::OutStream& stream) const
{
  const QString categoryName = Kyb::TokenInfo::getCategoryTypeName(m_category);
  std::uint64_t size = std::uint64_t(Kyb::IO::Stream::sizeOf(m_name)) + Kyb::IO::Stream::sizeOf(categoryName) + 4;
  for (const QString& group : m_groups)
    size += Kyb::IO::Stream::sizeOf(group);
  stream.beginBlock(Kyb::IO::Stream::blockSize(size), DATA_TOKEN_VERSION);
  stream.writeString(m_name);
  stream.writeString(categoryName);
  stream.writeUInt(static_cast<unsigned int>(m_groups.size()));
  for (const QString& group : m_groups)
    stream.writeString(group);
  stream.endBlock();
}

void ChartInterface::DataToken::load(Kyb::IO::InStream& stream)
{
  try
  {
    readBlock(stream);
  }
  catch (const Kyb::IO::StreamException& error)
  {
    throw Kyb::IO::StreamException(
        Kyb::translate("Figure_ChartInterface_err", "cannot load figure generic chart data token: %1")
            .arg(error.getText()));
  }
}

void ChartInterface::DataToken::readBlock(Kyb::IO::InStream& stream)
{
  const std::uint32_t version = openBlockUpTo(stream, DATA_TOKEN_VERSION);
  QString name;
  stream.readString(&name);
  Kyb::TokenInfo::Category_t category = Kyb::TokenInfo::CAT_NO_CATEGORY;
  std::vector<QString> groups;
  if (version == 1)
  {
    QString dropped;
    stream.readString(&dropped);
  }
  if (version == 5)
  {
    QString categoryName;
    stream.readString(&categoryName);
    category = Kyb::TokenInfo::getCategoryByTypeName(categoryName);
  }
  if (version == 3)
  {
    QString group;
    stream.readString(&group);
    groups.push_back(group);
  }
  if (version >= 4)
  {
    unsigned int count = 0;
    stream.readUInt(&count);
    checkRecordsFit(stream, stream.getBlockSize() - stream.getBytesLeft(), count,
                    4); // every text takes at least its length word
    for (unsigned int i = 0; i < count; ++i)
    {
      QString group;
      stream.readString(&group);
      groups.push_back(group);
    }
  }
  stream.closeBlock();
  if (version == 1)
    stream.skipBlock(); // the unit record of the first version is not used any more
  m_name = name;
  m_groups = std::move(groups);
  m_category = category;
}

QString ChartInterface::DataToken::getParameterString(const QString& prefix) const
{
  return Kyb::Parse::createString(prefixed(prefix, PARAM_NAME), m_name) +
         Kyb::Parse::createStringVector(prefixed(prefix, PARAM_GROUPS), m_groups) +
         Kyb::Parse::createString(prefixed(prefix, PARAM_CATEGORY), Kyb::TokenInfo::getCategoryTypeName(m_category));
}

void ChartInterface::DataToken::createFromParameterString(QString& text, const QString& prefix)
{
  const QString nameKey = prefixed(prefix, PARAM_NAME);
  const QString groupKey = prefixed(prefix, PARAM_GROUP);
  const QString groupsKey = prefixed(prefix, PARAM_GROUPS);
  const QString categoryKey = prefixed(prefix, PARAM_CATEGORY);
  if (Kyb::Parse::parameterExists(text, nameKey))
    m_name = Kyb::Parse::getString(text, nameKey);
  if (Kyb::Parse::parameterExists(text, groupKey))
    m_groups = {Kyb::Parse::getString(text, groupKey)};
  else if (Kyb::Parse::parameterExists(text, groupsKey))
    m_groups = Kyb::Parse::getStringVector(text, groupsKey, 0, 4294967295u);
  if (Kyb::Parse::parameterExists(text, categoryKey))
    m_category = Kyb::TokenInfo::getCategoryByTypeName(Kyb::Parse::getString(text, categoryKey));
}

std::ostream& operator<<(std::ostream& stream, const ChartInterface::DataToken& token)
{
  stream << TEXT_FORM_VERSION << ' ';
  StreamSupport::writeToken(stream, token.getName());
  stream << ' ' << token.getGroups().size() << ' ';
  for (const QString& group : token.getGroups())
  {
    StreamSupport::writeToken(stream, group);
    stream << ' ';
  }
  StreamSupport::writeToken(stream, Kyb::TokenInfo::getCategoryTypeName(token.getCategory()));
  stream << ' ';
  return stream;
}

std::istream& operator>>(std::istream& stream, ChartInterface::DataToken& token)
{
  token.setName(QString());
  token.setGroups({});
  unsigned int version = 0;
  if (!(stream >> version) || version < 1)
    return stream;
  QString name;
  if (!StreamSupport::readToken(stream, &name))
    return stream;
  token.setName(name);
  unsigned int count = 0;
  if (!(stream >> count))
    return stream;
  std::vector<QString> groups;
  for (unsigned int i = 0; i < count; ++i)
  {
    QString group;
    if (!StreamSupport::readToken(stream, &group))
      return stream;
    groups.push_back(group);
  }
  token.setGroups(groups);
  QString categoryName;
  if (version >= 2 && StreamSupport::readToken(stream, &categoryName))
    token.setCategory(Kyb::TokenInfo::getCategoryByTypeName(categoryName));
  return stream;
}

// ---- ChartInterface ---------------------------------------------------------

ChartInterface::ChartInterface() = default;

ChartInterface::~ChartInterface()
{
  m_destroying = true;
  const std::vector<Figure*> figures = m_figures;
  for (Figure* figure : figures)
  {
    if (figure->getChartInterface() == this)
      figure->setChartInterface(nullptr);
  }
}

QString ChartInterface::getLegendDescription(const DataToken& token, const ChartParameters&) const
{
  return const_cast<ChartInterface*>(this)->getDescription(token);
}

bool ChartInterface::getDefaultParameters(const DataToken&, ChartParameters*) const
{
  return false;
}

ChartInterface* ChartInterface::getInterface(const Element* element)
{
  const Figure* figure = element->getFigure();
  return figure != nullptr ? figure->getChartInterface() : nullptr;
}

QString ChartInterface::quoteToken(const QString& part)
{
  QString quoted;
  for (QChar c : part)
  {
    if (c == QLatin1Char('\\') || c == QLatin1Char('/'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  return quoted;
}

QString ChartInterface::createToken(const QString& head, const std::vector<QString>& parts)
{
  QString token = QStringLiteral("%1/%2").arg(QLatin1String(TOKEN_PREFIX), quoteToken(head));
  for (const QString& part : parts)
    token += QStringLiteral("/%1").arg(quoteToken(part));
  return token;
}

bool ChartInterface::isGenericChartToken(const QString& token)
{
  return token.startsWith(QLatin1String(TOKEN_PREFIX));
}

bool ChartInterface::parseToken(QString token, QString* head, std::vector<QString>* parts)
{
  head->clear();
  parts->clear();
  if (!isGenericChartToken(token))
    return false;
  const QString rest = token.mid(int(qstrlen(TOKEN_PREFIX)));
  if (!rest.startsWith(QLatin1Char('/')))
    return false;
  QString part;
  auto finishPart = [&]() {
    if (head->isEmpty())
      *head = part;
    else
      parts->push_back(part);
    part.clear();
  };
  bool escaped = false;
  for (QChar c : rest.mid(1))
  {
    if (escaped)
    {
      part += c;
      escaped = false;
    }
    else if (c == QLatin1Char('\\'))
      escaped = true;
    else if (c == QLatin1Char('/'))
      finishPart();
    else
      part += c;
  }
  if (!part.isEmpty())
    finishPart();
  return true;
}

void ChartInterface::registerChartToken(const QString& token)
{
  auto counter = m_tokenCounters.find(token);
  if (counter != m_tokenCounters.end())
  {
    ++counter->second;
    return;
  }
  m_tokenCounters.emplace(token, 1);
  chartTokenUsed(token);
}

void ChartInterface::unregisterChartToken(const QString& token)
{
  auto counter = m_tokenCounters.find(token);
  if (counter == m_tokenCounters.end())
    reportProgError("Kyb::Fig2::ChartInterface::unregisterChartToken",
                    QStringLiteral("Chart token not registered: %1").arg(token));
  if (counter->second > 1)
  {
    --counter->second;
    return;
  }
  if (counter->second != 1)
    reportProgError("Kyb::Fig2::ChartInterface::unregisterChartToken", QStringLiteral("Token counter state error"));
  m_tokenCounters.erase(counter);
  // While the base destructor runs the implementation's notification is gone.
  if (!m_destroying)
    chartTokenNoMoreUsed(token);
}

std::vector<QString> ChartInterface::getChartTokens() const
{
  std::vector<QString> tokens;
  for (const auto& counter : m_tokenCounters)
    tokens.push_back(counter.first);
  return tokens;
}

void ChartInterface::registerFigureForUpdate(Figure* figure)
{
  if (std::find(m_figures.begin(), m_figures.end(), figure) != m_figures.end())
    reportProgError("Kyb::Fig2::ChartInterface::registerFigureForUpdate", QStringLiteral("Figure already registered"));
  m_figures.push_back(figure);
}

void ChartInterface::unregisterFigureForUpdate(Figure* figure)
{
  if (m_destroying)
    return;
  auto found = std::find(m_figures.begin(), m_figures.end(), figure);
  if (found == m_figures.end())
    reportProgError("Kyb::Fig2::ChartInterface::unregisterFigureForUpdate", QStringLiteral("Figure not registered"));
  m_figures.erase(found);
}

void ChartInterface::tokenDeleted()
{
  const std::vector<DataToken> tokensX = getTokensX();
  const std::vector<DataToken> tokensY = getTokensY();
  const std::set<DataToken> setX(tokensX.begin(), tokensX.end());
  const std::set<DataToken> setY(tokensY.begin(), tokensY.end());
  for (Figure* figure : m_figures)
  {
    for (auto element = figure->getElementBegin(); element != figure->getElementEnd(); ++element)
    {
      if ((*element)->getType() == Element::GENERIC_CHART)
        static_cast<GenericChart*>(*element)->tokenDeleted(setX, setY);
    }
  }
}

} // namespace Kyb::Fig2
