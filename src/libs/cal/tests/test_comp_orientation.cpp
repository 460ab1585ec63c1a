#include "KybCALGroup.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "cal_synthetic_block.h"

#include "kyb_progress.h"
#include "math_transformation.h"

#include <gtest/gtest.h>

using Kyb::BaPoint3d;
using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Transformation;
using Kyb::Cal::Calibration;
using Kyb::Cal::CalibrationGroup;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::Orientation;
using Kyb::Cal::TestSupport::BlockOptions;
using Kyb::Cal::TestSupport::SyntheticBlock;

namespace
{
BlockOptions unorientedBlock(unsigned int images = 8)
{
  BlockOptions options;
  options.images = images;
  options.points = 120;
  options.oriented = false;
  options.withObjectPoints = false;
  return options;
}

bool orient(Calibration& calibration, unsigned int* trials = nullptr, bool multipleGroups = true,
            bool blockUnoriented = false)
{
  return calibration.orientation(1.0, 1.0, 0.5, 0, 50, 20.0, multipleGroups, blockUnoriented, 0.0, trials);
}

// Fits the oriented object points onto the truth; the mean distance after
// the similarity transformation.
double fitToTruth(const SyntheticBlock& block, Transformation& transformation)
{
  std::vector<BaPoint3d<double>> found;
  std::vector<BaPoint3d<double>> truth;
  for (const auto& [id, point] : block.calibration().getObjectPointContainer())
  {
    found.emplace_back(point.position, id);
    truth.emplace_back(block.truth().points.at(id), id);
  }
  return transformation.computeTransformation(found, truth, true);
}

unsigned int orientedImages(const Calibration& calibration)
{
  unsigned int count = 0;
  for (auto it = calibration.getImageBegin(true); !it.isEnd(); ++it)
    count += it->isOriented() && !it->isBlocked() ? 1 : 0;
  return count;
}

// Exposes the orientation's own rules.
struct OrientationProbe : Orientation
{
  using Orientation::createNewGroup;
  using Orientation::joinGroups;
  using Orientation::Orientation;
  using Orientation::relativeOrientationImages;
};
} // namespace

TEST(CompOrientation, OrientsABlockWithoutStartValues)
{
  SyntheticBlock block(unorientedBlock());
  Calibration& calibration = block.calibration();
  unsigned int trials = 0;
  ASSERT_TRUE(orient(calibration, &trials)) << calibration.getLog().toStdString();
  EXPECT_GT(trials, 0u);
  EXPECT_EQ(calibration.getOrientation(), nullptr);
  EXPECT_EQ(orientedImages(calibration), 8u);
  EXPECT_GT(calibration.numberOfObjectPoints(), 100u);

  Transformation toTruth;
  const double deviation = fitToTruth(block, toTruth);
  ASSERT_GE(deviation, 0.0);
  EXPECT_LT(deviation, 0.5);
  for (const auto& image : block.truth().images)
  {
    const Image& oriented = block.image(image.key);
    EXPECT_LT((toTruth.transformPoint(oriented.getPrjCenter()) - image.prjCenter).length(), 5.0);
  }
  const QString log = calibration.getLog();
  EXPECT_TRUE(log.contains("consistency check:"));
  EXPECT_TRUE(log.contains("relative orientation image"));
  EXPECT_TRUE(log.contains("status:\noriented images : 8\nunoriented images : 0\n"));
  EXPECT_TRUE(log.contains("computation time: "));
}

TEST(CompOrientation, SameBlockTwiceGivesTheSameResult)
{
  SyntheticBlock first(unorientedBlock());
  SyntheticBlock second(unorientedBlock());
  // Different heap patterns between the two runs.
  std::vector<std::unique_ptr<Calibration>> noise;
  for (int i = 0; i < 17; ++i)
    noise.push_back(std::make_unique<Calibration>("noise.cal"));
  unsigned int trials1 = 0;
  unsigned int trials2 = 0;
  ASSERT_TRUE(orient(first.calibration(), &trials1));
  ASSERT_TRUE(orient(second.calibration(), &trials2));
  EXPECT_EQ(trials1, trials2);
  for (const auto& image : first.truth().images)
  {
    EXPECT_EQ(first.image(image.key).getPrjCenter(), second.image(image.key).getPrjCenter());
    EXPECT_EQ(first.image(image.key).getAngles(), second.image(image.key).getAngles());
  }
  ASSERT_EQ(first.calibration().numberOfObjectPoints(), second.calibration().numberOfObjectPoints());
  for (const auto& [id, point] : first.calibration().getObjectPointContainer())
    EXPECT_EQ(point.position, second.calibration().getObjectPoint(id).position) << id;
}

