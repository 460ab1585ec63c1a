#include "cal_points_fixture.h"

using namespace CalPointsTest;

namespace
{
class CalImageEvaluation : public CalibrationFixture
{
protected:
  // A coded object point seen in `image` and in a second oriented image.
  void addUsablePoint(int id, const BaVec3d<double>& position = {})
  {
    if (!second)
    {
      second = new Image(normal);
      second->setOriented(true);
    }
    image->createPoint(id, imagePoint(ImagePoint::CODED));
    second->createPoint(id, imagePoint(ImagePoint::CODED));
    calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, position), id);
  }

  Image* second = nullptr;
};

struct Statistics
{
  double deviation = 0.0, accuracy = 0.0;
  std::uint32_t coded = 0, uncoded = 0, feature = 0, identified = 0, unidentified = 0, blocked = 0, outliers = 0;
};

Statistics statistics(const Image& image)
{
  Statistics s;
  image.computePointStatistics(&s.deviation, &s.accuracy, &s.coded, &s.uncoded, &s.feature, &s.identified,
                               &s.unidentified, &s.blocked, &s.outliers);
  return s;
}

ImagePoint withDeviation(ImagePoint point, double dx, double dy)
{
  point.deviation = BaVec2d<double>(dx, dy);
  return point;
}
} // namespace

TEST_F(CalImageEvaluation, PointStatisticsOnANormalCamera)
{
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 1);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 2);
  calibration.createObjectPoint(objectPoint(ObjectPoint::ELLIPSE_FEATURE_POINT), 3);
  image->createPoint(1, withDeviation(imagePoint(ImagePoint::CODED), 3.0, 4.0));
  ImagePoint blockedOutlier = withDeviation(imagePoint(ImagePoint::UNCODED), 30.0, 40.0);
  blockedOutlier.blocked = true;
  blockedOutlier.outlier = true;
  image->createPoint(2, blockedOutlier);
  image->createPoint(3, withDeviation(imagePoint(ImagePoint::ELLIPSE_FEATURE), 1.0, 0.0));
  ImagePoint loose = imagePoint(ImagePoint::UNCODED);
  loose.accuracy = BaVec2d<double>(1.0, 2.0);
  image->createPoint(loose);

  const Statistics s = statistics(*image);
  EXPECT_EQ(s.coded, 1u);
  EXPECT_EQ(s.uncoded, 2u);
  EXPECT_EQ(s.feature, 1u);
  EXPECT_EQ(s.identified, 3u);
  EXPECT_EQ(s.unidentified, 1u);
  EXPECT_EQ(s.blocked, 1u);
  EXPECT_EQ(s.outliers, 1u);
  EXPECT_DOUBLE_EQ(s.deviation, 5.0) << "features count only on feature cameras";
  EXPECT_DOUBLE_EQ(s.accuracy, (0.5 + 0.5 + 1.5) / 3.0);

  Image empty(normal);
  const Statistics none = statistics(empty);
  EXPECT_EQ(none.deviation, -1.0);
  EXPECT_EQ(none.accuracy, 0.0);
  image->computePointStatistics(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(CalImageEvaluation, PointStatisticsOnAFeatureCamera)
{
  calibration.createObjectPoint(objectPoint(ObjectPoint::ELLIPSE_FEATURE_POINT), 1);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 2);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 3);
  featureImage->createPoint(1, withDeviation(imagePoint(ImagePoint::ELLIPSE_FEATURE), 2.0, 0.0));
  featureImage->createPoint(2, withDeviation(imagePoint(ImagePoint::CODED), 9.0, 0.0));
  ImagePoint pass = withDeviation(imagePoint(ImagePoint::CODED), 4.0, 0.0);
  pass.featurePassPoint = true;
  featureImage->createPoint(3, pass);
  EXPECT_DOUBLE_EQ(statistics(*featureImage).deviation, 3.0);
}

TEST_F(CalImageEvaluation, MustBlockImageBelowFiveUsablePoints)
{
  for (int id = 1; id <= 4; ++id)
    addUsablePoint(id);
  std::uint32_t count = 99;
  EXPECT_TRUE(image->mustBlockImage(false, nullptr, &count));
  EXPECT_EQ(count, 4u);
  addUsablePoint(5);
  EXPECT_FALSE(image->mustBlockImage(false, nullptr, nullptr));
  const std::set<int> ignored{2};
  EXPECT_TRUE(image->mustBlockImage(false, &ignored, &count));
  EXPECT_EQ(count, 4u);

  calibration.getObjectPoint(5).excluded = true;
  EXPECT_TRUE(image->mustBlockImage(false, nullptr, nullptr));
  calibration.getObjectPoint(5).excluded = false;
  second->getPoint(5).blocked = true;
  EXPECT_TRUE(image->mustBlockImage(false, nullptr, nullptr)) << "one observation is not enough";

  image->setBlocked(true);
  EXPECT_FALSE(image->mustBlockImage(false, nullptr, nullptr)) << "already out of use";
}

TEST_F(CalImageEvaluation, MustBlockImageCountsUncodedWhenAsked)
{
  for (int id = 1; id <= 4; ++id)
    addUsablePoint(id);
  image->createPoint(6, imagePoint(ImagePoint::UNCODED));
  second->createPoint(6, imagePoint(ImagePoint::UNCODED));
  calibration.createObjectPoint(objectPoint(ObjectPoint::UNCODED_POINT), 6);
  EXPECT_TRUE(image->mustBlockImage(false, nullptr, nullptr));
  EXPECT_FALSE(image->mustBlockImage(true, nullptr, nullptr));
}

TEST_F(CalImageEvaluation, EstimatedObjectSize)
{
  normal->setImageSize(100, 80);
  image->createPoint(1, imagePoint(ImagePoint::CODED, 5.0, 5.0));
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, {0, 0, 0}), 1);
  EXPECT_EQ(image->estimatedObjectSize(), -1.0) << "one point spans nothing";

  const struct
  {
    int id;
    double x, y;
    BaVec3d<double> position;
  } others[] = {{2, 95, 5, {3, 0, 0}}, {3, 95, 75, {3, 4, 0}}, {5, 5, 75, {0, 4, 0}}, {6, 50, 40, {100, 0, 0}}};
  for (const auto& other : others)
  {
    image->createPoint(other.id, imagePoint(ImagePoint::CODED, other.x, other.y));
    calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, other.position), other.id);
  }
  EXPECT_DOUBLE_EQ(image->estimatedObjectSize(), 5.0) << "only points nearest the corners and borders count";

  ImagePoint blocked = imagePoint(ImagePoint::CODED, 0.0, 0.0);
  blocked.blocked = true;
  image->createPoint(4, blocked);
  image->createPoint(-1, imagePoint(ImagePoint::UNCODED_UNIDENTIFIED, 99.0, 79.0));
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, {0, 0, 1000}), 4);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, {0, 0, -1000}), -1);
  EXPECT_DOUBLE_EQ(image->estimatedObjectSize(), 5.0);

  image->setOriented(false);
  EXPECT_EQ(image->estimatedObjectSize(), -1.0);
}

TEST_F(CalImageEvaluation, ObjectPointVisibilityNeedsAPointAndAProjection)
{
  BaVec2d<double> at;
  double big = 0.0, small = 0.0, angle = 0.0;
  EXPECT_FALSE(image->isObjectPointInImage(1, &at, &big, &small, &angle));
  Image loose(nullptr);
  EXPECT_FALSE(loose.isObjectPointInImage(1, &at, &big, &small, &angle));
}
