#include "kyb_tobject.h"

#include "KybNotificationObject.h"
#include "kyb_script_object.h"
#include "kyb_tobject_meta_data.h"
#include "test_object_support.h"
#include "token_interface.h"

#include <gtest/gtest.h>

using Kyb::ChangeSpecification;
using Kyb::Notification;
using Kyb::NotificationObject;
using Kyb::TObject;
using TestSupport::LoggingNotifier;
using TestSupport::RecordingObject;

namespace
{
// Counts its deletion in a flag that outlives it.
class WatchedTokens : public Kyb::TokenInterface
{
public:
  explicit WatchedTokens(bool* deleted) : m_deleted(deleted) {}
  ~WatchedTokens() override { *m_deleted = true; }
  void getTokens(std::vector<Kyb::TokenInfo>*) const override {}
  Kyb::Value getValue(QString, const Kyb::IndexIdentifier&, const Kyb::StageIdentifier&) const override
  {
    return Kyb::Value::UNKNOWN;
  }

private:
  bool* m_deleted;
};

class WatchedScriptObject : public Kyb::ScriptObject
{
public:
  explicit WatchedScriptObject(bool* deleted) : m_deleted(deleted) {}
  ~WatchedScriptObject() override { *m_deleted = true; }
  Kyb::TokenInterface* getTokenInterface() const override { return nullptr; }

private:
  bool* m_deleted;
};

class OpenObject : public TObject
{
public:
  using TObject::deregisterChild;
};
} // namespace

TEST(TObject, NewObjectHasDefaultRecordsAndNoLinks)
{
  const TObject object;
  EXPECT_EQ(object.getParent(), nullptr);
  EXPECT_TRUE(object.getChildren().isEmpty());
  EXPECT_EQ(*object.getMetaData(), Kyb::TObjectMetaData());
  EXPECT_EQ(*object.getChangeRecordObsolete(), ChangeSpecification());
  EXPECT_EQ(object.getTokenInterface(), nullptr);
  EXPECT_EQ(object.getScriptObject(), nullptr);
  EXPECT_EQ(object.getNotificationObject(), nullptr);
}

TEST(TObject, CopyAndAssignmentTakeNothing)
{
  bool tokensDeleted = false;
  bool scriptDeleted = false;
  TObject parent;
  TObject source;
  source.setParent(&parent);
  (new TObject)->setParent(&source);
  source.setTokenInterface(new WatchedTokens(&tokensDeleted));
  source.setScriptObject(new WatchedScriptObject(&scriptDeleted));
  auto hub = std::make_shared<NotificationObject>();
  source.setNotificationObject(hub);
  source.getMetaData()->metaCode4 = 2;
  source.getChangeRecordObsolete()->setFlag(ChangeSpecification::TOLERANCE_DATA_CHANGED, true);

  const TObject copy(source);
  EXPECT_EQ(copy.getParent(), nullptr);
  EXPECT_TRUE(copy.getChildren().isEmpty());
  EXPECT_EQ(copy.getTokenInterface(), nullptr);
  EXPECT_EQ(copy.getScriptObject(), nullptr);
  EXPECT_EQ(copy.getNotificationObject(), nullptr);
  EXPECT_EQ(*copy.getMetaData(), Kyb::TObjectMetaData());
  EXPECT_FALSE(copy.getChangeRecordObsolete()->hasChangedFlags());

  TObject target;
  target = source;
  EXPECT_EQ(target.getParent(), nullptr);
  EXPECT_EQ(target.getTokenInterface(), nullptr);
  EXPECT_EQ(target.getMetaData()->metaCode4, 0);
  EXPECT_EQ(source.getParent(), &parent);
  EXPECT_EQ(source.getChildren().size(), 1);
  EXPECT_EQ(hub->getReferencedObject(), &source);
}

TEST(TObject, SetParentWithTheCurrentParentCallsNothing)
{
  QStringList log;
  RecordingObject parent(&log, "P");
  TObject child;
  child.setParent(&parent);
  log.clear();
  child.setParent(&parent);
  TObject orphan;
  orphan.setParent(nullptr);
  EXPECT_TRUE(log.isEmpty());
  child.setParent(nullptr);
}

