#pragma once

#include "token_global.h"
#include "token_interface.h"

#include <set>

namespace Kyb::Token
{
// Several token interfaces answered as one. The group does not own its
// members; each must outlive its registration. Members are visited in the
// order of their addresses, so of two members that know a name the one at the
// lower address answers.
class KYBTOKEN_EXPORT GroupedTokenInterface : public TokenInterface
{
public:
  GroupedTokenInterface();
  GroupedTokenInterface(const GroupedTokenInterface& other);
  GroupedTokenInterface& operator=(const GroupedTokenInterface& other);
  ~GroupedTokenInterface() override;

  // Empties the caller's vector first.
  void getTokens(std::vector<TokenInfo>* tokens) const override;
  // The first member answer that is not Value::UNKNOWN.
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;
  // The first member counter that is not 0.
  std::uint32_t getModifiedCounter(const QString& name) const override;
  ChangeLog::Log getTokenChangeLog() const override;

  // Registering a member twice, or removing a non-member, is a programming error.
  void addTokenInterface(const TokenInterface* member);
  void removeTokenInterface(const TokenInterface* member);

private:
  std::set<const TokenInterface*> m_members;
};

} // namespace Kyb::Token
