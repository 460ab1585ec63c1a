#include "Identification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace Kyb;
using P3 = BaPoint3d<double>;
using V3 = BaVec3d<double>;

namespace
{
// Rodrigues' rotation of p about a unit axis, then a shift.
V3 move(const V3& p, const V3& axis, double angle, const V3& shift)
{
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return p * c + axis.cross(p) * s + axis * (axis.dot(p) * (1 - c)) + shift;
}

const std::vector<P3> nominal{P3(0, 0, 0, 100),  P3(10, 0, 1, 101), P3(3, 7, 0, 102),    P3(-4, 5, 6, 103),
                              P3(8, 9, -3, 104), P3(1, -6, 2, 105), P3(-7, -2, -5, 106), P3(5, 3, 9, 107)};

// The actual set: nominal points 6, 3, 0, 4, 1, 7 moved rigidly (ids 1..6),
// plus two points that have no nominal partner.
std::vector<P3> actualSet(double noise)
{
  const V3 axis(1.0 / 3, 2.0 / 3, 2.0 / 3);
  const int source[] = {6, 3, 0, 4, 1, 7};
  std::vector<P3> actual;
  for (int i = 0; i < 6; ++i)
  {
    const double jitter = (i % 2 == 0 ? noise : -noise);
    actual.emplace_back(move(nominal[source[i]], axis, 0.7, V3(100, -50, 20)) + V3(jitter, 0, jitter), i + 1);
  }
  actual.emplace_back(V3(150, 150, 150), 7);
  actual.emplace_back(V3(90, -40, 33), 8);
  return actual;
}

const std::map<int, int> expectedNominal{{1, 106}, {2, 103}, {3, 100}, {4, 104}, {5, 101}, {6, 107}};
} // namespace

TEST(IdentificationTest, RecoversTheCorrespondenceOfARigidMotion)
{
  for (double noise : {0.0, 1e-4})
  {
    std::vector<P3> matchedActual;
    std::vector<P3> matchedNominal;
    const double residual = Identification::subset(actualSet(noise), nominal, &matchedActual, &matchedNominal, 4, 1e-2);
    ASSERT_GE(residual, 0.0);
    EXPECT_LT(residual, noise * 2 + 1e-12);
    ASSERT_EQ(matchedActual.size(), 6u);
    ASSERT_EQ(matchedNominal.size(), 6u);
    for (std::size_t i = 0; i < matchedActual.size(); ++i)
    {
      const int id = matchedActual[i].index;
      ASSERT_TRUE(expectedNominal.count(id)) << id;
      EXPECT_EQ(matchedNominal[i].index, id);
      // The nominal coordinates are copied exactly.
      const P3& source = nominal[expectedNominal.at(id) - 100];
      EXPECT_EQ(V3(matchedNominal[i]), V3(source));
    }
  }
}

TEST(IdentificationTest, NoIdVariantKeepsNominalIds)
{
  std::vector<P3> matchedActual;
  std::vector<P3> matchedNominal;
  ASSERT_GE(Identification::subsetNoId(actualSet(0), nominal, &matchedActual, &matchedNominal, 3, 1e-3), 0.0);
  for (std::size_t i = 0; i < matchedActual.size(); ++i)
    EXPECT_EQ(matchedNominal[i].index, expectedNominal.at(matchedActual[i].index));
}

TEST(IdentificationTest, FailsWithoutEnoughConsistentPoints)
{
  std::vector<P3> matchedActual;
  std::vector<P3> matchedNominal;
  EXPECT_LT(Identification::subset(actualSet(0), nominal, &matchedActual, &matchedNominal, 7, 1e-3), 0.0);
  EXPECT_LT(Identification::subset({P3(0, 0, 0, 1), P3(1, 0, 0, 2)}, nominal, &matchedActual, &matchedNominal, 0, 1),
            0.0);
  // Scaled by 2: no distance agrees.
  std::vector<P3> scaled;
  for (const auto& p : nominal)
    scaled.emplace_back(V3(p) * 2.0, p.index);
  EXPECT_LT(Identification::subset(scaled, nominal, &matchedActual, &matchedNominal, 3, 1e-3), 0.0);
  EXPECT_LT(Identification::subset(actualSet(0), nominal, &matchedActual, &matchedNominal, 3, -1.0), 0.0);
}

TEST(IdentificationTest, LargerSetWithOutliers)
{
  // 60 scattered nominal points; 40 of them moved rigidly, plus 10 strays.
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24) * 100.0;
  };
  std::vector<P3> nominalCloud;
  for (int i = 0; i < 60; ++i)
    nominalCloud.emplace_back(V3(next(), next(), next()), 1000 + i);
  const V3 axis(0.6, 0, 0.8);
  std::vector<P3> actual;
  for (int i = 0; i < 40; ++i)
    actual.emplace_back(move(nominalCloud[59 - i], axis, -1.2, V3(3, 4, 5)), i);
  for (int i = 0; i < 10; ++i)
    actual.emplace_back(V3(next(), next(), next()) + V3(500, 0, 0), 40 + i);

  std::vector<P3> matchedActual;
  std::vector<P3> matchedNominal;
  ASSERT_GE(Identification::subset(actual, nominalCloud, &matchedActual, &matchedNominal, 30, 1e-6), 0.0);
  ASSERT_EQ(matchedActual.size(), 40u);
  for (std::size_t i = 0; i < matchedActual.size(); ++i)
    EXPECT_EQ(V3(matchedNominal[i]), V3(nominalCloud[59 - matchedActual[i].index]));
}
