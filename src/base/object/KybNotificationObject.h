#pragma once

#include "object_global.h"
#include "token_identifier.h"

#include <QBitArray>
#include <QList>
#include <memory>
#include <set>
#include <vector>

namespace Kyb
{
class NotificationObject;
class TObject;

// Which kinds of change a notification or an object's change record carries.
// The flags mean what the subsystems that set and read them agree on.
class KYBOBJECT_EXPORT ChangeSpecification
{
public:
  enum ChangeSpecification_t : int
  {
    FLAG_0 = 0,
    TOLERANCE_DATA_CHANGED = 1,
    TOLERANCE_SOURCE_CHANGED = 2,
    FLAG_3 = 3,
    IDENTIFICATION_CHANGED = 4,
    FLAG_5 = 5
  };
  static constexpr int FLAG_COUNT = 6;

  ChangeSpecification();

  bool operator==(const ChangeSpecification& other) const { return m_flags == other.m_flags; }
  bool operator!=(const ChangeSpecification& other) const { return !(*this == other); }

  void setFlag(const ChangeSpecification_t& flag, bool value);
  bool getFlag(const ChangeSpecification_t& flag) const;
  void resetFlag(const ChangeSpecification_t& flag);
  void resetAllFlags();
  bool hasChangedFlags() const;
  // Replaces the set's content by the set flags; true when there is one.
  bool getChangedFlags(std::set<ChangeSpecification_t>* flags) const;

private:
  void checkFlagInternal(const ChangeSpecification_t& flag) const;

  QBitArray m_flags; // the flag count is its size
};

// One change message: what happened, which kinds of change, in which stages,
// and which notification object sent it.
class KYBOBJECT_EXPORT Notification
{
public:
  enum Notification_t : int
  {
    DATA_CHANGED = 0,
    ABOUT_TO_DELETE = 1
  };

  // Without stages the notification concerns the object as a whole.
  explicit Notification(const Notification_t& type = DATA_CHANGED,
                        const ChangeSpecification& changes = ChangeSpecification(),
                        const std::vector<StageIdentifier>& stages = StageIdentifier::NO_STAGE_VEC);

  const Notification_t& getNotificationType() const { return m_type; }
  void setNotificationType(const Notification_t& type) { m_type = type; }
  bool isDataChanged() const { return m_type == DATA_CHANGED; }
  bool isAboutToDelete() const { return m_type == ABOUT_TO_DELETE; }

  const ChangeSpecification& getChangeSpecification() const { return m_changes; }
  void setChangeSpecification(const ChangeSpecification& changes) { m_changes = changes; }

  const std::vector<StageIdentifier>& getStages() const { return m_stages; }
  void setStages(const std::vector<StageIdentifier>& stages) { m_stages = stages; }

  std::shared_ptr<NotificationObject> getNotificationObject() const { return m_sender; }
  void setNotificationObject(std::shared_ptr<NotificationObject> sender) { m_sender = std::move(sender); }

private:
  Notification_t m_type;
  ChangeSpecification m_changes;
  std::vector<StageIdentifier> m_stages;
  std::shared_ptr<NotificationObject> m_sender;
};

// The hub of one data object (its referenced object): hands notification lists
// to the objects that depend on it. Holds no object alive.
class KYBOBJECT_EXPORT NotificationObject
{
public:
  NotificationObject() = default;
  NotificationObject(const NotificationObject&) = default;
  NotificationObject& operator=(const NotificationObject&) = default;
  virtual ~NotificationObject();

  void setReferencedObject(TObject* object) { m_referencedObject = object; }
  TObject* getReferencedObject() const { return m_referencedObject; }

  // Registering twice keeps one entry.
  virtual void registerDependingObject(TObject* object);
  virtual void deregisterDependingObject(TObject* object);
  QList<TObject*> getDependingObjects() const { return m_dependingObjects; }

  // Every depending object's handleNotifications, in the order of the list as
  // the call began; true when any handler answered true.
  bool notify(const std::vector<Notification>& notifications) const;

private:
  TObject* m_referencedObject = nullptr;
  QList<TObject*> m_dependingObjects;
};

} // namespace Kyb
