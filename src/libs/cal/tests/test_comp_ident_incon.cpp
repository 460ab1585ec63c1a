#include "cal_ray_fixture.h"

using namespace CalPointsTest;
using Kyb::Cal::ObservPoint;
using Kyb::Cal::ScaleBar;

namespace
{
const BaVec3d<double> TARGET(10, 20, 30);
// The fixture's image points have quality 0.5 and small radius 2.
constexpr double MAX_QUALITY = 0.5;
constexpr double MIN_SMALL_RADIUS = 2.0;

// Three images of a normal camera around the origin whose rays span space.
class Inconsistencies : public RayFixture
{
protected:
  Inconsistencies()
  {
    const BaVec3d<double> centres[3] = {{0, 0, 1000}, {600, 0, 800}, {0, 600, 800}};
    for (int i = 0; i < 3; ++i)
      images[i] = addImage(camera, centres[i]);
  }

  void observeIn(std::initializer_list<int> which, int id, ImagePoint::Type_t type)
  {
    for (int i : which)
      observe(images[i], id, TARGET, type);
  }

  ObjectPoint& addPoint(int id, ObjectPoint::Type_t type)
  {
    return calibration.createObjectPoint(objectPoint(type, TARGET), id);
  }

  unsigned int identify(double maxError = 0.5)
  {
    return calibration.identifyInconsistencies(MAX_QUALITY, MIN_SMALL_RADIUS, maxError, 0.25);
  }

  bool logged(const char* text) const { return calibration.getLog().contains(QString::fromUtf8(text)); }

  Camera* camera = addCamera(false);
  Image* images[3];
};
} // namespace

// Two rays always lie in a plane with the point: the marks become features.
TEST_F(Inconsistencies, UncodedPointInTwoImagesTurnsIntoAFeaturePoint)
{
  observeIn({0, 1}, 7, ImagePoint::UNCODED);
  addPoint(7, ObjectPoint::UNCODED_POINT);
  ScaleBar* bar = new ScaleBar(QStringLiteral("bar"), 7, 8, 100.0, 1.0, 0.0, 20.0);
  bar->setBlocked(false);
  calibration.addScaleBar(bar);
  calibration.createObservPoint(7, ObservPoint());

  EXPECT_EQ(identify(), 1u);
  EXPECT_EQ(images[0]->getPoint(7).type, ImagePoint::ELLIPSE_FEATURE);
  EXPECT_EQ(images[1]->getPoint(7).type, ImagePoint::ELLIPSE_FEATURE);
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::ELLIPSE_FEATURE_POINT);
  EXPECT_TRUE(bar->isBlocked());
  EXPECT_TRUE(calibration.getObservPoint(7).blocked);
  EXPECT_TRUE(logged("to feature point"));
  EXPECT_TRUE(logged("blocking scalebar bar (7 - 8 #coded points#)"));
  EXPECT_TRUE(logged("blocking observation point 7"));
}

TEST_F(Inconsistencies, PointWithASingleMeasurementIsRemoved)
{
  observeIn({0}, 7, ImagePoint::UNCODED);
  observeIn({1}, 7, ImagePoint::UNCODED);
  images[1]->getPoint(7).blocked = true;
  images[0]->getPoint(7).outlier = true;
  images[0]->createPoint(-3, imagePoint(ImagePoint::UNCODED_UNIDENTIFIED));
  addPoint(7, ObjectPoint::UNCODED_POINT);

  EXPECT_EQ(identify(), 1u);
  EXPECT_FALSE(calibration.objectPointExists(7));
  EXPECT_FALSE(images[0]->pointExists(7));
  ASSERT_TRUE(images[0]->pointExists(-4));
  EXPECT_EQ(images[0]->getPoint(-4).type, ImagePoint::UNCODED_UNIDENTIFIED);
  EXPECT_FALSE(images[0]->getPoint(-4).outlier);
  EXPECT_FALSE(images[1]->pointExists(7));
  EXPECT_TRUE(logged("removing invalid objectpoint 7\n"));
}

