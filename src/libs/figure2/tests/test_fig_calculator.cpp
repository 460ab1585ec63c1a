#include "fake_calculator.h"
#include "fig_calculator.h"
#include "fig_range_calc.h"

#include "kyb_font.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using Kyb::BaVec2d;
using Kyb::Fig2::Calculator;
using Kyb::Fig2::DummyCalculator;
using Kyb::Fig2::RangeCalculator;
using Kyb::Fig2::Testing::FakeCalculator;

namespace
{
std::vector<QString> texts(const RangeCalculator& calculator)
{
  return calculator.getTexts();
}
} // namespace

TEST(FigCalculator, StandByMeasuresEveryTextAsOneMillimetre)
{
  const Calculator* calculator = Calculator::getInstance();
  ASSERT_NE(calculator, nullptr);
  EXPECT_EQ(calculator, DummyCalculator::getStandBy());
  EXPECT_EQ(calculator->getTextSize(Kyb::Font(), QStringLiteral("a long text")), BaVec2d<double>(1.0, 1.0));
  BaVec2d<double> offset(5.0, 5.0);
  EXPECT_EQ(calculator->getRichTextSize(Kyb::Font(), QStringLiteral("<b>x</b>"), &offset), BaVec2d<double>(1.0, 1.0));
  EXPECT_EQ(offset, BaVec2d<double>(0.0, 0.0));
  EXPECT_EQ(calculator->getFontAscent(Kyb::Font()), 0.0);
  EXPECT_DOUBLE_EQ(calculator->getScreenPixelSizeMM(), 25.4);
}

TEST(FigCalculator, InstalledCalculatorIsTheInstanceUntilDestroyed)
{
  {
    FakeCalculator fake({2.0, 3.0}, 100.0);
    EXPECT_EQ(Calculator::getInstance(), &fake);
    EXPECT_DOUBLE_EQ(Calculator::getInstance()->getFontHeight(Kyb::Font()), 3.0);
    EXPECT_DOUBLE_EQ(fake.getScreenPixelSizeMM(), 0.254);
  }
  EXPECT_EQ(Calculator::getInstance(), DummyCalculator::getStandBy());
}

TEST(FigCalculatorDeathTest, SecondRealCalculatorIsAProgrammingError)
{
  EXPECT_DEATH(
      {
        FakeCalculator first;
        FakeCalculator second;
      },
      "Multiple instances not allowed");
}

TEST(FigRangeCalculator, EqualBoundsGiveTheTwoBounds)
{
  RangeCalculator calculator{Kyb::Font()};
  calculator.computeHorizontal(5.0, 5.0, 40.0, 0, 10);
  EXPECT_EQ(calculator.getTickValues(), (std::vector<double>{5.0, 5.0}));
  EXPECT_EQ(calculator.getTickPositions(), (std::vector<double>{0.0, 40.0}));
  EXPECT_EQ(texts(calculator), (std::vector<QString>{QStringLiteral("5"), QStringLiteral("5")}));
  EXPECT_EQ(calculator.getDrawTexts(), (std::vector<bool>{true, true}));
}

