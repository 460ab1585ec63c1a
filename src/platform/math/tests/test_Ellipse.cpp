#include "Ellipse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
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
// bright background unless white on black, starting `shiftSamples` samples on.
std::vector<double> ringProfile(std::uint32_t word, unsigned bits, unsigned shiftSamples, bool whiteOnBlack)
{
  std::vector<double> profile;
  for (unsigned i = 0; i < 6 * bits; ++i)
  {
    const bool mark = (word >> (((i + shiftSamples) / 6) % bits)) & 1;
    profile.push_back(mark == whiteOnBlack ? 200.0 : 40.0);
  }
  return profile;
}

int decode(const std::vector<double>& profile, unsigned bits, bool whiteOnBlack, Ellipse::Barcode_t family)
{
  Ellipse ellipse;
  return ellipse.findBarcode(profile, 120, 6, bits, whiteOnBlack, family) ? ellipse.getEllipseId() : -1;
}

struct Family
{
  Ellipse::Barcode_t family;
  unsigned bits;
  unsigned codes;
};
constexpr Family FAMILIES[] = {
    {Ellipse::BARCODE_10, 10, 97}, {Ellipse::BARCODE_12, 12, 300}, {Ellipse::BARCODE_15, 15, 429}};

// Every ring word that decodes, with its code.
std::vector<std::pair<std::uint32_t, int>> decodableWords(const Family& f)
{
  std::vector<std::pair<std::uint32_t, int>> words;
  for (std::uint32_t word = 0; word < (1u << f.bits); ++word)
  {
    const int code = decode(ringProfile(word, f.bits, 0, false), f.bits, false, f.family);
    if (code >= 0)
      words.emplace_back(word, code);
  }
  return words;
}
} // namespace

// The finder keeps codes 0 .. 99, 299 and 428 of the three families apart:
// every code must lie there, each reached by exactly its rotations.
TEST(EllipseTest, CodesFillTheFamilysRangeAndRotationsShareThem)
{
  for (const Family& f : FAMILIES)
  {
    EXPECT_EQ(f.codes, Ellipse::getNumberOfCodes(f.family));
    std::map<int, std::set<std::uint32_t>> wordsOfCode;
    for (const auto& [word, code] : decodableWords(f))
      wordsOfCode[code].insert(word);
    ASSERT_EQ(f.codes, wordsOfCode.size()) << f.bits;
    EXPECT_EQ(0, wordsOfCode.begin()->first);
    EXPECT_EQ(int(f.codes) - 1, wordsOfCode.rbegin()->first);
    for (const auto& [code, words] : wordsOfCode)
    {
      // An aperiodic word has exactly `bits` distinct rotations.
      EXPECT_EQ(f.bits, words.size()) << code;
      const std::uint32_t word = *words.begin();
      for (unsigned by = 1; by < f.bits; ++by)
        EXPECT_TRUE(words.count(((word >> by) | (word << (f.bits - by))) & ((1u << f.bits) - 1)));
    }
  }
}

// One misread bit of a 15-bit ring never turns into another code.
TEST(EllipseTest, SingleBitErrorsOfFifteenBitCodesGiveNoCode)
{
  const Family& f = FAMILIES[2];
  for (const auto& [word, code] : decodableWords(f))
    for (unsigned bit = 0; bit < f.bits; ++bit)
      EXPECT_EQ(-1, decode(ringProfile(word ^ (1u << bit), f.bits, 0, false), f.bits, false, f.family))
          << word << " " << bit;
}

TEST(EllipseTest, BarcodeIsTheSameForEveryTurnOfTheRing)
{
  for (std::uint32_t word : {0b0000000011u, 0b0001101101u, 0b0011111111u})
  {
    Ellipse first;
    ASSERT_TRUE(first.findBarcode(ringProfile(word, 10, 0, false), 120, 6, 10, false, Ellipse::BARCODE_10));
    for (unsigned shift = 1; shift < 60; ++shift)
    {
      Ellipse turned;
      ASSERT_TRUE(turned.findBarcode(ringProfile(word, 10, shift, true), 120, 6, 10, true, Ellipse::BARCODE_10))
          << shift;
      EXPECT_EQ(turned.getEllipseId(), first.getEllipseId());
      // The code start moved back by the turn.
      EXPECT_NEAR(std::remainder(turned.getBCAngle() - first.getBCAngle() + 2 * pi * shift / 60, 2 * pi), 0.0, 1e-12);
    }
  }
}

TEST(EllipseTest, BarcodeReadsBitsByMajorityAndRefusesDamagedOrUncodedRings)
{
  std::vector<double> profile = ringProfile(0b0001101101u, 10, 0, false);
  Ellipse clean;
  ASSERT_TRUE(clean.findBarcode(profile, 120, 6, 10, false, Ellipse::BARCODE_10));
  profile[0] = 200; // two of six samples of bit 0 disturbed
  profile[7] = 40;  // and one of bit 1
  profile[8] = 40;
  Ellipse noisy;
  ASSERT_TRUE(noisy.findBarcode(profile, 120, 6, 10, false, Ellipse::BARCODE_10));
  EXPECT_EQ(noisy.getEllipseId(), clean.getEllipseId());
  // A bit whose samples alternate cannot be told at any phase.
  profile = ringProfile(0b0001101101u, 10, 0, false);
  for (int k = 18; k < 24; k += 2)
    profile[std::size_t(k)] = 200 - profile[std::size_t(k)] + 40;
  EXPECT_EQ(-1, decode(profile, 10, false, Ellipse::BARCODE_10));

  Ellipse ellipse(BaPoint2d<double>(0, 0, -2));
  for (std::uint32_t word : {0u, 0x3FFu, 0b0101010101u, 0b0000000001u, 0b0111111111u})
    EXPECT_FALSE(ellipse.findBarcode(ringProfile(word, 10, 0, false), 120, 6, 10, false, Ellipse::BARCODE_10)) << word;
  // Bits that do not match the family, or a profile of the wrong length.
  EXPECT_FALSE(ellipse.findBarcode(ringProfile(3, 12, 0, false), 120, 6, 12, false, Ellipse::BARCODE_10));
  EXPECT_FALSE(ellipse.findBarcode(std::vector<double>(59, 40.0), 120, 6, 10, false, Ellipse::BARCODE_10));
  EXPECT_EQ(ellipse.getEllipseId(), -2);
  EXPECT_EQ(ellipse.getBCAngle(), -1.0);
}
