#include "Ellipse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

using namespace Kyb;
using V2 = BaVec2d<double>;

namespace
{
constexpr double pi = std::numbers::pi;

// Points of a known ellipse, each moved by `offset(i)` along its normal.
std::vector<V2> ellipsePoints(V2 centre, double a, double b, double angle, int count, double (*offset)(int) = nullptr)
{
  std::vector<V2> points;
  for (int i = 0; i < count; ++i)
  {
    const double t = 2.0 * pi * i / count;
    V2 local(a * std::cos(t), b * std::sin(t));
    V2 normal(b * std::cos(t), a * std::sin(t));
    normal.normalize();
    if (offset)
      local += normal * offset(i);
    points.emplace_back(centre.x + std::cos(angle) * local.x - std::sin(angle) * local.y,
                        centre.y + std::sin(angle) * local.x + std::cos(angle) * local.y);
  }
  return points;
}
} // namespace

TEST(EllipseTest, FitRecoversExactEllipses)
{
  struct Case
  {
    double a, b, angle, expectedAngle;
  };
  const Case cases[] = {
    {30, 12, 0.6, 0.6}, {8, 7.5, 2.9, 2.9}, {20, 5, -0.4, pi - 0.4}, {15, 10, pi + 0.3, 0.3}, {6, 3, 0.0, 0.0},
  };
  for (const auto& c : cases)
  {
    Ellipse ellipse(BaPoint2d<double>(0, 0, 17), -1.0, 0.0, 0.0);
    const double quality = ellipse.adjust(ellipsePoints({1020.5, 780.25}, c.a, c.b, c.angle, 24));
    ASSERT_GE(quality, 0.0);
    EXPECT_LT(quality, 1e-8);
    EXPECT_EQ(ellipse.getQuality(), quality);
    EXPECT_NEAR(ellipse.getCenter().x, 1020.5, 1e-8);
    EXPECT_NEAR(ellipse.getCenter().y, 780.25, 1e-8);
    EXPECT_NEAR(ellipse.getBigRadius(), c.a, 1e-8);
    EXPECT_NEAR(ellipse.getSmallRadius(), c.b, 1e-8);
    EXPECT_NEAR(ellipse.getAngle(false), c.expectedAngle, 1e-8) << c.angle;
    EXPECT_NEAR(ellipse.getAngle(true), c.expectedAngle * 180 / pi, 1e-6);
    EXPECT_EQ(ellipse.getEllipseId(), 17);
  }
}

TEST(EllipseTest, QualityIsTheEdgeScatterInPixels)
{
  Ellipse ellipse;
  EXPECT_LT(ellipse.getQuality(), 0.0);
  const double quality =
    ellipse.adjust(ellipsePoints({50, 60}, 25, 15, 1.0, 60, [](int i) { return i % 2 == 0 ? 0.1 : -0.1; }));
  EXPECT_NEAR(quality, 0.1, 0.01);
  EXPECT_NEAR(ellipse.getBigRadius(), 25, 0.05);
  EXPECT_NEAR(ellipse.getCenter().x, 50, 0.05);
}

TEST(EllipseTest, NoEllipseIsAFailure)
{
  Ellipse ellipse(BaPoint2d<double>(3, 4, 5), 9, 8, 0.5);
  EXPECT_LT(ellipse.adjust(ellipsePoints({0, 0}, 5, 4, 0, 4)), 0.0);
  EXPECT_LT(ellipse.adjust({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}), 0.0);
  EXPECT_LT(ellipse.adjust({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}), 0.0);
  EXPECT_LT(ellipse.adjust({{NAN, 1}, {2, 0.5}, {4, 0.25}, {-1, -1}, {-2, -0.5}, {-4, -0.25}}), 0.0);
  // A failed fit changes nothing.
  EXPECT_EQ(ellipse.getCenter(), BaPoint2d<double>(3, 4, 5));
  EXPECT_EQ(ellipse.getBigRadius(), 9.0);

  // The direct fit always gives an ellipse; for points of the hyperbola
  // x y = 1 its quality shows that it does not describe them.
  EXPECT_GT(ellipse.adjust({{1, 1}, {2, 0.5}, {4, 0.25}, {-1, -1}, {-2, -0.5}, {-4, -0.25}, {0.5, 2}}), 0.2);
}

