#include "leg_color_map.h"
#include "leg_handler.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <thread>

using namespace Kyb::Legend2;
using Kyb::Color;

namespace
{
const Color FALLBACK(1, 2, 3);

class Handler : public ::testing::Test
{
protected:
  void TearDown() override
  {
    LegendHandler::setNumberOfRenderColors(1024);
    ColorMap::setToleranceMode(false);
  }
};

Legend fixedLegend(double minimum, double maximum)
{
  Legend legend(nullptr);
  legend.setScaleMode(ScaleFixed);
  legend.setFixedMinimum(minimum);
  legend.setFixedMaximum(maximum);
  return legend;
}

// A discrete table 0, 1, 2 with the classes red and green.
Legend discreteLegend()
{
  Legend legend(nullptr);
  legend.setScaleMode(ScaleFixed);
  LUT lut;
  lut.setDiscrete(true);
  lut.insertEntry(0, Color(255, 0, 0), true);
  lut.insertEntry(1, Color(0, 255, 0), false);
  lut.insertEntry(2, Color(0, 0, 255), true);
  legend.setLUT(lut);
  return legend;
}

ToleranceParams toleranceColours()
{
  ToleranceParams params;
  params.setColor(TOL_UNUSED, Color(5, 5, 5), true);
  params.setColor(TOL_POS_PASS, Color(0, 200, 0), true);
  params.setColor(TOL_POS_WARN, Color(200, 200, 0), false);
  params.setColor(TOL_POS_EXTREMA, Color(200, 0, 0), true);
  return params;
}
} // namespace

TEST_F(Handler, TableSizes)
{
  const Legend legend = fixedLegend(0, 10);
  const Data data;
  EXPECT_EQ(LegendHandler(&legend, &data).getColors().size(), 1022u);
  EXPECT_EQ(LegendHandler(&legend, &data).getIndexedColors(FALLBACK).size(), 1024u);
  LegendHandler::setNumberOfRenderColors(5);
  EXPECT_EQ(LegendHandler(&legend, &data).getColors().size(), 14u);
}

TEST_F(Handler, ContinuousLookup)
{
  Legend legend = fixedLegend(0, 10);
  const Data data;
  const LegendHandler handler(&legend, &data);
  EXPECT_EQ(handler.getColorIndex(0), 0.0009765625f);
  EXPECT_EQ(handler.getColorIndex(10), 0.998046875f);
  EXPECT_EQ(handler.getColorIndex(2.5), 0.250244140625f);
  EXPECT_EQ(handler.getColor(5, FALLBACK), Color(0, 255, 1));
  EXPECT_EQ(handler.getColor(10, FALLBACK), handler.getColors()[1020]); // the scale's end is widened by 1e-12
  // Without extrema colours the ends of the table continue the scale.
  EXPECT_EQ(handler.getColor(10.001, FALLBACK), handler.getColors().back());
  EXPECT_EQ(handler.getColor(-3, FALLBACK), handler.getColors().front());
  EXPECT_TRUE(handler.isValid(-3));

  legend.setUseExtremaColors(true);
  legend.setMaxColor(Color(9, 9, 9), false);
  legend.setMinColor(Color(8, 8, 8), true);
  const LegendHandler extrema(&legend, &data);
  EXPECT_EQ(extrema.getColor(10.001, FALLBACK), FALLBACK);
  EXPECT_FALSE(extrema.isValid(10.001));
  EXPECT_EQ(extrema.getColor(-1, FALLBACK), Color(8, 8, 8));
  const std::vector<Color> texture = extrema.getIndexedColors(FALLBACK);
  EXPECT_EQ(texture.front(), Color(8, 8, 8));
  EXPECT_EQ(texture.back(), FALLBACK);
}

TEST_F(Handler, IndexFollowsTheQuotientAtEveryTexelBoundary)
{
  const Legend legend = fixedLegend(-1.3, 2.7);
  const Data data;
  const LegendHandler handler(&legend, &data);
  const std::vector<Color> colors = handler.getColors();
  const Kyb::BaVec2d<double> range = handler.getLegendDataRange();
  const double width = range.y - range.x + 1e-12;
  const double last = double(colors.size() - 1);
  std::vector<double> values;
  for (std::size_t k = 0; k < colors.size(); ++k)
  {
    const double boundary = range.x + width * double(k) / last;
    values.insert(values.end(), {std::nextafter(boundary, -10.0), boundary, std::nextafter(boundary, 10.0)});
  }
  for (double value : values)
  {
    if (value < range.x || value > range.y)
      continue;
    const auto index = std::size_t(std::trunc((value - range.x) * last / width));
    ASSERT_EQ(handler.getColor(value, FALLBACK), colors[std::min(index, colors.size() - 1)]) << value;
  }
}