TEST(CompOrientation, TooFewPointsInAnImageFailsAndRestoresTheCalibration)
{
  SyntheticBlock block(unorientedBlock(4));
  Calibration& calibration = block.calibration();
  Image& image = block.image({1, 2});
  while (image.numberOfPoints() > 4)
    image.deletePoint(image.getPointBegin()->first);
  Image& other = block.image({1, 3});
  other.setAngles(BaVec3d<double>(0.1, 0.2, 0.3));
  other.setOriented(true);
  calibration.createObjectPoint(BaVec3d<double>(1.0, 2.0, 3.0), false, 777);

  unsigned int trials = 99;
  EXPECT_FALSE(orient(calibration, &trials));
  EXPECT_EQ(trials, 0u);
  EXPECT_TRUE(calibration.getLog().contains("consistency check:\nless than 5 points in image 2 (1)\n"));
  EXPECT_EQ(other.getAngles(), BaVec3d<double>(0.1, 0.2, 0.3));
  EXPECT_TRUE(other.isOriented());
  EXPECT_EQ(calibration.numberOfObjectPoints(), 1u);
  EXPECT_TRUE(calibration.objectPointExists(777));
  EXPECT_EQ(calibration.getOrientation(), nullptr);
}

TEST(CompOrientation, DuplicatedMarksAreBlockedAndListedInTheStatus)
{
  SyntheticBlock block(unorientedBlock());
  Image& image = block.image({1, 3});
  auto it = image.getPointBegin();
  const int first = it->first;
  const BaVec2d<double> near = it->second.position + BaVec2d<double>(4.9, 0.0);
  image.createPoint(9999,
                    ImagePoint(ImagePoint::CODED, near, BaVec2d<double>(1.0, 1.0), false, false, 3.0f, 2.0f, 0.0f));
  ASSERT_TRUE(orient(block.calibration()));
  EXPECT_TRUE(image.getPoint(first).blocked);
  EXPECT_TRUE(image.getPoint(9999).blocked);
  const QString log = block.calibration().getLog();
  EXPECT_TRUE(log.contains(QString("duplicated points %1 and 9999 in image 3 (1)").arg(first)));
  EXPECT_TRUE(log.contains(QString("duplicated points 9999 and %1 in image 3 (1)").arg(first)));
  EXPECT_TRUE(log.contains("duplicated points : images with duplicated points: #image list follows#image 3 (1)"));
}

TEST(CompOrientation, WithoutCommonPointsNoGroupIsBuilt)
{
  SyntheticBlock block(unorientedBlock(3));
  // Every image keeps its own ids, so no pair shares a mark.
  int next = 100000;
  for (const auto& key : {std::make_pair(1u, 1u), std::make_pair(1u, 2u), std::make_pair(1u, 3u)})
  {
    Image& image = block.image(key);
    std::vector<int> ids;
    for (const auto& [id, point] : image.getPointContainer())
      ids.push_back(id);
    for (int id : ids)
      image.changePointId(id, next++);
  }
  EXPECT_FALSE(orient(block.calibration()));
  EXPECT_TRUE(block.calibration().getLog().contains("there are 0 groups - aborting."));
}

TEST(CompOrientation, ImagesTheGroupCannotReachFailOrAreBlocked)
{
  for (const bool blockUnoriented : {false, true})
  {
    SyntheticBlock block(unorientedBlock(6));
    // Image 6 shares no mark with the others.
    Image& lonely = block.image({1, 6});
    std::vector<int> ids;
    for (const auto& [id, point] : lonely.getPointContainer())
      ids.push_back(id);
    for (int id : ids)
      lonely.changePointId(id, id + 500000);
    const bool result = orient(block.calibration(), nullptr, false, blockUnoriented);
    EXPECT_EQ(result, blockUnoriented);
    if (blockUnoriented)
    {
      EXPECT_TRUE(lonely.getBlocked());
      EXPECT_EQ(orientedImages(block.calibration()), 5u);
    }
    else
    {
      EXPECT_TRUE(block.calibration().getLog().contains("there are free images - aborting."));
      EXPECT_FALSE(lonely.getBlocked());
      EXPECT_EQ(orientedImages(block.calibration()), 0u);
    }
  }
}

