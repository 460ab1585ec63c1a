#include "KybCALGroup.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"

#include <gtest/gtest.h>

using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Cal::Calibration;
using Kyb::Cal::CalibrationGroup;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::ObjectPoint;
using Kyb::Cal::Orientation;

namespace
{
ImagePoint coded(double x, double y)
{
  return ImagePoint(ImagePoint::CODED, BaVec2d<double>(x, y), BaVec2d<double>(1.0, 1.0), false, false, 3.0f, 2.0f,
                    0.0f);
}

// Two cameras; camera 1 with images 1 and 2, camera 2 with image 1. Every
// image sees the coded points 1 to 3.
struct Block
{
  Calibration calibration{"block.cal"};
  Camera* camera1 = new Camera(&calibration);
  Camera* camera2 = new Camera(&calibration);
  Image* image11 = new Image(camera1);
  Image* image12 = new Image(camera1);
  Image* image21 = new Image(camera2);
  Orientation* orientation = new Orientation(&calibration);

  Block()
  {
    for (Image* image : {image11, image12, image21})
      for (int id = 1; id <= 3; ++id)
        image->createPoint(id, coded(10.0 * id, 20.0 * id));
  }
  ~Block() { delete orientation; }
};

const BaVec3d<double> CENTRE(1.0, 2.0, 3.0);
const BaVec3d<double> ANGLES(0.1, 0.2, 0.3);
} // namespace

TEST(CalGroup, GroupsBelongToTheirOrientationUntilReleased)
{
  Block block;
  auto* group = new CalibrationGroup(block.orientation, "0");
  EXPECT_TRUE(block.orientation->groupExists(group));
  EXPECT_EQ(group->getGroupOrientation(), block.orientation);
  EXPECT_EQ(block.orientation->releaseGroup(group), group);
  EXPECT_FALSE(block.orientation->groupExists(group));
  EXPECT_EQ(group->getGroupOrientation(), nullptr);
  group->setOrientation(block.orientation);
  EXPECT_EQ(block.orientation->numberOfGroups(), 1u);
  // Deleting a group takes it out; the orientation deletes the rest.
  delete group;
  EXPECT_EQ(block.orientation->numberOfGroups(), 0u);
  new CalibrationGroup(block.orientation, "1");
}

TEST(CalGroup, AddedImagesAreOrientedCopiesSharingOneCameraCopyPerCamera)
{
  Block block;
  auto* group = new CalibrationGroup(block.orientation, "0");
  group->createObjectPoint(BaVec3d<double>(0.0, 0.0, 0.0), false, 2);
  block.image11->setBlocked(true);
  Image* first = group->addImage(block.image11, CENTRE, ANGLES);
  Image* second = group->addImage(block.image12, CENTRE * 2.0, ANGLES);
  Image* third = group->addImage(block.image21, CENTRE, ANGLES * 2.0);

  EXPECT_EQ(group->numberOfCameras(), 2u);
  EXPECT_EQ(first->getCamera(), second->getCamera());
  EXPECT_NE(first->getCamera(), third->getCamera());
  EXPECT_FALSE(first->getCamera()->isBlocked());
  EXPECT_FALSE(first->getBlocked());
  EXPECT_TRUE(first->isOriented());
  EXPECT_EQ(second->getPrjCenter(), CENTRE * 2.0);
  EXPECT_EQ(second->getPrjCenterDefault(), CENTRE * 2.0);
  EXPECT_EQ(third->getAngles(), ANGLES * 2.0);
  EXPECT_EQ(third->getAnglesDefault(), ANGLES * 2.0);
  EXPECT_EQ(third->numberOfPoints(), 3u);

  EXPECT_EQ(group->getCalibrationImage(second), block.image12);
  EXPECT_EQ(group->getCalibrationImage(block.image12), nullptr);
  EXPECT_TRUE(group->hasImage(block.image21));
  EXPECT_EQ(group->getObjectPoint(2).getImages().size(), 3u);
  // The calibration's own images stay as they were.
  EXPECT_TRUE(block.image11->getBlocked());
  EXPECT_FALSE(block.image12->isOriented());
}

TEST(CalGroupDeathTest, AnImageEntersAGroupOnlyOnce)
{
  Block block;
  auto* group = new CalibrationGroup(block.orientation, "0");
  group->addImage(block.image11, CENTRE, ANGLES);
  EXPECT_DEATH(group->addImage(block.image11, CENTRE, ANGLES),
               "Internal program error: Image already exists in this group");
  auto* other = new CalibrationGroup(block.orientation, "1");
  EXPECT_DEATH(other->addImage(*other, block.image11, CENTRE, ANGLES),
               "Internal program error: Image doesn't belong to group");
  EXPECT_DEATH(group->setOrientation(nullptr), "Internal program error: Zeropointer for orientation");
  Calibration second("second.cal");
  Orientation secondOrientation(&second);
  EXPECT_DEATH(group->setOrientation(&secondOrientation), "Internal program error: orientation is already set");
  EXPECT_DEATH(Orientation{&block.calibration}, "this calibration has already an orientation attached");
}

