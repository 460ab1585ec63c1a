#include "kyb_progress.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Kyb::Progress;

namespace
{
int eventsExecuted = 0;

class CountingEvent : public Kyb::GUIThreadEvent
{
public:
  void execute() override { ++eventsExecuted; }
};

class CountingCreator : public Kyb::GUIThreadEventCreator
{
public:
  explicit CountingCreator(bool makesEvents = true) : m_makesEvents(makesEvents) {}
  Kyb::GUIThreadEvent* createEvent() override
  {
    ++asked;
    return m_makesEvents ? new CountingEvent : nullptr;
  }
  int asked = 0;

private:
  bool m_makesEvents;
};

// Runs every GUI-thread event it receives, as the application frame does.
class Receiver : public QObject
{
protected:
  void customEvent(QEvent* event) override
  {
    if (auto* guiEvent = dynamic_cast<Kyb::GUIThreadEvent*>(event))
      guiEvent->execute();
  }
};

// The progress state is process-wide: each test starts from a reset state
// with events enabled and one counting creator, and leaves nothing behind.
class ProgressTest : public testing::Test
{
protected:
  void SetUp() override
  {
    Progress::splitProgress(-1, -1, 0);
    Progress::reset();
    Progress::setEventReceiver(&receiver);
    Progress::setCreateGUIEvents(true);
    Progress::registerGUIEventCreator(creator);
  }

  void TearDown() override
  {
    while (Progress::isCreateGUIEventAllowed())
      Progress::setCreateGUIEvents(false);
    Progress::setEventReceiver(nullptr);
    Progress::destroyGUIEventCreators();
    Progress::splitProgress(-1, -1, 0);
    Progress::reset();
    Progress::setAbortFlag(false);
    QCoreApplication::removePostedEvents(&receiver);
  }

  // How many events the last action made, since the previous call.
  int newEvents()
  {
    const int made = creator->asked - m_seen;
    m_seen = creator->asked;
    return made;
  }

  Receiver receiver;
  CountingCreator* creator = new CountingCreator;

private:
  int m_seen = 0;
};
} // namespace

TEST_F(ProgressTest, EventsOnlyWhenTheOverallPercentageChanges)
{
  Progress::setProgress(-1, 50, 10);
  EXPECT_EQ(newEvents(), 0);
  EXPECT_EQ(Progress::getProgressMax(), 100);

  Progress::setProgress(0, 100, 0);
  EXPECT_EQ(newEvents(), 0);
  Progress::setProgress(0, 50, 3); // overall 1
  EXPECT_EQ(newEvents(), 1);
  EXPECT_EQ(Progress::getProgress(), 3u);
  EXPECT_EQ(Progress::getProgressMin(), 0);
  EXPECT_EQ(Progress::getProgressMax(), 50);
  Progress::setProgress(1, 1, 77); // another window, still overall 1
  EXPECT_EQ(newEvents(), 0);
  Progress::setProgress(20, 40, 50); // overall 30
  EXPECT_EQ(newEvents(), 1);
}

TEST_F(ProgressTest, ResetMakesAnEventOnlyWhenValueOrTextWasSet)
{
  Progress::reset();
  EXPECT_EQ(newEvents(), 0);
  Progress::setProgress(0, 100, 10);
  newEvents();
  Progress::reset();
  EXPECT_EQ(newEvents(), 1);
  EXPECT_EQ(Progress::getProgress(), 0u);
}

TEST(ProgressDeathTest, InvalidRangesAndValuesAreProgramErrors)
{
  EXPECT_DEATH(Progress::setProgress(0, 100, 101), "invalid progress value\nin function Kyb::Progress::setProgress\n"
                                                   "in file kyb_progress line");
  EXPECT_DEATH(Progress::setProgress(60, 50, 0), "invalid progress range\nin function Kyb::Progress::setProgress");
  EXPECT_DEATH(Progress::setProgress(-2, 50, 0), "invalid progress range");
  EXPECT_DEATH(Progress::setProgress(0, 101, 0), "invalid progress range");
  EXPECT_DEATH(Progress::splitProgress(60, 50, 2), "invalid progress range\nin function Kyb::Progress::splitProgress");
  EXPECT_DEATH(Progress::min(0, 100, 0, 0), "invalid progress part");
}

