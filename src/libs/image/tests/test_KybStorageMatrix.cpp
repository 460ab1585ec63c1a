#include "KybStorageMatrix.h"
#include "kyb_color.h"
#include "kyb_os.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <numeric>

using Kyb::StorageMatrix;

namespace
{
template <class T>
void fillSequence(StorageMatrix<T>& matrix)
{
  std::iota(matrix.begin(), matrix.end(), T(1));
}

// Restores the process-wide virtual-memory limit after a test lowered it.
struct VirtualMemoryLimit
{
  explicit VirtualMemoryLimit(int kib) { Kyb::OS::setMaxVirtualMemorySize(kib); }
  ~VirtualMemoryLimit() { Kyb::OS::setMaxVirtualMemorySize(INT_MAX); }
};

int pageKiB()
{
  return int(Kyb::OS::getpagesize() / 1024);
}
} // namespace

TEST(StorageMatrix, RowsFollowEachOtherWithoutGaps)
{
  StorageMatrix<int> matrix(3, 4);
  ASSERT_EQ(matrix.getWidth(), 3u);
  ASSERT_EQ(matrix.getHeight(), 4u);
  EXPECT_EQ(matrix.getRawSize(), 3u * 4u * sizeof(int));
  EXPECT_EQ(matrix.end() - matrix.begin(), 12);
  for (std::uint32_t y = 0; y < 4; ++y)
    EXPECT_EQ(matrix[y], matrix.begin() + 3 * y);
  matrix[2][1] = 42;
  EXPECT_EQ(matrix.begin()[7], 42);
  EXPECT_FALSE(matrix.isMapped());
  EXPECT_FALSE(matrix.isLocked());
  EXPECT_FALSE(matrix.hasReferenceRawData());
}

TEST(StorageMatrix, ResizeToTheSameSizeKeepsTheContent)
{
  StorageMatrix<unsigned short> matrix(5, 3);
  fillSequence(matrix);
  const unsigned short* block = matrix.begin();
  matrix.resize(5, 3);
  EXPECT_EQ(matrix.begin(), block);
  for (std::uint32_t i = 0; i < 15; ++i)
    EXPECT_EQ(matrix.begin()[i], i + 1);
}

TEST(StorageMatrix, ResizeToANewWidthStepsTheRowsByIt)
{
  StorageMatrix<double> matrix(4, 3);
  matrix.resize(7, 3);
  EXPECT_EQ(matrix.getWidth(), 7u);
  for (std::uint32_t y = 0; y < 3; ++y)
    EXPECT_EQ(matrix[y], matrix.begin() + 7 * y);
  matrix.resize(2, 6);
  EXPECT_EQ(matrix.getRawSize(), 12 * sizeof(double));
  for (std::uint32_t y = 0; y < 6; ++y)
    EXPECT_EQ(matrix[y], matrix.begin() + 2 * y);
}

TEST(StorageMatrix, MappedBlocksTakeEveryPageNeededPlusOneSpare)
{
  const int before = Kyb::OS::getAllocatedVirtualMemorySize();
  struct Case
  {
    std::uint32_t width, height;
    int pages;
  };
  const std::uint32_t page = Kyb::OS::getpagesize();
  for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 2}, Case{page, 1, 2}, Case{page + 1, 1, 3}})
  {
    StorageMatrix<unsigned char> matrix(c.width, c.height, true);
    EXPECT_TRUE(matrix.isMapped());
    EXPECT_EQ(Kyb::OS::getAllocatedVirtualMemorySize() - before, c.pages * pageKiB()) << c.width << "x" << c.height;
  }
  EXPECT_EQ(Kyb::OS::getAllocatedVirtualMemorySize(), before);
}

TEST(StorageMatrix, CopyTakesSizeModeAndOptionallyTheElements)
{
  StorageMatrix<int> mapped(3, 2, true);
  fillSequence(mapped);
  const std::unique_ptr<StorageMatrix<int>> withData(mapped.copy(true));
  EXPECT_TRUE(withData->isMapped());
  EXPECT_NE(withData->begin(), mapped.begin());
  EXPECT_TRUE(std::equal(mapped.begin(), mapped.end(), withData->begin(), withData->end()));

  StorageMatrix<int> referenced(true);
  referenced.resize(3, 2, mapped.begin());
  const StorageMatrix<int> owned(referenced, false);
  EXPECT_FALSE(owned.hasReferenceRawData());
  EXPECT_FALSE(owned.isMapped());
  EXPECT_EQ(owned.getWidth(), 3u);
  EXPECT_EQ(owned.getHeight(), 2u);
  EXPECT_NE(owned.begin(), mapped.begin());
}

TEST(StorageMatrix, ReferencedMatrixShowsOutsideMemoryWithoutOwningIt)
{
  unsigned char pixels[6] = {1, 2, 3, 4, 5, 6};
  {
    StorageMatrix<unsigned char> matrix(true);
    EXPECT_TRUE(matrix.hasReferenceRawData());
    EXPECT_EQ(matrix.begin(), nullptr);
    matrix.resize(3, 2, pixels);
    EXPECT_EQ(matrix[1][0], 4);
    matrix[1][2] = 60;
    matrix.resize(4, 5, nullptr);
    EXPECT_EQ(matrix.begin(), nullptr);
    EXPECT_EQ(matrix.getWidth(), 4u);
    EXPECT_EQ(matrix.getHeight(), 5u);
  } // ASan reports it if the destructor frees the outside block
  EXPECT_EQ(pixels[5], 60);
}