// Limits are inclusive; a coded measurement stops after the quality step.
TEST_F(Inconsistencies, PoorUncodedMarksBecomeFeaturesEvenBesideACodedOne)
{
  observeIn({0, 1}, 7, ImagePoint::UNCODED);
  observeIn({2}, 7, ImagePoint::CODED);
  images[0]->getPoint(7).accuracy.x = MAX_QUALITY + 0.01;
  images[1]->getPoint(7).accuracy.x = MAX_QUALITY;
  images[1]->getPoint(7).smallRadius = float(MIN_SMALL_RADIUS);
  images[1]->getPoint(7).outlier = true;
  addPoint(7, ObjectPoint::CODED_POINT);

  EXPECT_EQ(identify(), 1u);
  EXPECT_EQ(images[0]->getPoint(7).type, ImagePoint::ELLIPSE_FEATURE);
  EXPECT_EQ(images[1]->getPoint(7).type, ImagePoint::UNCODED);
  EXPECT_TRUE(images[1]->getPoint(7).outlier);
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::CODED_POINT);

  images[1]->getPoint(7).smallRadius = float(MIN_SMALL_RADIUS) - 0.01f;
  EXPECT_EQ(identify(), 1u);
  EXPECT_EQ(images[1]->getPoint(7).type, ImagePoint::ELLIPSE_FEATURE);
}

TEST_F(Inconsistencies, FeaturesConfirmedInSpaceBecomeUncodedMarks)
{
  observeIn({0, 1, 2}, 7, ImagePoint::ELLIPSE_FEATURE);
  images[2]->getPoint(7).outlier = true;
  addPoint(7, ObjectPoint::ELLIPSE_FEATURE_POINT);

  EXPECT_EQ(identify(), 1u);
  for (Image* image : images)
  {
    EXPECT_EQ(image->getPoint(7).type, ImagePoint::UNCODED);
    EXPECT_FALSE(image->getPoint(7).outlier);
  }
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::UNCODED_POINT);
  EXPECT_TRUE(logged("reseting outlier flag of point 7"));
  EXPECT_TRUE(logged("to uncoded point"));
  // A second run finds nothing to do.
  EXPECT_EQ(identify(), 0u);
}

TEST_F(Inconsistencies, UncodedScaleBarsLoseTheIdAndAreBlockedWithOneValidLeft)
{
  observeIn({0, 1}, 7, ImagePoint::UNCODED);
  addPoint(7, ObjectPoint::UNCODED_POINT);
  ScaleBar* keeps = new ScaleBar(QStringLiteral("keeps"), 1, 2, 10.0, 40.0, 3, 0.0, 20.0);
  keeps->setBlocked(false);
  keeps->setId(0, 7);
  keeps->setId(1, 11);
  keeps->setId(2, 12);
  ScaleBar* blocked = new ScaleBar(QStringLiteral("loses"), 3, 4, 10.0, 40.0, 2, 0.0, 20.0);
  blocked->setBlocked(false);
  blocked->setId(0, 13);
  blocked->setId(1, 7);
  calibration.addScaleBar(keeps);
  calibration.addScaleBar(blocked);

  identify();
  EXPECT_EQ(keeps->getId(0), -1);
  EXPECT_EQ(keeps->getId(1), 11);
  EXPECT_FALSE(keeps->isBlocked());
  EXPECT_EQ(blocked->getId(1), -1);
  EXPECT_TRUE(blocked->isBlocked());
  EXPECT_TRUE(logged("blocking point number 0 from uncoded scalebar keeps (1 - 2 #coded points#)"));
}

TEST_F(Inconsistencies, BlockedCodedMarksThatFitAreRevived)
{
  observeIn({0, 1, 2}, 7, ImagePoint::CODED);
  images[1]->getPoint(7).blocked = true;
  images[2]->getPoint(7).blocked = true;
  observeIn({0, 1}, 8, ImagePoint::CODED);
  images[1]->getPoint(8).blocked = true;
  images[1]->getPoint(8).position += BaVec2d<double>(30, 0);
  images[0]->createPoint(-2, imagePoint(ImagePoint::CODED));

  EXPECT_EQ(identify(), 2u);
  ASSERT_TRUE(calibration.objectPointExists(7));
  const ObjectPoint& revived = calibration.getObjectPoint(7);
  EXPECT_EQ(revived.getType(), ObjectPoint::CODED_POINT);
  EXPECT_EQ(revived.getThickness(), 0.25);
  EXPECT_LT((revived.position - TARGET).length(), 1e-6);
  EXPECT_FALSE(images[1]->getPoint(7).blocked);
  EXPECT_FALSE(images[2]->getPoint(7).blocked);
  EXPECT_TRUE(logged("accepting img"));
  // Too far apart to be one point: left blocked, no object point.
  EXPECT_FALSE(calibration.objectPointExists(8));
  EXPECT_TRUE(images[1]->getPoint(8).blocked);
  // Coded marks without id are unidentified.
  EXPECT_EQ(images[0]->getPoint(-2).type, ImagePoint::UNCODED_UNIDENTIFIED);
}
