#include "../ellipse_parameter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Kyb
{
namespace
{
template <class T>
T readAt(const EllipseParameter::Bytes& bytes, std::size_t offset)
{
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

TEST(EllipseParameter, DefaultsAndTheirWireRecord)
{
  const EllipseParameter parameter;
  EXPECT_TRUE(parameter.getWhiteOnBlack());
  EXPECT_EQ(parameter.getBoxSizeMax(), 40u);
  EXPECT_EQ(parameter.getMinQuality(), 0.2);
  EXPECT_EQ(parameter.getMinQualityBarcode(), 0.2);
  EXPECT_EQ(parameter.getMinRadius(), 1.5);
  EXPECT_EQ(parameter.getMinRadiusBarcode(), 1.5);
  EXPECT_EQ(parameter.getBarcodeType(), Ellipse::BARCODE_10);
  EXPECT_EQ(parameter.getBinarisationOffset(), 42);
  EXPECT_EQ(EllipseParameter::MIN_RADIUS_BARCODE, 2.5);
  EXPECT_EQ(EllipseParameter::MIN_RADIUS_BARCODE_15, 1.5);

  const EllipseParameter::Bytes bytes = parameter.toBytes();
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
  EXPECT_EQ(readAt<std::uint32_t>(bytes, 4), 40u);
  EXPECT_EQ(readAt<double>(bytes, 8), 0.2);
  EXPECT_EQ(readAt<double>(bytes, 24), 1.5);
  EXPECT_EQ(readAt<std::int32_t>(bytes, 40), 0);
  EXPECT_EQ(readAt<std::int32_t>(bytes, 44), 42);
}

TEST(EllipseParameter, WireRecordRoundTripAndDamagedRecords)
{
  const EllipseParameter parameter(false, 25, 0.1, 0.05, 2.0, 3.0, Ellipse::BARCODE_15, -7);
  EllipseParameter copy;
  ASSERT_TRUE(copy.fromBytes(parameter.toBytes()));
  EXPECT_EQ(copy.toBytes(), parameter.toBytes());
  EXPECT_FALSE(copy.getWhiteOnBlack());
  EXPECT_EQ(copy.getBoxSizeMax(), 25u);
  EXPECT_EQ(copy.getMinQualityBarcode(), 0.05);
  EXPECT_EQ(copy.getMinRadiusBarcode(), 3.0);
  EXPECT_EQ(copy.getBarcodeType(), Ellipse::BARCODE_15);
  EXPECT_EQ(copy.getBinarisationOffset(), -7);

  for (std::size_t offset : {0, 1, 3})
  {
    EllipseParameter::Bytes damaged = parameter.toBytes();
    damaged[offset] = 2;
    EllipseParameter target;
    EXPECT_FALSE(target.fromBytes(damaged)) << offset;
    EXPECT_EQ(target.toBytes(), EllipseParameter().toBytes());
  }
}

TEST(EllipseParameter, LimitsOfAGoodEllipseAreInclusive)
{
  const EllipseParameter parameter;
  struct Case
  {
    double quality, smallRadius;
    bool good;
  };
  const Case cases[] = {{0.0, 3.0, true},    {0.2, 3.0, true}, {0.2000001, 3.0, false},
                        {-0.01, 3.0, false}, {0.1, 1.5, true}, {0.1, 1.49, false}};
  for (const Case& c : cases)
  {
    Ellipse e(BaPoint2d<double>(0.0, 0.0), 5.0, c.smallRadius, 0.0);
    e.setQuality(c.quality);
    EXPECT_EQ(parameter.isEllipseGood(e), c.good) << c.quality << " " << c.smallRadius;
  }
}

} // namespace
} // namespace Kyb
