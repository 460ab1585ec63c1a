#pragma once

#include "object_global.h"

#include <QString>

namespace Kyb
{
class IndexIdentifier;

// A process-wide unique, opaque name for every script item, and the item texts
// that carry an item (optionally with an index of up to three dimensions and a
// stage item) through other libraries. Item texts are in-process handles only:
// they must never be stored.
//
// Item text forms ("I" is the plain item name "I!#:n"):
//   no stage item:  I..., A<i0>/<name>, B<i0>/<i1>/<name>, C<i0>/<i1>/<i2>/<name>
//   with stage:     S<name>/<stage>, T<i0>/<name>/<stage>, U..., V...
class KYBOBJECT_EXPORT ScriptItemName
{
public:
  static constexpr ScriptItemName* NO_STAGE_ITEM = nullptr;

  ScriptItemName();
  // The copy is a new item with a name of its own.
  ScriptItemName(const ScriptItemName&);
  // An item's name is its identity: assignment keeps it.
  ScriptItemName& operator=(const ScriptItemName&) { return *this; }
  virtual ~ScriptItemName();

  QString getItem(const IndexIdentifier& index) const;
  QString getItem(const IndexIdentifier& index, const ScriptItemName* stageItem) const;

  // The live item the text names, or null. The index is written once the text
  // has been parsed; the stage item only when the lookup succeeds.
  static ScriptItemName* getObject(QString item, IndexIdentifier* index, ScriptItemName** stageItem);
  // As above, but texts with a stage part give null.
  static ScriptItemName* getObject(QString item, IndexIdentifier* index);

private:
  QString m_itemName;
};

} // namespace Kyb