TEST(CompOrientation, EstimatedPointsWithoutUsableImagesDoNotDivideByZero)
{
  Calibration calibration("empty.cal");
  auto* camera = new Camera(&calibration);
  camera->setBlocked(true);
  new Image(camera);
  calibration.createEstimatedObjectPoint(1, BaVec3d<double>(0.0, 0.0, 0.0));
  EXPECT_FALSE(orient(calibration));
  EXPECT_TRUE(calibration.getLog().contains("pre-orientation step 1 (no more images):"));
}

TEST(CompOrientation, NewGroupsStartOnlyWhileFewImagesAreOriented)
{
  for (const auto& [images, limit] : {std::make_pair(20u, 17u), std::make_pair(5u, 8u)})
  {
    Calibration calibration("limit.cal");
    auto* camera = new Camera(&calibration);
    std::vector<Image*> all;
    for (unsigned int i = 0; i < images; ++i)
      all.push_back(new Image(camera));
    OrientationProbe probe(&calibration);
    for (unsigned int oriented = 0; oriented < images; ++oriented)
    {
      EXPECT_EQ(probe.createNewGroup(), oriented < limit) << images << " " << oriented;
      all[oriented]->setOriented(true);
    }
  }
}

TEST(CompOrientation, ThirdCameraMustNotSeeThePointsFromTheirPlane)
{
  Calibration calibration("third.cal");
  OrientationProbe probe(&calibration);
  auto* group = new CalibrationGroup(&probe, "0");
  auto* camera = new Camera(group);
  new Image(camera, BaVec3d<double>(0.0, 0.0, 0.0), BaVec3d<double>(), false);
  new Image(camera, BaVec3d<double>(100.0, 0.0, 0.0), BaVec3d<double>(), false);
  group->createObjectPoint(BaVec3d<double>(50.0, 50.0, 10.0), false, 1);
  group->createObjectPoint(BaVec3d<double>(50.0, 50.0, 20.0), false, 2);
  // Collinear centres; centres in a plane that has points on both sides; all on one side.
  EXPECT_FALSE(Orientation::checkThirdCamera(*group, BaVec3d<double>(200.0, 0.0, 0.0)));
  EXPECT_FALSE(Orientation::checkThirdCamera(*group, BaVec3d<double>(50.0, 100.0, 30.0)));
  EXPECT_TRUE(Orientation::checkThirdCamera(*group, BaVec3d<double>(50.0, 100.0, 0.0)));
  new Image(camera, BaVec3d<double>(0.0, 100.0, 0.0), BaVec3d<double>(), false);
  EXPECT_TRUE(Orientation::checkThirdCamera(*group, BaVec3d<double>(200.0, 0.0, 0.0)));
}

TEST(CompOrientation, ARelativeOrientationWithTooFewMarksIsRecordedAsFailed)
{
  SyntheticBlock block(unorientedBlock(2));
  Image& first = block.image({1, 1});
  Image& second = block.image({1, 2});
  // Four marks in common.
  int kept = 0;
  std::vector<int> ids;
  for (const auto& [id, point] : second.getPointContainer())
    if (first.pointExists(id) && ++kept > 4)
      ids.push_back(id);
  for (int id : ids)
    second.changePointId(id, id + 700000);
  first.setCommonPoints(&second, 4);
  OrientationProbe probe(&block.calibration());
  EXPECT_FALSE(probe.relativeOrientationImages(&first, &second, 4));
  EXPECT_EQ(first.getCommonPoints(&second), 0u);
  EXPECT_EQ(probe.numberOfGroups(), 0u);
  EXPECT_TRUE(block.calibration().getLog().endsWith("relative orientation image 1 (1) - image 2 (1) (4 points common): "
                                                    "not possible. #relative orientation of images#\n"));
}

