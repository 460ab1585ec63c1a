#include "KybCALIterator.h"
#include "KybPointIdentification.h"
#include "comp_ident_3pt.h"
#include "comp_ident_fixture.h"

#include "ellipse_parameter.h"
#include "kyb_progress.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using namespace CalIdentTest;
using Kyb::EllipseParameter;
using Kyb::Cal::PointIdentification;
using ClusterImage = Kyb::Cal::PointIdentificationNS::ClusterImage;
using ClusterEntry = Kyb::Cal::PointIdentificationNS::ClusterEntry;

TEST_F(PointIdent, SecondWorkObjectAndCopiesAreProgrammingErrors)
{
  auto* first = new PointIdentification(&calibration);
  EXPECT_EQ(calibration.getPointIdentification(), first);
  EXPECT_DEATH(PointIdentification second(&calibration),
               "Internal program error: this calibration has already a point identification attached");
  EXPECT_DEATH(PointIdentification copy(*first), "Internal program error: Copyconstructor is not allowed");
  EXPECT_DEATH(*first = *first, "Internal program error: Copyoperator is not allowed");
  delete first;
  EXPECT_EQ(calibration.getPointIdentification(), nullptr);
}

TEST_F(PointIdent, FilledGridIsNotCopied)
{
  ClusterImage empty;
  empty.cellWidth = 7;
  const ClusterImage copy(empty);
  EXPECT_EQ(copy.cellWidth, 7u);
  ClusterImage filled;
  filled.clusters.resize(16, 16);
  EXPECT_DEATH(ClusterImage{filled}, "Internal program error: Copie of filled ImageInfo");
}

TEST_F(PointIdent, GridCellsOfPixels)
{
  addImages({{0, 0, 1000}});
  auto* work = new PointIdentification(&calibration);
  work->prepare(false, false, false);
  ClusterImage& grid = work->getClusterImage(images[0]);
  ASSERT_EQ(grid.cellWidth, 66u);
  ASSERT_EQ(grid.cellHeight, 66u);
  struct Case
  {
    double coordinate;
    unsigned int cell;
  };
  // A pixel on a cell border belongs to the cell to its right; pixels outside
  // the grid go to the border cells.
  for (const Case& c : {Case{0.0, 0}, Case{65.9, 0}, Case{66.0, 1}, Case{132.0, 2}, Case{999.0, 15}, Case{1200.0, 15},
                        Case{-3.0, 0}, Case{-1e300, 0}, Case{1e300, 15}})
  {
    EXPECT_EQ(grid.columnOf(c.coordinate), c.cell) << c.coordinate;
    EXPECT_EQ(grid.rowOf(c.coordinate), c.cell) << c.coordinate;
  }
  const Kyb::Cal::PointIdentificationNS::Cluster& cell = grid.clusters(2, 3);
  EXPECT_EQ(cell.centre, (BaVec2d<double>{3 * 66 + 33, 2 * 66 + 33}));
  // Looking straight down, the centre's ray points down and towards the cell.
  EXPECT_NEAR(cell.direction.length(), 1.0, 1e-12);
  EXPECT_LT(cell.direction.z, 0.0);
  EXPECT_LT(cell.direction.x, 0.0);
  EXPECT_GT(cell.direction.y, 0.0);
}