TEST(TObject, MovingLeavesTheOldParentFirst)
{
  QStringList log;
  RecordingObject a(&log, "A");
  RecordingObject b(&log, "B");
  TObject child;
  child.setParent(&a);
  log.clear();
  child.setParent(&b);
  EXPECT_EQ(log, (QStringList{"deregister at A", "register at B"}));
  EXPECT_TRUE(a.getChildren().isEmpty());
  EXPECT_EQ(b.getChildren(), QList<TObject*>{&child});
  child.setParent(nullptr);
}

TEST(TObject, TeardownOrder)
{
  QStringList log;
  RecordingObject grandparent(&log, "G");
  auto* parent = new RecordingObject(&log, "P");
  parent->setParent(&grandparent);
  new LoggingNotifier(parent, &log, "P");
  for (const char* name : {"1", "2", "3"})
  {
    auto* child = new RecordingObject(&log, name);
    child->setParent(parent);
    new LoggingNotifier(child, &log, name);
    (new RecordingObject(&log, QString(name) + "a"))->setParent(child);
  }
  log.clear();

  delete parent;
  const QStringList expected{"notified P in tree", "notified 1 in tree", "deregister at 1",    "deleted 1a",
                             "deregister at P",    "deleted 1",          "notified 2 in tree", "deregister at 2",
                             "deleted 2a",         "deregister at P",    "deleted 2",          "notified 3 in tree",
                             "deregister at 3",    "deleted 3a",         "deregister at P",    "deleted 3",
                             "deregister at G",    "deleted P"};
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(grandparent.getChildren().isEmpty());
}

TEST(TObject, NotifierAddedDuringTeardownRunsToo)
{
  class ChainingNotifier : public Kyb::TObjectDestroyNotifier
  {
  public:
    ChainingNotifier(TObject* object, QStringList* log) : TObjectDestroyNotifier(object), m_log(log) {}
    void objectDestroyed() override
    {
      m_log->append("first");
      new LoggingNotifier(getWatchedObject(), m_log, "second");
    }

  private:
    QStringList* m_log;
  };
  QStringList log;
  {
    TObject object;
    new ChainingNotifier(&object, &log);
  }
  EXPECT_EQ(log, (QStringList{"first", "notified second"}));
}

TEST(TObjectDestroyNotifier, CopyIsNeverCalled)
{
  QStringList log;
  auto* object = new TObject;
  auto* registered = new LoggingNotifier(object, &log, "registered");
  const LoggingNotifier copy(*registered);
  delete object;
  EXPECT_EQ(log, QStringList{"notified registered"});
}

TEST(TObject, ScriptObjectOwnership)
{
  bool ownedDeleted = false;
  bool referencedDeleted = false;
  WatchedScriptObject referenced(&referencedDeleted);
  {
    TObject object;
    object.setScriptObjectReference(&referenced);
    object.destroyScriptObject();
    EXPECT_EQ(object.getScriptObject(), nullptr);
    object.setScriptObjectReference(&referenced);
  }
  EXPECT_FALSE(referencedDeleted);

  TObject object;
  auto* owned = new WatchedScriptObject(&ownedDeleted);
  object.setScriptObject(owned);
  object.setScriptObject(nullptr); // forgets without deleting
  EXPECT_FALSE(ownedDeleted);
  object.setScriptObject(owned);
  object.destroyScriptObject();
  EXPECT_TRUE(ownedDeleted);
  object.destroyScriptObject();
}

TEST(TObject, OwnedScriptObjectDiesWithTheObject)
{
  bool deleted = false;
  {
    TObject object;
    object.setScriptObject(new WatchedScriptObject(&deleted));
  }
  EXPECT_TRUE(deleted);
}

TEST(TObject, TokenInterfaceOwnership)
{
  bool firstDeleted = false;
  bool secondDeleted = false;
  auto* first = new WatchedTokens(&firstDeleted);
  std::unique_ptr<Kyb::TokenInterface> taken;
  {
    TObject object;
    object.setTokenInterface(first);
    object.setTokenInterface(first); // the held interface again: kept
    EXPECT_FALSE(firstDeleted);
    object.setTokenInterface(new WatchedTokens(&secondDeleted));
    EXPECT_TRUE(firstDeleted);
    taken.reset(object.takeTokenInterface());
    EXPECT_EQ(object.getTokenInterface(), nullptr);
  }
  EXPECT_FALSE(secondDeleted);
  taken.reset();
  EXPECT_TRUE(secondDeleted);
}

