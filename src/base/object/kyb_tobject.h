#pragma once

#include "object_global.h"

#include <QList>
#include <memory>
#include <vector>

namespace Kyb
{
class ChangeSpecification;
class Notification;
class NotificationObject;
class ScriptObject;
class TObjectDestroyNotifier;
class TokenInterface;
struct TObjectMetaData;

// Root of every project data object: an owner tree (children die with their
// parent), destroy notifiers, a weak link to the object's notification object,
// its script object and token interface, and its meta data and change records.
//
// Every derived destructor calls deinitializeTObject() first, so that destroy
// notifiers and children still see the complete object. Copies never take the
// source's tree position, children, notifiers or links.
class KYBOBJECT_EXPORT TObject
{
public:
  TObject();
  TObject(const TObject&);
  TObject& operator=(const TObject&) { return *this; }
  virtual ~TObject();

  // Hands a copy of the list, sent by this object's notification object, to
  // every depending object; false when nothing was sent or nobody changed.
  virtual bool sendNotifications(const std::vector<Notification>& notifications) const;
  // True when the list changed this object.
  virtual bool handleNotifications(const std::vector<Notification>& notifications);

  TObject* getParent() const { return m_parent; }
  // Null detaches. An object cannot become a child of itself or of one of its
  // descendants.
  void setParent(TObject* parent);
  const QList<TObject*>& getChildren() const { return m_children; }

  TObjectMetaData* getMetaData() { return m_metaData.get(); }
  const TObjectMetaData* getMetaData() const { return m_metaData.get(); }
  // Callers set flags here while they change the object; it never reads them.
  ChangeSpecification* getChangeRecordObsolete() { return m_changeRecord.get(); }
  const ChangeSpecification* getChangeRecordObsolete() const { return m_changeRecord.get(); }

  TokenInterface* getTokenInterface() const { return m_tokenInterface; }
  // Deletes the interface held so far; passing that same interface again keeps it.
  void setTokenInterface(TokenInterface* tokenInterface);
  // The caller owns the interface from now on.
  TokenInterface* takeTokenInterface();

  ScriptObject* getScriptObject() const { return m_scriptObject; }
  // The object owns it; null forgets the current one without deleting it.
  void setScriptObject(ScriptObject* scriptObject);
  // The object never deletes it.
  void setScriptObjectReference(ScriptObject* scriptObject);
  void destroyScriptObject();

  std::shared_ptr<NotificationObject> getNotificationObject() const { return m_notificationObject.lock(); }
  // Keeps a weak link only; the notification object names this one as its
  // referenced object while the link lasts.
  void setNotificationObject(std::shared_ptr<NotificationObject> notificationObject);

protected:
  virtual void registerChild(TObject* child);
  virtual void deregisterChild(TObject* child);

  // Runs the destroy notifiers, deletes the children and leaves the parent; a
  // second run finds nothing left to do.
  void deinitializeTObject();
  // The object owns the notifier from now on.
  void addDestroyNotifierObj(TObjectDestroyNotifier* notifier);

private:
  friend class TObjectDestroyNotifier;

  void assignScriptObject(ScriptObject* scriptObject, bool isReference);
  void releaseNotificationObject();

  TObject* m_parent = nullptr;
  QList<TObject*> m_children;
  QList<TObjectDestroyNotifier*> m_destroyNotifiers;
  TokenInterface* m_tokenInterface = nullptr;
  ScriptObject* m_scriptObject = nullptr;
  bool m_scriptObjectIsReference = false;
  std::unique_ptr<TObjectMetaData> m_metaData;
  std::unique_ptr<ChangeSpecification> m_changeRecord;
  std::weak_ptr<NotificationObject> m_notificationObject;
};

// Told when the object it watches is torn down; the object owns it and deletes
// it right after the call.
class KYBOBJECT_EXPORT TObjectDestroyNotifier
{
public:
  // Registers the notifier with the object (when there is one).
  explicit TObjectDestroyNotifier(TObject* object);
  // A copy watches the same object but is registered nowhere.
  TObjectDestroyNotifier(const TObjectDestroyNotifier&) = default;
  TObjectDestroyNotifier& operator=(const TObjectDestroyNotifier&) = default;
  virtual ~TObjectDestroyNotifier();

  virtual void objectDestroyed() = 0;

protected:
  TObject* getWatchedObject() const { return m_object; }

private:
  TObject* m_object;
};

} // namespace Kyb
