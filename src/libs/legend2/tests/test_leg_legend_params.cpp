#include "leg_legend.h"

#include "legend_test_support.h"

#include <gtest/gtest.h>

using namespace Kyb::Legend2;
using Kyb::Color;
using LegendTest::paramError;

namespace
{
Legend readInto(Legend legend, const QString& text)
{
  QString rest = text;
  legend.createFromParameterString(rest);
  return legend;
}

// A legend with every member away from its default, values of at most nine digits.
Legend fullLegend()
{
  Legend legend(&Kyb::uLength);
  legend.setTemplateName(QStringLiteral("mine"));
  legend.setColorMode(ColorSymmetric);
  legend.setScaleMode(ScaleConstraints);
  legend.setUseSigma(true);
  legend.setSigma(4);
  legend.setFixedMinimum(-12.5);
  legend.setFixedMaximum(250.25);
  legend.setDigits(3);
  legend.setMaxTicks(7);
  legend.setUnit(&Kyb::uLength, Kyb::Unit::INCH);
  legend.setUseExtremaColors(true);
  legend.setMinColor(Color(1, 2, 3), false);
  legend.setMaxColor(Color(4, 5, 6, 7), true);
  legend.setUncomputedColor(Color(8, 9, 10), true);
  Constraints c;
  c.setMaxAutoType(AutoRange);
  c.setMaxAutoMin(1.5);
  c.setMaxAutoMax(2.5);
  c.setMinAutoType(AutoValue);
  c.setMinAutoMin(-3.5);
  c.setMinAutoMax(-0.5);
  legend.setConstraints(c);
  legend.setLUT(QStringLiteral("color_lut_5"));
  return legend;
}
} // namespace

TEST(LegendParameters, RoundTripReproducesEveryMember)
{
  const Legend source = fullLegend();
  EXPECT_EQ(readInto(Legend(), source.getParameterString()), source);

  Legend noUnit(nullptr);
  noUnit.setUnitName(QStringLiteral("kN m"));
  EXPECT_EQ(readInto(Legend(), noUnit.getParameterString()), noUnit);
}

TEST(LegendParameters, AutomaticTicksAndWideRangesReadBack)
{
  Legend legend;
  legend.setMaxTicks(-1);
  legend.setFixedMaximum(2e10);
  const Legend read = readInto(Legend(), legend.getParameterString());
  EXPECT_EQ(read.getMaxTicks(), -1);
  EXPECT_EQ(read.getFixedMaximum(), 1e10);
}

TEST(LegendParameters, ReadingResetsV602AndFixesTheUnit)
{
  Legend legend;
  legend.setV602CompatibilityMode(true);
  const Legend read = readInto(legend, QString());
  EXPECT_FALSE(read.getV602CompatibilityMode());
  Legend expected = legend;
  expected.setV602CompatibilityMode(false);
  EXPECT_EQ(read, expected);
}

TEST(LegendParameters, OldKeys)
{
  struct Case
  {
    const char* text;
    std::function<void(const Legend&)> check;
  };
  const std::vector<Case> cases = {
      {", legend_autoscale=True", [](const Legend& l) { EXPECT_EQ(l.getScaleMode(), ScaleAutomatic); }},
      {", legend_autoscale=True, legend_max_auto_type=2",
       [](const Legend& l) { EXPECT_EQ(l.getScaleMode(), ScaleConstraints); }},
      {", legend_autoscale=False, legend_max_auto_type=2",
       [](const Legend& l) { EXPECT_EQ(l.getScaleMode(), ScaleFixed); }},
      {", legend_use_extrema=False, legend_extrema_mode=1",
       [](const Legend& l) {
         EXPECT_TRUE(l.getUseExtremaColors());
         EXPECT_FALSE(l.isMinColorValid());
         EXPECT_FALSE(l.isMaxColorValid());
       }},
      {", legend_min_digits=0", [](const Legend& l) { EXPECT_EQ(l.getDigits(), -1); }},
      {", legend_digits=0", [](const Legend& l) { EXPECT_EQ(l.getDigits(), 0); }},
      {", legend_mode=2", [](const Legend& l) { EXPECT_EQ(l.getColorMode(), ColorSymmetric); }},
      {", legend_unit='LENGTH', legend_unit_name='px'",
       [](const Legend& l) {
         EXPECT_EQ(l.getUnit(), nullptr);
         EXPECT_EQ(l.getUnitName(), QStringLiteral("px"));
       }},
      {", legend_map='go_nogo_lut', legend_inverse=True",
       [](const Legend& l) {
         LUT expected(QStringLiteral("go_nogo_lut"));
         expected.invertColors();
         EXPECT_EQ(l.getLUT(), expected);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    c.check(readInto(Legend(), QString::fromLatin1(c.text)));
  }
}

TEST(LegendParameters, RefusedValues)
{
  for (const char* text :
       {", legend_sigma_value=101", ", legend_digits=11", ", legend_minimum=2e10", ", legend_max_ticks=101"})
  {
    SCOPED_TRACE(text);
    QString rest = QString::fromLatin1(text);
    Legend legend;
    EXPECT_FALSE(paramError([&] { legend.createFromParameterString(rest); }).isEmpty());
  }
  QString unknownUnit = QStringLiteral(", legend_unit='NO_SUCH_UNIT'");
  Legend legend;
  EXPECT_EQ(paramError([&] { legend.createFromParameterString(unknownUnit); }), QStringLiteral("unknown unit id"));
}

TEST(LegendParameters, OlderSyntax)
{
  Legend legend;
  QString text = QStringLiteral("legend_mode%u=1 legend_autoscale%b=false legend_minimum%d=-2.5 legend_maximum%d=4 "
                                "legend_min_digits%i=0 legend_unit_name%s=\"bar\"");
  legend.createFromV541ParameterString(text);
  EXPECT_EQ(legend.getColorMode(), ColorFixedZero);
  EXPECT_EQ(legend.getScaleMode(), ScaleFixed);
  EXPECT_EQ(legend.getFixedMinimum(), -2.5);
  EXPECT_EQ(legend.getFixedMaximum(), 4.0);
  EXPECT_EQ(legend.getDigits(), -1);
  EXPECT_EQ(legend.getUnitName(), QStringLiteral("bar"));
}

TEST(DataParameters, RoundTripAndIgnoredDigits)
{
  Data data;
  data.setDynamicMinimum(-1.25);
  data.setDynamicMaximum(7.5);
  data.setAverage(2.125);
  data.setSigmaValue(0.5);
  QString text = data.getParameterString();
  Data read;
  read.createFromParameterString(text);
  EXPECT_EQ(read, data);

  QString digits = QStringLiteral(", dynamic_digits=5");
  read.createFromParameterString(digits);
  EXPECT_EQ(read, data);
  QString bad = QStringLiteral(", dynamic_digits=11");
  EXPECT_FALSE(paramError([&] { read.createFromParameterString(bad); }).isEmpty());
}
