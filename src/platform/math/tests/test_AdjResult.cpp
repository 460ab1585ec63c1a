#include "AdjResult.h"
#include "io_istream.h"
#include "io_ostream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace Kyb;

TEST(AdjResultTest, SigmaMeanAndExtremes)
{
  AdjResult result;
  EXPECT_EQ(result.getSigma(), 0.0);
  result.addObservation({1, 0, 0}, -0.5);
  EXPECT_EQ(result.getSigma(), 0.5);
  result.addObservation({2, 0, 0}, 1.0);
  result.addObservation({3, 0, 0}, 0.25);
  // sqrt((0.25 + 1 + 0.0625) / 2)
  EXPECT_DOUBLE_EQ(result.getSigma(), std::sqrt(1.3125 / 2.0));
  EXPECT_DOUBLE_EQ(result.getMean(), 0.75 / 3.0);
  EXPECT_EQ(result.getMinDeviation(), -0.5);
  EXPECT_EQ(result.getMinPoint(), BaVec3d<double>(1, 0, 0));
  EXPECT_EQ(result.getMaxDeviation(), 1.0);
  EXPECT_EQ(result.getMaxPoint(), BaVec3d<double>(2, 0, 0));
  result.reset();
  EXPECT_EQ(result.getNumberOfObservations(), 0u);
  EXPECT_EQ(result.getSigma(), 0.0);
}

TEST(AdjResultTest, StreamRoundTrip)
{
  AdjResult result;
  result.addObservation({1, 2, 3}, 0.125);
  result.addObservation({4, 5, 6}, -2.0);
  std::ostringstream bytes;
  IO::OutStream out(&bytes, "MATH-TEST", 1);
  out.beginBlock(AdjResult::STREAM_SIZE, 1);
  result.save(out);
  out.endBlock();
  out.close();

  std::istringstream input(bytes.str());
  IO::InStream in(&input);
  in.openBlock();
  AdjResult read;
  read.load(in);
  EXPECT_EQ(read.getNumberOfObservations(), 2u);
  EXPECT_EQ(read.getSigma(), result.getSigma());
  EXPECT_EQ(read.getMinPoint(), BaVec3d<double>(4, 5, 6));
  EXPECT_EQ(read.getMaxDeviation(), 0.125);
}
