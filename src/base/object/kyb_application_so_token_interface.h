#pragma once

#include "object_global.h"
#include "token_interface.h"

#include <memory>
#include <vector>

namespace Kyb::ObjectNS
{
// The token interface of the application script object: the application
// tokens first, then those of the interfaces other libraries add at start-up,
// in the order of adding. At most one instance is current at a time.
class KYBOBJECT_EXPORT ApplicationSOTokenInterface : public TokenInterface
{
public:
  // The new object becomes the current instance.
  ApplicationSOTokenInterface();
  ApplicationSOTokenInterface(const ApplicationSOTokenInterface&) = delete;
  ApplicationSOTokenInterface& operator=(const ApplicationSOTokenInterface&) = delete;
  // Deletes every added interface.
  ~ApplicationSOTokenInterface() override;

  // Appends; a token offered twice is listed twice.
  void getTokens(std::vector<TokenInfo>* tokens) const override;
  // The first answer that is not Value::UNKNOWN.
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;
  ChangeLog::Log getTokenChangeLog() const override;

  // Owns the interface from now on.
  void addAdditionalTokenInterface(TokenInterface* tokenInterface);

  // Null while no instance exists.
  static ApplicationSOTokenInterface* getInstance();

private:
  std::vector<std::unique_ptr<TokenInterface>> m_additionalInterfaces;
};

} // namespace Kyb::ObjectNS