TEST(StorageMatrix, SetMatrixTakesSizeAndElements)
{
  StorageMatrix<float> source(2, 3);
  fillSequence(source);
  StorageMatrix<float> target(5, 5);
  target.setMatrix(source, true);
  EXPECT_EQ(target.getWidth(), 2u);
  EXPECT_EQ(target.getHeight(), 3u);
  EXPECT_EQ(target[2][1], 6.0f);

  target.setMatrix(target, true);
  EXPECT_EQ(target[2][1], 6.0f);
}

TEST(StorageMatrix, SwapExchangesBlocksAndModes)
{
  StorageMatrix<int> heap(2, 2);
  StorageMatrix<int> mapped(3, 1, true);
  fillSequence(heap);
  int* heapBlock = heap.begin();
  heap.swap(&mapped);
  EXPECT_EQ(mapped.begin(), heapBlock);
  EXPECT_FALSE(mapped.isMapped());
  EXPECT_EQ(mapped[1][1], 4);
  EXPECT_TRUE(heap.isMapped());
  EXPECT_EQ(heap.getWidth(), 3u);
  EXPECT_EQ(heap.getHeight(), 1u);
}

TEST(StorageMatrix, LockingAMappedBlock)
{
  StorageMatrix<unsigned char> matrix(16, 16, true);
  if (!matrix.lockMemory(true))
    GTEST_SKIP() << "the system refuses to lock memory";
  EXPECT_TRUE(matrix.isLocked());
  EXPECT_TRUE(matrix.lockMemory(true));
  // A new block is locked again, and a copy keeps the lock.
  matrix.resize(32, 32);
  EXPECT_TRUE(matrix.isLocked());
  const StorageMatrix<unsigned char> copy(matrix, false);
  EXPECT_TRUE(copy.isLocked());
  EXPECT_TRUE(matrix.lockMemory(false));
  EXPECT_FALSE(matrix.isLocked());
}

TEST(StorageMatrix, OutOfMemoryLeavesAnEmptyDestructibleMatrix)
{
  StorageMatrix<double> heap(4, 4);
  // 2^64 elements would wrap a 64-bit byte count as well.
  EXPECT_THROW(heap.resize(0xFFFFFFFFu, 0xFFFFFFFFu), std::bad_alloc);
  EXPECT_EQ(heap.getWidth(), 0u);
  EXPECT_EQ(heap.getHeight(), 0u);
  EXPECT_EQ(heap.begin(), nullptr);
  heap.resize(2, 2); // usable again
  EXPECT_EQ(heap.getRawSize(), 4 * sizeof(double));

  // More than the 32-bit sizes of the virtual-memory service.
  StorageMatrix<unsigned char> mapped(1, 1, true);
  EXPECT_THROW(mapped.resize(65536, 65537), std::bad_alloc);
  EXPECT_EQ(mapped.begin(), nullptr);
  EXPECT_EQ(mapped.getWidth(), 0u);
}

TEST(StorageMatrix, MappedBlockBeyondTheBudgetIsOutOfMemory)
{
  const int before = Kyb::OS::getAllocatedVirtualMemorySize();
  const VirtualMemoryLimit limit(before + 4 * pageKiB());
  EXPECT_THROW(StorageMatrix<unsigned char>(Kyb::OS::getpagesize(), 8, true), std::bad_alloc);
  EXPECT_EQ(Kyb::OS::getAllocatedVirtualMemorySize(), before);
}

TEST(StorageMatrixDeathTest, MisuseEndsTheProgram)
{
  StorageMatrix<unsigned char> referenced(true);
  StorageMatrix<unsigned char> owned(2, 2);
  EXPECT_DEATH(referenced.resize(2, 2), "Internal program error: StorageMatrix is set as referenceddata\nin function "
                                        "Kyb::StorageMatrix<unsigned char>::resize\nin file include/KybStorageMatrix");
  EXPECT_DEATH(owned.resize(2, 2, owned.begin()), "StorageMatrix is not set as referenceddata");
  EXPECT_DEATH(referenced.setMatrix(owned, true), "Data is only referenced\nin function .*::setMatrix");
  EXPECT_DEATH(owned.swap(&referenced), "Data is only referenced\nin function .*::swap");
  EXPECT_DEATH(owned.lockMemory(true), "Matrix is not mapped!\nin function .*::lockMemory");

  StorageMatrix<Kyb::Color> colours(1, 1);
  EXPECT_DEATH(colours.lockMemory(true), "in function Kyb::StorageMatrix<struct Kyb::Color>::lockMemory");
  StorageMatrix<double> doubles(1, 1);
  EXPECT_DEATH(doubles.lockMemory(true), "in function Kyb::StorageMatrix<double>::lockMemory");
}
