#include "leg_legend.h"

#include "legend_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kyb::Legend2;
using Kyb::Color;

namespace
{
Data dataOf(double minimum, double maximum, double average = 0, double sigma = 0)
{
  Data data;
  data.setDynamicMinimum(minimum);
  data.setDynamicMaximum(maximum);
  data.setAverage(average);
  data.setSigmaValue(sigma);
  return data;
}

LUT stretched(double factor)
{
  LUT lut(QStringLiteral("color_lut_256"));
  std::vector<double> values;
  for (unsigned int i = 0; i < lut.getNumberOfEntries(); ++i)
    values.push_back(lut.getEntry(i).getValue() * factor);
  lut.setValues(values);
  return lut;
}
} // namespace

TEST(LegendModel, Defaults)
{
  const Legend legend;
  EXPECT_EQ(legend.getUnit(), &Kyb::uLength);
  EXPECT_EQ(legend.getActiveUnit(), Kyb::uLength.getDefault());
  EXPECT_EQ(legend.getUnitName(), Kyb::uLength.getUName(Kyb::uLength.getDefault()));
  EXPECT_EQ(legend.getColorMode(), ColorFullRange);
  EXPECT_EQ(legend.getScaleMode(), ScaleAutomatic);
  EXPECT_EQ(legend.getSigma(), 3u);
  EXPECT_EQ(legend.getFixedMinimum(), 0.0);
  EXPECT_EQ(legend.getFixedMaximum(), 100.0);
  EXPECT_EQ(legend.getDigits(), -1);
  EXPECT_EQ(legend.getMaxTicks(), 9);
  EXPECT_EQ(legend.getLUT(), LUT(QStringLiteral("color_lut_256")));
  EXPECT_TRUE(legend.isMinColorValid());
  EXPECT_TRUE(legend.isMaxColorValid());
  EXPECT_FALSE(legend.isUncomputedColorValid());
  EXPECT_EQ(legend.getMinColor(), Color(0, 0, 0));
  EXPECT_EQ(legend.getConstraints(), Constraints());
  EXPECT_EQ(legend.getEstimatedMemorySize(), 205u);

  Legend plain(nullptr);
  EXPECT_EQ(plain.getActiveUnit(), 0);
  EXPECT_EQ(plain.getUnitName(), QString());
  plain.setUnitName(QStringLiteral("N"));
  EXPECT_EQ(plain.getUnitName(), QStringLiteral("N"));
}

