#include "token_grouped_interface.h"

#include "kyb_error.h"
#include "token_info.h"

namespace Kyb::Token
{
namespace
{
constexpr const char* SOURCE_FILE = "token_grouped_interface";
}

GroupedTokenInterface::GroupedTokenInterface() = default;

GroupedTokenInterface::GroupedTokenInterface(const GroupedTokenInterface& other) = default;

GroupedTokenInterface& GroupedTokenInterface::operator=(const GroupedTokenInterface& other) = default;

GroupedTokenInterface::~GroupedTokenInterface() = default;

void GroupedTokenInterface::getTokens(std::vector<TokenInfo>* tokens) const
{
  tokens->clear();
  for (const TokenInterface* member : m_members)
  {
    std::vector<TokenInfo> memberTokens;
    member->getTokens(&memberTokens);
    tokens->insert(tokens->end(), memberTokens.begin(), memberTokens.end());
  }
}

Value GroupedTokenInterface::getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const
{
  for (const TokenInterface* member : m_members)
  {
    Value answer = member->getValue(name, index, stage);
    if (answer != Value::UNKNOWN)
      return answer;
  }
  return Value::UNKNOWN;
}

std::uint32_t GroupedTokenInterface::getModifiedCounter(const QString& name) const
{
  for (const TokenInterface* member : m_members)
    if (const std::uint32_t counter = member->getModifiedCounter(name))
      return counter;
  return 0;
}

ChangeLog::Log GroupedTokenInterface::getTokenChangeLog() const
{
  ChangeLog::Log log;
  for (const TokenInterface* member : m_members)
    log.addLog(member->getTokenChangeLog());
  return log;
}

void GroupedTokenInterface::addTokenInterface(const TokenInterface* member)
{
  if (!m_members.insert(member).second)
    progError("Kyb::Token::GroupedTokenInterface::addTokenInterface", SOURCE_FILE, __LINE__,
              "Token interface already registered");
}

void GroupedTokenInterface::removeTokenInterface(const TokenInterface* member)
{
  if (m_members.erase(member) == 0)
    progError("Kyb::Token::GroupedTokenInterface::removeTokenInterface", SOURCE_FILE, __LINE__,
              "Token interface not registered");
}

} // namespace Kyb::Token
