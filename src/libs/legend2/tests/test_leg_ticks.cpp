// The step and tick rules, driven from one table of cases: the distributions
// themselves and the ticks a legend derives from them.

#include "leg_legend.h"
#include "leg_scaling.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

using namespace Kyb::Legend2;

namespace
{
struct Ticks
{
  std::vector<double> values;
  std::vector<int> indices;
};

struct TickCase
{
  const char* name;
  std::function<Ticks()> compute;
  std::vector<double> values;
  std::vector<int> indices = {}; // checked when not empty
};

std::function<Ticks()> distribution(double min, double max, unsigned int n, bool force, ColorMode_t mode,
                                    bool v602 = false)
{
  return [=] {
    Ticks ticks;
    if (v602)
      Scaling::computeV602Distribution(min, max, n, force, mode, &ticks.values);
    else
      Scaling::computeDistribution(min, max, n, force, mode, &ticks.values);
    return ticks;
  };
}

Data dataOver(double minimum, double maximum)
{
  Data data;
  data.setDynamicMinimum(minimum);
  data.setDynamicMaximum(maximum);
  return data;
}

Legend continuousLegend(int maxTicks, ScaleMode_t scale = ScaleAutomatic)
{
  Legend legend(nullptr);
  legend.setMaxTicks(maxTicks);
  legend.setScaleMode(scale);
  return legend;
}

// "color_lut_5": six entries, five classes, from -1 to 1.
Legend discreteLegend(ColorMode_t mode, ScaleMode_t scale = ScaleAutomatic)
{
  Legend legend(nullptr);
  legend.setLUT(QStringLiteral("color_lut_5"));
  legend.setColorMode(mode);
  legend.setScaleMode(scale);
  return legend;
}

std::function<Ticks()> legendTicks(const Legend& legend, const Data& data, bool inActiveUnit = true)
{
  return [=] {
    Ticks ticks;
    legend.getLegendTicks(data, inActiveUnit, &ticks.values);
    return ticks;
  };
}

std::function<Ticks()> discreteTicks(const Legend& legend, const Data& data)
{
  return [=] {
    Ticks ticks;
    legend.getDiscreteTicks(data, true, &ticks.values, &ticks.indices);
    return ticks;
  };
}

Legend inchLegend()
{
  Legend legend(&Kyb::uLength);
  legend.setUnit(&Kyb::uLength, Kyb::Unit::INCH);
  legend.setMaxTicks(4);
  return legend;
}

Legend oneEntryLegend()
{
  Legend legend(nullptr);
  LUT lut;
  lut.setDiscrete(true);
  lut.insertEntry(0, Kyb::Color(1, 2, 3), true);
  legend.setLUT(lut);
  return legend;
}

const double INF = std::numeric_limits<double>::infinity();

const std::vector<TickCase> CASES = {
    {"nice step 2", distribution(0, 10, 5, false, ColorFullRange), {0, 2, 4, 6, 8, 10}},
    {"too few blocks stay", distribution(-3.7, 12.2, 10, false, ColorFullRange), {-3.7, -2, 0, 2, 4, 6, 8, 10, 12.2}},
    {"forced: less nice step 1.695",
     distribution(-3.7, 12.2, 10, true, ColorFullRange),
     {-3.7, -1.695, 0, 1.695, 3.39, 5.085, 6.78, 8.475, 10.17, 11.865, 12.2}},
    {"forced V602: unrounded step 1.696, unsnapped zero",
     distribution(-3.7, 12.2, 10, true, ColorFullRange, true),
     {-3.7, -1.696, -4.440892098500626e-16, 1.696, 3.392, 5.088, 6.784, 8.48, 10.176, 11.872, 12.2}},
    {"fixed zero, odd count: zero centres a block",
     distribution(-1, 1, 5, false, ColorFixedZero),
     {-1, -0.6, -0.2, 0.2, 0.6, 1}},
    {"symmetric: twice the blocks",
     distribution(-1, 1, 5, false, ColorSymmetric),
     {-1, -0.8, -0.6, -0.4, -0.2, 0, 0.2, 0.4, 0.6, 0.8, 1}},
    {"symmetric, lopsided range",
     distribution(-0.3, 1, 4, false, ColorSymmetric),
     {-0.3, -0.25, 0, 0.25, 0.5, 0.75, 1}},
    {"one block", distribution(2, 7, 1, false, ColorFullRange), {2, 7}},
    {"1001 blocks", distribution(2, 7, 1001, false, ColorFullRange), {2, 7}},
    {"equal ends", distribution(5, 5 * (1 + 1e-13), 5, true, ColorFullRange), {5, 5 * (1 + 1e-13)}},
    {"reversed ends", distribution(10, 0, 5, true, ColorFullRange), {10, 0}},
    {"infinite span", distribution(0, INF, 5, true, ColorFullRange), {0, INF}},
    {"far from zero: tick indices beyond 32 bits",
     distribution(1e6, 1e6 + 0.001, 10, false, ColorFullRange),
     {1e6, 1e6 + 1e-4, 1e6 + 2e-4, 1e6 + 3e-4, 1e6 + 4e-4, 1e6 + 5e-4, 1e6 + 6e-4, 1e6 + 7e-4, 1e6 + 8e-4, 1e6 + 9e-4,
      1e6 + 0.001}},
    {"legend: maximum ticks 4 ask for 5 blocks",
     legendTicks(continuousLegend(4), dataOver(0, 10)),
     {0, 2, 4, 6, 8, 10}},
    {"legend: automatic ticks ask for 10 blocks",
     legendTicks(continuousLegend(-1), dataOver(0, 10)),
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"legend: fixed discrete scale gives the entries",
     legendTicks(discreteLegend(ColorFullRange, ScaleFixed), dataOver(0, 10)),
     {-1, -0.6, -0.2, 0.2, 0.6, 1}},
    {"legend: ticks round in the active unit", legendTicks(inchLegend(), dataOver(0, 254)), {0, 2, 4, 6, 8, 10}},
    {"legend: same ticks in the base unit",
     legendTicks(inchLegend(), dataOver(0, 254), false),
     {0, 50.8, 101.6, 152.4, 203.2, 254}},
    {"discrete fixed zero, mostly above zero",
     discreteTicks(discreteLegend(ColorFixedZero), dataOver(-0.3, 1)),
     {-0.3, -0.2, 0.2, 0.6, 1},
     {1, 2, 3, 4, 5}},
    {"discrete fixed zero, mostly below zero",
     discreteTicks(discreteLegend(ColorFixedZero), dataOver(-1, 0.3)),
     {-1, -0.6, -0.2, 0.2, 0.3},
     {0, 1, 2, 3, 4}},
    {"discrete symmetric mirrors the blocks",
     discreteTicks(discreteLegend(ColorSymmetric), dataOver(-1, 1)),
     {-1, -0.8, -0.6, -0.4, -0.2, 0, 0.2, 0.4, 0.6, 0.8, 1},
     {-4, -3, -2, -1, 0, 0, 1, 2, 3, 4, 5}},
    {"discrete full range",
     discreteTicks(discreteLegend(ColorFullRange), dataOver(0, 5)),
     {0, 1, 2, 3, 4, 5},
     {0, 1, 2, 3, 4, 5}},
    {"discrete fixed scale",
     discreteTicks(discreteLegend(ColorSymmetric, ScaleFixed), dataOver(0, 5)),
     {-1, -0.6, -0.2, 0.2, 0.6, 1},
     {0, 1, 2, 3, 4, 5}},
    {"discrete with one entry", discreteTicks(oneEntryLegend(), dataOver(-2, 3)), {-2, 3}, {INT_MAX, INT_MAX}},
    {"discrete, equal data, fixed zero above zero",
     discreteTicks(discreteLegend(ColorFixedZero), dataOver(2.5, 2.5)),
     {2.5, 2.5},
     {4, 4}},
    {"discrete, equal data, symmetric below zero",
     discreteTicks(discreteLegend(ColorSymmetric), dataOver(-2.5, -2.5)),
     {-2.5, -2.5},
     {-4, -4}},
};

bool near(double actual, double expected)
{
  if (std::isinf(expected) || expected == 0)
    return actual == expected || std::fabs(actual) < 1e-12;
  return std::fabs(actual - expected) <= 1e-9 * std::fabs(expected);
}
} // namespace

