#include "opencv_mats.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
TEST(LogicalOperation, MatchesOpenCVBitwiseOperations)
{
  const auto a = noiseImage<Image16>(40, 30, 65535, 5), b = noiseImage<Image16>(40, 30, 65535, 6);
  const cv::Mat ma = toMat(*a), mb = toMat(*b);
  cv::Mat expectedAnd, expectedOr, expectedXor;
  cv::bitwise_and(ma, mb, expectedAnd);
  cv::bitwise_or(ma, mb, expectedOr);
  cv::bitwise_xor(ma, mb, expectedXor);
  const std::unique_ptr<Image> andResult(logicalOperation(a.get(), b.get(), LOGICAL_AND));
  const std::unique_ptr<Image> orResult(logicalOperation(a.get(), b.get(), LOGICAL_OR));
  const std::unique_ptr<Image> xorResult(logicalOperation(a.get(), b.get(), LOGICAL_XOR));
  EXPECT_EQ(pixelsOf<Image16>(andResult.get()), valuesOf<std::uint16_t>(expectedAnd));
  EXPECT_EQ(pixelsOf<Image16>(orResult.get()), valuesOf<std::uint16_t>(expectedOr));
  EXPECT_EQ(pixelsOf<Image16>(xorResult.get()), valuesOf<std::uint16_t>(expectedXor));
}

TEST(LogicalOperation, WorksOnWholeThirtyTwoBitPixels)
{
  const auto a = makeImage<Image32>({{0xF0F0F0F0u}}), b = makeImage<Image32>({{0xFF00FF00u}});
  const std::unique_ptr<Image> result(logicalOperation(a.get(), b.get(), LOGICAL_XOR));
  EXPECT_EQ(pixelsOf<Image32>(result.get()), (Values{{0x0FF00FF0u}}));
}

TEST(LogicalOperationDeathTest, UnknownOperationIsRefused)
{
  const auto a = makeImage<Image8>({{1}});
  EXPECT_DEATH(delete logicalOperation(a.get(), a.get(), static_cast<LogicalOp_t>(3)),
               report("Nicht implementierte logische Operation", "Kyb::IP::IPNS::_logicalOperation", "log_operation"));
}

} // namespace
