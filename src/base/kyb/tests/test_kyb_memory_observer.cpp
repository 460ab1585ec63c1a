#include "kyb_memory_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using Kyb::MemoryObserver;

TEST(MemoryObserver, FreshObserverReportsInitialExtremes)
{
  const MemoryObserver observer(QStringLiteral("load"));
  EXPECT_EQ(observer.getMinMemoryUsage(), 4294967295u);
  EXPECT_EQ(observer.getMaxMemoryUsage(), 0u);
  EXPECT_EQ(observer.getAverageMemoryUsage(), 0u);

  testing::internal::CaptureStdout();
  observer.printMemoryUsage(true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Memory usage: load\nmin    : 4294967295\nmax    : 0\naverage: 0\nDetails: \n");
}

TEST(MemoryObserver, AverageIsTimeWeighted)
{
  struct Case
  {
    MemoryObserver::MemoryCurve curve;
    std::uint32_t average;
  };
  const Case cases[] = {
      {{{0.0, 100}, {10.0, 300}}, 200},
      {{{0.0, 100}, {10.0, 100}, {30.0, 400}}, 200},
      {{{5.0, 100}, {5.5, 101}}, 100}, // truncated, not rounded
      {{{7.0, 100}}, 0},               // a single sample
      {{{7.0, 100}, {7.0, 900}}, 0},   // no time between first and last
      {{{0.0, 4294967295u}, {1.0, 4294967295u}}, 4294967295u},
      {{{10.0, 100}, {0.0, 300}}, 200}, // clock set back: the span is negative as well
  };
  for (const Case& c : cases)
    EXPECT_EQ(MemoryObserver::getAverageMemoryUsage(c.curve), c.average) << c.curve.size();
}

TEST(MemoryObserver, SamplesTrackTheProcessAndTheirTimes)
{
  MemoryObserver observer;
  observer.storeMemoryUsage();
  // Long enough to cross a second boundary of the clock.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  observer.storeMemoryUsage();
  const MemoryObserver::MemoryCurve& curve = observer.getMemoryCurve();
  ASSERT_EQ(curve.size(), 2u);
  EXPECT_GT(observer.getMaxMemoryUsage(), 0u);
  EXPECT_LE(observer.getMinMemoryUsage(), observer.getMaxMemoryUsage());
  for (const auto& [milliseconds, usage] : curve)
  {
    EXPECT_GE(milliseconds, 0.0);
    EXPECT_LT(milliseconds, 10000.0);
    EXPECT_GE(usage, observer.getMinMemoryUsage());
    EXPECT_LE(usage, observer.getMaxMemoryUsage());
  }
  EXPECT_GE(curve[1].first - curve[0].first, 1090.0);
  EXPECT_LT(curve[1].first - curve[0].first, 5000.0);

  testing::internal::CaptureStdout();
  observer.printMemoryUsage(true);
  const std::string report = testing::internal::GetCapturedStdout();
  EXPECT_NE(report.find("Details: \nt:"), std::string::npos) << report;
  EXPECT_NE(report.find(" memory: " + std::to_string(curve[1].second) + "\n"), std::string::npos) << report;

  testing::internal::CaptureStdout();
  observer.printMemoryUsage(false);
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("Details"), std::string::npos);
}

TEST(MemoryObserver, CopiesAreIndependent)
{
  MemoryObserver original;
  original.storeMemoryUsage();
  MemoryObserver copy = original;
  copy.storeMemoryUsage();
  EXPECT_EQ(original.getMemoryCurve().size(), 1u);
  EXPECT_EQ(copy.getMemoryCurve().size(), 2u);
  MemoryObserver assigned;
  assigned = copy;
  EXPECT_EQ(assigned.getMemoryCurve(), copy.getMemoryCurve());
}
