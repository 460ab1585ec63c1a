#pragma once

#include "kyb_script_object.h"
#include "object_global.h"
#include "token_identifier.h"

namespace Kyb
{
class TokenContainer;

// The node of one data object; its tokens are the data object's.
class KYBOBJECT_EXPORT SingleElementScriptObject : public ScriptObject
{
public:
  SingleElementScriptObject() = default;
  SingleElementScriptObject(const SingleElementScriptObject&) = default;
  ~SingleElementScriptObject() override;

  // Null when no data object is linked.
  TokenInterface* getTokenInterface() const override;
};

// A pure grouping node (category, collection, the system node); all such nodes
// share one empty token container.
class KYBOBJECT_EXPORT NoTokenScriptObject : public ScriptObject
{
public:
  NoTokenScriptObject() = default;
  NoTokenScriptObject(const NoTokenScriptObject&) = default;
  ~NoTokenScriptObject() override;

  TokenInterface* getTokenInterface() const override;
};

// A node whose tokens come from an interface made for it, which it owns.
class KYBOBJECT_EXPORT TokenInterfaceScriptObject : public ScriptObject
{
public:
  // Takes ownership; null is allowed.
  explicit TokenInterfaceScriptObject(TokenInterface* tokenInterface);
  // A copy would delete the owned interface a second time.
  TokenInterfaceScriptObject(const TokenInterfaceScriptObject&) = delete;
  ~TokenInterfaceScriptObject() override;

  TokenInterface* getTokenInterface() const override { return m_tokenInterface; }

private:
  TokenInterface* m_tokenInterface;
};

// A node addressed with a one-dimensional index 0 to count - 1, such as a point
// list; its owner keeps the count in step with the list.
class KYBOBJECT_EXPORT IndexContainerScriptObject : public ScriptObject
{
public:
  // Takes ownership; null falls back to the linked data object's interface.
  explicit IndexContainerScriptObject(TokenInterface* tokenInterface);
  // A copy would delete the owned interface a second time.
  IndexContainerScriptObject(const IndexContainerScriptObject&) = delete;
  ~IndexContainerScriptObject() override;

  bool isIndexed() const override { return true; }
  unsigned int getIndexCount() const override { return m_indexCount; }
  IndexIdentifier getIndex(unsigned int position) const override;
  // The name is read as a decimal number without checks: no number reads as 0.
  IndexIdentifier getIndexByName(const QString& name) const override;
  TokenInterface* getTokenInterface() const override;

  void setIndexCount(unsigned int count) { m_indexCount = count; }

private:
  unsigned int m_indexCount = 0;
  TokenInterface* m_tokenInterface;
};

// The node of one data object as seen in one stage.
class KYBOBJECT_EXPORT StageElementScriptObject : public SingleElementScriptObject
{
public:
  explicit StageElementScriptObject(const StageIdentifier& stage);
  // Takes the stage the source reports.
  StageElementScriptObject(const StageElementScriptObject& other);
  ~StageElementScriptObject() override;

  StageIdentifier getStageIdentifier() const override { return m_stage; }
  void setStageIdentifier(const StageIdentifier& stage) { m_stage = stage; }

private:
  StageIdentifier m_stage;
};

} // namespace Kyb
