#pragma once

// Internal: the global tolerance settings as script tokens.

#include "token_interface.h"

#include <QString>

#include <map>

namespace Kyb::Legend2
{
class ToleranceTokenInterface : public Kyb::TokenInterface
{
public:
  ToleranceTokenInterface();
  ~ToleranceTokenInterface() override;

  void getTokens(std::vector<Kyb::TokenInfo>* tokens) const override;
  Kyb::Value getValue(QString name, const Kyb::IndexIdentifier& index,
                      const Kyb::StageIdentifier& stage) const override;
  Kyb::ChangeLog::Log getTokenChangeLog() const override;

private:
  std::map<QString, unsigned int> m_identifiers;
};

} // namespace Kyb::Legend2
