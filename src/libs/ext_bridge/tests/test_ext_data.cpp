#include "ext_data.h"

#include "ext_module_error.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace ExtModule;

namespace
{

std::vector<unsigned char> bytesOf(const Data& data)
{
  const unsigned char* begin = data.getDataPointer();
  return begin ? std::vector<unsigned char>(begin, begin + data.getSize()) : std::vector<unsigned char>();
}

Data fromBytes(const std::vector<unsigned char>& bytes)
{
  Data data;
  data.addInternal(bytes.data(), unsigned(bytes.size()));
  return data;
}

} // namespace

TEST(DataTest, WireBytesOfTheDocumentedExamples)
{
  Data data;
  data.addUInt(2);
  data.addString("abc");
  EXPECT_EQ(bytesOf(data),
            (std::vector<unsigned char>{8, 0, 0, 0, 2, 0, 0, 0, 13, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}));

  Data raw;
  const unsigned char block[] = {0xAA, 0xBB};
  raw.add(block, 2);
  EXPECT_EQ(bytesOf(raw), (std::vector<unsigned char>{0, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB}));

  Data flags;
  flags.addBoolVector({true, false, true, true, false, false, false, false, true});
  EXPECT_EQ(flags.getSize(), 4u + 4u + 9u);
  Data numbers;
  numbers.addShort(-2);
  numbers.addDouble(1.0);
  EXPECT_EQ(bytesOf(numbers),
            (std::vector<unsigned char>{5, 0, 0, 0, 0xFE, 0xFF, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST(DataTest, EveryTypeRoundTripsThroughItsBytes)
{
  Data data;
  data.addBool(true);
  data.addChar('x');
  data.addByte(200);
  data.addShort(-12345);
  data.addUShort(54321);
  data.addInt(std::numeric_limits<int>::min());
  data.addUInt(4000000000u);
  data.addInt64(-(int64_t(1) << 62));
  data.addUInt64(~uint64_t(0));
  data.addFloat(-1.5f);
  data.addDouble(DBL_MIN);
  data.addString(std::string("a\0b", 3));
  data.addBoolVector({true, false});
  data.addCharVector({'q', 'r'});
  data.addByteVector({1, 255});
  data.addShortVector({-1, 2});
  data.addUShortVector({65535});
  data.addIntVector({-7, 8, 9});
  data.addUIntVector({1u << 31});
  data.addInt64Vector({INT64_MIN});
  data.addUInt64Vector({UINT64_MAX, 0});
  data.addFloatVector({0.25f});
  data.addDoubleVector({1e300, -0.0});
  data.addStringVector({"", "two", std::string(300, 'z')});
  const unsigned char block[3] = {9, 8, 7};
  data.add(block, 3);

  // A receiver that puts the same bytes into an empty payload reads the same values.
  Data copy = fromBytes(bytesOf(data));
  EXPECT_TRUE(copy.getBool());
  EXPECT_EQ(copy.getChar(), 'x');
  EXPECT_EQ(copy.getByte(), 200);
  EXPECT_EQ(copy.getShort(), -12345);
  EXPECT_EQ(copy.getUShort(), 54321);
  EXPECT_EQ(copy.getInt(), std::numeric_limits<int>::min());
  EXPECT_EQ(copy.getUInt(), 4000000000u);
  EXPECT_EQ(copy.getInt64(), -(int64_t(1) << 62));
  EXPECT_EQ(copy.getUInt64(), ~uint64_t(0));
  EXPECT_EQ(copy.getFloat(), -1.5f);
  EXPECT_EQ(copy.getDouble(), DBL_MIN);
  EXPECT_EQ(copy.getString(), std::string("a\0b", 3));
  std::vector<bool> bools;
  copy.getBoolVector(&bools);
  EXPECT_EQ(bools, (std::vector<bool>{true, false}));
  std::vector<char> chars;
  copy.getCharVector(&chars);
  EXPECT_EQ(chars, (std::vector<char>{'q', 'r'}));
  std::vector<unsigned char> bytes;
  copy.getByteVector(&bytes);
  EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 255}));
  std::vector<short> shorts;
  copy.getShortVector(&shorts);
  EXPECT_EQ(shorts, (std::vector<short>{-1, 2}));
  std::vector<unsigned short> ushorts;
  copy.getUShortVector(&ushorts);
  EXPECT_EQ(ushorts, (std::vector<unsigned short>{65535}));
  std::vector<int> ints;
  copy.getIntVector(&ints);
  EXPECT_EQ(ints, (std::vector<int>{-7, 8, 9}));
  std::vector<unsigned int> uints;
  copy.getUIntVector(&uints);
  EXPECT_EQ(uints, (std::vector<unsigned int>{1u << 31}));
  std::vector<int64_t> int64s;
  copy.getInt64Vector(&int64s);
  EXPECT_EQ(int64s, (std::vector<int64_t>{INT64_MIN}));
  std::vector<uint64_t> uint64s;
  copy.getUInt64Vector(&uint64s);
  EXPECT_EQ(uint64s, (std::vector<uint64_t>{UINT64_MAX, 0}));
  std::vector<float> floats;
  copy.getFloatVector(&floats);
  EXPECT_EQ(floats, (std::vector<float>{0.25f}));
  std::vector<double> doubles;
  copy.getDoubleVector(&doubles);
  ASSERT_EQ(doubles.size(), 2u);
  EXPECT_EQ(doubles[0], 1e300);
  EXPECT_TRUE(std::signbit(doubles[1]));
  std::vector<std::string> strings;
  copy.getStringVector(&strings);
  EXPECT_EQ(strings, (std::vector<std::string>{"", "two", std::string(300, 'z')}));
  unsigned char out[3] = {};
  copy.get(out, 3);
  EXPECT_EQ(std::memcmp(out, block, 3), 0);
  EXPECT_THROW(copy.getBool(), DataError); // nothing left
}

TEST(DataTest, EmptyPayloadAndEmptyItems)
{
  Data empty;
  EXPECT_EQ(empty.getSize(), 0u);
  EXPECT_EQ(empty.getDataPointer(), nullptr);
  EXPECT_THROW(empty.getInt(), DataError);

  Data data;
  data.add(nullptr, 0);
  data.addString("");
  data.addIntVector({});
  EXPECT_EQ(data.getSize(), 8u + 8u + 8u);
  data.get(nullptr, 0);
  EXPECT_EQ(data.getString(), "");
  std::vector<int> values{1, 2, 3};
  data.getIntVector(&values);
  EXPECT_TRUE(values.empty());
}

TEST(DataTest, MismatchesFailWithDataError)
{
  struct Case
  {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {"tag of another type with the same width", {8, 0, 0, 0, 5, 0, 0, 0}},
      {"unassigned tag 1", {1, 0, 0, 0, 5, 0, 0, 0}},
      {"invalid tag 26", {26, 0, 0, 0, 5, 0, 0, 0}},
      {"short value", {7, 0, 0, 0, 5, 0, 0}},
      {"short tag", {7, 0}},
  };
  for (const Case& c : cases)
  {
    Data data = fromBytes(c.bytes);
    EXPECT_THROW(data.getInt(), DataError) << c.name;
  }
  Data raw;
  raw.add("abc", 3);
  char buffer[4];
  EXPECT_THROW(raw.get(buffer, 4), DataError);
}

TEST(DataTest, ForgedLengthsAndCountsNeverReadOrAllocateBeyondTheBuffer)
{
  // String length near 2^32 with three bytes behind it.
  Data text = fromBytes({13, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'});
  EXPECT_THROW(text.getString(), DataError);

  // Vector counts that the remaining bytes cannot hold are refused before the
  // destination grows.
  Data doubles = fromBytes({24, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8});
  std::vector<double> values{1.0};
  EXPECT_THROW(doubles.getDoubleVector(&values), DataError);
  EXPECT_LT(values.capacity(), 1000u);

  Data strings = fromBytes({25, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  std::vector<std::string> texts;
  EXPECT_THROW(strings.getStringVector(&texts), DataError);
  EXPECT_LT(texts.capacity(), 1000u);

  Data bools = fromBytes({14, 0, 0, 0, 3, 0, 0, 0, 1, 2});
  std::vector<bool> flags;
  EXPECT_THROW(bools.getBoolVector(&flags), DataError);
}

TEST(DataTest, BoolReadsAnyNonZeroByteAsTrue)
{
  Data data = fromBytes({2, 0, 0, 0, 2, 14, 0, 0, 0, 2, 0, 0, 0, 0, 7});
  EXPECT_TRUE(data.getBool());
  std::vector<bool> flags;
  data.getBoolVector(&flags);
  EXPECT_EQ(flags, (std::vector<bool>{false, true}));
}

TEST(DataTest, FailedReadsConsumeWhatTheyHaveTaken)
{
  // A wrong tag is consumed: the next read starts behind it.
  Data again;
  again.addUInt(5);
  again.addInt(6);
  EXPECT_THROW(again.getInt(), DataError);
  again.ignoreInternal(4);
  EXPECT_EQ(again.getInt(), 6);

  // A short take consumes nothing itself.
  Data shortValue = fromBytes({7, 0, 0, 0, 1, 2});
  EXPECT_THROW(shortValue.getInt(), DataError);
  shortValue.addInternal("\x03\x04", 2);
  char rest[4];
  shortValue.getInternal(rest, 4);
  EXPECT_EQ(rest[0], 1);
  EXPECT_EQ(rest[3], 4);
}

TEST(DataTest, CopyKeepsReadPositionAndClearStartsOver)
{
  Data data;
  data.addInt(1);
  data.addInt(2);
  EXPECT_EQ(data.getInt(), 1);
  Data copy(data);
  EXPECT_EQ(copy.getInt(), 2);
  Data assigned;
  assigned = data;
  EXPECT_EQ(assigned.getInt(), 2);

  data.clear();
  EXPECT_EQ(data.getSize(), 0u);
  data.addString("new");
  EXPECT_EQ(data.getString(), "new");
}
