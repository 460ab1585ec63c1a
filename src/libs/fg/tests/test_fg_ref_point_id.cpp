#include "fg_ref_point_id.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Kyb::BaPoint3d;
using Kyb::FG::RefPointIdParameter;
using Kyb::FG::RefPointIdResult;

template <typename T>
T valueAt(const std::vector<char>& bytes, std::size_t offset)
{
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::vector<char> bytesOf(const RefPointIdParameter& parameter)
{
  std::vector<char> bytes(parameter.getNetworkSize(), '\x55');
  EXPECT_EQ(parameter.serialize(bytes.data()), bytes.data() + bytes.size());
  return bytes;
}

std::vector<char> bytesOf(const RefPointIdResult& result)
{
  std::vector<char> bytes(result.getNetworkSize(), '\x55');
  EXPECT_EQ(result.serialize(bytes.data()), bytes.data() + bytes.size());
  return bytes;
}

const std::vector<BaPoint3d<double>> threePoints = {
    {1.5, -2.25, 3.0, 7}, {10.0, 20.0, 30.0, -1}, {-0.125, 0.0, 1e6, 123456}};

TEST(RefPointIdParameter, ByteFormPacksFieldsWithoutPadding)
{
  const RefPointIdParameter parameter(0xA1B2C3D4u, 0.75, 17u, threePoints);
  const std::vector<char> bytes = bytesOf(parameter);
  ASSERT_EQ(bytes.size(), 104u);
  EXPECT_EQ(valueAt<std::uint32_t>(bytes, 0), 0xA1B2C3D4u);
  EXPECT_EQ(valueAt<double>(bytes, 4), 0.75);
  EXPECT_EQ(valueAt<std::uint32_t>(bytes, 12), 17u);
  EXPECT_EQ(valueAt<std::uint32_t>(bytes, 16), 3u);
  for (std::size_t k = 0; k < threePoints.size(); ++k)
  {
    EXPECT_EQ(valueAt<double>(bytes, 20 + 28 * k), threePoints[k].x);
    EXPECT_EQ(valueAt<double>(bytes, 28 + 28 * k), threePoints[k].y);
    EXPECT_EQ(valueAt<double>(bytes, 36 + 28 * k), threePoints[k].z);
    EXPECT_EQ(valueAt<std::int32_t>(bytes, 44 + 28 * k), threePoints[k].index);
  }
}

TEST(RefPointIdParameter, WithoutPointsTakesTwentyBytes)
{
  const std::vector<char> bytes = bytesOf(RefPointIdParameter(1, 2.0, 3, {}));
  ASSERT_EQ(bytes.size(), 20u);
  EXPECT_EQ(valueAt<std::uint32_t>(bytes, 16), 0u);
}

TEST(RefPointIdParameter, ReadingReplacesThePointList)
{
  const std::vector<char> bytes = bytesOf(RefPointIdParameter(5, -1.5, 9, {threePoints[0], threePoints[2]}));
  RefPointIdParameter read(0, 0.0, 0, std::vector<BaPoint3d<double>>(5, threePoints[1]));
  EXPECT_EQ(read.unserialize(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
  EXPECT_EQ(read.u1, 5u);
  EXPECT_EQ(read.d, -1.5);
  EXPECT_EQ(read.u2, 9u);
  EXPECT_EQ(read.refPoints, (std::vector<BaPoint3d<double>>{threePoints[0], threePoints[2]}));
}

TEST(RefPointIdParameter, BytesShorterThanTheAnnouncedPointsAreRefused)
{
  std::vector<char> bytes = bytesOf(RefPointIdParameter(5, -1.5, 9, threePoints));
  const RefPointIdParameter before(1, 2.0, 3, {threePoints[1]});
  RefPointIdParameter read = before;
  EXPECT_EQ(read.unserialize(bytes.data(), bytes.data() + bytes.size() - 1), nullptr);
  EXPECT_EQ(read.unserialize(bytes.data(), bytes.data() + 19), nullptr);
  const std::uint32_t hugeCount = 0xFFFFFFFFu;
  std::memcpy(bytes.data() + 16, &hugeCount, sizeof hugeCount);
  EXPECT_EQ(read.unserialize(bytes.data(), bytes.data() + bytes.size()), nullptr);
  EXPECT_EQ(read.u1, before.u1);
  EXPECT_EQ(read.refPoints, before.refPoints);
}

RefPointIdResult sampleResult()
{
  RefPointIdResult result;
  result.b1 = 1;
  result.b2 = 0xFE;
  result.i = -123;
  result.d = 0.001;
  double matrix[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      matrix[r][c] = 10 * r + c + 0.5;
  result.trafo = Kyb::Transformation(matrix);
  return result;
}

TEST(RefPointIdResult, DefaultIsAllZero)
{
  const std::vector<char> bytes = bytesOf(RefPointIdResult());
  EXPECT_EQ(bytes, std::vector<char>(142, 0));
}

TEST(RefPointIdResult, ByteFormHoldsTheMatrixByGetMatrixIndices)
{
  const RefPointIdResult result = sampleResult();
  const std::vector<char> bytes = bytesOf(result);
  ASSERT_EQ(bytes.size(), 142u);
  EXPECT_EQ(valueAt<std::uint8_t>(bytes, 0), 1u);
  EXPECT_EQ(valueAt<std::uint8_t>(bytes, 1), 0xFEu);
  EXPECT_EQ(valueAt<std::int32_t>(bytes, 2), -123);
  EXPECT_EQ(valueAt<double>(bytes, 6), 0.001);
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c)
      EXPECT_EQ(valueAt<double>(bytes, 14 + 8 * (4 * r + c)), result.trafo.getMatrix(r, c)) << r << "," << c;
}

TEST(RefPointIdResult, ReadsBackWhatItWrote)
{
  const RefPointIdResult result = sampleResult();
  const std::vector<char> bytes = bytesOf(result);
  RefPointIdResult read;
  EXPECT_EQ(read.unserialize(bytes.data(), bytes.data() + bytes.size()), bytes.data() + 142);
  EXPECT_EQ(read.b1, result.b1);
  EXPECT_EQ(read.b2, result.b2);
  EXPECT_EQ(read.i, result.i);
  EXPECT_EQ(read.d, result.d);
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c)
      EXPECT_EQ(read.trafo.getMatrix(r, c), result.trafo.getMatrix(r, c)) << r << "," << c;
  EXPECT_EQ(read.unserialize(bytes.data(), bytes.data() + 141), nullptr);
}

} // namespace