TEST_F(ProgressTest, SplitStepsAdvanceWithoutReachingTheEnd)
{
  Progress::splitProgress(20, 40, 4);
  EXPECT_EQ(Progress::getProgressMin(), 20);
  EXPECT_EQ(Progress::getProgressMax(), 40);
  EXPECT_EQ(Progress::getProgress(), 0u);
  Progress::addProgressSteps(1);
  EXPECT_EQ(Progress::getProgress(), 25u);
  Progress::addProgressSteps(10);
  EXPECT_EQ(Progress::getProgress(), 75u);
  Progress::addProgressSteps(0xFFFFFFFFu); // no wrap-around
  EXPECT_EQ(Progress::getProgress(), 75u);

  Progress::splitProgress(0, 100, 0); // as one step
  Progress::addProgressSteps(1);
  EXPECT_EQ(Progress::getProgress(), 0u);

  Progress::splitProgress(-1, -1, 3); // division off: steps change nothing
  Progress::addProgressSteps(2);
  EXPECT_EQ(Progress::getProgress(), 0u);
}

TEST(Progress, PartsOfAWindow)
{
  const struct
  {
    int a, b;
    unsigned int n, i;
    int min, max;
  } cases[] = {
      {0, 100, 4, 0, 0, 25},  {0, 100, 4, 3, 75, 100}, {20, 40, 3, 1, 26, 33},
      {10, 10, 5, 2, 10, 10}, {0, 100, 1, 0, 0, 100},  {0, 100, 0xFFFFFFFFu, 0xFFFFFFFEu, 99, 100},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(Progress::min(c.a, c.b, c.n, c.i), c.min) << c.a << ' ' << c.b << ' ' << c.n << ' ' << c.i;
    EXPECT_EQ(Progress::max(c.a, c.b, c.n, c.i), c.max) << c.a << ' ' << c.b << ' ' << c.n << ' ' << c.i;
  }
}

TEST_F(ProgressTest, TextChangesAreThrottledUnlessForcedOrEmpty)
{
  Progress::setProgressString(QStringLiteral("first"));
  EXPECT_EQ(newEvents(), 1); // from an empty text
  Progress::setProgressString(QStringLiteral("second"));
  EXPECT_EQ(newEvents(), 0); // within 0.2 s of the last event
  EXPECT_EQ(Progress::getProgressString(), QStringLiteral("second"));
  Progress::setProgressString(QStringLiteral("second"));
  EXPECT_EQ(newEvents(), 0); // unchanged
  Progress::setProgressString(QStringLiteral("third"), true);
  EXPECT_EQ(newEvents(), 1);
  Progress::setProgressString(QString());
  EXPECT_EQ(newEvents(), 1); // to an empty text

  Progress::setProgressString(QStringLiteral("fourth"));
  newEvents();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  Progress::setProgressString(QStringLiteral("fifth"));
  EXPECT_EQ(newEvents(), 1);
}

TEST_F(ProgressTest, NoEventsWithoutCounterOrReceiver)
{
  Progress::setCreateGUIEvents(false);
  EXPECT_FALSE(Progress::isCreateGUIEventAllowed());
  Progress::setCreateGUIEvents(false); // stays at 0
  Progress::setProgress(0, 100, 10);
  EXPECT_EQ(newEvents(), 0);
  Progress::setCreateGUIEvents(true);
  EXPECT_TRUE(Progress::isCreateGUIEventAllowed());
  Progress::setProgress(0, 100, 20);
  EXPECT_EQ(newEvents(), 1);

  Progress::setEventReceiver(nullptr);
  Progress::setProgress(0, 100, 30);
  EXPECT_EQ(newEvents(), 0);
}

TEST_F(ProgressTest, EventsArePostedToTheReceiverAndExecutedThere)
{
  // Delivering posted events needs an application object.
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  auto* silent = new CountingCreator(false);
  auto* second = new CountingCreator;
  Progress::registerGUIEventCreator(silent);
  Progress::registerGUIEventCreator(second);
  eventsExecuted = 0;
  std::thread worker([] { Progress::setProgress(0, 100, 40); });
  worker.join();
  EXPECT_EQ(silent->asked, 1);
  EXPECT_EQ(eventsExecuted, 0); // posted, not yet delivered
  QCoreApplication::sendPostedEvents(&receiver);
  EXPECT_EQ(eventsExecuted, 2);

  Progress::deregisterGUIEventCreator(second);
  Progress::deregisterGUIEventCreator(second); // unknown now: ignored
  Progress::setProgress(0, 100, 50);
  EXPECT_EQ(second->asked, 1);
  EXPECT_EQ(silent->asked, 2);
  delete second;
}

TEST_F(ProgressTest, AbortFlag)
{
  EXPECT_FALSE(Progress::getAbortFlag());
  Progress::setAbortFlag(true);
  EXPECT_TRUE(Progress::getAbortFlag());
  Progress::setAbortFlag(false);
  EXPECT_FALSE(Progress::getAbortFlag());
}
