// Scale-bar identification, thinning of object points and the nearest image point.
#include "KybCALImage.h"
#include "KybCalibration.h"

#include "kyb_error.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <utility>

namespace
{
using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::ErrorLog;
using Kyb::Cal::Adapter;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::CoordSystem;
using Kyb::Cal::CoordSystem321;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::ObjectPoint;
using Kyb::Cal::ObservPoint;
using Kyb::Cal::ScaleBar;
using Vec = BaVec3d<double>;

// One camera with two oriented images that see every point.
class Block
{
public:
  Block()
  {
    camera = new Camera(&calibration);
    for (Image*& image : images)
    {
      image = new Image(camera);
      image->setOriented(true);
    }
  }

  ObjectPoint& addPoint(int id, const Vec& position, ImagePoint::Type_t type = ImagePoint::UNCODED)
  {
    for (Image* image : images)
      image->createPoint(id, ImagePoint(type, BaVec2d<double>(id, 0), BaVec2d<double>(1, 1), false, false, 1, 1, 0));
    ObjectPoint& point = calibration.createObjectPoint(position, false, id);
    point.setType(type == ImagePoint::CODED ? ObjectPoint::CODED_POINT : ObjectPoint::UNCODED_POINT);
    return point;
  }

  std::vector<int> usedIds() const
  {
    std::vector<int> ids;
    for (const auto& [id, point] : calibration.getObjectPointContainer())
      if (point.useForBBA())
        ids.push_back(id);
    return ids;
  }

  Calibration calibration{QStringLiteral("thinning.cal")};
  Camera* camera;
  Image* images[2];
};

// ---------------------------------------------------------------------------
// Scale bars.

// A bar with four positions 0, 100, 200, 300 and coded targets at 50 and 250,
// 10 above the axis; the calibration holds it along x with the uncoded
// targets 11 to 14 on the axis.
class ScaleBarTest : public ::testing::Test, public Block
{
protected:
  ScaleBarTest()
  {
    bar = new ScaleBar(QStringLiteral("row"), 1, 2, 10.0, 0.0, 4, 0.0, 20.0);
    for (unsigned int k = 1; k < 4; ++k)
      bar->setPointPos(k, 100.0 * k);
    bar->setCodedPositions(50.0, 250.0);
    calibration.addScaleBar(bar);
    addPoint(1, Vec(50, 0, 10), ImagePoint::CODED).normal = BaVec3d<float>(0, 0, 1);
    addPoint(2, Vec(250, 0, 10), ImagePoint::CODED).normal = BaVec3d<float>(0, 0, 1);
    for (int k = 0; k < 4; ++k)
      addPoint(11 + k, Vec(100.0 * k, 0, 0));
  }

  std::vector<int> barIds() const
  {
    std::vector<int> ids;
    for (unsigned int k = 0; k < bar->getNumberOfPoints(); ++k)
      ids.push_back(bar->getId(k));
    return ids;
  }

  bool identify(double tolerance = 1.0) { return calibration.scaleBarIdentification(bar, tolerance, &log); }