namespace
{
// A group holding the given images of the block at their true orientation,
// carried by `frame`, with the points they see.
CalibrationGroup* groupOf(SyntheticBlock& block, Orientation& orientation, std::vector<unsigned int> images,
                          const Transformation& frame)
{
  auto* group = new CalibrationGroup(&orientation, QString::number(images.front()));
  for (unsigned int id : images)
  {
    const auto& truth = block.truth().image({1, id});
    group->addImage(&block.image({1, id}), frame.transformPoint(truth.prjCenter), frame.transformAngles(truth.angles));
  }
  for (const auto& [id, position] : block.truth().points)
  {
    unsigned int seen = 0;
    for (unsigned int image : images)
      seen += block.image({1, image}).pointExists(id) ? 1 : 0;
    if (seen >= 2)
      group->createObjectPoint(frame.transformPoint(position), false, id);
  }
  group->close();
  return group;
}
} // namespace

TEST(CompOrientation, AJoinCarriesTheSecondGroupIntoTheFirstGroupsFrame)
{
  SyntheticBlock block(unorientedBlock(6));
  OrientationProbe probe(&block.calibration());
  CalibrationGroup* first = groupOf(block, probe, {1, 2, 3}, Transformation());
  const Transformation moved(BaVec3d<double>(300.0, -20.0, 50.0), BaVec3d<double>(0.3, -0.2, 1.1), 0.5);
  CalibrationGroup* second = groupOf(block, probe, {3, 4, 5, 6}, moved);
  // One point of the second group is far off.
  const int wrong = second->getObjectPointContainer().rbegin()->first;
  second->getObjectPoint(wrong).position += BaVec3d<double>(40.0, 0.0, 0.0);
  first->addBackImage(&block.image({1, 5}));

  const CalibrationGroup* source = second;
  const double deviation = probe.joinGroups(first, source, 1.0);
  ASSERT_GE(deviation, 0.0);
  EXPECT_LT(deviation, 1e-6);
  EXPECT_EQ(first->numberOfImages(), 6u);
  EXPECT_FALSE(first->hasBackImages());
  EXPECT_EQ(second->numberOfImages(), 4u);
  for (const auto& [groupImage, image] : first->getImageMap())
  {
    const auto& truth = block.truth().image({1, image->getCamera()->getImageId(image)});
    EXPECT_LT((groupImage->getPrjCenter() - truth.prjCenter).length(), 1e-6);
    const Transformation found(BaVec3d<double>(), groupImage->getAngles(), 1.0);
    const Transformation expected(BaVec3d<double>(), truth.angles, 1.0);
    EXPECT_LT((found.rotateVector(BaVec3d<double>(0, 0, 1)) - expected.rotateVector(BaVec3d<double>(0, 0, 1))).length(),
              1e-9);
  }
  first->deleteObjectPoint(wrong);
  for (const auto& [id, point] : first->getObjectPointContainer())
    EXPECT_LT((point.position - block.truth().points.at(id)).length(), 1e-6) << id;
}

TEST(CompOrientation, GroupsWithTheSameImagesAreJoinedByDroppingOne)
{
  SyntheticBlock block(unorientedBlock(4));
  OrientationProbe probe(&block.calibration());
  CalibrationGroup* first = groupOf(block, probe, {1, 2, 3}, Transformation());
  CalibrationGroup* second = groupOf(block, probe, {2, 3, 1}, Transformation());
  EXPECT_TRUE(probe.joinGroups(first, second, 5));
  EXPECT_EQ(probe.numberOfGroups(), 1u);
  EXPECT_TRUE(probe.groupExists(second));
  EXPECT_TRUE(block.calibration().getLog().endsWith("using group 2\n"));
}

TEST(CompOrientation, AJoinWithoutEnoughCommonPointsLeavesBothGroups)
{
  SyntheticBlock block(unorientedBlock(6));
  OrientationProbe probe(&block.calibration());
  CalibrationGroup* first = groupOf(block, probe, {1, 2}, Transformation());
  CalibrationGroup* second = groupOf(block, probe, {5, 6}, Transformation());
  // Keep only two points in common.
  std::vector<int> shared;
  for (const auto& [id, point] : first->getObjectPointContainer())
    if (second->objectPointExists(id))
      shared.push_back(id);
  for (std::size_t i = 2; i < shared.size(); ++i)
    second->deleteObjectPoint(shared[i]);
  const unsigned int images = first->numberOfImages();
  EXPECT_FALSE(probe.joinGroups(first, second, 2));
  EXPECT_TRUE(probe.groupExists(first));
  EXPECT_TRUE(probe.groupExists(second));
  EXPECT_EQ(first->numberOfImages(), images);
  EXPECT_TRUE(block.calibration().getLog().endsWith("error. #in joining groups#\n"));
}
