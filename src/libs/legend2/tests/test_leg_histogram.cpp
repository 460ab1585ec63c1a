#include "leg_histogram.h"

#include "legend_test_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

using Kyb::Legend2::HistogramData;
using LegendTest::Block;

namespace
{
HistogramData histogram(double min, double step, std::vector<unsigned int> counts)
{
  HistogramData data;
  data.setData(min, step, counts);
  return data;
}
} // namespace

TEST(Histogram, FillingAndDrawingBins)
{
  const HistogramData data = histogram(0, 0.5, {3, 0, 7});
  EXPECT_EQ(data.getDataMin(), 0.0);
  EXPECT_EQ(data.getDataStep(), 0.5);
  EXPECT_EQ(data.getMaxCount(), 7u);
  std::map<double, unsigned int> bins;
  data.getHistogram(&bins);
  EXPECT_EQ(bins, (std::map<double, unsigned int>{{0.25, 3}, {0.75, 0}, {1.25, 7}}));

  const HistogramData single = histogram(2, 1, {5});
  EXPECT_EQ(single.getDataStep(), DBL_MAX);
  single.getHistogram(&bins);
  EXPECT_EQ(bins, (std::map<double, unsigned int>{{2, 5}}));

  const HistogramData empty;
  EXPECT_FALSE(empty.isValid());
  EXPECT_EQ(empty.getDataMin(), DBL_MAX);
  EXPECT_EQ(empty.getMaxCount(), 0u);
}

TEST(Histogram, Merging)
{
  HistogramData sum = histogram(1, 1, {1, 2});
  EXPECT_TRUE(sum.addHistogram(HistogramData()));
  EXPECT_EQ(sum, histogram(1, 1, {1, 2}));
  EXPECT_TRUE(sum.addHistogram(histogram(1 + 1e-13, 1, {1, 1})));
  EXPECT_EQ(sum, histogram(1, 1, {2, 3}));
  EXPECT_FALSE(sum.addHistogram(histogram(1, 1, {1, 1, 1})));
  EXPECT_FALSE(sum.addHistogram(histogram(1.001, 1, {1, 1})));
  EXPECT_EQ(sum, histogram(1, 1, {2, 3}));
  HistogramData empty;
  EXPECT_TRUE(empty.addHistogram(sum));
  EXPECT_EQ(empty, sum);
}

TEST(HistogramDeathTest, StepMustBePositive)
{
  HistogramData data;
  EXPECT_DEATH(data.setData(0, 0, {1}), "Internal program error: Positive category width expected");
  EXPECT_DEATH(data.setData(0, std::nan(""), {1}), "Internal program error: Positive category width expected");
}

TEST(Histogram, BlocksAndTexts)
{
  const HistogramData source = histogram(-0.1, 0.3, {4, 5, 6});
  HistogramData read;
  LegendTest::blockRoundTrip(source, &read);
  EXPECT_EQ(read, source);

  std::ostringstream out;
  out << source;
  std::istringstream in(out.str());
  in >> read;
  EXPECT_EQ(read, source); // start values keep every digit

  struct Case
  {
    const char* name;
    Block block;
  };
  const std::vector<Case> damaged = {
      {"version", Block(2).uint(0)},
      {"count beyond the block", Block(1).uint(1000000)},
      {"NaN start", Block(1).uint(1).real(std::nan("")).uint(1)},
  };
  for (const Case& c : damaged)
  {
    SCOPED_TRACE(c.name);
    HistogramData kept = source;
    LegendTest::readStream(LegendTest::blocksBytes({c.block}), [&](Kyb::IO::InStream* in) {
      EXPECT_EQ(LegendTest::streamError([&] { kept.load(in); }), QStringLiteral("failed to load histogram data"));
    });
    EXPECT_EQ(kept, source);
  }

  for (const char* text : {"2 0", "1 3 0 1 1 1", "1 1 nan 4", "1 4294967295 0 1"})
  {
    SCOPED_TRACE(text);
    HistogramData kept = source;
    std::istringstream bad(text);
    bad >> kept;
    EXPECT_TRUE(bad.fail());
    EXPECT_EQ(kept, source);
  }
}
