#include "KybNotificationObject.h"

#include "test_object_support.h"

#include <gtest/gtest.h>

using Kyb::ChangeSpecification;
using Kyb::Notification;
using Kyb::NotificationObject;
using Kyb::StageIdentifier;
using TestSupport::RecordingObject;

TEST(ChangeSpecification, StartsCleared)
{
  const ChangeSpecification changes;
  std::set<ChangeSpecification::ChangeSpecification_t> flags{ChangeSpecification::FLAG_0};
  EXPECT_FALSE(changes.hasChangedFlags());
  EXPECT_FALSE(changes.getChangedFlags(&flags));
  EXPECT_TRUE(flags.empty());
}

TEST(ChangeSpecification, ReportsExactlyTheSetFlags)
{
  ChangeSpecification changes;
  changes.setFlag(ChangeSpecification::TOLERANCE_DATA_CHANGED, true);
  changes.setFlag(ChangeSpecification::IDENTIFICATION_CHANGED, true);
  std::set<ChangeSpecification::ChangeSpecification_t> flags;
  EXPECT_TRUE(changes.getChangedFlags(&flags));
  EXPECT_EQ(flags,
            (std::set{ChangeSpecification::TOLERANCE_DATA_CHANGED, ChangeSpecification::IDENTIFICATION_CHANGED}));
  EXPECT_TRUE(changes.getFlag(ChangeSpecification::IDENTIFICATION_CHANGED));
  EXPECT_FALSE(changes.getFlag(ChangeSpecification::FLAG_5));
}

TEST(ChangeSpecification, ResetClearsAndEqualityFollowsTheFlags)
{
  ChangeSpecification a;
  ChangeSpecification b;
  a.setFlag(ChangeSpecification::FLAG_3, true);
  EXPECT_NE(a, b);
  b.setFlag(ChangeSpecification::FLAG_3, true);
  EXPECT_EQ(a, b);
  a.resetFlag(ChangeSpecification::FLAG_3);
  EXPECT_FALSE(a.hasChangedFlags());
  b.setFlag(ChangeSpecification::FLAG_0, true);
  b.resetAllFlags();
  EXPECT_EQ(a, b);
}

TEST(ChangeSpecificationDeathTest, FlagOutsideTheCountIsFatal)
{
  ChangeSpecification changes;
  EXPECT_DEATH(changes.setFlag(ChangeSpecification::ChangeSpecification_t(6), true),
               "Internal program error: Invalid number initialized flags");
  EXPECT_DEATH(changes.getFlag(ChangeSpecification::ChangeSpecification_t(-1)),
               "Internal program error: Invalid number initialized flags");
}

TEST(Notification, DefaultConcernsTheWholeObject)
{
  const Notification notification;
  EXPECT_TRUE(notification.isDataChanged());
  EXPECT_FALSE(notification.isAboutToDelete());
  EXPECT_EQ(notification.getChangeSpecification(), ChangeSpecification());
  EXPECT_EQ(notification.getStages(), StageIdentifier::NO_STAGE_VEC);
  EXPECT_EQ(notification.getNotificationObject(), nullptr);
}

TEST(Notification, CopySharesTheSender)
{
  ChangeSpecification changes;
  changes.setFlag(ChangeSpecification::TOLERANCE_SOURCE_CHANGED, true);
  Notification notification(Notification::ABOUT_TO_DELETE, changes, {StageIdentifier(3), StageIdentifier(7)});
  auto sender = std::make_shared<NotificationObject>();
  notification.setNotificationObject(sender);

  const Notification copy = notification;
  EXPECT_TRUE(copy.isAboutToDelete());
  EXPECT_EQ(copy.getChangeSpecification(), changes);
  EXPECT_EQ(copy.getStages(), (std::vector{StageIdentifier(3), StageIdentifier(7)}));
  EXPECT_EQ(copy.getNotificationObject(), sender);
}

TEST(NotificationObject, RegistersEachDependingObjectOnce)
{
  QStringList log;
  RecordingObject depending(&log, "a");
  NotificationObject hub;
  hub.registerDependingObject(&depending);
  hub.registerDependingObject(&depending);
  EXPECT_EQ(hub.getDependingObjects().size(), 1);
  hub.notify({Notification()});
  EXPECT_EQ(log, QStringList{"handled a"});

  hub.deregisterDependingObject(&depending);
  hub.deregisterDependingObject(&depending); // absent: ignored
  EXPECT_TRUE(hub.getDependingObjects().isEmpty());
  EXPECT_FALSE(hub.notify({Notification()}));
}

TEST(NotificationObject, NotifyCallsEveryHandlerAndOrsTheAnswers)
{
  QStringList log;
  RecordingObject first(&log, "1", false);
  RecordingObject second(&log, "2", true);
  RecordingObject third(&log, "3", false);
  NotificationObject hub;
  for (RecordingObject* object : {&first, &second, &third})
    hub.registerDependingObject(object);

  EXPECT_TRUE(hub.notify({Notification(Notification::ABOUT_TO_DELETE)}));
  EXPECT_EQ(log, (QStringList{"handled 1", "handled 2", "handled 3"}));
  ASSERT_EQ(third.received.size(), 1u);
  EXPECT_TRUE(third.received[0].isAboutToDelete());
}

TEST(NotificationObject, HandlerMayLeaveDuringNotify)
{
  class LeavingObject : public Kyb::TObject
  {
  public:
    explicit LeavingObject(NotificationObject* hub) : m_hub(hub) {}
    bool handleNotifications(const std::vector<Notification>&) override
    {
      m_hub->deregisterDependingObject(this);
      return false;
    }

  private:
    NotificationObject* m_hub;
  };
  QStringList log;
  NotificationObject hub;
  LeavingObject leaving(&hub);
  RecordingObject staying(&log, "staying", true);
  hub.registerDependingObject(&leaving);
  hub.registerDependingObject(&staying);

  EXPECT_TRUE(hub.notify({Notification()}));
  EXPECT_EQ(log, QStringList{"handled staying"});
  EXPECT_EQ(hub.getDependingObjects(), QList<Kyb::TObject*>{&staying});
}