TEST(CalGroup, CopyHoldsTheSameImagesPointsAndFlags)
{
  Block block;
  auto* group = new CalibrationGroup(block.orientation, "7");
  group->addImage(block.image11, CENTRE, ANGLES);
  group->addImage(block.image21, CENTRE * 3.0, ANGLES);
  group->createObjectPoint(BaVec3d<double>(4.0, 5.0, 6.0), false, 3);
  group->addBackImage(block.image12);
  group->close();

  auto* copy = new CalibrationGroup(*group);
  EXPECT_TRUE(block.orientation->groupExists(copy));
  EXPECT_EQ(copy->getName(), "7");
  EXPECT_TRUE(copy->isClosed());
  EXPECT_TRUE(copy->isBackImage(block.image12));
  EXPECT_TRUE(copy->hasImage(block.image11));
  EXPECT_TRUE(copy->hasImage(block.image21));
  ASSERT_EQ(copy->numberOfImages(), 2u);
  for (const auto& [image, calibrationImage] : copy->getImageMap())
  {
    EXPECT_EQ(image->getPrjCenter(), calibrationImage == block.image11 ? CENTRE : CENTRE * 3.0);
    EXPECT_EQ(image->getAngles(), ANGLES);
  }
  ASSERT_TRUE(copy->objectPointExists(3));
  EXPECT_EQ(copy->getObjectPoint(3).position, BaVec3d<double>(4.0, 5.0, 6.0));
  EXPECT_EQ(copy->getObjectPoint(3).getImages().size(), 2u);
}

TEST(CalGroup, CopyToCalibrationWritesOrientationsFlagsAndObjectPoints)
{
  Block block;
  block.image12->setOriented(true);
  block.image21->setOriented(true);
  block.image21->setBlocked(true);
  block.calibration.createObjectPoint(BaVec3d<double>(9.0, 9.0, 9.0), false, 42);
  auto* group = new CalibrationGroup(block.orientation, "0");
  Image* groupImage = group->addImage(block.image11, CENTRE, ANGLES);
  groupImage->setPrjCenterError(BaVec3d<double>(0.1, 0.1, 0.1));
  groupImage->getPoint(1).blocked = true;
  groupImage->getPoint(2).outlier = true;
  groupImage->getPoint(2).deviation = BaVec2d<double>(0.5, 0.25);
  group->createObjectPoint(BaVec3d<double>(1.0, 1.0, 1.0), false, 1);

  group->copyToCalibration();
  EXPECT_TRUE(block.image11->isOriented());
  EXPECT_EQ(block.image11->getPrjCenter(), CENTRE);
  EXPECT_EQ(block.image11->getPrjCenterError(), BaVec3d<double>(0.1, 0.1, 0.1));
  EXPECT_EQ(block.image11->getAngles(), ANGLES);
  EXPECT_TRUE(block.image11->getPoint(1).blocked);
  EXPECT_TRUE(block.image11->getPoint(2).outlier);
  EXPECT_EQ(block.image11->getPoint(2).deviation, BaVec2d<double>(0.5, 0.25));
  // Usable images the group does not hold lose their flag; blocked ones keep it.
  EXPECT_FALSE(block.image12->isOriented());
  EXPECT_TRUE(block.image21->isOriented());
  EXPECT_FALSE(block.calibration.objectPointExists(42));
  ASSERT_TRUE(block.calibration.objectPointExists(1));
  EXPECT_EQ(block.calibration.getObjectPoint(1).position, BaVec3d<double>(1.0, 1.0, 1.0));
}

TEST(CalGroup, SwapWithAPlainCalibrationLeavesTheGroupData)
{
  Block block;
  auto* group = new CalibrationGroup(block.orientation, "0");
  group->addImage(block.image11, CENTRE, ANGLES);
  Calibration plain("plain.cal");
  new Camera(&plain);
  group->swap(plain);
  EXPECT_EQ(group->numberOfCameras(), 1u);
  EXPECT_EQ(plain.numberOfCameras(), 1u);
  EXPECT_EQ(group->numberOfImages(), 1u);
  EXPECT_EQ(group->getGroupOrientation(), block.orientation);

  auto* other = new CalibrationGroup(block.orientation, "1");
  other->close();
  group->swap(*other);
  EXPECT_EQ(group->getName(), "1");
  EXPECT_TRUE(group->isClosed());
  EXPECT_EQ(other->numberOfImages(), 1u);
  EXPECT_TRUE(other->hasImage(block.image11));
}
