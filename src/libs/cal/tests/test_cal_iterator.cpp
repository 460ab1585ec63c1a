#include "KybCALIterator.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;

namespace
{
using Position = std::pair<unsigned int, unsigned int>; // camera id, image id
using PointPosition = std::pair<Position, int>;

class CalIterator : public ::testing::Test
{
protected:
  Camera* addCamera(unsigned int images)
  {
    auto* camera = new Camera(&calibration);
    for (unsigned int i = 0; i < images; ++i)
      new Image(camera);
    return camera;
  }

  Image* image(unsigned int cameraId, unsigned int imageId) const
  {
    return const_cast<Calibration&>(calibration).getCameraById(cameraId)->getImageById(imageId);
  }

  void addPoints(Image* target, std::initializer_list<int> ids, bool oriented = true)
  {
    target->setOriented(oriented);
    for (int id : ids)
      target->createPoint(id, ImagePoint());
  }

  template <class It>
  Position position(const It& it) const
  {
    const Camera* camera = it.getCamera();
    return {calibration.getCameraId(camera), camera->getImageId(it.getImage())};
  }

  std::vector<Position> forward(bool includeBlocked)
  {
    std::vector<Position> result;
    for (auto it = calibration.getImageBegin(includeBlocked); !it.isEnd(); ++it)
      result.push_back(position(it));
    return result;
  }

  std::vector<PointPosition> points(bool cameras, bool images, bool unoriented)
  {
    std::vector<PointPosition> result;
    for (auto it = calibration.getImagePointBegin(cameras, images, unoriented); !it.isEnd(); ++it)
      result.push_back({position(it), it->first});
    return result;
  }

  Calibration calibration{"iterate.cal"};
};
} // namespace

TEST_F(CalIterator, EmptyCalibrationBeginIsEnd)
{
  addCamera(0);
  auto begin = calibration.getImageBegin(true);
  EXPECT_TRUE(begin.isEnd());
  EXPECT_TRUE(begin.isBegin());
  EXPECT_TRUE(calibration.getImageEnd().isBegin());
  EXPECT_TRUE(calibration.getImagePointBegin(true, true, true) == calibration.getImagePointEnd());
}

TEST_F(CalIterator, CamerasWithoutImagesAndBlockedCamerasAreSkipped)
{
  addCamera(0);
  Camera* second = addCamera(2);
  addCamera(1);
  EXPECT_EQ(forward(false), (std::vector<Position>{{2, 1}, {2, 2}, {3, 1}}));
  auto begin = calibration.getImageBegin(false);
  EXPECT_TRUE(begin.isBegin());
  EXPECT_EQ(begin.getCamera(), second);

  second->setBlocked(true);
  EXPECT_EQ(forward(false), (std::vector<Position>{{3, 1}}));
  EXPECT_EQ(forward(true), (std::vector<Position>{{2, 1}, {2, 2}, {3, 1}}));
}

TEST_F(CalIterator, WalkingBackRetracesTheSameImages)
{
  addCamera(2);
  addCamera(0);
  addCamera(3)->setBlocked(true);
  addCamera(1);
  std::vector<Position> backward;
  auto it = calibration.getImageEnd();
  while (!it.isBegin())
  {
    --it;
    backward.push_back(position(it));
  }
  const std::vector<Position> expected{{4, 1}, {1, 2}, {1, 1}};
  EXPECT_EQ(backward, expected);
  EXPECT_TRUE(it == calibration.getImageBegin(false));

  Calibration::ImageConstIterator constIt = calibration.getImageBegin(false);
  EXPECT_EQ(constIt.getImage(), image(1, 1));
  auto copy = it++;
  EXPECT_TRUE(copy == calibration.getImageBegin(false));
  EXPECT_FALSE(it == copy);
}

TEST_F(CalIterator, IteratorsOfDifferentCalibrationsDiffer)
{
  addCamera(1);
  Calibration other("other.cal");
  EXPECT_FALSE(calibration.getImageEnd() == other.getImageEnd());
  EXPECT_TRUE(calibration.getImageEnd() == calibration.getImageEnd());
  EXPECT_FALSE(calibration.getImageBegin(true) == calibration.getImageEnd());
}