namespace
{
// A ring profile of 6 samples per bit for `word` (bit 0 first), dark marks on a
// bright background unless white on black, starting `shift` bits further on.
std::vector<double> ringProfile(std::uint32_t word, unsigned bits, unsigned shift, bool whiteOnBlack)
{
  std::vector<double> profile;
  for (unsigned i = 0; i < bits; ++i)
  {
    const bool mark = (word >> ((i + shift) % bits)) & 1;
    for (int s = 0; s < 6; ++s)
      profile.push_back(mark == whiteOnBlack ? 200.0 : 40.0);
  }
  return profile;
}
} // namespace

TEST(EllipseTest, CodeCountsAreTheAperiodicRingClasses)
{
  // Number of binary Lyndon words: (1/n) sum over d | n of mu(d) 2^(n/d).
  EXPECT_EQ(Ellipse::getNumberOfCodes(Ellipse::BARCODE_10), (1024u - 32 - 4 + 2) / 10);
  EXPECT_EQ(Ellipse::getNumberOfCodes(Ellipse::BARCODE_12), (4096u - 64 - 16 + 4) / 12);
  EXPECT_EQ(Ellipse::getNumberOfCodes(Ellipse::BARCODE_15), (32768u - 32 - 8 + 2) / 15);
}

TEST(EllipseTest, BarcodeIsRotationInvariantAndDistinct)
{
  std::set<int> ids;
  for (std::uint32_t word : {0b0000000001u, 0b0000000011u, 0b0001101101u, 0b0111111111u})
  {
    Ellipse first;
    ASSERT_TRUE(first.findBarcode(ringProfile(word, 10, 0, false), 120, 6, 10, false, Ellipse::BARCODE_10));
    EXPECT_GE(first.getEllipseId(), 0);
    EXPECT_LT(first.getEllipseId(), 99);
    ids.insert(first.getEllipseId());
    for (unsigned shift = 1; shift < 10; ++shift)
    {
      Ellipse turned;
      ASSERT_TRUE(turned.findBarcode(ringProfile(word, 10, shift, true), 120, 6, 10, true, Ellipse::BARCODE_10));
      EXPECT_EQ(turned.getEllipseId(), first.getEllipseId());
      // The code start moved back by the shift.
      EXPECT_NEAR(std::remainder(turned.getBCAngle() - first.getBCAngle() + 2 * pi * shift / 10, 2 * pi), 0.0,
                  1e-12);
    }
  }
  EXPECT_EQ(ids.size(), 4u);
  // The smallest codes are the smallest canonical words.
  Ellipse one;
  ASSERT_TRUE(one.findBarcode(ringProfile(1, 12, 0, false), 120, 6, 12, false, Ellipse::BARCODE_12));
  EXPECT_EQ(one.getEllipseId(), 0);
}

TEST(EllipseTest, BarcodeReadsBitsByMajorityAndRefusesUncodedRings)
{
  std::vector<double> profile = ringProfile(0b0001101101u, 10, 0, false);
  Ellipse clean;
  ASSERT_TRUE(clean.findBarcode(profile, 120, 6, 10, false, Ellipse::BARCODE_10));
  profile[0] = 200;  // two of six samples of bit 0 disturbed
  profile[7] = 40;   // and one of bit 1
  profile[8] = 40;
  Ellipse noisy;
  ASSERT_TRUE(noisy.findBarcode(profile, 120, 6, 10, false, Ellipse::BARCODE_10));
  EXPECT_EQ(noisy.getEllipseId(), clean.getEllipseId());

  Ellipse ellipse(BaPoint2d<double>(0, 0, -2));
  EXPECT_FALSE(ellipse.findBarcode(ringProfile(0, 10, 0, false), 120, 6, 10, false, Ellipse::BARCODE_10));
  EXPECT_FALSE(ellipse.findBarcode(ringProfile(0x3FF, 10, 0, false), 120, 6, 10, false, Ellipse::BARCODE_10));
  EXPECT_FALSE(ellipse.findBarcode(ringProfile(0b0101010101, 10, 0, false), 120, 6, 10, false, Ellipse::BARCODE_10));
  // Bits that do not match the family, or a profile of the wrong length.
  EXPECT_FALSE(ellipse.findBarcode(ringProfile(1, 12, 0, false), 120, 6, 12, false, Ellipse::BARCODE_10));
  EXPECT_FALSE(ellipse.findBarcode(std::vector<double>(59, 40.0), 120, 6, 10, false, Ellipse::BARCODE_10));
  EXPECT_EQ(ellipse.getEllipseId(), -2);
  EXPECT_EQ(ellipse.getBCAngle(), -1.0);
}
