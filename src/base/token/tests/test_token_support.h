#pragma once

#include "token_identifier.h"
#include "token_info.h"
#include "token_interface.h"

#include <QString>
#include <map>
#include <vector>

namespace TokenTest
{
// A token interface with fixed descriptions and values for any stage; it
// remembers the index and stage of the last query.
class FixedTokenInterface : public Kyb::TokenInterface
{
public:
  FixedTokenInterface& add(const Kyb::TokenInfo& info, const Kyb::Value& value)
  {
    m_infos.push_back(info);
    QString name;
    if (parseToken(info.token, &name, nullptr))
      m_values[name] = value;
    return *this;
  }
  void setCounter(std::uint32_t counter) { m_counter = counter; }

  void getTokens(std::vector<Kyb::TokenInfo>* tokens) const override { *tokens = m_infos; }
  Kyb::Value getValue(QString name, const Kyb::IndexIdentifier& index, const Kyb::StageIdentifier& stage) const override
  {
    lastIndex = index;
    lastStage = stage;
    const auto found = m_values.find(name);
    return found == m_values.end() ? Kyb::Value::UNKNOWN : found->second;
  }
  std::uint32_t getModifiedCounter(const QString&) const override { return m_counter; }

  mutable Kyb::IndexIdentifier lastIndex;
  mutable Kyb::StageIdentifier lastStage;

private:
  std::vector<Kyb::TokenInfo> m_infos;
  std::map<QString, Kyb::Value> m_values;
  std::uint32_t m_counter = 0;
};

inline Kyb::TokenInfo info(const char* token, Kyb::TokenInfo::Type_t type = Kyb::TokenInfo::TYPE_STRING)
{
  return Kyb::TokenInfo(Kyb::TokenInfo::CAT_INFO, type, QString::fromUtf8(token), QStringLiteral("shown"));
}

inline Kyb::Value text(const char* value)
{
  return Kyb::Value(QString::fromUtf8(value));
}

inline std::vector<QString> tokenNames(const std::vector<Kyb::TokenInfo>& infos)
{
  std::vector<QString> names;
  for (const Kyb::TokenInfo& info : infos)
    names.push_back(info.token);
  return names;
}

inline std::vector<QString> tokenNames(const Kyb::TokenInterface& tokens)
{
  std::vector<Kyb::TokenInfo> infos;
  tokens.getTokens(&infos);
  return tokenNames(infos);
}
} // namespace TokenTest
