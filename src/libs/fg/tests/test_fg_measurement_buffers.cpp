#include "fg_measurement_buffers.h"

#include <gtest/gtest.h>

namespace
{
using namespace Kyb::FG;

TEST(MeasurementBuffers, Vexo2FourStepsOneExposure)
{
  const Vexo2BufferMap map{4, 1};
  EXPECT_EQ(map.target(true), 52u);
  EXPECT_EQ(map.target(false), 53u);
  EXPECT_EQ(map.fringe(0, 0, 0, true), 54u);
  EXPECT_EQ(map.fringe(2, 3, 0, false), 77u);
  EXPECT_EQ(map.graylevel(0, true), 78u);
  EXPECT_EQ(map.graylevel(0, false), 79u);
  EXPECT_EQ(map.reference(true), 80u);
  EXPECT_EQ(map.reference(false), 81u);
  EXPECT_EQ(map.feature(true), 82u);
  EXPECT_EQ(map.feature(false), 83u);
  EXPECT_EQ(map.firstSnapBuffer(), 84u);
  EXPECT_DEATH(map.graylevel(1, true), "Internal program error: Wrong shutter index");
}

TEST(MeasurementBuffers, Vexo2FringesRunPatternStepExposure)
{
  const Vexo2BufferMap map{8, 2};
  // Exposures vary fastest, then steps, then patterns; cameras interleave.
  EXPECT_EQ(map.fringe(0, 0, 1, true), 56u);
  EXPECT_EQ(map.fringe(0, 1, 0, true), 58u);
  EXPECT_EQ(map.fringe(1, 0, 0, false), 54u + 2 * 16 + 1);
  EXPECT_EQ(map.graylevel(1, true), 54u + 96 + 2);
  EXPECT_EQ(map.firstSnapBuffer(), 52u + 2 * (48 + 2) + 6);
}

TEST(MeasurementBuffers, HeterodyneTwoExposures)
{
  HeterodyneBufferMap map{2, REFERENCE_SINGLE};
  EXPECT_EQ(map.base(), 54u);
  EXPECT_EQ(map.comp8Bit() + map.comp16Bit() + map.comp32Bit(), 54u);
  EXPECT_EQ(map.target(true), 54u);
  EXPECT_EQ(map.target(false), 55u);
  EXPECT_EQ(map.graylevel(0, true), 56u);
  EXPECT_EQ(map.graylevel(1, true), 69u);
  EXPECT_EQ(map.fringe(0, 0, 0, true), 57u);
  EXPECT_EQ(map.fringe(2, 3, 1, true), 81u);
  EXPECT_EQ(map.reference(true), 82u);
  EXPECT_EQ(map.graylevel(0, false), 83u);
  EXPECT_EQ(map.graylevel(1, false), 96u);
  EXPECT_EQ(map.fringe(0, 0, 0, false), 84u);
  EXPECT_EQ(map.reference(false), 109u);
  EXPECT_EQ(map.feature(true), 110u);
  EXPECT_EQ(map.feature(false), 111u);
  EXPECT_EQ(map.end(), 116u);
  EXPECT_EQ(map.firstPlainTail(), 110u);
  EXPECT_DEATH(map.darkReference(true), "Internal program error: Measurement has no reference image at darkness");

  map.mode = REFERENCE_DIFFERENCE;
  EXPECT_EQ(map.darkReference(true), 110u);
  EXPECT_EQ(map.darkReference(false), 111u);
  EXPECT_EQ(map.feature(true), 112u);
  EXPECT_EQ(map.feature(false), 113u);
  EXPECT_EQ(map.end(), 118u);
}

TEST(MeasurementBuffers, BrennGrayOneExposure)
{
  BrennGrayBufferMap map{1, 6, REFERENCE_SINGLE};
  EXPECT_EQ(map.first(), 12u);
  EXPECT_EQ(map.target(true), 12u);
  EXPECT_EQ(map.target(false), 13u);
  EXPECT_EQ(map.graylevel(0, true), 14u);
  // Steps 0 to 3 lie in the order step 2, step 3, step 0, step 1.
  EXPECT_EQ(map.fringe(0, 0, true), 17u);
  EXPECT_EQ(map.fringe(1, 0, true), 18u);
  EXPECT_EQ(map.fringe(2, 0, true), 15u);
  EXPECT_EQ(map.fringe(3, 0, true), 16u);
  EXPECT_EQ(map.graycode(0, 0, true), 19u);
  EXPECT_EQ(map.graycode(5, 0, true), 24u);
  EXPECT_EQ(map.reference(true), 25u);
  EXPECT_EQ(map.graylevel(0, false), 26u);
  EXPECT_EQ(map.reference(false), 37u);
  EXPECT_EQ(map.feature(true), 38u);
  EXPECT_EQ(map.feature(false), 39u);
  EXPECT_EQ(map.end(), 40u);

  map.mode = REFERENCE_DIFFERENCE;
  EXPECT_EQ(map.darkReference(true), 38u);
  EXPECT_EQ(map.darkReference(false), 39u);
  EXPECT_EQ(map.feature(true), 40u);
  EXPECT_EQ(map.end(), 42u);

  const BrennGrayBufferMap highResolution{1, 7, REFERENCE_SINGLE};
  EXPECT_EQ(highResolution.reference(true), 26u);
  EXPECT_EQ(highResolution.reference(false), 39u);
  EXPECT_EQ(highResolution.feature(true), 40u);
  EXPECT_EQ(highResolution.feature(false), 41u);
  EXPECT_EQ(highResolution.end(), 42u);
}

TEST(MeasurementBuffers, BrennGrayComputedBuffers)
{
  const BrennGrayBufferMap map{3, 6, REFERENCE_SINGLE};
  EXPECT_EQ(map.graycode(true), 0u);
  EXPECT_EQ(map.graycode(false), 1u);
  EXPECT_EQ(map.shutterModulation(2, true), 4u);
  EXPECT_EQ(map.shutterModulation(0, false), 5u);
  EXPECT_EQ(map.combinedGraylevel(true), 8u);
  EXPECT_EQ(map.modulation(false), 11u);
  EXPECT_EQ(map.phase(true), 12u);
  EXPECT_EQ(map.phase(false), 15u);
  EXPECT_EQ(map.shutterPhase(2, false), 17u);
  EXPECT_EQ(map.finalPhase(true), 18u);
  EXPECT_EQ(map.finalPhase(false), 19u);
  EXPECT_EQ(map.first(), 20u);
}

} // namespace
