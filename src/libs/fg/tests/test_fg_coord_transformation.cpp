#include "fg_coord_transformation.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_camera_type.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using Kyb::BaVec2d;
using Kyb::FG::CoordinateTransformation;

Kyb::CameraType camera(std::uint32_t width, std::uint32_t height)
{
  Kyb::CameraType type;
  type.setWidth(width);
  type.setHeight(height);
  return type;
}

struct MappingCase
{
  Kyb::FG::FrameMode_t mode;
  BaVec2d<double> reduced;
  BaVec2d<double> full;
};

class FrameMapping : public testing::TestWithParam<MappingCase>
{};

TEST_P(FrameMapping, MapsBothWays)
{
  const MappingCase& c = GetParam();
  const CoordinateTransformation transformation(c.mode, camera(1392, 1040), camera(1280, 1024));
  EXPECT_EQ(transformation.computeFullFrameCoordinates(c.reduced), c.full);
  EXPECT_EQ(transformation.computeReducedFrameCoordinates(c.full), c.reduced);
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameMapping,
                         testing::Values(MappingCase{Kyb::FG::FULL_FRAME, {3.25, 4.5}, {3.25, 4.5}},
                                         MappingCase{Kyb::FG::REDUCED_FRAME, {0, 0}, {56, 8}},
                                         MappingCase{Kyb::FG::REDUCED_FRAME, {-1.5, 2.0}, {54.5, 10}},
                                         MappingCase{Kyb::FG::BINNING_2X2, {10, 20}, {20.5, 40.5}},
                                         MappingCase{Kyb::FG::BINNING_4X4, {10, 20}, {41.5, 81.5}},
                                         MappingCase{Kyb::FG::FrameMode_t(7), {10, 20}, {10, 20}}));

TEST(CoordinateTransformation, FromSizesCentresTheWindow)
{
  const CoordinateTransformation equal(BaVec2d<unsigned>(640, 480), BaVec2d<unsigned>(640, 480));
  EXPECT_EQ(equal.getFrameMode(), Kyb::FG::FULL_FRAME);
  EXPECT_EQ(equal.computeFullFrameCoordinates({5, 6}), BaVec2d<double>(5, 6));

  const CoordinateTransformation window(BaVec2d<unsigned>(1392, 1040), BaVec2d<unsigned>(1281, 1024));
  EXPECT_EQ(window.getFrameMode(), Kyb::FG::REDUCED_FRAME);
  EXPECT_EQ(window.getOffset(), BaVec2d<double>(55.5, 8));
  EXPECT_EQ(window.getScale(), 1.0);
}

TEST(CoordinateTransformation, BlockReadsBackToAnEqualObject)
{
  const CoordinateTransformation written(Kyb::FG::BINNING_4X4, camera(1, 1), camera(1, 1));
  std::stringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, "FG-TEST", 1);
    written.writeBlock(&out);
    out.close();
  }
  Kyb::IO::InStream in(&bytes);
  CoordinateTransformation read;
  read.readBlock(&in);
  EXPECT_EQ(read.getFrameMode(), Kyb::FG::BINNING_4X4);
  EXPECT_EQ(read.getOffset(), BaVec2d<double>(1.5, 1.5));
  EXPECT_EQ(read.getScale(), 4.0);
}

TEST(CoordinateTransformation, BlockHoldsTheFieldsInOrder)
{
  const CoordinateTransformation written(BaVec2d<unsigned>(100, 50), BaVec2d<unsigned>(90, 47));
  std::stringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, "FG-TEST", 1);
    written.writeBlock(&out);
    out.close();
  }
  Kyb::IO::InStream in(&bytes);
  in.openBlock();
  EXPECT_EQ(in.getBlockSize(), 28u);
  EXPECT_EQ(in.getBlockVersion(), 1u);
  unsigned mode = 0;
  double x = 0, y = 0, scale = 0;
  in.readUInt(&mode);
  in.readDouble(&x);
  in.readDouble(&y);
  in.readDouble(&scale);
  EXPECT_EQ(mode, 1u);
  EXPECT_EQ(x, 5.0);
  EXPECT_EQ(y, 1.5);
  EXPECT_EQ(scale, 1.0);
}

TEST(CoordinateTransformation, UnknownBlockVersionIsRejectedAndChangesNothing)
{
  std::stringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, "FG-TEST", 1);
    out.beginBlock(28, 2);
    out.writeUInt(2);
    out.writeDouble(0.5);
    out.writeDouble(0.5);
    out.writeDouble(2.0);
    out.endBlock();
    out.close();
  }
  Kyb::IO::InStream in(&bytes);
  CoordinateTransformation read;
  try
  {
    read.readBlock(&in);
    FAIL() << "version 2 was accepted";
  }
  catch (const Kyb::IO::StreamException& e)
  {
    EXPECT_EQ(e.getText(), "unknown coordinate transformation block version (2).");
  }
  EXPECT_EQ(read.getFrameMode(), Kyb::FG::FULL_FRAME);
  EXPECT_EQ(read.getScale(), 1.0);
}

} // namespace
