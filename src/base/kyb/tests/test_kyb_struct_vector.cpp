#include "kyb_struct_vector.h"

#include <gtest/gtest.h>

#include <array>
#include <new>

// The capacities below assume 4096-byte pages, as on x86-64 Linux.
namespace
{
using Bytes = Kyb::StructVector<uint8_t>;
using Quarter = std::array<uint8_t, 256>; // 16 per page
using Large = std::array<uint8_t, 1024>;  // 4 per page

template <class T>
void fillToCapacity(Kyb::StructVector<T>& v)
{
  while (v.size() < v.capacity() || v.size() == 0)
    v.push_back(T{});
}
} // namespace

TEST(StructVector, FirstPushBackAllocatesOnePage)
{
  Bytes bytes;
  bytes.push_back(7);
  EXPECT_EQ(bytes.capacity(), 4096u);
  EXPECT_EQ(bytes.allocatedBytes(), 4096u);
  EXPECT_EQ(bytes.size(), 1u);
  EXPECT_EQ(bytes[0], 7);

  Kyb::StructVector<Large> large;
  large.push_back(Large{});
  EXPECT_EQ(large.capacity(), 4u);
}

TEST(StructVector, GrowthStepFollowsCapacity)
{
  struct Case
  {
    uint32_t elements;
    uint32_t step;
  };
  for (const Case c : {Case{4096, 4096}, Case{15 * 4096, 16384}, Case{16 * 4096, 65536}, Case{64 * 4096, 131072},
                       Case{100 * 4096, 131072}})
  {
    Bytes v;
    v.allocate(c.elements);
    ASSERT_EQ(v.capacity(), c.elements);
    EXPECT_EQ(v.growStep(), c.step) << c.elements;
  }
  for (const Case c : {Case{16, 16}, Case{48, 16}, Case{64, 64}, Case{240, 64}, Case{256, 256}})
  {
    Kyb::StructVector<Quarter> v;
    v.allocate(c.elements);
    ASSERT_EQ(v.capacity(), c.elements);
    EXPECT_EQ(v.growStep(), c.step) << c.elements;
  }
  Kyb::StructVector<Large> tiny;
  tiny.allocate(4);
  EXPECT_EQ(tiny.growStep(), 4u);
}

TEST(StructVector, FullVectorGrowsByItsStepInWholePagesAndKeepsElements)
{
  Kyb::StructVector<Quarter> v;
  fillToCapacity(v);
  ASSERT_EQ(v.capacity(), 16u);
  for (uint32_t i = 0; i < v.size(); ++i)
    v[i][0] = uint8_t(i);
  v.push_back(Quarter{});
  EXPECT_EQ(v.capacity(), 32u);
  EXPECT_EQ(v.size(), 17u);
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(v[i][0], i);

  Bytes big;
  big.allocate(65536);
  big.resize(65536);
  big.push_back(1);
  EXPECT_EQ(big.capacity(), 131072u);
}

TEST(StructVector, AdjustCapacityToZeroClearsEverything)
{
  Bytes v(10, 3);
  v.adjustCapacity(-int64_t(v.capacity()));
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(v.capacity(), 0u);
  EXPECT_EQ(v.allocatedBytes(), 0u);
  EXPECT_EQ(v.data(), nullptr);
  v.push_back(1); // usable again
  EXPECT_EQ(v.size(), 1u);
}

TEST(StructVector, ShrinkingTheBlockKeepsLeadingElementsAndCutsTheSize)
{
  Bytes v;
  v.resize(3 * 4096);
  for (uint32_t i = 0; i < v.size(); ++i)
    v[i] = uint8_t(i * 7);
  v.adjustCapacity(-2 * 4096);
  EXPECT_EQ(v.capacity(), 4096u);
  EXPECT_EQ(v.size(), 4096u);
  for (uint32_t i = 0; i < v.size(); ++i)
    ASSERT_EQ(v[i], uint8_t(i * 7));
}

TEST(StructVector, ResizeKeepsCapacityAndFillsOnlyNewElements)
{
  Bytes v(5, 1);
  const uint32_t capacity = v.capacity();
  v.resize(2);
  EXPECT_EQ(v.capacity(), capacity);
  EXPECT_EQ(v.size(), 2u);
  v.resize(6, 9);
  const uint8_t expected[] = {1, 1, 9, 9, 9, 9};
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(v[i], expected[i]);

  v.resize(5000); // beyond the page: grows without a growth step
  EXPECT_EQ(v.capacity(), 8192u);
  v.resize(5000);
  v.shrinkToFit();
  EXPECT_EQ(v.capacity(), 8192u); // already whole pages
  v.resize(100);
  v.shrinkToFit();
  EXPECT_EQ(v.capacity(), 4096u);
}

TEST(StructVector, AssignmentCopiesElements)
{
  Bytes a(9000, 4);
  a[8999] = 5;
  Bytes b(1, 0);
  b = a;
  ASSERT_EQ(b.size(), 9000u);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(b[8999], 5);
  const Bytes c(b);
  EXPECT_EQ(c.size(), 9000u);
  EXPECT_NE(c.data(), b.data());
}

TEST(StructVector, SizesBeyondThirtyTwoBitsThrowBadAlloc)
{
  Bytes v;
  EXPECT_THROW(v.adjustCapacity(int64_t(1) << 32), std::bad_alloc);
  Kyb::StructVector<uint32_t> words;
  EXPECT_THROW(words.allocate(UINT32_MAX / 2), std::bad_alloc);
  EXPECT_EQ(words.capacity(), 0u);
}