TEST_F(PointIdent, FindEntryNearTakesTheFirstPassingEntryAndSkipsVanishedPoints)
{
  Image* image = addImage({0, 0, 1000});
  images.push_back(image);
  // Both in cell (row 1, column 1); the farther one comes first (ids ascend).
  image->createPoint(-2, ImagePoint(ImagePoint::UNCODED_UNIDENTIFIED, {100, 100}, {1, 1}, false, false, 4, 4, 0));
  image->createPoint(-1, ImagePoint(ImagePoint::UNCODED_UNIDENTIFIED, {90, 90}, {1, 1}, false, false, 4, 4, 0));
  // In the neighbouring cell (row 1, column 2).
  image->createPoint(-3, ImagePoint(ImagePoint::UNCODED_UNIDENTIFIED, {135, 80}, {1, 1}, false, false, 4, 4, 0));
  auto* work = new PointIdentification(&calibration);
  work->prepare(false, false, false);
  ClusterImage& grid = work->getClusterImage(image);
  int column = 0, row = 0, index = 0;
  ClusterEntry* entry = grid.findEntryNear(91, 91, 20.0 * 20.0, &column, &row, &index);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->pointId, -2);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(index, 0);
  // The radius is inclusive.
  EXPECT_EQ(grid.findEntryNear(90, 95, 25.0)->pointId, -1);
  // Found in a neighbouring cell.
  entry = grid.findEntryNear(128, 80, 49.0, &column, &row);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->pointId, -3);
  EXPECT_EQ(column, 2);
  image->deletePoint(-3);
  EXPECT_EQ(grid.findEntryNear(128, 80, 49.0, &column, &row), nullptr);
  EXPECT_EQ(column, -1);
  EXPECT_EQ(row, -1);
  // An image without a grid finds nothing.
  Image* other = addImage({0, 500, 1000});
  EXPECT_EQ(work->getClusterImage(other).findEntryNear(10, 10, 100.0), nullptr);
}

TEST_F(PointIdent, CandidatesByTypeModeAndFlags)
{
  Camera* featureCamera = addCamera(true);
  Image* normal = addImage({0, 0, 1000});
  Image* feature = addImage({0, 0, 1000}, featureCamera);
  const auto add = [](Image* image, int id, ImagePoint::Type_t type, bool blocked = false) {
    auto it = image->createPoint(id, ImagePoint(type, {500, 500}, {1, 1}, blocked, false, 4, 4, 0));
    it->second.type = type;
  };
  add(normal, -1, ImagePoint::UNCODED_UNIDENTIFIED);
  add(normal, -2, ImagePoint::UNCODED);
  add(normal, -3, ImagePoint::ELLIPSE_FEATURE);
  add(normal, -4, ImagePoint::UNCODED_UNIDENTIFIED, true);
  add(normal, 5, ImagePoint::CODED);
  add(feature, -1, ImagePoint::UNCODED);
  add(feature, -2, ImagePoint::ELLIPSE_FEATURE);
  const auto candidates = [&](PointIdentification& work) {
    std::set<std::pair<const Image*, int>> found;
    for (const Image* image : {normal, feature})
      for (const auto& cell : work.getClusterImage(image).clusters)
        for (const ClusterEntry& entry : cell.entries)
          found.insert({image, entry.pointId});
    return found;
  };
  auto* work = new PointIdentification(&calibration);
  struct Case
  {
    Calibration::PointIdentMode_t mode;
    bool acceptWeak;
    std::set<std::pair<const Image*, int>> expected;
  };
  const Case cases[] = {
      {Calibration::IDENT_ALL, false, {{normal, -1}, {normal, -2}}},
      {Calibration::IDENT_ALL, true, {{normal, -1}, {normal, -2}, {normal, -3}, {feature, -2}}},
      {Calibration::IDENT_NO_FEATURE_CAMERAS, false, {{normal, -1}, {normal, -2}}},
      {Calibration::IDENT_FEATURE_CAMERAS, false, {{feature, -1}, {feature, -2}}},
  };
  for (const Case& c : cases)
  {
    PointIdentification::Settings settings = strictSettings();
    settings.acceptWeak = c.acceptWeak;
    work->setSettings(settings, c.mode);
    work->prepare(false, false, false);
    EXPECT_EQ(candidates(*work), c.expected) << "mode " << c.mode << " weak " << c.acceptWeak;
  }
}

