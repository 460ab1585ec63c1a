#include "kyb_script_object_kinds.h"

#include "kyb_tobject.h"
#include "token_container.h"

namespace Kyb
{
namespace
{
TokenInterface* tokenInterfaceOf(const TObject* object)
{
  return object ? object->getTokenInterface() : nullptr;
}
} // namespace

SingleElementScriptObject::~SingleElementScriptObject() = default;

TokenInterface* SingleElementScriptObject::getTokenInterface() const
{
  return tokenInterfaceOf(getTObject());
}

NoTokenScriptObject::~NoTokenScriptObject() = default;

TokenInterface* NoTokenScriptObject::getTokenInterface() const
{
  // Lives for the whole run; no node ever deletes it.
  static TokenContainer emptyTokens;
  return &emptyTokens;
}

TokenInterfaceScriptObject::TokenInterfaceScriptObject(TokenInterface* tokenInterface)
    : m_tokenInterface(tokenInterface)
{}

TokenInterfaceScriptObject::~TokenInterfaceScriptObject()
{
  delete m_tokenInterface;
}

IndexContainerScriptObject::IndexContainerScriptObject(TokenInterface* tokenInterface)
    : m_tokenInterface(tokenInterface)
{}

IndexContainerScriptObject::~IndexContainerScriptObject()
{
  delete m_tokenInterface;
}

IndexIdentifier IndexContainerScriptObject::getIndex(unsigned int position) const
{
  return position < m_indexCount ? IndexIdentifier(position) : IndexIdentifier::NO_INDEX;
}

IndexIdentifier IndexContainerScriptObject::getIndexByName(const QString& name) const
{
  return getIndex(name.toUInt());
}

TokenInterface* IndexContainerScriptObject::getTokenInterface() const
{
  return m_tokenInterface ? m_tokenInterface : tokenInterfaceOf(getTObject());
}

StageElementScriptObject::StageElementScriptObject(const StageIdentifier& stage) : m_stage(stage) {}

StageElementScriptObject::StageElementScriptObject(const StageElementScriptObject& other)
    : SingleElementScriptObject(other),
      m_stage(other.getStageIdentifier())
{}

StageElementScriptObject::~StageElementScriptObject() = default;

} // namespace Kyb