TEST(ScalingAndTicks, TableOfCases)
{
  for (const TickCase& c : CASES)
  {
    SCOPED_TRACE(c.name);
    const Ticks ticks = c.compute();
    ASSERT_EQ(ticks.values.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_TRUE(near(ticks.values[i], c.values[i])) << "tick " << i << ": " << ticks.values[i];
    if (!c.indices.empty())
      EXPECT_EQ(ticks.indices, c.indices);
  }
}

TEST(ScalingAndTicks, CurrentRuleSnapsZeroAndV602RuleDoesNot)
{
  std::vector<double> current, v602;
  Scaling::computeDistribution(-3.7, 12.2, 10, true, ColorFullRange, &current);
  Scaling::computeV602Distribution(-3.7, 12.2, 10, true, ColorFullRange, &v602);
  EXPECT_EQ(current[2], 0.0);
  EXPECT_NE(v602[2], 0.0);
}

TEST(ScalingDigits, DecimalsOfTickLists)
{
  struct Case
  {
    std::vector<double> values;
    unsigned int digits;
  };
  const std::vector<Case> cases = {
      {{0, 2, 4, 6, 8, 10}, 0},
      {{0.137, 0.5, 1.0, 1.5, 2.0, 2.5}, 2},
      {{-1, -0.5, 0, 0.5, 1}, 1},
      {{0, 0.125}, 3},
      {{0, 12.5}, 1},
      {{0, 1250, 2500}, 0},
      {{0, 0.25, 0.5}, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Scaling::getNumberOfDigits(c.values), c.digits) << ::testing::PrintToString(c.values);
}

TEST(ScalingDeathTest, ProgrammingErrors)
{
  EXPECT_DEATH(Scaling::getNumberOfDigits(std::vector<double>{1}), "Internal program error: invalid number of values");
  EXPECT_DEATH(Scaling::computeDistribution(0, 1, 5, false, ColorFullRange, nullptr),
               "Internal program error: Missing result vector");
  const Legend legend(nullptr);
  EXPECT_DEATH(legend.getLegendTicks(Data(), true, nullptr), "Internal program error: Result vector is NULL-Pointer");
  std::vector<double> ticks;
  std::vector<int> indices;
  EXPECT_DEATH(legend.getDiscreteTicks(Data(), true, &ticks, &indices),
               "Internal program error: Legend is not discrete");
}