TEST_F(PointIdent, NewIdsStartAboveTheIdsInUse)
{
  Image* image = addImage({0, 0, 1000});
  observe(*image, 1500, {10, 10, 0}, ImagePoint::UNCODED);
  auto* work = new PointIdentification(&calibration);
  work->prepare(false, false, false);
  EXPECT_EQ(work->getNewPointId(), 1501);
  image->getPoint(1500).blocked = true;
  work->prepare(false, false, false);
  EXPECT_EQ(work->getNextFreeId(), 1000);
}

TEST_F(PointIdent, PerFeatureCameraIdsStartInTheCamerasBlockPastUsedIds)
{
  addCamera();
  Camera* featureCamera = addCamera(true);
  ASSERT_EQ(calibration.getCameraId(featureCamera), 3u);
  Image* image = addImage({0, 0, 1000}, featureCamera);
  for (int i = 0; i < 10; ++i)
    image->createPoint(-1 - i,
                       ImagePoint(ImagePoint::ELLIPSE_FEATURE, {50.0 + 60 * i, 500}, {1, 1}, false, false, 4, 4, 0));
  for (int id = 3000; id < 3005; ++id)
    calibration.createObjectPoint({double(id), 0, 0}, false, id);
  auto* work = new PointIdentification(&calibration);
  work->setSettings(strictSettings(), Calibration::IDENT_PER_FEATURE_CAMERA);
  work->setFeatureCamera(featureCamera);
  work->prepare(false, false, false);
  EXPECT_EQ(work->getNewPointId(), 3005);
}

TEST_F(PointIdent, ObjectToleranceFromTheLargestPointDistance)
{
  auto* work = new PointIdentification(&calibration);
  calibration.createObjectPoint({0, 0, 0}, false, 1);
  work->prepare(false, false, false);
  EXPECT_EQ(work->getObjectTolerance(), 0.0);
  calibration.createObjectPoint({300, 400, 0}, false, 2);
  calibration.createObjectPoint({100, 100, 0}, false, 3);
  work->prepare(false, false, false);
  EXPECT_DOUBLE_EQ(work->getObjectTolerance(), 5.0 * 500.0 / (30.0 * 1000.0));

  Calibration noCamera(QStringLiteral("n.cal"));
  noCamera.createObjectPoint({0, 0, 0}, false, 1);
  noCamera.createObjectPoint({0, 0, 600}, false, 2);
  PointIdentification other(&noCamera);
  other.prepare(false, false, false);
  EXPECT_DOUBLE_EQ(other.getObjectTolerance(), 5.0 * 600.0 / 30000.0);
}

TEST_F(PointIdent, TinyImagesAndPointsOutsideStayInTheGrid)
{
  camera->setImageSize(10, 4);
  Image* image = addImage({0, 0, 1000});
  image->createPoint(-1, ImagePoint(ImagePoint::UNCODED_UNIDENTIFIED, {9, 3}, {1, 1}, false, false, 4, 4, 0));
  image->createPoint(-2, ImagePoint(ImagePoint::UNCODED_UNIDENTIFIED, {-40, 70}, {1, 1}, false, false, 4, 4, 0));
  auto* work = new PointIdentification(&calibration);
  work->prepare(false, false, false);
  ClusterImage& grid = work->getClusterImage(image);
  EXPECT_EQ(grid.cellWidth, 1u);
  EXPECT_EQ(grid.clusters(3, 9).entries.size(), 1u);
  EXPECT_EQ(grid.clusters(15, 0).entries.size(), 1u);
  EXPECT_EQ(grid.findEntryNear(-40, 70, 1.0)->pointId, -2);
}

TEST_F(PointIdent, FeatureCameraIdsAreChecked)
{
  const Calibration::PointIdentMode_t perCamera = Calibration::IDENT_PER_FEATURE_CAMERA;
  const auto run = [this](Calibration::PointIdentMode_t mode, unsigned int id) {
    return calibration.pointIdentificationFeature(mode, id, 1.0, 10.0, 0, EllipseParameter(), false, false, true, false,
                                                  0.0, 0.0, 0.0);
  };
  EXPECT_DEATH(run(perCamera, 7), "Internal program error: invalid feature camera id");
  EXPECT_DEATH(run(perCamera, 1), "Internal program error: feature camera expected");
  EXPECT_EQ(run(Calibration::IDENT_ALL, 7), 0u);
  EXPECT_EQ(run(Calibration::IDENT_ALL, 1), 0u);
}

