#include "kyb_os.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <thread>
#include <unistd.h>

using Kyb::OS;

namespace
{
bool isZero(const void* data, unsigned size)
{
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (unsigned i = 0; i < size; ++i)
    if (bytes[i] != 0)
      return false;
  return true;
}

bool isPageAligned(const void* block)
{
  return reinterpret_cast<std::uintptr_t>(block) % OS::getpagesize() == 0;
}

// Each test measures the account relative to what others hold, and lifts the limit afterwards.
class OSMemory : public ::testing::Test
{
protected:
  void TearDown() override { OS::setMaxVirtualMemorySize(INT_MAX); }

  int counted() const { return OS::getAllocatedVirtualMemorySize() - m_baseline; }
  void limitTo(int kib) { OS::setMaxVirtualMemorySize(m_baseline + kib); }

  const int m_baseline = OS::getAllocatedVirtualMemorySize();
};

TEST_F(OSMemory, blocksArePageAlignedZeroedAndCountedInWholeKiB)
{
  void* block = OS::allocVirtualMemory(10000);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(isPageAligned(block));
  EXPECT_TRUE(isZero(block, 10000));
  std::memset(block, 0xab, 10000);
  EXPECT_EQ(counted(), 9);
  EXPECT_TRUE(OS::freeVirtualMemory(block, 10000));
  EXPECT_EQ(counted(), 0);
}

TEST_F(OSMemory, aZeroSizeBlockIsRefusedWithoutCounting)
{
  EXPECT_EQ(OS::allocVirtualMemory(0), nullptr);
  EXPECT_EQ(counted(), 0);
}

TEST_F(OSMemory, theLimitAdmitsUpToItsValue)
{
  limitTo(1000);
  void* full = OS::allocVirtualMemory(1000 * 1024);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(OS::allocVirtualMemory(1024), nullptr);
  EXPECT_EQ(counted(), 1000);
  void* small = OS::allocVirtualMemory(1023);
  EXPECT_NE(small, nullptr);

  OS::setMaxVirtualMemorySize(INT_MAX);
  EXPECT_TRUE(OS::freeVirtualMemory(small, 1023));
  EXPECT_TRUE(OS::freeVirtualMemory(full, 1000 * 1024));
  EXPECT_EQ(counted(), 0);
}

TEST_F(OSMemory, aLimitBelowTheAllocatedSumStopsNewBlocksOnly)
{
  void* block = OS::allocVirtualMemory(64 * 1024);
  ASSERT_NE(block, nullptr);
  std::memset(block, 7, 64 * 1024);
  limitTo(10);
  EXPECT_EQ(OS::allocVirtualMemory(4096), nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(block)[64 * 1024 - 1], 7);

  // Shrinking must work even now, or callers that retry would wait forever.
  void* shrunk = OS::reallocVirtualMemory(block, 64 * 1024, 32 * 1024);
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(counted(), 32);
  EXPECT_EQ(static_cast<unsigned char*>(shrunk)[32 * 1024 - 1], 7);
  EXPECT_TRUE(OS::freeVirtualMemory(shrunk, 32 * 1024));
  EXPECT_EQ(counted(), 0);
}

TEST_F(OSMemory, reallocWithTheSameSizeKeepsTheBlock)
{
  void* block = OS::allocVirtualMemory(5000);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(OS::reallocVirtualMemory(block, 5000, 5000), block);
  EXPECT_EQ(counted(), 4);
  EXPECT_TRUE(OS::freeVirtualMemory(block, 5000));
}

TEST_F(OSMemory, reallocKeepsTheCommonBytesAndZeroesTheRest)
{
  const unsigned page = OS::getpagesize();
  auto* block = static_cast<unsigned char*>(OS::allocVirtualMemory(page + 100));
  ASSERT_NE(block, nullptr);
  // Fill the whole second page, also behind the block's size.
  std::memset(block, 1, 2 * page);

  auto* grown = static_cast<unsigned char*>(OS::reallocVirtualMemory(block, page + 100, 40 * page));
  ASSERT_NE(grown, nullptr);
  EXPECT_TRUE(isPageAligned(grown));
  EXPECT_EQ(grown[0], 1);
  EXPECT_EQ(grown[page + 99], 1);
  EXPECT_TRUE(isZero(grown + page + 100, 39 * page - 100));
  EXPECT_EQ(counted(), static_cast<int>(40 * page / 1024));

  std::memset(grown, 2, 40 * page);
  auto* shrunk = static_cast<unsigned char*>(OS::reallocVirtualMemory(grown, 40 * page, 50));
  ASSERT_NE(shrunk, nullptr);
  auto* regrown = static_cast<unsigned char*>(OS::reallocVirtualMemory(shrunk, 50, 3 * page));
  ASSERT_NE(regrown, nullptr);
  EXPECT_EQ(regrown[49], 2);
  EXPECT_TRUE(isZero(regrown + 50, 3 * page - 50));
  EXPECT_EQ(counted(), static_cast<int>(3 * page / 1024));
  EXPECT_TRUE(OS::freeVirtualMemory(regrown, 3 * page));
  EXPECT_EQ(counted(), 0);
}

TEST_F(OSMemory, reallocOfAnEmptyBlockGivesAFreshOne)
{
  void* block = OS::reallocVirtualMemory(nullptr, 0, 3000);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(isZero(block, 3000));
  EXPECT_EQ(counted(), 2);
  EXPECT_TRUE(OS::freeVirtualMemory(block, 3000));
}

TEST_F(OSMemory, aRefusedReallocLeavesTheOldBlockAndTheAccount)
{
  void* block = OS::allocVirtualMemory(8192);
  ASSERT_NE(block, nullptr);
  std::memset(block, 9, 8192);
  limitTo(10);
  EXPECT_EQ(OS::reallocVirtualMemory(block, 8192, 16384), nullptr);
  EXPECT_EQ(counted(), 8);
  EXPECT_EQ(static_cast<unsigned char*>(block)[8191], 9);

  OS::setMaxVirtualMemorySize(INT_MAX);
  EXPECT_EQ(OS::reallocVirtualMemory(block, 8192, 0), nullptr);
  EXPECT_EQ(counted(), 8);
  EXPECT_EQ(static_cast<unsigned char*>(block)[0], 9);
  EXPECT_TRUE(OS::freeVirtualMemory(block, 8192));
}

TEST_F(OSMemory, freeingAPointerThatStartsNoBlockFailsButCounts)
{
  auto* block = static_cast<char*>(OS::allocVirtualMemory(4096));
  ASSERT_NE(block, nullptr);
  EXPECT_FALSE(OS::freeVirtualMemory(block + 1, 4096));
  EXPECT_EQ(counted(), 0);
  EXPECT_FALSE(OS::freeVirtualMemory(nullptr, 0));
  // 1023 bytes still unmap the block's one page but count nothing.
  EXPECT_TRUE(OS::freeVirtualMemory(block, 1023));
  EXPECT_EQ(counted(), 0);
}

TEST_F(OSMemory, concurrentBlocksKeepTheAccountExact)
{
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i)
      {
        void* block = OS::allocVirtualMemory(8192);
        void* grown = OS::reallocVirtualMemory(block, 8192, 20480);
        OS::freeVirtualMemory(grown, 20480);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(counted(), 0);
}

TEST_F(OSMemory, concurrentRequestsNeverPassTheLimitTogether)
{
  limitTo(64);
  std::atomic<int> admittedKiB{0};
  std::atomic<int> highest{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i)
        if (void* block = OS::allocVirtualMemory(16 * 1024))
        {
          const int now = admittedKiB += 16;
          int seen = highest;
          while (now > seen && !highest.compare_exchange_weak(seen, now))
            ;
          admittedKiB -= 16;
          OS::freeVirtualMemory(block, 16 * 1024);
        }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_LE(highest, 64);
  EXPECT_GT(highest, 0);
  EXPECT_EQ(counted(), 0);
}

TEST(OSPages, pageSizeAndLocking)
{
  EXPECT_EQ(OS::getpagesize(), static_cast<unsigned>(::sysconf(_SC_PAGESIZE)));
  void* block = OS::allocVirtualMemory(OS::getpagesize());
  ASSERT_NE(block, nullptr);
  const int locked = OS::mlock(block, OS::getpagesize());
  EXPECT_TRUE(locked == 0 || locked == -1);
  if (locked == 0)
  {
    EXPECT_EQ(OS::munlock(block, OS::getpagesize()), 0);
  }
  EXPECT_TRUE(OS::freeVirtualMemory(block, OS::getpagesize()));
}

TEST(OSMemorySizes, machineFiguresAreConsistent)
{
  const int total = OS::getSizeOfMemory();
  EXPECT_GT(total, 0);
  EXPECT_GT(OS::getSizeOfFreeSystemMemory(), 0);
  EXPECT_LE(OS::getSizeOfFreeSystemMemory(), total);
  EXPECT_GE(OS::getSizeOfFreeSwap(), 0);
  EXPECT_GE(OS::getSizeOfUsedSwap(), 0);
  EXPECT_EQ(OS::getMaxSizeOfProcess(), 0xFFFFFFFFu);
}

TEST(OSMemorySizes, theOverrideReplacesTheMachineSize)
{
  const int machine = OS::getSizeOfMemory();
  OS::setSizeOfMemory(12345);
  EXPECT_EQ(OS::getSizeOfMemory(), 12345);
  OS::setSizeOfMemory(0);
  EXPECT_EQ(OS::getSizeOfMemory(), machine);
}

TEST(OSMemorySizes, theProcessSizeGrowsWithTouchedBlocks)
{
  const unsigned size = 64 * 1024 * 1024;
  const unsigned before = OS::getSizeOfProcess();
  EXPECT_GT(before, 0u);
  void* block = OS::allocVirtualMemory(size);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, size);
  EXPECT_GE(OS::getSizeOfProcess(), before + size / 1024 / 2);
  OS::freeVirtualMemory(block, size);
}
} // namespace
