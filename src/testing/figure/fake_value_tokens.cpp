#include "fake_value_tokens.h"

#include "token_identifier.h"

namespace Kyb::Fig2::Testing
{
FakeValueTokens::~FakeValueTokens() = default;

void FakeValueTokens::setValue(const QString& name, const Kyb::Value& value)
{
  m_values[name] = value;
  touch(name);
}

void FakeValueTokens::getTokens(std::vector<Kyb::TokenInfo>*) const {}

Kyb::Value FakeValueTokens::getValue(QString name, const Kyb::IndexIdentifier& index, const Kyb::StageIdentifier&) const
{
  const auto found = m_values.find(name);
  if (found == m_values.end())
    return Kyb::Value::UNKNOWN;
  return index == Kyb::IndexIdentifier::NO_INDEX ? found->second : Kyb::Value::INVALID;
}

std::uint32_t FakeValueTokens::getModifiedCounter(const QString& name) const
{
  const auto found = m_counters.find(name);
  return found != m_counters.end() ? found->second : 0;
}

} // namespace Kyb::Fig2::Testing
