#include "cal_ray_fixture.h"

#include <cmath>
#include <vector>

using namespace CalPointsTest;
using Kyb::BaPoint2d;
using Kyb::BaPoint3d;

namespace
{
const BaVec3d<double> CENTRE(50, -80, 1000);

// Object points spread in depth below one image 1000 above them.
class Resection : public RayFixture
{
protected:
  Resection()
  {
    image = addImage(camera, CENTRE);
    truth = image->getAngles();
  }

  // A coded mark with its object point.
  void addMark(int id, const BaVec3d<double>& position)
  {
    calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, position), id);
    observe(image, id, position);
  }

  // Gives mark and object point a code direction along x that agrees with
  // the image: the code pixel is where the shifted position projects.
  void addCodeDirection(int id)
  {
    ObjectPoint& point = calibration.getObjectPoint(id);
    point.setRadius(2.0);
    point.setBCOrientation(BaVec3d<double>(1.0, 0.0, 0.0));
    BaVec2d<double> code;
    ASSERT_TRUE(image->computeImagePoint(point.position + BaVec3d<double>(10.3 * 2.0, 0, 0), code));
    ImagePoint& mark = image->getPoint(id);
    const BaVec2d<double> d = code - mark.position;
    mark.angle = 0.0f;
    mark.bigRadius = mark.smallRadius = float(d.length() / 10.3);
    const double beta = std::atan2(d.y, d.x);
    mark.bcAngle = float(beta < 0.0 ? beta + 2.0 * M_PI : beta);
  }

  void forgetOrientation()
  {
    image->setPrjCenter(BaVec3d<double>(0, 0, 0));
    image->setAngles(BaVec3d<double>(0, 0, 0));
    image->setPrjCenterError(BaVec3d<double>(1, 1, 1));
    image->setOriented(false);
  }

  void expectOriented()
  {
    EXPECT_TRUE(image->isOriented());
    EXPECT_LT((image->getPrjCenter() - CENTRE).length(), 1e-3);
    EXPECT_LT((image->getAngles() - truth).length(), 1e-6);
    EXPECT_EQ(image->getPrjCenterError(), BaVec3d<double>(0, 0, 0));
  }

  const std::vector<BaVec3d<double>> positions = {{0, 0, 0},      {200, 0, 50},    {0, 200, -40},   {-200, 30, 20},
                                                  {40, -200, 80}, {150, 150, -60}, {-150, -150, 0}, {100, -60, 120}};
  Camera* camera = addCamera(false);
  Image* image;
  BaVec3d<double> truth;
};
} // namespace

TEST_F(Resection, OrientsTheImageAndBlocksWhatItRejects)
{
  for (std::size_t i = 0; i < positions.size(); ++i)
    addMark(int(i) + 1, positions[i]);
  addMark(9, {-80, 120, 30});
  image->getPoint(9).position += BaVec2d<double>(25, -15);
  image->getPoint(2).outlier = true;
  image->createPoint(-1, imagePoint(ImagePoint::UNCODED_UNIDENTIFIED, 10, 10));
  forgetOrientation();

  const double result = image->resect(1.0, false);
  ASSERT_GE(result, 0.0);
  EXPECT_LT(result, 0.01);
  expectOriented();
  EXPECT_TRUE(image->getPoint(9).blocked);
  EXPECT_FALSE(image->getPoint(2).outlier);
  EXPECT_FALSE(image->getPoint(1).blocked);
}

// Four marks alone are too few; their code directions add two more points.
TEST_F(Resection, CodeDirectionsAddPointsWhenTooFewAreKnown)
{
  for (int i = 0; i < 4; ++i)
    addMark(i + 1, positions[std::size_t(i)]);
  image->createPoint(5, imagePoint(ImagePoint::CODED, 300, 300));
  addCodeDirection(1);
  addCodeDirection(3);
  const float code1 = image->getPoint(1).bcAngle;
  const float code3 = image->getPoint(3).bcAngle;
  image->getPoint(1).bcAngle = -1.0f;
  image->getPoint(3).bcAngle = -1.0f;
  forgetOrientation();
  EXPECT_LT(image->resect(1.0, false), 0.0);
  EXPECT_FALSE(image->isOriented());
  EXPECT_EQ(image->getPrjCenterError(), BaVec3d<double>(1, 1, 1));

  image->getPoint(1).bcAngle = code1;
  image->getPoint(3).bcAngle = code3;
  ASSERT_GE(image->resect(1.0, false), 0.0);
  expectOriented();
}

TEST_F(Resection, NothingToResect)
{
  image->createPoint(1, imagePoint(ImagePoint::CODED, 100, 100));
  image->createPoint(2, imagePoint(ImagePoint::CODED, 101, 100));
  EXPECT_EQ(image->resect(1.0, false), -1.0);
  // Without object points the duplicates are not even checked.
  EXPECT_FALSE(image->getPoint(1).blocked);

  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 7);
  image->getPoint(1).type = ImagePoint::UNCODED;
  image->getPoint(2).type = ImagePoint::UNCODED;
  EXPECT_EQ(image->resect(1.0, false), -1.0);
}

TEST_F(Resection, FeatureImagesFromGivenPoints)
{
  Camera* featureCamera = addCamera(true);
  Image* featureImage = addImage(featureCamera, CENTRE);
  std::vector<BaPoint2d<double>> pixels;
  std::vector<BaPoint3d<double>> points;
  for (std::size_t i = 0; i < positions.size(); ++i)
  {
    BaVec2d<double> pixel;
    ASSERT_TRUE(featureImage->computeImagePoint(positions[i], pixel));
    pixels.emplace_back(pixel.x, pixel.y, int(i));
    points.emplace_back(positions[i].x, positions[i].y, positions[i].z, int(i));
  }
  featureImage->setPrjCenter(BaVec3d<double>(0, 0, 0));
  featureImage->setOriented(false);
  ASSERT_GE(featureImage->resectFeature(pixels, points, 1.0, false), 0.0);
  EXPECT_TRUE(featureImage->isOriented());
  EXPECT_LT((featureImage->getPrjCenter() - CENTRE).length(), 1e-3);

  EXPECT_DEATH(image->resectFeature(pixels, points, 1.0, false),
               "Internal program error: this function is only for images from feature cameras");
}

TEST(ResectionAlone, ImageWithoutCalibrationIsAProgrammingError)
{
  Image image(nullptr);
  EXPECT_DEATH(image.resect(1.0, false), "Internal program error: This image doesn't belong to a Calibration");
}