TEST_F(PointIdent, PerFeatureCameraWithoutFeatureCamerasChangesNothing)
{
  addImages({{-300, 0, 1000}, {300, 0, 1000}, {0, 300, 1000}});
  EXPECT_EQ(calibration.pointIdentificationFeature(Calibration::IDENT_PER_FEATURE_CAMERA, 1.0, 10.0, 0,
                                                   EllipseParameter(), true, true, true, false, 0.0, 0.0, 0.0),
            0u);
  EXPECT_EQ(calibration.numberOfObjectPoints(), 0u);
  for (size_t mark = 0; mark < std::size(MARKS); ++mark)
    EXPECT_LT(*idsOfMark(mark).rbegin(), 0);
}

TEST_F(PointIdent, TwoImagesGiveNoTriple)
{
  addImages({{-300, 0, 1000}, {300, 0, 1000}});
  EXPECT_EQ(identify(calibration), 0u);
  EXPECT_EQ(calibration.numberOfObjectPoints(), 0u);
}

TEST_F(PointIdent, WithoutStrongTriplesOrWeakOnesNothingIsAccepted)
{
  addImages({{-300, 0, 1000}, {300, 0, 1000}, {0, 300, 1000}, {0, -300, 1000}});
  EXPECT_EQ(identify(calibration, false, false), 0u);
  EXPECT_EQ(calibration.numberOfObjectPoints(), 0u);
}

TEST_F(PointIdent, PairMeetingAnObjectPointTakesItsId)
{
  addImages({{-300, 0, 1000}, {300, 0, 1000}});
  // Far points widen the object tolerance; mark 2 has its object point.
  calibration.createObjectPoint({-2000, -2000, 0}, false, 1);
  calibration.createObjectPoint({2000, 2000, 0}, false, 2);
  calibration.createObjectPoint(MARKS[2], false, 77);
  identify(calibration);
  EXPECT_EQ(idsOfMark(2), (std::set<int>{77}));
  EXPECT_TRUE(calibration.objectPointExists(77));
}

TEST_F(PointIdent, PairSearchLeavesAStartPointWithTwoPartnersAlone)
{
  Image* left = addImage({-300, 0, 1000});
  Image* right = addImage({300, 0, 1000});
  // Two marks on one epipolar line of the left image's mark.
  const BaVec3d<double> mark{0, 0, 0};
  const BaVec3d<double> twin = mark + (BaVec3d<double>{-300, 0, 1000} - mark) * 0.2;
  observe(*left, -1, mark);
  observe(*right, -1, mark);
  observe(*right, -2, twin);
  EXPECT_EQ(calibration.pointIdentification2(1.0, 3), 0u);
  EXPECT_TRUE(left->pointExists(-1));
}

TEST_F(Acceptance, NewPointTakesEveryUnidentifiedPointAtItsProjections)
{
  ASSERT_TRUE(accept(MARKS[3]));
  EXPECT_EQ(idsOfMark(3), (std::set<int>{1000}));
  EXPECT_EQ(work->getNewPointCount(), 1u);
  EXPECT_EQ(work->getNewPointId(), 1001);
  EXPECT_EQ(calibration.getObjectPoint(1000).numberOfObservations(), 4u);
}

