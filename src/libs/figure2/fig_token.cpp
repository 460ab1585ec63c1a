#include "fig_token.h"

#include "fig_stream_support.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"

#include <array>

namespace Kyb::Fig2
{
namespace
{
constexpr std::array<const char*, 11> TYPE_WORDS{
    "integer",         "double",          "string", "image",    "chart",
    "image_reference", "chart_reference", "group",  "snapshot", "snapshot_reference",
    "separator"};
}

bool Token_t::operator==(const Token_t& other) const
{
  if (m_name.isEmpty() && other.m_name.isEmpty())
    return true;
  return m_name == other.m_name && m_type == other.m_type;
}

bool Token_t::operator<(const Token_t& other) const
{
  if (m_name != other.m_name)
    return m_name < other.m_name;
  return m_type < other.m_type;
}

QString Token_t::getTypeWord(Variable_t type)
{
  return type < TYPE_WORDS.size() ? QString::fromLatin1(TYPE_WORDS[type]) : QString();
}

bool Token_t::isTokenChar(QChar c)
{
  return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-') ||
         c == QLatin1Char('+') || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\\');
}

void Token_t::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(Kyb::IO::Stream::blockSize(std::uint64_t(Kyb::IO::Stream::sizeOf(m_name)) + 4), 2);
  stream.writeString(m_name);
  stream.writeUInt(m_type);
  stream.endBlock();
}

void Token_t::load(Kyb::IO::InStream& stream)
{
  StreamSupport::wrapStreamErrors("Figure_Variable_err", "cannot load figure token: %1", [&] {
    stream.openBlock();
    const std::uint32_t version = stream.getBlockVersion();
    if (version > 2)
      StreamSupport::throwWrongBlockVersion();
    QString name;
    std::uint32_t type = 0;
    stream.readString(&name);
    stream.readUInt(&type);
    stream.closeBlock();
    if (version == 1 && type > 0)
      --type;
    if (type > VARIABLE_SEPARATOR)
      StreamSupport::throwInvalidValue();
    m_name = name;
    m_type = Variable_t(type);
  });
}

QString Token_t::getParameterString(const QString& key) const
{
  return Kyb::Parse::createStringVector(key, {m_name, getTypeWord(m_type)});
}

void Token_t::createFromParameterString(QString& parameters, const QString& key)
{
  if (!Kyb::Parse::parameterExists(parameters, key))
    return;
  const std::vector<QString> entries = Kyb::Parse::getStringVector(parameters, key, 0, 0xFFFFFFFFu);
  if (entries.size() != 2)
    throw Kyb::ParamError(Kyb::translate("Figure_Variable_err", "wrong token parameter format for '%1'").arg(key), -1);
  m_name = entries[0];
  if (m_name.isEmpty())
    return;
  if (entries[1] == QLatin1String("boolean"))
  {
    m_type = VARIABLE_STRING;
    return;
  }
  for (std::uint32_t type = 0; type < TYPE_WORDS.size(); ++type)
    if (entries[1] == QLatin1String(TYPE_WORDS[type]))
    {
      m_type = Variable_t(type);
      return;
    }
  throw Kyb::ParamError(
      Kyb::translate("Figure_Variable_err", "unknown token type '%1' in parameter '%2'").arg(entries[1], key), -1);
}

} // namespace Kyb::Fig2