TEST(LegendModel, SettersLimitOrReplaceValues)
{
  Legend legend;
  legend.setDigits(-5);
  EXPECT_EQ(legend.getDigits(), -1);
  legend.setMaxTicks(-7);
  EXPECT_EQ(legend.getMaxTicks(), -1);
  legend.setFixedMaximum(1e300);
  EXPECT_EQ(legend.getFixedMaximum(), 1e300);

  testing::internal::CaptureStdout();
  legend.setFixedMinimum(std::nan(""));
  const std::string report = testing::internal::GetCapturedStdout();
  EXPECT_EQ(legend.getFixedMinimum(), 0.0);
  EXPECT_NE(report.find("Kyb::Legend2::Legend::setFixedMinimum("), std::string::npos);
  EXPECT_NE(report.find("trying to set invalid value\n"), std::string::npos);

  legend.setLUT(QStringLiteral("color_lut_5"));
  EXPECT_EQ(legend.getFixedMinimum(), -1.0);

  Data data;
  data.setDynamicMaximum(5e10);
  EXPECT_EQ(data.getDynamicMaximum(), 1e10);
  testing::internal::CaptureStdout();
  data.setDynamicMinimum(-std::numeric_limits<double>::infinity());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Kyb::Legend2::Data::setDynamicMinimum("), std::string::npos);
  EXPECT_EQ(data.getDynamicMinimum(), 0.0);
  data.setAverage(5e10);
  EXPECT_EQ(data.getAverage(), 5e10);
}

TEST(LegendModel, UnitsAndUnitData)
{
  Legend legend;
  legend.setUnit(&Kyb::uLength, Kyb::Unit::DEG); // not a length unit
  EXPECT_EQ(legend.getActiveUnit(), Kyb::uLength.getDefault());

  legend.setUnitData(Kyb::UnitData(QStringLiteral("counts")));
  EXPECT_EQ(legend.getUnit(), nullptr);
  EXPECT_EQ(legend.getUnitData(), Kyb::UnitData(QStringLiteral("counts")));
  legend.setUnitData(Kyb::UnitData(&Kyb::uLength, Kyb::Unit::INCH));
  EXPECT_EQ(legend.getUnitName(), Kyb::uLength.getUName(Kyb::Unit::INCH));
}

TEST(LegendModel, EqualityAndEquivalence)
{
  const Legend base;
  Legend named = base;
  named.setTemplateName(QStringLiteral("mine"));
  EXPECT_NE(named, base);
  EXPECT_TRUE(named.isEquivalent(base));

  Legend close = base;
  close.setFixedMaximum(100 * (1 + 1e-13));
  EXPECT_EQ(close, base);

  // The other legend's value is the reference.
  Legend zero = base, tiny = base;
  tiny.setFixedMinimum(1e-51);
  EXPECT_TRUE(tiny == zero);
  EXPECT_FALSE(zero == tiny);

  Legend otherUnit(nullptr);
  otherUnit.setUnitName(QStringLiteral("N"));
  EXPECT_NE(otherUnit, base);
  EXPECT_TRUE(otherUnit.isEquivalent(base));

  Legend wide = base;
  wide.setLUT(stretched(2));
  EXPECT_NE(wide, base);
  EXPECT_TRUE(wide.isEquivalent(base));

  Legend five = base;
  five.setLUT(QStringLiteral("color_lut_5"));
  Legend fiveWide = five;
  LUT lut = five.getLUT();
  lut.setRange(-2, 2);
  fiveWide.setLUT(lut);
  EXPECT_FALSE(fiveWide.isEquivalent(five));

  Legend v602 = base;
  v602.setV602CompatibilityMode(true);
  EXPECT_NE(v602, base);
  Legend colours = base;
  colours.setUncomputedColor(Color(1, 2, 3), false);
  EXPECT_NE(colours, base);
}

TEST(LegendRange, ModesSigmaAndConstraints)
{
  struct Case
  {
    const char* name;
    std::function<void(Legend&)> setup;
    Data data;
    double lo, hi;
  };
  const auto constraints = [](Auto_t maxType, double maxMin, double maxMax, Auto_t minType, double minMin,
                              double minMax) {
    Constraints c;
    c.setMaxAutoType(maxType);
    c.setMaxAutoMin(maxMin);
    c.setMaxAutoMax(maxMax);
    c.setMinAutoType(minType);
    c.setMinAutoMin(minMin);
    c.setMinAutoMax(minMax);
    return c;
  };
  const std::vector<Case> cases = {
      {"automatic", [](Legend&) {}, dataOf(-5, 9, 1, 2), -5, 9},
      {"sigma clip",
       [](Legend& l) {
         l.setUseSigma(true);
         l.setSigma(2);
       },
       dataOf(-5, 9, 1, 2), -3, 5},
      {"sigma zero does not clip",
       [](Legend& l) {
         l.setUseSigma(true);
         l.setSigma(2);
       },
       dataOf(-5, 9, 1, 0), -5, 9},
      {"fixed, swapped",
       [](Legend& l) {
         l.setScaleMode(ScaleFixed);
         l.setFixedMinimum(5);
         l.setFixedMaximum(1);
       },
       dataOf(-5, 9), 1, 5},
      {"range bounds the maximum from above",
       [&](Legend& l) {
         l.setScaleMode(ScaleConstraints);
         l.setConstraints(constraints(AutoRange, 10, 20, AutoAutomatic, 0, 0));
       },
       dataOf(0, 25), 0, 20},
      {"range bounds the maximum from below",
       [&](Legend& l) {
         l.setScaleMode(ScaleConstraints);
         l.setConstraints(constraints(AutoRange, 10, 20, AutoAutomatic, 0, 0));
       },
       dataOf(0, 5), 0, 10},
      {"a fixed minimum above the data pulls the automatic maximum",
       [&](Legend& l) {
         l.setScaleMode(ScaleConstraints);
         l.setConstraints(constraints(AutoAutomatic, 0, 0, AutoValue, 30, 0));
       },
       dataOf(0, 25), 30, 30},
      {"two fixed ends are swapped",
       [&](Legend& l) {
         l.setScaleMode(ScaleConstraints);
         l.setConstraints(constraints(AutoValue, 1, 0, AutoValue, 7, 0));
       },
       dataOf(0, 25), 1, 7},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Legend legend(nullptr);
    c.setup(legend);
    EXPECT_EQ(legend.getMinimum(c.data), c.lo);
    EXPECT_EQ(legend.getMaximum(c.data), c.hi);
  }
}