TEST(FigRangeCalculator, HorizontalTicksCarryTheRequestedDecimals)
{
  RangeCalculator calculator{Kyb::Font()};
  calculator.computeHorizontal(0.0, 10.0, 100.0, 1, 5);
  const std::vector<double> expected{0.0, 2.0, 4.0, 6.0, 8.0, 10.0};
  EXPECT_EQ(calculator.getTickValues(), expected);
  ASSERT_EQ(calculator.getTickPositions().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_DOUBLE_EQ(calculator.getTickPositions()[i], expected[i] * 10.0);
  EXPECT_EQ(texts(calculator).front(), QStringLiteral("0.0"));
  EXPECT_EQ(texts(calculator).back(), QStringLiteral("10.0"));
  EXPECT_DOUBLE_EQ(calculator.getMaxLabelWidth(), 1.0);
}

TEST(FigRangeCalculator, LabelWidthLimitsTheTickCount)
{
  FakeCalculator fake({30.0, 1.0});
  RangeCalculator calculator{Kyb::Font()};
  // Labels 30 wide on a length of 100: at most four blocks.
  calculator.computeHorizontal(0.0, 10.0, 100.0, 0, 50);
  EXPECT_LE(calculator.getTickValues().size(), 5u);
  EXPECT_GE(calculator.getTickValues().size(), 2u);
}

TEST(FigRangeCalculator, AutomaticDigitsFollowTheTickValues)
{
  RangeCalculator calculator{Kyb::Font()};
  calculator.computeHorizontal(0.0, 1.0, 100.0, -1, 4);
  EXPECT_GT(calculator.getDigits(), 0);
  for (const QString& text : texts(calculator))
    EXPECT_EQ(text.size() - text.indexOf(QLatin1Char('.')) - 1, calculator.getDigits()) << text.toStdString();
}

TEST(FigRangeCalculator, LabelsAreCutNotRounded)
{
  struct Case
  {
    double value;
    int digits;
    const char* text;
  };
  const Case cases[] = {{0.456, 2, "0.45"},  {2.0, 8, "2.00000000"}, {1e-12, 0, "0"}, {1e-12, 2, "0.00"},
                        {-1e-12, 2, "0.00"}, {-3.789, 1, "-3.7"},    {12.5, 0, "12"}, {2.0, 1000, nullptr}};
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.value);
    RangeCalculator calculator{Kyb::Font()};
    calculator.computeHorizontal(item.value, item.value, 10.0, item.digits, 10);
    if (item.text == nullptr)
    {
      // Stored digits beyond what a double carries are formatted with at most 20.
      EXPECT_EQ(texts(calculator).front(), QStringLiteral("2.") + QString(RangeCalculator::MAX_LABEL_DIGITS, '0'));
      continue;
    }
    EXPECT_EQ(texts(calculator).front(), QString::fromLatin1(item.text));
  }
}

TEST(FigRangeCalculator, InnerLabelsThatRunIntoTheBoundsAreNotDrawn)
{
  FakeCalculator fake({1.0, 1.0});
  fake.setTextSize(QStringLiteral("0"), {6.0, 1.0});
  RangeCalculator calculator{Kyb::Font()};
  calculator.computeHorizontal(0.0, 10.0, 10.0, 0, 1);
  ASSERT_EQ(calculator.getTickValues().size(), 3u);
  EXPECT_EQ(calculator.getDrawTexts(), (std::vector<bool>{true, false, true}));
}

TEST(FigRangeCalculator, InfiniteBoundsBecomeTheLargestDoubles)
{
  RangeCalculator calculator{Kyb::Font()};
  const double inf = std::numeric_limits<double>::infinity();
  calculator.computeVertical(-inf, 10.0, 50.0, 0, 10);
  EXPECT_EQ(calculator.getMinimum(), -DBL_MAX);
  // A range too wide to divide keeps its two bounds only.
  calculator.computeHorizontal(-inf, inf, 50.0, -1, 10);
  EXPECT_EQ(calculator.getTickValues(), (std::vector<double>{-DBL_MAX, DBL_MAX}));
  EXPECT_EQ(calculator.getTickPositions(), (std::vector<double>{0.0, 50.0}));
}

TEST(FigRangeCalculator, DegenerateLengthsLeaveTheTwoBounds)
{
  FakeCalculator fake({0.0, 0.0});
  RangeCalculator calculator{Kyb::Font()};
  calculator.computeHorizontal(0.0, 10.0, 100.0, 0, 10); // labels of width 0
  EXPECT_EQ(calculator.getTickValues(), (std::vector<double>{0.0, 10.0}));
  calculator.computeVertical(0.0, 10.0, -5.0, 0, 10); // no room at all
  EXPECT_EQ(calculator.getTickValues(), (std::vector<double>{0.0, 10.0}));
  calculator.computeHorizontal(0.0, 10.0, 100.0, 0, std::numeric_limits<int>::max());
  EXPECT_EQ(calculator.getTickValues(), (std::vector<double>{0.0, 10.0}));
}

TEST(FigRangeCalculatorDeathTest, NaNBoundIsAProgrammingError)
{
  RangeCalculator calculator{Kyb::Font()};
  EXPECT_DEATH(calculator.computeHorizontal(std::nan(""), 1.0, 10.0, 0, 10), "boundary is NaN");
}

TEST(FigRangeCalculator, LegendWithoutDataGivesZeroTicks)
{
  RangeCalculator calculator{Kyb::Font()};
  calculator.computeForLegend(nullptr, nullptr, true, 30.0, 2);
  EXPECT_EQ(calculator.getTickValues(), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(calculator.getTickPositions(), (std::vector<double>{0.0, 30.0}));
}