TEST(TObject, SendNotificationsStampsTheSenderOnACopy)
{
  QStringList log;
  RecordingObject sender(&log, "S");
  RecordingObject receiver(&log, "R", true);
  auto hub = std::make_shared<NotificationObject>();
  sender.setNotificationObject(hub);
  hub->registerDependingObject(&receiver);

  const std::vector<Notification> notifications{Notification(), Notification(Notification::ABOUT_TO_DELETE)};
  EXPECT_TRUE(sender.sendNotifications(notifications));
  ASSERT_EQ(receiver.received.size(), 2u);
  EXPECT_EQ(receiver.received[0].getNotificationObject(), hub);
  EXPECT_EQ(receiver.received[1].getNotificationObject(), hub);
  EXPECT_EQ(notifications[0].getNotificationObject(), nullptr);
}

TEST(TObject, SendNotificationsWithoutHubOrListSendsNothing)
{
  QStringList log;
  RecordingObject receiver(&log, "R", true);
  TObject sender;
  EXPECT_FALSE(sender.sendNotifications({Notification()}));

  auto hub = std::make_shared<NotificationObject>();
  hub->registerDependingObject(&receiver);
  sender.setNotificationObject(hub);
  EXPECT_FALSE(sender.sendNotifications({}));

  hub.reset(); // the last shared owner lets go
  EXPECT_EQ(sender.getNotificationObject(), nullptr);
  EXPECT_FALSE(sender.sendNotifications({Notification()}));
  EXPECT_TRUE(log.isEmpty());
}

TEST(TObject, ReplacingTheNotificationObjectMovesTheBackLink)
{
  auto first = std::make_shared<NotificationObject>();
  auto second = std::make_shared<NotificationObject>();
  TObject object;
  object.setNotificationObject(first);
  EXPECT_EQ(first->getReferencedObject(), &object);
  object.setNotificationObject(second);
  EXPECT_EQ(first->getReferencedObject(), nullptr);
  EXPECT_EQ(second->getReferencedObject(), &object);
  EXPECT_EQ(object.getNotificationObject(), second);
}

TEST(TObject, DeletedObjectLeavesItsNotificationObjectAlive)
{
  auto hub = std::make_shared<NotificationObject>();
  {
    TObject object;
    object.setNotificationObject(hub);
  }
  EXPECT_EQ(hub->getReferencedObject(), nullptr);
  EXPECT_EQ(hub.use_count(), 1);
}

TEST(TObject, DeletedObjectKeepsAHubThatAnotherObjectTookOver)
{
  auto hub = std::make_shared<NotificationObject>();
  TObject survivor;
  {
    TObject object;
    object.setNotificationObject(hub);
    survivor.setNotificationObject(hub);
  }
  EXPECT_EQ(hub->getReferencedObject(), &survivor);
}

TEST(TObjectDeathTest, ProgrammingErrors)
{
  EXPECT_DEATH(
      {
        bool deleted = false;
        TObject object;
        object.setScriptObject(new WatchedScriptObject(&deleted));
        object.setScriptObjectReference(new WatchedScriptObject(&deleted));
      },
      "Internal program error: You can not set script objects twice");
  EXPECT_DEATH(
      {
        OpenObject parent;
        TObject stranger;
        parent.deregisterChild(&stranger);
      },
      "Internal program error: invalid child for deregister");
}

TEST(TObjectDeathTest, ParentCycleIsFatal)
{
  EXPECT_DEATH(
      {
        TObject root;
        auto* child = new TObject;
        child->setParent(&root);
        root.setParent(child);
      },
      "Internal program error: object can not become a child of itself or of its descendants");
  EXPECT_DEATH(
      {
        TObject object;
        object.setParent(&object);
      },
      "Internal program error: object can not become a child");
}
