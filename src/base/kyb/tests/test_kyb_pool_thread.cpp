#include "kyb_pool_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
std::atomic<int> destroyedThreads{0};

// Adds its input to a running sum once per pass. With a gate set, each pass
// waits in work() until the test opens the gate.
class SumThread : public Kyb::PoolThread
{
public:
  explicit SumThread(bool gated = false) : Kyb::PoolThread(LOCK_GUI_OFF, KYB_LOCATION), m_gated(gated) {}
  ~SumThread() override { ++destroyedThreads; }

  int input = 0;
  int sum = 0;
  std::atomic<int> passes{0};
  std::atomic<bool> inWork{false};
  std::atomic<bool> gateOpen{false};

protected:
  void work() override
  {
    inWork = true;
    while (m_gated && !gateOpen)
      std::this_thread::yield();
    sum += input;
    ++passes;
  }

private:
  bool m_gated;
};

void waitUntil(const std::atomic<bool>& flag)
{
  while (!flag)
    std::this_thread::yield();
}

// Starts the thread and returns once its first pass waits at the gate.
void holdInFirstPass(SumThread& thread)
{
  thread.start(QThread::InheritPriority);
  thread.startWorking();
  waitUntil(thread.inWork);
}

void endThread(Kyb::PoolThread& thread)
{
  thread.prepareExit();
  ASSERT_TRUE(thread.wait());
}
} // namespace

TEST(PoolThread, RunsOnePassPerRequestOnEveryThread)
{
  SumThread threads[3];
  for (auto& thread : threads)
    thread.start(QThread::InheritPriority);
  for (int pass = 1; pass <= 50; ++pass)
  {
    for (int i = 0; i < 3; ++i)
    {
      threads[i].input = pass * (i + 1);
      threads[i].startWorking();
    }
    for (auto& thread : threads)
      thread.waitForWorking();
  }
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(threads[i].sum, 1275 * (i + 1));
    EXPECT_EQ(threads[i].passes, 50);
    endThread(threads[i]);
  }
}

TEST(PoolThread, WaitingOnAnIdleThreadReturnsAndExitEndsAWaitingThread)
{
  SumThread thread;
  thread.start(QThread::InheritPriority);
  thread.waitForWorking();
  endThread(thread);
  EXPECT_EQ(thread.passes, 0);
}

TEST(PoolThread, RequestDuringAPassAddsNoSecondPass)
{
  SumThread thread(true);
  holdInFirstPass(thread);
  thread.startWorking();
  thread.gateOpen = true;
  thread.waitForWorking();
  endThread(thread);
  EXPECT_EQ(thread.passes, 1);
}

TEST(PoolThread, ExitRequestedDuringAPassEndsTheThreadAfterIt)
{
  SumThread thread(true);
  holdInFirstPass(thread);
  thread.prepareExit();
  thread.gateOpen = true;
  ASSERT_TRUE(thread.wait());
  EXPECT_EQ(thread.passes, 1);
}

class PoolForThreadsTest : public testing::Test
{
protected:
  void TearDown() override { Kyb::PoolForThreads::deinitialize(); }

  static Kyb::PoolForThreads::ThreadList startedThreads(int count)
  {
    Kyb::PoolForThreads::ThreadList threads;
    for (int i = 0; i < count; ++i)
    {
      threads.push_back(new SumThread);
      threads.back()->start(QThread::InheritPriority);
    }
    return threads;
  }
};

TEST_F(PoolForThreadsTest, CountsGroupsAndIgnoresEmptyAndUnknownOnes)
{
  auto* pool = Kyb::PoolForThreads::getPool();
  EXPECT_EQ(pool, Kyb::PoolForThreads::getPool());
  pool->registerThreads(QStringLiteral("empty"), {});
  EXPECT_EQ(pool->getNumberOfThreads(QStringLiteral("empty")), 0u);
  pool->registerThreads(QStringLiteral("solver"), startedThreads(2));
  EXPECT_EQ(pool->getNumberOfThreads(QStringLiteral("solver")), 2u);
  EXPECT_EQ(pool->getNumberOfThreads(QStringLiteral("unknown")), 0u);
  pool->destroyThreads(QStringLiteral("unknown"));
  EXPECT_EQ(pool->getNumberOfThreads(QStringLiteral("solver")), 2u);
}

TEST_F(PoolForThreadsTest, DestroyingAGroupEndsAndDeletesOnlyItsThreads)
{
  auto* pool = Kyb::PoolForThreads::getPool();
  pool->registerThreads(QStringLiteral("a"), startedThreads(2));
  pool->registerThreads(QStringLiteral("b"), startedThreads(3));
  const int before = destroyedThreads;
  pool->destroyThreads(QStringLiteral("a"));
  EXPECT_EQ(destroyedThreads - before, 2);
  EXPECT_EQ(pool->getNumberOfThreads(QStringLiteral("a")), 0u);
  EXPECT_EQ(pool->getNumberOfThreads(QStringLiteral("b")), 3u);
  // The name is free again.
  pool->registerThreads(QStringLiteral("a"), startedThreads(1));
  EXPECT_EQ(pool->getNumberOfThreads(QStringLiteral("a")), 1u);
}

TEST_F(PoolForThreadsTest, DeinitializeEndsEverythingAndStartsOver)
{
  Kyb::PoolForThreads::getPool()->registerThreads(QStringLiteral("a"), startedThreads(2));
  Kyb::PoolForThreads::getPool()->registerThreads(QStringLiteral("b"), startedThreads(1));
  const int before = destroyedThreads;
  Kyb::PoolForThreads::deinitialize();
  EXPECT_EQ(destroyedThreads - before, 3);
  Kyb::PoolForThreads::deinitialize();
  EXPECT_EQ(Kyb::PoolForThreads::getPool()->getNumberOfThreads(QStringLiteral("a")), 0u);
}

TEST_F(PoolForThreadsTest, DuplicateNameIsAProgramError)
{
  EXPECT_DEATH(
      {
        auto* pool = Kyb::PoolForThreads::getPool();
        pool->registerThreads(QStringLiteral("a"), {new SumThread});
        pool->registerThreads(QStringLiteral("a"), {new SumThread});
      },
      "Thread with the same name exists!\nin function Kyb::PoolForThreads::registerThreads\n"
      "in file kyb_pool_thread line");
}
