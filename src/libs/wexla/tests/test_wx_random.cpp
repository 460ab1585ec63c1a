#include "../wx_random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace D3D;

TEST(WxRandom, GeneratorReproducesClassicSequence)
{
  // First outputs of the classic 214013 / 2531011 generator from seed 1.
  Zufall15 g;
  EXPECT_EQ(g.next(), 41);
  EXPECT_EQ(g.next(), 18467);
  EXPECT_EQ(g.next(), 6334);
}

TEST(WxRandom, SeededPairsAreFixed)
{
  struct Case
  {
    double seed, v0, v1;
  };
  const Case cases[] = {{0.5, 0.3084224157162981, 2.071000114459534},
                        {0.0, 0.21188912904752782, -0.6087365821941182},
                        {1e39, 0.21188912904752782, -0.6087365821941182},
                        {-1e39, 0.21188912904752782, -0.6087365821941182}};
  for (const auto& c : cases)
  {
    double v[2];
    EXPECT_DOUBLE_EQ(zufallsnormale(v, c.seed), c.v0) << c.seed;
    EXPECT_DOUBLE_EQ(v[0], c.v0);
    EXPECT_DOUBLE_EQ(v[1], c.v1);
  }
}

TEST(WxRandom, PairsHaveRequestedSpread)
{
  Zufall15 g(12345);
  const int n = 20000;
  double sum[2] = {0, 0}, sumSq[2] = {0, 0}, cross = 0;
  for (int i = 0; i < n; ++i)
  {
    double v[2];
    normalpaar(g, v, 2.0, 0.5);
    for (int k = 0; k < 2; ++k)
    {
      sum[k] += v[k];
      sumSq[k] += v[k] * v[k];
    }
    cross += v[0] * v[1];
  }
  EXPECT_NEAR(sum[0] / n, 0.0, 0.05);
  EXPECT_NEAR(sum[1] / n, 0.0, 0.0125);
  EXPECT_NEAR(std::sqrt(sumSq[0] / n), 2.0, 0.05);
  EXPECT_NEAR(std::sqrt(sumSq[1] / n), 0.5, 0.0125);
  EXPECT_NEAR(cross / n, 0.0, 0.03);
}