TEST_F(Acceptance, CandidateMeetingOnlyIdentifiedPointsChangesNothing)
{
  for (Image* image : images)
    image->changePointId(-4, 40)->second.type = ImagePoint::UNCODED;
  calibration.createObjectPoint(MARKS[3], false, 40);
  EXPECT_FALSE(accept(MARKS[3] + BaVec3d<double>{0.01, 0, 0}));
  EXPECT_EQ(idsOfMark(3), (std::set<int>{40}));
  EXPECT_EQ(calibration.numberOfObjectPoints(), 1u);
  EXPECT_EQ(work->getNewPointCount(), 0u);
}

TEST_F(Acceptance, CandidateNearAnExistingPointJoinsIt)
{
  calibration.createObjectPoint({-3000, 0, 0}, false, 1);
  calibration.createObjectPoint({3000, 0, 0}, false, 2);
  images[0]->changePointId(-4, 40);
  calibration.createObjectPoint(MARKS[3], false, 40);
  ASSERT_TRUE(accept(MARKS[3] + BaVec3d<double>{0.1, 0, 0}));
  EXPECT_EQ(idsOfMark(3), (std::set<int>{40}));
  EXPECT_EQ(work->getNewPointCount(), 0u);
  EXPECT_EQ(calibration.getObjectPoint(40).numberOfObservations(), 4u);
}

TEST_F(Acceptance, ExistingIdHeldElsewhereInAnImageMakesTheCandidateNew)
{
  calibration.createObjectPoint({-3000, 0, 0}, false, 1);
  calibration.createObjectPoint({3000, 0, 0}, false, 2);
  calibration.createObjectPoint(MARKS[3], false, 40);
  // Image 2 shows id 40 on another mark.
  images[1]->changePointId(-1, 40);
  ASSERT_TRUE(accept(MARKS[3]));
  EXPECT_EQ(idsOfMark(3), (std::set<int>{1000}));
  EXPECT_EQ(idsOfMark(0).count(40), 1u);
  EXPECT_EQ(work->getNewPointCount(), 1u);
}

TEST_F(Acceptance, ConflictingIdentifiedPointLosesItsIdAndItsPoint)
{
  // During the run image 1 took mark 3 for object point 50, which only one
  // other image sees.
  observe(*images[1], 50, {-200, 200, 0}, ImagePoint::UNCODED);
  calibration.createObjectPoint({-200, 200, 0}, false, 50);
  work->prepare(false, false, false);
  ClusterEntry* taken = work->getClusterImage(images[0]).findEntryNear(pixelOf(*images[0], MARKS[3]).x,
                                                                       pixelOf(*images[0], MARKS[3]).y, 1.0);
  ASSERT_NE(taken, nullptr);
  images[0]->changePointId(taken->pointId, 50)->second.type = ImagePoint::UNCODED;
  taken->pointId = 50;
  ASSERT_EQ(calibration.getObjectPoint(50).numberOfObservations(), 2u);

  ASSERT_TRUE(accept(MARKS[3], false, false));
  EXPECT_FALSE(taken->usable);
  EXPECT_LT(taken->pointId, 0);
  EXPECT_FALSE(calibration.objectPointExists(50));
  for (Image* image : images)
    EXPECT_FALSE(image->pointExists(50));
  EXPECT_EQ(calibration.getObjectPoint(1000).numberOfObservations(), 3u);
  // finish makes the conflicting point unidentified for good.
  work->finish(false, false, 3);
  EXPECT_EQ(images[0]->getPoint(taken->pointId).type, ImagePoint::UNCODED_UNIDENTIFIED);
}

TEST_F(Acceptance, TwoRaysAreNoPointUnlessWeakOnesAreAccepted)
{
  for (size_t i = 2; i < images.size(); ++i)
    images[i]->deletePoint(-4);
  EXPECT_FALSE(accept(MARKS[3]));
  EXPECT_EQ(calibration.numberOfObjectPoints(), 0u);
  PointIdentification::Settings settings = strictSettings();
  settings.acceptWeak = true;
  work->setSettings(settings, Calibration::IDENT_ALL);
  ASSERT_TRUE(accept(MARKS[3]));
  EXPECT_EQ(images[0]->getPoint(1000).type, ImagePoint::ELLIPSE_FEATURE);
}

