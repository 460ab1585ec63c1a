#include "KybEdgeFinder.h"
#include "image_drawing.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

using Kyb::EdgeFinder;
using Kyb::Image8;
using Kyb::ImageTest::drawImage;

namespace
{

using Pixel = Kyb::BaVec2d<int>;
using Values = std::vector<int>;

// The values of the walk results in the order +x, +y, -x, -y.
struct Walk
{
  Values thresholds, minima, maxima;
  int result = 0;
};

using Finder = int (*)(const Kyb::Image*, const Pixel&, int, Values*, Values*, Values*, bool);

Walk walk(Finder finder, const Kyb::Image* img, Pixel start, int parameter, bool invert = false)
{
  Walk w;
  // Leftovers of an earlier call must not survive.
  w.thresholds = {7, 7, 7, 7, 7, 7};
  w.result = finder(img, start, parameter, &w.thresholds, &w.minima, &w.maxima, invert);
  return w;
}

// 5 x 5 at 100, with arms from the centre (2, 2): +x 30, 200; +y 100, 101;
// -x 0, 0; -y 255, 255.
std::unique_ptr<Image8> crossImage()
{
  const std::map<std::pair<unsigned, unsigned>, unsigned> arms = {{{3, 2}, 30},  {{4, 2}, 200}, {{2, 3}, 100},
                                                                  {{2, 4}, 101}, {{1, 2}, 0},   {{0, 2}, 0},
                                                                  {{2, 1}, 255}, {{2, 0}, 255}};
  return drawImage<Image8>(5, 5, [&](unsigned x, unsigned y) {
    const auto arm = arms.find({x, y});
    return arm == arms.end() ? 100u : arm->second;
  });
}

// One row: the values of `runs` one after the other.
std::unique_ptr<Image8> rowImage(const std::vector<std::pair<unsigned, unsigned>>& runs)
{
  std::vector<unsigned> values;
  for (const auto& [count, value] : runs)
    values.insert(values.end(), count, value);
  return drawImage<Image8>(unsigned(values.size()), 1, [&](unsigned x, unsigned) { return values[x]; });
}

// ---------------------------------------------------------------- fixed length

TEST(EdgeFinderCross, ThresholdsHalfwayBetweenTheExtremesOfEachDirection)
{
  const auto img = crossImage();
  const Walk w = walk(&EdgeFinder::findThresholdCrossImg, img.get(), {2, 2}, 3);
  EXPECT_EQ(w.minima, (Values{30, 100, 0, 100}));
  EXPECT_EQ(w.maxima, (Values{200, 101, 100, 255}));
  EXPECT_EQ(w.thresholds, (Values{115, 100, 50, 177}));
  EXPECT_EQ(w.result, 110); // 442 / 4, truncated
}

TEST(EdgeFinderCross, InvertedWalksSeeTheLargestGreyMinusTheValue)
{
  const auto img = crossImage();
  const Walk w = walk(&EdgeFinder::findThresholdCrossImg, img.get(), {2, 2}, 3, true);
  EXPECT_EQ(w.minima, (Values{55, 154, 155, 0}));
  EXPECT_EQ(w.maxima, (Values{225, 155, 255, 155}));
  EXPECT_EQ(w.thresholds, (Values{140, 154, 205, 77}));
  EXPECT_EQ(w.result, 144);
}

TEST(EdgeFinderCross, TheLengthLimitsEveryWalk)
{
  const auto img = crossImage();
  const struct
  {
    int length;
    Values thresholds;
    int result;
  } cases[] = {
      {1, {100, 100, 100, 100}, 100}, {2, {65, 100, 50, 177}, 98}, {1000, {115, 100, 50, 177}, 110},
      {0, {-1, -1, -1, -1}, -1},      {-1, {-1, -1, -1, -1}, -1},
  };
  for (const auto& c : cases)
  {
    const Walk w = walk(&EdgeFinder::findThresholdCrossImg, img.get(), {2, 2}, c.length);
    EXPECT_EQ(w.thresholds, c.thresholds) << c.length;
    EXPECT_EQ(w.result, c.result) << c.length;
    if (c.result == -1)
    {
      EXPECT_EQ(w.minima, (Values{-1, -1, -1, -1}));
      EXPECT_EQ(w.maxima, (Values{-1, -1, -1, -1}));
    }
  }
}

TEST(EdgeFinderCross, WalksEndAtTheImageBorder)
{
  const auto img = crossImage();
  // From the last column the +x walk sees only the start pixel.
  Walk w = walk(&EdgeFinder::findThresholdCrossImg, img.get(), {4, 2}, 3);
  EXPECT_EQ(w.minima[0], 200);
  EXPECT_EQ(w.maxima[0], 200);
  EXPECT_EQ(w.thresholds[0], 200);
  // A start outside the image gives nothing in any direction.
  for (const Pixel& outside : {Pixel{5, 2}, Pixel{-1, 2}, Pixel{2, 7}})
  {
    w = walk(&EdgeFinder::findThresholdCrossImg, img.get(), outside, 3);
    EXPECT_EQ(w.thresholds, (Values{-1, -1, -1, -1}));
    EXPECT_EQ(w.minima, (Values{-1, -1, -1, -1}));
    EXPECT_EQ(w.result, -1);
  }
}

// ---------------------------------------------------------------- plateaus

TEST(EdgeFinderPlateau, UsesTheLevelsOfTwoPlateausInsteadOfTheExtremes)
{
  const auto img = rowImage({{40, 50}, {40, 200}, {41, 50}});
  const Walk w = walk(&EdgeFinder::findThresholdCrossPlateauImg, img.get(), {0, 0}, 1000);
  // +x: mean of the first 42 values (57.14), then of the 40 since (192.5).
  // The other walks see only the start pixel: no plateau.
  EXPECT_EQ(w.minima, (Values{57, 50, 50, 50}));
  EXPECT_EQ(w.maxima, (Values{192, 50, 50, 50}));
  EXPECT_EQ(w.thresholds, (Values{124, 50, 50, 50}));
  EXPECT_EQ(w.result, 68); // 274 / 4
}

TEST(EdgeFinderPlateau, WithoutASecondPlateauTheLastMeanIsTheUpperLevel)
{
  const auto img = rowImage({{40, 50}, {40, 200}, {41, 50}});
  const struct
  {
    int length;
    int minimum, maximum, threshold;
  } cases[] = {
      {42, 57, 57, 57},   // the walk ends where the first plateau ends
      {50, 57, 200, 128}, // eight values of the second plateau
      {30, 50, 50, 50},   // no plateau: the extremes
      {-1, 57, 192, 124}, // walks to the border
  };
  for (const auto& c : cases)
  {
    const Walk w = walk(&EdgeFinder::findThresholdCrossPlateauImg, img.get(), {0, 0}, c.length);
    EXPECT_EQ(w.minima[0], c.minimum) << c.length;
    EXPECT_EQ(w.maxima[0], c.maximum) << c.length;
    EXPECT_EQ(w.thresholds[0], c.threshold) << c.length;
  }
}

TEST(EdgeFinderPlateau, AFlatRunEndsAPlateauFrom32ValuesOn)
{
  const struct
  {
    unsigned flat, low, high;
    int minimum, maximum;
  } cases[] = {
      {31, 50, 250, 50, 250}, // extremes: no plateau
      {32, 50, 250, 61, 250}, // (32 * 50 + 2 * 250) / 34
      {31, 250, 50, 50, 250},
      {32, 250, 50, 238, 50}, // the later, darker level still goes to the maxima
  };
  for (const auto& c : cases)
  {
    const auto img = rowImage({{c.flat, c.low}, {60, c.high}});
    const Walk w = walk(&EdgeFinder::findThresholdCrossPlateauImg, img.get(), {0, 0}, -1);
    EXPECT_EQ(w.minima[0], c.minimum) << c.flat << " x " << c.low;
    EXPECT_EQ(w.maxima[0], c.maximum) << c.flat << " x " << c.low;
    EXPECT_EQ(w.thresholds[0], (c.minimum + c.maximum) / 2) << c.flat << " x " << c.low;
  }
}

// ---------------------------------------------------------------- grey delta

// 20 x 20 at 100, start (10, 10). +x: 100, 150 (a change of 50), then
// 120, 120, 120, 120, 200 and 250 just after the five pixels that follow.
// -y: 100, 30 (a change of 70), five times 100, then 0.
std::unique_ptr<Image8> deltaImage()
{
  const std::map<std::pair<unsigned, unsigned>, unsigned> marks = {{{12, 10}, 150}, {{13, 10}, 120}, {{14, 10}, 120},
                                                                   {{15, 10}, 120}, {{16, 10}, 120}, {{17, 10}, 200},
                                                                   {{18, 10}, 250}, {{10, 8}, 30},   {{10, 2}, 0}};
  return drawImage<Image8>(20, 20, [&](unsigned x, unsigned y) {
    const auto mark = marks.find({x, y});
    return mark == marks.end() ? 100u : mark->second;
  });
}

TEST(EdgeFinderDelta, WalksEndFivePixelsAfterTheChange)
{
  const auto img = deltaImage();
  const Walk w = walk(&EdgeFinder::findDeltaThresholdCrossImg, img.get(), {10, 10}, 40);
  EXPECT_EQ(w.thresholds, (Values{150, -1, -1, 65}));
  EXPECT_EQ(w.minima, (Values{100, -1, -1, 30}));
  EXPECT_EQ(w.maxima, (Values{200, 100, 100, 100}));
  EXPECT_EQ(w.result, 107);
}

TEST(EdgeFinderDelta, AChangeNeverMetGivesNoThreshold)
{
  const auto img = deltaImage();
  for (int delta : {200, 1000})
  {
    const Walk w = walk(&EdgeFinder::findDeltaThresholdCrossImg, img.get(), {10, 10}, delta);
    EXPECT_EQ(w.thresholds, (Values{-1, -1, -1, -1})) << delta;
    EXPECT_EQ(w.minima, (Values{-1, -1, -1, -1})) << delta;
    EXPECT_EQ(w.maxima, (Values{250, 100, 100, 100})) << delta;
    EXPECT_EQ(w.result, -1) << delta;
  }
  const Walk outside = walk(&EdgeFinder::findDeltaThresholdCrossImg, img.get(), {25, 3}, 10);
  EXPECT_EQ(outside.minima, (Values{-1, -1, -1, -1}));
  EXPECT_EQ(outside.maxima, (Values{-1, -1, -1, -1}));
  EXPECT_EQ(outside.result, -1);
}

TEST(EdgeFinderDelta, TheReferenceIsInvertedWithThePixels)
{
  // Inverted, the start reads 155 and so does the reference: only the mark
  // two pixels to the right (inverted 235) is a change of 50.
  const auto img = drawImage<Image8>(20, 20, [](unsigned x, unsigned y) { return x == 12 && y == 10 ? 20u : 100u; });
  const Walk w = walk(&EdgeFinder::findDeltaThresholdCrossImg, img.get(), {10, 10}, 50, true);
  EXPECT_EQ(w.thresholds, (Values{195, -1, -1, -1}));
  EXPECT_EQ(w.result, 195);
}

TEST(EdgeFinderDelta, AStartOnTheImageBorderTakesItsReferenceFromThePixelsThatExist)
{
  // Column 0 at 100, the rest 0: from (0, 2) the reference is 100, so the
  // first pixel of column 1 is the change.
  const auto img = drawImage<Image8>(6, 6, [](unsigned x, unsigned) { return x == 0 ? 100u : 0u; });
  const Walk w = walk(&EdgeFinder::findDeltaThresholdCrossImg, img.get(), {0, 2}, 50);
  EXPECT_EQ(w.thresholds, (Values{50, -1, -1, -1}));
  EXPECT_EQ(w.result, 50);
  const Walk corner = walk(&EdgeFinder::findDeltaThresholdCrossImg, img.get(), {0, 0}, 50);
  EXPECT_EQ(corner.thresholds, (Values{50, -1, -1, -1}));
}

} // namespace
