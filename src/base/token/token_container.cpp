#include "token_container.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_translator.h"
#include "token_filter.h"
#include "token_identifier.h"

namespace Kyb
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 2;
// Versions below this one store no descriptions.
constexpr std::uint32_t FIRST_VERSION_WITH_INFOS = 2;
// The smallest stored key: the length word of an empty text.
constexpr std::uint32_t MIN_KEY_SIZE = 4;

bool bareName(const TokenInfo& info, QString* name)
{
  return TokenInterface::parseToken(info.token, name, nullptr);
}
} // namespace

TokenContainer::TokenContainer() = default;

TokenContainer::TokenContainer(const TokenInterface* source, const TokenFilter& filter, const StageIdentifier& stage)
{
  std::vector<TokenInfo> infos;
  source->getTokens(&infos);
  for (const TokenInfo& info : infos)
  {
    QString name;
    if (filter.isFiltered(info) || !bareName(info, &name))
      continue;
    m_infos.push_back(info);
    m_values[name] = source->getValue(name, IndexIdentifier::NO_INDEX, stage);
  }
}

TokenContainer::TokenContainer(const TokenContainer& other)
    : TokenInterface(other),
      m_infos(other.m_infos),
      m_values(other.m_values)
{}

TokenContainer& TokenContainer::operator=(const TokenContainer& other) = default;

TokenContainer::~TokenContainer() = default;

void TokenContainer::getTokens(std::vector<TokenInfo>* tokens) const
{
  *tokens = m_infos;
}

Value TokenContainer::getValue(QString name, const IndexIdentifier& index, const StageIdentifier&) const
{
  const auto found = m_values.find(name);
  if (found == m_values.end())
    return Value::UNKNOWN;
  if (index != IndexIdentifier::NO_INDEX)
    return Value::INVALID;
  return found->second;
}

std::uint32_t TokenContainer::getModifiedCounter(const QString&) const
{
  return m_modifiedCounter;
}

bool TokenContainer::storeValue(const TokenInfo& info, const Value& value)
{
  QString name;
  if (!bareName(info, &name))
    return false;
  m_values[name] = value;
  return true;
}

void TokenContainer::insertToken(const TokenInfo& info, const Value& value)
{
  m_infos.push_back(info);
  storeValue(info, value);
}

void TokenContainer::setValue(const TokenInfo& info, const Value& value)
{
  QString name;
  if (!bareName(info, &name))
    return;
  if (m_values.find(name) == m_values.end())
    m_infos.push_back(info);
  m_values[name] = value;
}

void TokenContainer::clear()
{
  m_infos.clear();
  m_values.clear();
}

void TokenContainer::save(IO::OutStream* out) const
{
  std::uint64_t size = 8;
  for (const auto& entry : m_values)
    size += IO::Stream::sizeOf(entry.first);
  out->beginBlock(IO::Stream::blockSize(size), BLOCK_VERSION);
  out->writeUInt(static_cast<std::uint32_t>(m_values.size()));
  out->writeUInt(static_cast<std::uint32_t>(m_infos.size()));
  for (const auto& entry : m_values)
    out->writeString(entry.first);
  out->endBlock();

  for (const auto& entry : m_values)
    entry.second.save(out);
  for (const TokenInfo& info : m_infos)
    info.save(out);
}

void TokenContainer::load(IO::InStream* in)
{
  in->openBlock();
  const std::uint32_t version = in->getBlockVersion();
  std::uint32_t valueCount = 0;
  std::uint32_t infoCount = 0;
  in->readUInt(&valueCount);
  if (version >= FIRST_VERSION_WITH_INFOS)
    in->readUInt(&infoCount);
  // Every key takes stored bytes: a larger count is damage, refused before
  // anything is allocated for it.
  const std::uint32_t countsSize = version >= FIRST_VERSION_WITH_INFOS ? 8 : 4;
  if (valueCount > (in->getBlockSize() - countsSize) / MIN_KEY_SIZE)
    throw IO::StreamException(translate("Kyb_Token_err", "invalid data in file"));
  std::vector<QString> keys(valueCount);
  for (QString& key : keys)
    in->readString(&key);
  in->closeBlock();

  loadValues(in, keys);
  m_infos.clear();
  for (std::uint32_t i = 0; i < infoCount; ++i)
  {
    TokenInfo info;
    info.load(in);
    m_infos.push_back(info);
  }
}

void TokenContainer::loadValues(IO::InStream* in, const std::vector<QString>& keys)
{
  m_values.clear();
  for (const QString& key : keys)
  {
    Value value;
    value.load(in);
    m_values.emplace(key, value); // a repeated key keeps the first value
  }
}

} // namespace Kyb