TEST_F(Acceptance, LeftOverPointsTakeTheOneObjectPointProjectingOntoThem)
{
  Camera* featureCamera = addCamera(true);
  Image* featureImage = addImage({0, 0, 1000}, featureCamera);
  observe(*featureImage, -1, MARKS[0]);
  observe(*featureImage, -2, MARKS[1]);
  observe(*featureImage, -3, MARKS[2]);
  calibration.createObjectPoint(MARKS[0], false, 10);
  calibration.createObjectPoint(MARKS[1], false, 11);
  // Two object points project onto mark 2.
  calibration.createObjectPoint(MARKS[2], false, 12);
  calibration.createObjectPoint(MARKS[2] + BaVec3d<double>{0.1, 0, 0}, false, 13);
  work->prepare(false, false, false);
  work->assignUnusedImagePoints();
  EXPECT_EQ(images[0]->getPoint(10).type, ImagePoint::UNCODED);
  EXPECT_EQ(featureImage->getPoint(11).type, ImagePoint::ELLIPSE_FEATURE);
  EXPECT_TRUE(featureImage->pointExists(-3));
  EXPECT_FALSE(images[0]->pointExists(12));
}

TEST_F(Acceptance, FinishBlocksRejectedPointsOnlyWhenAsked)
{
  for (bool blockRejected : {false, true})
  {
    SCOPED_TRACE(blockRejected);
    // An uncoded id of one image gives no object point; finish takes it back.
    const int unidentified = images[0]->getPointContainer().begin()->first;
    ASSERT_LT(unidentified, 0);
    images[0]->changePointId(unidentified, 60)->second.type = ImagePoint::UNCODED;
    work->prepare(false, false, false);
    work->finish(blockRejected, false, 3);
    EXPECT_FALSE(images[0]->pointExists(60));
    unsigned int blocked = 0;
    for (const auto& entry : images[0]->getPointContainer())
      blocked += entry.second.blocked ? 1 : 0;
    EXPECT_EQ(blocked, blockRejected ? 1u : 0u);
  }
}

TEST_F(Acceptance, ResetMakesEarlierIdentificationsUnidentified)
{
  ASSERT_TRUE(accept(MARKS[3]));
  work->prepare(true, false, false);
  EXPECT_LT(*idsOfMark(3).rbegin(), 0);
  for (Image* image : images)
    EXPECT_EQ(image->getPoint(*idsOfMark(3).begin()).type, ImagePoint::UNCODED_UNIDENTIFIED);
}

TEST(PointIdentRays, ParallelRaysGiveAnAngleOfZero)
{
  const BaVec3d<double> a{0.6, 0.8, 0.0};
  // Rounding puts the dot product of these unit vectors just above 1.
  const BaVec3d<double> b{0.6000000000000001, 0.8, 0.0};
  ASSERT_GT(a.dot(b), 1.0);
  EXPECT_EQ(Kyb::Cal::rayAngle(a, b), 0.0);
  EXPECT_DOUBLE_EQ(Kyb::Cal::rayAngle(a, -a), 3.141592653589793);
}

TEST_F(PointIdent, PointsBehindTheCameraDoNotProject)
{
  Image* image = addImage({0, 0, 1000});
  const Kyb::Transformation exterior(image->getPrjCenter(), image->getAngles(), 1.0);
  BaVec2d<double> pixel;
  EXPECT_TRUE(Kyb::Cal::projectInFront(*image, exterior, {10, 20, 0}, pixel));
  EXPECT_NEAR(pixel.x, 510.0, 1e-9);
  // The camera itself projects the mirrored point into the image.
  ASSERT_TRUE(camera->computeImagePoint(exterior, {-10, -20, 2000}, pixel));
  EXPECT_FALSE(Kyb::Cal::projectInFront(*image, exterior, {-10, -20, 2000}, pixel));
}
} // namespace