TEST_F(Handler, UncomputedAndNotANumber)
{
  Legend legend = fixedLegend(0, 10);
  const Data data;
  const LegendHandler hidden(&legend, &data);
  for (double value : {UNCOMPUTED_VALUE, std::nan("")})
  {
    EXPECT_EQ(hidden.getColor(value, FALLBACK), FALLBACK);
    EXPECT_FALSE(hidden.isValid(value));
    EXPECT_EQ(hidden.getColorIndex(value), FLT_MAX);
  }
  legend.setUncomputedColor(Color(7, 7, 7), true);
  const LegendHandler shown(&legend, &data);
  EXPECT_EQ(shown.getColor(UNCOMPUTED_VALUE, FALLBACK), Color(7, 7, 7));
  EXPECT_TRUE(shown.isValid(UNCOMPUTED_VALUE));
}

TEST_F(Handler, DiscreteLookup)
{
  const Legend legend = discreteLegend();
  const Data data;
  const LegendHandler handler(&legend, &data);
  EXPECT_EQ(handler.getColor(1, FALLBACK), Color(255, 0, 0)); // a tick belongs to the block below
  EXPECT_EQ(handler.getColor(1.5, FALLBACK), FALLBACK);       // the green class is not valid
  EXPECT_FALSE(handler.isValid(1.5));
  EXPECT_TRUE(handler.isValid(0.5));
  EXPECT_EQ(handler.getColor(0, FALLBACK), Color(255, 0, 0));
  // Above the scale: the colour of the last class (its entry, valid or not).
  EXPECT_EQ(handler.getColor(3, FALLBACK), Color(0, 255, 0));
  const std::vector<Color> texture = handler.getIndexedColors(FALLBACK);
  EXPECT_EQ(texture[1], Color(255, 0, 0));
  EXPECT_EQ(texture[1022], FALLBACK);
}

TEST_F(Handler, EmptyTableGivesBlack)
{
  Legend legend = fixedLegend(0, 1);
  legend.setLUT(LUT());
  const Data data;
  const LegendHandler handler(&legend, &data);
  EXPECT_EQ(handler.getColors(), std::vector<Color>(1022, Color(0, 0, 0)));
  EXPECT_EQ(handler.getColor(0.5, FALLBACK), Color(0, 0, 0));
}

TEST_F(Handler, ToleranceMode)
{
  const Legend legend = fixedLegend(0, 10);
  const Data data;
  const ToleranceParams params = toleranceColours();
  const ToleranceData limits(-1, 1, true);

  const LegendHandler scale(&legend, &data, &params);
  EXPECT_EQ(scale.getColor(limits, 5, FALLBACK), scale.getColor(5, FALLBACK));
  EXPECT_EQ(scale.getToleranceColorIndex(limits, -1.5), 1.0f / 1024);
  EXPECT_EQ(scale.getToleranceColorIndex(limits, 0), 0.49951171875f);
  EXPECT_EQ(scale.getToleranceColorIndex(limits, 1.5), 1022.0f / 1024);
  EXPECT_EQ(scale.getToleranceColorIndex(ToleranceData(2, 2, true), 2), 0.5f);
  EXPECT_EQ(scale.getColorBarRange(limits), Kyb::BaVec2d<double>(0, 10 + 1e-12));

  ColorMap::setToleranceMode(true);
  const LegendHandler tolerance(&legend, &data, &params);
  EXPECT_EQ(tolerance.getColor(5, FALLBACK), Color(5, 5, 5));
  EXPECT_EQ(tolerance.getColor(limits, 0.1, FALLBACK), Color(0, 200, 0));
  EXPECT_EQ(tolerance.getColor(limits, -0.9, FALLBACK), FALLBACK); // warn is not valid; negative is linked
  EXPECT_EQ(tolerance.getColor(limits, 2, FALLBACK), Color(200, 0, 0));
  EXPECT_EQ(tolerance.getColorBarRange(limits), Kyb::BaVec2d<double>(-1.5, 1.5));

  const std::vector<Color> texture = tolerance.getIndexedToleranceColors(FALLBACK);
  ASSERT_EQ(texture.size(), 1024u);
  EXPECT_EQ(texture.front(), Color(200, 0, 0));
  EXPECT_EQ(texture[512], Color(0, 200, 0));
  EXPECT_EQ(texture.back(), Color(200, 0, 0));
}

TEST_F(Handler, CopiesTheLegendAndServesSeveralThreads)
{
  Legend legend = fixedLegend(-1, 1);
  const Data data;
  const LegendHandler handler(&legend, &data);
  const Color before = handler.getColor(0.3, FALLBACK);
  legend.setLUT(QStringLiteral("deform_gray_256"));
  EXPECT_EQ(handler.getColor(0.3, FALLBACK), before);

  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20000; ++i)
      {
        const double value = -1.2 + 2.4 * i / 20000.0;
        if (handler.getColor(value, FALLBACK) != LegendHandler(handler).getColor(value, FALLBACK))
          ++mismatches[std::size_t(t)];
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(HandlerDeathTest, MissingLegendOrData)
{
  const Data data;
  EXPECT_DEATH(LegendHandler(nullptr, &data), "Internal program error: invalid use of legend handler");
}