  ScaleBar* bar;
  ErrorLog log{true};
};

TEST_F(ScaleBarTest, FindsEveryTargetAndUnblocksTheBar)
{
  ASSERT_DOUBLE_EQ(300.0, bar->getValue());
  bar->setBlocked(true);
  EXPECT_TRUE(identify());
  EXPECT_FALSE(bar->isBlocked());
  EXPECT_EQ((std::vector<int>{11, 12, 13, 14}), barIds());
  EXPECT_TRUE(log.getLog().isEmpty()) << log.getLog().toStdString();
}

TEST_F(ScaleBarTest, AmbiguousPositionStaysOpenWithoutASecondMessage)
{
  addPoint(15, Vec(100.5, 0, 0));
  EXPECT_TRUE(identify());
  EXPECT_EQ((std::vector<int>{11, -1, 13, 14}), barIds());
  EXPECT_EQ(QStringLiteral("uncoded point 1 is ambiguous. object points 12 and 15 are suitable. "
                           "#only vdi scale bars#"),
            log.getLog().trimmed());
}

TEST_F(ScaleBarTest, PointFirstSeenAsCodedIsNoUncodedTarget)
{
  for (Image* image : images)
    image->getPoint(11).type = ImagePoint::CODED;
  EXPECT_TRUE(identify());
  EXPECT_EQ((std::vector<int>{-1, 12, 13, 14}), barIds());
  EXPECT_EQ(QStringLiteral("no uncoded point found for scale bar point 0. #only vdi scale bars#"),
            log.getLog().trimmed());
}

TEST_F(ScaleBarTest, PositionMissedFromTheCodedTargetsIsFoundFromAnIdentifiedNeighbour)
{
  // The bar sags: position 0 lies 1.6 off the line of the coded targets,
  // position 1 only 0.8, which moves the lower reference toward position 0.
  calibration.getObjectPoint(11).position = Vec(0, 0, -1.6);
  calibration.getObjectPoint(12).position = Vec(100, 0, -0.8);
  EXPECT_TRUE(identify());
  EXPECT_EQ((std::vector<int>{11, 12, 13, 14}), barIds());
}

TEST_F(ScaleBarTest, FewerThanTwoFoundKeepsTheBarBlockedWithItsIds)
{
  for (unsigned int k = 0; k < 4; ++k)
    bar->setId(k, 90 + int(k));
  for (int id : {12, 13, 14})
    calibration.getObjectPoint(id).position = Vec(0, 50, 50);
  bar->setBlocked(false);
  EXPECT_FALSE(identify());
  EXPECT_TRUE(bar->isBlocked());
  EXPECT_EQ((std::vector<int>{90, 91, 92, 93}), barIds());
}

TEST_F(ScaleBarTest, MissingCodedPointsAreNamedInOrder)
{
  bar->setCoded1(7);
  bar->setCoded2(8);
  EXPECT_FALSE(identify());
  EXPECT_TRUE(bar->isBlocked());
  EXPECT_EQ(QStringLiteral("coded point 7 not found\ncoded point 8 not found"), log.getLog().trimmed());
}

TEST_F(ScaleBarTest, SymmetricBarWithCoincidingCodedPositionsIsBadlyDefined)
{
  bar->setSymUncodedDistance(150.0);
  EXPECT_FALSE(identify());
  EXPECT_TRUE(bar->isBlocked());
  EXPECT_EQ(QStringLiteral("bad scale bar definition: there is no distance between the coded points"),
            log.getLog().trimmed());
}

TEST_F(ScaleBarTest, TwoPointBarOnlyNeedsItsCodedPoints)
{
  auto* coded = new ScaleBar(QStringLiteral("coded"), 1, 2, 200.0, 1.0, 0.0, 20.0);
  coded->setBlocked(true);
  calibration.addScaleBar(coded);
  EXPECT_TRUE(calibration.scaleBarIdentification(coded, 1.0, nullptr));
  EXPECT_FALSE(coded->isBlocked());
  coded->setCoded2(99);
  EXPECT_FALSE(calibration.scaleBarIdentification(coded, 1.0, nullptr));
  EXPECT_TRUE(coded->isBlocked());
}

TEST_F(ScaleBarTest, AllBarsLogOnlyTheFailuresAndSkipBlockedBarsUnlessAsked)
{
  auto* broken = new ScaleBar(QStringLiteral("broken"), 1, 77, 200.0, 1.0, 0.0, 20.0);
  calibration.addScaleBar(broken);
  broken->setBlocked(false);
  bar->setBlocked(true);
  EXPECT_EQ(0u, calibration.scaleBarIdentification(1.0, false, &log));
  EXPECT_EQ(QStringLiteral("coded point 77 not found\nfailed to identify scale bar broken"), log.getLog().trimmed());
  log.clear();
  EXPECT_EQ(1u, calibration.scaleBarIdentification(1.0, true, &log));
  EXPECT_FALSE(bar->isBlocked());
}

// ---------------------------------------------------------------------------
// Thinning.

// Ten uncoded points on a line, one unit apart.
class ThinningTest : public ::testing::Test, public Block
{
protected:
  ThinningTest()
  {
    for (int id = 1; id <= 10; ++id)
      addPoint(id, Vec(id, 0, 0));
  }
};

TEST_F(ThinningTest, PointsThatMustStayAreCentresFirst)
{
  calibration.getObjectPoint(2).setType(ObjectPoint::CODED_POINT);
  EXPECT_EQ(5u, calibration.objectPointThinning(1.5));
  EXPECT_EQ((std::vector<int>{2, 4, 6, 8, 10}), usedIds());
}

TEST_F(ThinningTest, DistanceBoundIsIncluded)
{
  EXPECT_EQ(5u, calibration.objectPointThinning(1.0));
  EXPECT_EQ((std::vector<int>{1, 3, 5, 7, 9}), usedIds());
}

TEST_F(ThinningTest, NeverExcludesAPointThatIsNeededOrNoCandidate)
{
  struct Case
  {
    const char* name;
    std::function<void(Block&)> protect;
  };
  const Case cases[] = {
      {"coded", [](Block& t) { t.calibration.getObjectPoint(2).setType(ObjectPoint::CODED_POINT); }},
      {"3-2-1 definition",
       [](Block& t) {
         CoordSystem cs;
         cs.setType(CoordSystem::TYPE_321);
         CoordSystem321 cs321;
         cs321.entries[4].pointId = 2;
         cs.setCoordinateSystem321(cs321);
         t.calibration.setCoordinateSystem(cs);
       }},
      {"point list",
       [](Block& t) {
         CoordSystem cs;
         cs.setType(CoordSystem::TYPE_IDENTIFIED_FIT);
         cs.createPoint(2, Vec(0, 0, 0), Vec(1, 1, 1));
         t.calibration.setCoordinateSystem(cs);
       }},
      {"scale bar",
       [](Block& t) {
         auto* bar = new ScaleBar(QStringLiteral("bar"), 5, 2, 3.0, 1.0, 0.0, 20.0);
         bar->setBlocked(false);
         t.calibration.addScaleBar(bar);
       }},
      {"observation point",
       [](Block& t) { t.calibration.createObservPoint(2, ObservPoint(1, Vec(0, 0, 0), Vec(1, 1, 1), false)); }},
      {"adapter result",
       [](Block& t) {
         t.calibration.addAdapter(new Adapter(Adapter::POINTS_2, 5, 6, 2, Vec(5, 0, 0), Vec(6, 0, 0), Vec(2, 0, 0), 1));
       }},
      {"feature point", [](Block& t) { t.calibration.getObjectPoint(2).setType(ObjectPoint::ELLIPSE_FEATURE_POINT); }},
      {"single observation", [](Block& t) { t.images[1]->deletePoint(2); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Block t;
    for (int id = 1; id <= 10; ++id)
      t.addPoint(id, Vec(id, 0, 0));
    c.protect(t);
    t.calibration.objectPointThinning(1.5);
    EXPECT_TRUE(t.calibration.getObjectPoint(2).useForBBA());
  }
}

TEST_F(ThinningTest, BlockedScaleBarProtectsNothing)
{
  auto* bar = new ScaleBar(QStringLiteral("bar"), 1, 2, 1.0, 1.0, 0.0, 20.0);
  bar->setBlocked(true);
  calibration.addScaleBar(bar);
  calibration.objectPointThinning(1.5);
  EXPECT_FALSE(calibration.getObjectPoint(2).useForBBA());
}

TEST_F(ThinningTest, DistanceLimitsAndTheProgrammingError)
{
  unsigned int count = 0;
  EXPECT_EQ(0.0, calibration.computeThinningDistance(10, count));
  EXPECT_EQ(10u, count);
  for (int id : {1, 2, 3})
    calibration.getObjectPoint(id).setType(ObjectPoint::CODED_POINT);
  EXPECT_EQ(DBL_MAX, calibration.computeThinningDistance(2, count));
  EXPECT_EQ(3u, count);
  EXPECT_DEATH(calibration.computeThinningDistance(0, count),
               "Internal program error: max_points has to be at least one");
}

TEST_F(ThinningTest, ThinningWithTheFoundDistanceLeavesTheCountedPoints)
{
  // A 6 x 6 grid with one coded point beside the line points.
  for (int id = 100; id < 136; ++id)
    addPoint(id, Vec((id - 100) % 6 * 3.0, (id - 100) / 6 * 3.0 + 5.0, 0.5 * (id % 3)));
  calibration.getObjectPoint(107).setType(ObjectPoint::CODED_POINT);
  for (unsigned int maxPoints : {2u, 5u, 12u, 30u})
  {
    SCOPED_TRACE(maxPoints);
    for (auto& entry : calibration.getObjectPointContainer())
      calibration.getObjectPoint(entry.first).setUseForBBA(true);
    unsigned int count = 0;
    const double distance = calibration.computeThinningDistance(maxPoints, count);
    ASSERT_GT(distance, 0.0);
    calibration.objectPointThinning(distance);
    EXPECT_EQ(count, usedIds().size());
  }
}

TEST_F(ThinningTest, CoincidentCandidatesEndTheDistanceSearch)
{
  // One coded and one uncoded candidate on the same spot among points that
  // are no candidates.
  Block t;
  t.addPoint(1, Vec(1, 1, 1), ImagePoint::CODED);
  t.addPoint(2, Vec(1, 1, 1));
  for (int id = 3; id <= 6; ++id)
    t.addPoint(id, Vec(id, 0, 0)).setType(ObjectPoint::PASS_POINT);
  unsigned int count = 0;
  EXPECT_EQ(0.0, t.calibration.computeThinningDistance(1, count));
  EXPECT_EQ(1u, count);
}

// ---------------------------------------------------------------------------
// Nearest image point.

TEST_F(ThinningTest, NearestImagePointPrefersTheLowerIdOnATie)
{
  Image* image = new Image(camera);
  EXPECT_EQ(image->getPointEnd(), image->getPoint(BaVec2d<double>(0, 0)));
  for (int id : {7, 3, 5})
    image->createPoint(id, ImagePoint(ImagePoint::CODED, BaVec2d<double>(id == 5 ? 10 : 0, id == 7 ? 2 : -2),
                                      BaVec2d<double>(1, 1), false, false, 1, 1, 0));
  EXPECT_EQ(3, image->getPoint(BaVec2d<double>(0, 0))->first);
  EXPECT_EQ(5, std::as_const(*image).getPoint(BaVec2d<double>(9, 0))->first);
}
} // namespace
