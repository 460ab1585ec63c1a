#include "../abm_progress.h"

#include <gtest/gtest.h>

#include <thread>

using Kyb::ABM::Progress;

namespace
{
Progress::Info counters(const char* name, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
  Progress::Info info;
  info.name = QString::fromLatin1(name);
  info.doneAtStart = a;
  info.openAtStart = b;
  info.done = c;
  info.open = d;
  return info;
}

void expectInfo(const Progress::Info& info, const char* name, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                std::uint32_t d)
{
  EXPECT_EQ(info.name, QString::fromLatin1(name));
  EXPECT_EQ(info.doneAtStart, a);
  EXPECT_EQ(info.openAtStart, b);
  EXPECT_EQ(info.done, c);
  EXPECT_EQ(info.open, d);
}
} // namespace

// The registry is process-wide: ids depend on what ran before in the process.
TEST(ProgressTest, JobLifecycle)
{
  Progress::clearLog();
  const unsigned int first = Progress::registerJob(QStringLiteral("A"));
  if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1)
  {
    EXPECT_EQ(first, 0u) << "first job of the process";
  }
  const unsigned int second = Progress::registerJob(QStringLiteral("B"));
  EXPECT_EQ(second, first + 1);

  Progress::setInfo(first, counters("other name", 3, 7, 3, 7));
  std::vector<Progress::Info> running = Progress::getInfo();
  ASSERT_EQ(running.size(), 2u);
  expectInfo(running[0], "A", 3, 7, 3, 7);
  expectInfo(running[1], "B", 0, 0, 0, 0);

  // An id that was never registered appears with an empty name, in id order.
  const unsigned int unknown = second + 100;
  Progress::setInfo(unknown, counters("x", 1, 2, 3, 4));
  Progress::unregisterJob(first);
  running = Progress::getInfo();
  ASSERT_EQ(running.size(), 2u);
  expectInfo(running[0], "B", 0, 0, 0, 0);
  expectInfo(running[1], "", 1, 2, 3, 4);

  Progress::unregisterJob(first);
  std::vector<Progress::Info> log = Progress::getLog();
  ASSERT_EQ(log.size(), 2u);
  expectInfo(log[0], "A", 3, 7, 3, 7);
  expectInfo(log[1], "", 0, 0, 0, 0);

  Progress::clearLog();
  EXPECT_TRUE(Progress::getLog().empty());
  EXPECT_EQ(Progress::getInfo().size(), 2u);
  Progress::unregisterJob(second);
  Progress::unregisterJob(unknown);
  Progress::clearLog();
  EXPECT_TRUE(Progress::getInfo().empty());

  const unsigned int third = Progress::registerJob(QStringLiteral("C"));
  EXPECT_EQ(third, second + 1) << "ids are not reused";
  Progress::unregisterJob(third);
  Progress::clearLog();
}

TEST(ProgressTest, ConcurrentPublishersAndReaders)
{
  Progress::clearLog();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      const unsigned int id = Progress::registerJob(QStringLiteral("job"));
      for (std::uint32_t i = 0; i < 200; ++i)
      {
        Progress::setInfo(id, counters("", 0, 200, i, 200 - i));
        for (const Progress::Info& info : Progress::getInfo())
          EXPECT_EQ(info.done + info.open, info.doneAtStart + info.openAtStart);
      }
      Progress::unregisterJob(id);
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_TRUE(Progress::getInfo().empty());
  EXPECT_EQ(Progress::getLog().size(), 4u);
  Progress::clearLog();
}
