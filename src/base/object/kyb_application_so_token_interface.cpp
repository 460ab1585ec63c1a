#include "kyb_application_so_token_interface.h"

#include "token_info.h"
#include "token_init.h"

namespace Kyb::ObjectNS
{
namespace
{
ApplicationSOTokenInterface* currentInstance = nullptr;
}

ApplicationSOTokenInterface::ApplicationSOTokenInterface()
{
  currentInstance = this;
}

ApplicationSOTokenInterface::~ApplicationSOTokenInterface()
{
  if (currentInstance == this)
    currentInstance = nullptr;
}

ApplicationSOTokenInterface* ApplicationSOTokenInterface::getInstance()
{
  return currentInstance;
}

void ApplicationSOTokenInterface::addAdditionalTokenInterface(TokenInterface* tokenInterface)
{
  m_additionalInterfaces.emplace_back(tokenInterface);
}

// Some interfaces replace the vector they are given instead of appending to
// it, so each fills a vector of its own.
void ApplicationSOTokenInterface::getTokens(std::vector<TokenInfo>* tokens) const
{
  Token::getApplicationTokenInterface()->getTokens(tokens);
  for (const auto& additional : m_additionalInterfaces)
  {
    std::vector<TokenInfo> own;
    additional->getTokens(&own);
    tokens->insert(tokens->end(), own.begin(), own.end());
  }
}

Value ApplicationSOTokenInterface::getValue(QString name, const IndexIdentifier& index,
                                            const StageIdentifier& stage) const
{
  Value answer = Token::getApplicationTokenInterface()->getValue(name, index, stage);
  for (auto additional = m_additionalInterfaces.begin();
       answer == Value::UNKNOWN && additional != m_additionalInterfaces.end(); ++additional)
    answer = (*additional)->getValue(name, index, stage);
  return answer;
}

ChangeLog::Log ApplicationSOTokenInterface::getTokenChangeLog() const
{
  ChangeLog::Log log = Token::getApplicationTokenInterface()->getTokenChangeLog();
  for (const auto& additional : m_additionalInterfaces)
    log.addLog(additional->getTokenChangeLog());
  return log;
}

} // namespace Kyb::ObjectNS
