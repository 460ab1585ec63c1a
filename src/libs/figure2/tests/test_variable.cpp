#include "fake_chart_tokens.h"
#include "fig_chart_data.h"
#include "fig_image_data.h"
#include "fig_variable.h"

#include "image8.h"
#include "kyb_unit.h"
#include "token_identifier.h"

#include <gtest/gtest.h>

using Kyb::Fig2::Variable;

namespace
{
Variable integer(int value)
{
  Variable variable(Kyb::Fig2::VARIABLE_INTEGER);
  variable.setInt(value);
  return variable;
}

Variable length(double millimetres)
{
  Variable variable(Kyb::Fig2::VARIABLE_DOUBLE);
  variable.setDouble(millimetres, Kyb::UnitData(&Kyb::uLength, Kyb::Unit::MM));
  return variable;
}
} // namespace

TEST(FigVariable, FormatsValuesWithSignUnitWidthAndDecimals)
{
  Variable plain(Kyb::Fig2::VARIABLE_DOUBLE);
  plain.setDouble(2.5, Kyb::UnitData());
  Variable text(Kyb::Fig2::VARIABLE_STRING);
  text.setString(QStringLiteral("abc"));
  struct Case
  {
    const Variable* variable;
    const char* format;
    const char* expected;
  };
  const Variable seven = integer(7);
  const Variable negative = integer(-7);
  const Variable metre = length(1234.0);
  const Variable none = length(Kyb::TokenValue::NO_VALUE);
  const Case cases[] = {
      {&seven, "", "7"},
      {&seven, "4", "   7"},
      {&seven, "5.2", " 7.00"},
      {&seven, "+4", "  +7"},
      {&negative, "+4", "  -7"},
      {&seven, "[mm]", "illegal unit"},
      {&metre, ".1", "1234.0"},
      {&metre, "", "1234.000000"},
      {&metre, "+8.3[m]", "  +1.234"},
      {&metre, "[m]+8.3", "  +1.234"},
      {&metre, ".1[parsec]", "unknown unit 'parsec'"},
      {&plain, ".1[m]", "2.5"},
      {&none, ".1", "???"},
      {&text, "8.2[mm]", "abc"},
  };
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.format);
    EXPECT_EQ(item.variable->toString(QString::fromUtf8(item.format)), QString::fromUtf8(item.expected));
  }
  EXPECT_EQ(Variable(Kyb::Fig2::VARIABLE_CHART).toString(QString()), QStringLiteral("???"));
}

TEST(FigVariable, HugeWidthsAndDecimalsFromStoredTextsAreBounded)
{
  const Variable seven = integer(7);
  EXPECT_EQ(seven.toString(QStringLiteral("999999999")).size(), 1000);
  EXPECT_EQ(seven.toString(QStringLiteral("1.999999999")), QStringLiteral("7.") + QString(99, u'0'));
}

TEST(FigVariable, CopiesOwnTheirImagesAndCharts)
{
  Variable image(Kyb::Fig2::VARIABLE_IMAGE);
  auto* pixels = new Kyb::Image8(4, 3);
  image.setImage(pixels, nullptr, new Kyb::Fig2::ImageData);
  Variable chart(Kyb::Fig2::VARIABLE_CHART);
  chart.setChartData(new Kyb::Fig2::ChartData);

  const Variable imageCopy(image);
  ASSERT_NE(imageCopy.getImage(), nullptr);
  EXPECT_NE(imageCopy.getImage(), pixels);
  EXPECT_EQ(imageCopy.getImage()->getWidth(), 4u);
  EXPECT_NE(imageCopy.getImageData(), image.getImageData());
  EXPECT_EQ(imageCopy.getOverlay(), nullptr);
  const Variable chartCopy(chart);
  ASSERT_NE(chartCopy.getChartData(), nullptr);
  EXPECT_NE(chartCopy.getChartData(), chart.getChartData());
}