TEST_F(CalIterator, ImagePointsInCameraImageAndPointOrder)
{
  addCamera(2);
  addCamera(1);
  addPoints(image(1, 1), {5, -1, 3});
  addPoints(image(1, 2), {});
  addPoints(image(2, 1), {2});
  const std::vector<PointPosition> expected{{{1, 1}, -1}, {{1, 1}, 3}, {{1, 1}, 5}, {{2, 1}, 2}};
  EXPECT_EQ(points(false, false, false), expected);

  std::vector<PointPosition> backward;
  for (auto it = calibration.getImagePointEnd();;)
  {
    --it;
    backward.insert(backward.begin(), {position(it), it->first});
    if (it == calibration.getImagePointBegin(false, false, false))
      break;
  }
  EXPECT_EQ(backward, expected);
}

TEST_F(CalIterator, BlockedDisabledAndUnorientedImagesAreSkippedUnlessAsked)
{
  addCamera(4);
  addPoints(image(1, 1), {1});
  addPoints(image(1, 2), {2});
  addPoints(image(1, 3), {3});
  addPoints(image(1, 4), {4}, false);
  image(1, 1)->setBlocked(true);
  image(1, 2)->setDisabled(true);
  EXPECT_EQ(points(false, false, false), (std::vector<PointPosition>{{{1, 3}, 3}}));
  EXPECT_EQ(points(false, true, false).size(), 3u);
  EXPECT_EQ(points(false, false, true).size(), 2u);
  EXPECT_EQ(points(false, true, true).size(), 4u);
}

TEST_F(CalIterator, OnePointIdYieldsOnePositionPerImageHoldingIt)
{
  addCamera(3);
  addCamera(1);
  addPoints(image(1, 1), {17, 18});
  addPoints(image(1, 2), {16});
  addPoints(image(1, 3), {4, 17, 30});
  addPoints(image(2, 1), {17});
  image(1, 1)->setBlocked(true);

  std::vector<Position> found;
  for (auto it = calibration.getImagePointBegin(false, false, false, 17); !it.isEnd(); ++it)
  {
    EXPECT_EQ(it->first, 17);
    found.push_back(position(it));
  }
  EXPECT_EQ(found, (std::vector<Position>{{1, 3}, {2, 1}}));

  auto last = calibration.getImagePointEnd();
  --last;
  EXPECT_EQ(position(last), (Position{2, 1}));
  auto withBlocked = calibration.getImagePointBegin(false, true, false, 17);
  EXPECT_EQ(position(withBlocked), (Position{1, 1}));
}

TEST_F(CalIterator, OrderPutsCamerasThenImagesThenPointIds)
{
  addCamera(2);
  addCamera(1);
  addPoints(image(1, 2), {9, 10});
  addPoints(image(2, 1), {1});
  std::set<Calibration::ImagePointIterator> ordered;
  for (auto it = calibration.getImagePointBegin(true, true, true); !it.isEnd(); ++it)
    ordered.insert(it);
  ordered.insert(calibration.getImagePointEnd());
  std::vector<int> ids;
  for (const auto& it : ordered)
    ids.push_back(it.isEnd() ? 0 : it->first);
  EXPECT_EQ(ids, (std::vector<int>{9, 10, 1, 0}));
  EXPECT_FALSE(calibration.getImagePointEnd() < calibration.getImagePointBegin(true, true, true));
}

TEST_F(CalIterator, ConstFormsFollowTheMutableOnes)
{
  addCamera(1);
  addPoints(image(1, 1), {7});
  const Calibration& constant = calibration;
  Calibration::ImagePointConstIterator it = calibration.getImagePointBegin(false, false, false);
  EXPECT_TRUE(it == constant.getImagePointBegin(false, false, false));
  EXPECT_EQ(it->first, 7);
  ++it;
  EXPECT_TRUE(it == constant.getImagePointEnd());
}

using CalIteratorDeathTest = CalIterator;

TEST_F(CalIteratorDeathTest, SteppingPastEitherEndIsAProgrammingError)
{
  addCamera(1);
  addPoints(image(1, 1), {1});
  EXPECT_DEATH(--calibration.getImageBegin(false), "Internal program error: Das war schon der Anfang");
  EXPECT_DEATH(++calibration.getImageEnd(), "Internal program error: Das war schon das Ende");
  EXPECT_DEATH(--calibration.getImagePointBegin(false, false, false),
               "Internal program error: Das war schon der Anfang");
  EXPECT_DEATH(++calibration.getImagePointEnd(), "Internal program error: Das war schon das Ende");
}
