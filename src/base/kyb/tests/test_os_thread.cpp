#include "os_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Long enough for a wrongly admitted thread to get through; a sound lock never
// lets it, so the wait cannot make the tests flaky, only less sensitive.
void letOthersRun()
{
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

class FlagThread : public Kyb::Thread
{
public:
  explicit FlagThread(LockGUI_t lockGUI) : Kyb::Thread(lockGUI, KYB_LOCATION) {}

protected:
  void run() override {}
};
} // namespace

TEST(Location, SourceNameHasNoExtension)
{
  EXPECT_STREQ(KYB_SOURCE_NAME, "test_os_thread");
}

TEST(Mutex, DestroyingAnUnlockedMutexSucceeds)
{
  auto* mutex = new Kyb::Mutex(KYB_LOCATION);
  mutex->lock();
  mutex->unlock(KYB_LOCATION);
  delete mutex;
}

TEST(MutexDeathTest, DestroyingALockedMutexNamesItsCreator)
{
  EXPECT_DEATH(
      {
        auto* mutex = new Kyb::Mutex("creator", "somewhere", 42);
        mutex->lock();
        delete mutex;
      },
      "Internal program error: mutex is still locked\nin function creator\nin file somewhere line 42");
  EXPECT_DEATH(
      {
        auto* mutex = new Kyb::Mutex;
        mutex->lock();
        delete mutex;
      },
      "mutex is still locked\nin function global\nin file unknown file line 0");
}

TEST(Mutex, ExcludesOtherThreads)
{
  Kyb::Mutex mutex(KYB_LOCATION);
  long counter = 0;
  auto add = [&] {
    for (int i = 0; i < 20000; ++i)
    {
      Kyb::AutoMutex lock(&mutex);
      ++counter;
    }
  };
  std::thread a(add), b(add), c(add);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(counter, 60000);
}

TEST(AutoMutex, UnlockThenDestructorReleasesOnce)
{
  Kyb::Mutex mutex(KYB_LOCATION);
  {
    Kyb::AutoMutex lock(&mutex);
    EXPECT_FALSE(mutex.tryLock());
    lock.unlock();
    EXPECT_TRUE(mutex.tryLock()); // held again, now by the test itself
  }
  // The destructor must not have released the test's own lock.
  EXPECT_FALSE(mutex.tryLock());
  mutex.unlock();
}

TEST(Condition, WakesTheWaiterWithTheMutexHeld)
{
  Kyb::Mutex mutex(KYB_LOCATION);
  Kyb::Condition condition(KYB_LOCATION, &mutex);
  bool ready = false;
  bool seen = false;
  std::thread waiter([&] {
    Kyb::AutoMutex lock(&mutex);
    while (!ready)
      condition.wait();
    seen = true;
  });
  {
    Kyb::AutoMutex lock(&mutex);
    ready = true;
    condition.signal();
  }
  waiter.join();
  EXPECT_TRUE(seen);
}

TEST(Condition, BroadcastWakesAllWaiters)
{
  Kyb::Mutex mutex(KYB_LOCATION);
  Kyb::Condition condition(KYB_LOCATION, &mutex);
  bool go = false;
  int woken = 0;
  auto wait = [&] {
    Kyb::AutoMutex lock(&mutex);
    while (!go)
      condition.wait();
    ++woken;
  };
  std::thread a(wait), b(wait), c(wait);
  {
    Kyb::AutoMutex lock(&mutex);
    go = true;
    condition.broadcast();
  }
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(woken, 3);
}

TEST(MutexReadWrite, ReadersShareAndAWriterWaitsForAllOfThem)
{
  Kyb::MutexReadWrite lock(KYB_LOCATION);
  lock.lockRead();
  lock.lockRead(); // a second reader is admitted at once
  std::atomic<bool> written{false};
  std::thread writer([&] {
    lock.lockWrite();
    written = true;
    lock.unlockWrite(KYB_LOCATION);
  });
  letOthersRun();
  EXPECT_FALSE(written);
  lock.unlockRead(KYB_LOCATION);
  letOthersRun();
  EXPECT_FALSE(written);
  lock.unlockRead(KYB_LOCATION);
  writer.join();
  EXPECT_TRUE(written);
}

TEST(MutexReadWrite, ReaderWaitsForTheWriter)
{
  Kyb::MutexReadWrite lock(KYB_LOCATION);
  lock.lockWrite();
  std::atomic<bool> read{false};
  std::thread reader([&] {
    lock.lockRead();
    read = true;
    lock.unlockRead(KYB_LOCATION);
  });
  letOthersRun();
  EXPECT_FALSE(read);
  lock.unlockWrite(KYB_LOCATION);
  reader.join();
  EXPECT_TRUE(read);
}

TEST(MutexReadWrite, WritersNeverOverlapReaders)
{
  Kyb::MutexReadWrite lock(KYB_LOCATION);
  // Writers keep first == second; a reader that sees them differ overlapped a writer.
  volatile long first = 0;
  volatile long second = 0;
  std::atomic<int> torn{0};
  auto write = [&] {
    for (int i = 0; i < 2000; ++i)
    {
      lock.lockWrite();
      first = first + 1;
      std::this_thread::yield();
      second = second + 1;
      lock.unlockWrite(KYB_LOCATION);
    }
  };
  auto read = [&] {
    for (int i = 0; i < 2000; ++i)
    {
      lock.lockRead();
      if (first != second)
        ++torn;
      lock.unlockRead(KYB_LOCATION);
    }
  };
  std::thread w1(write), w2(write), r1(read), r2(read);
  w1.join();
  w2.join();
  r1.join();
  r2.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(first, 4000);
  EXPECT_EQ(second, 4000);
}

TEST(MutexReadWriteDeathTest, UnbalancedUnlockNamesTheCaller)
{
  Kyb::MutexReadWrite lock(KYB_LOCATION);
  EXPECT_DEATH(lock.unlockRead("reader", "file_r", 7),
               "unlock reader is not possible, because there are no more readers!\n"
               "in function reader\nin file file_r line 7");
  EXPECT_DEATH(lock.unlockWrite("writer", "file_w", 8),
               "unlock write is not possible, because there are no more writers!\n"
               "in function writer\nin file file_w line 8");
}

TEST(Thread, FlagsOfAFreshThread)
{
  const struct
  {
    int lockGUI;
    bool expected;
  } cases[] = {{0, false}, {1, true}, {2, true}};
  for (const auto& c : cases)
  {
    FlagThread thread(static_cast<Kyb::Thread::LockGUI_t>(c.lockGUI));
    EXPECT_EQ(thread.lockGUI(), c.expected) << c.lockGUI;
    EXPECT_FALSE(thread.isUndoable());
    EXPECT_FALSE(thread.requiresUndo());
    thread.setUndoable(true);
    thread.setRequiresUndo(true);
    EXPECT_TRUE(thread.isUndoable());
    EXPECT_TRUE(thread.requiresUndo());
  }
}

TEST(Thread, RunsAndEnds)
{
  std::atomic<bool> ran{false};
  class Flagging : public Kyb::Thread
  {
  public:
    explicit Flagging(std::atomic<bool>* ran) : Kyb::Thread(LOCK_GUI_OFF, KYB_LOCATION), m_ran(ran) {}

  protected:
    void run() override { *m_ran = true; }

  private:
    std::atomic<bool>* m_ran;
  } thread(&ran);
  thread.start(QThread::InheritPriority);
  EXPECT_TRUE(thread.wait());
  EXPECT_TRUE(ran);
  EXPECT_FALSE(thread.isRunning());
}
