#include "KybCALIterator.h"
#include "KybPointIdentification.h"
#include "comp_ident_3pt.h"
#include "comp_ident_accuracy.h"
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

TEST_F(PointIdent, ThreeImagesIdentifyEveryMark)
{
  addImages({{-300, 0, 1000}, {300, 0, 1000}, {0, 300, 1000}, {0, -300, 1000}});
  EXPECT_EQ(identify(calibration), std::size(MARKS));
  for (size_t mark = 0; mark < std::size(MARKS); ++mark)
  {
    const std::set<int> ids = idsOfMark(mark);
    ASSERT_EQ(ids.size(), 1u) << "mark " << mark;
    const int id = *ids.begin();
    EXPECT_GE(id, 1000);
    const ObjectPoint& point = calibration.getObjectPoint(id);
    EXPECT_LT((point.position - MARKS[mark]).length(), 1e-3);
    for (Image* image : images)
      EXPECT_EQ(image->getPoint(id).type, ImagePoint::UNCODED);
  }
}

TEST_F(PointIdent, NewIdsKeepClearOfBlockedPointsAndUnobservedObjectPoints)
{
  addImages({{-300, 0, 1000}, {300, 0, 1000}, {0, 300, 1000}, {0, -300, 1000}});
  // Renaming a found point to 1000 in image 1 would be refused; replacing
  // object point 1001 would lose it.
  observe(*images[0], 1000, {-250, 250, 0}, ImagePoint::UNCODED).blocked = true;
  calibration.createObjectPoint({5000, 5000, 0}, false, 1001);
  EXPECT_EQ(identify(calibration), std::size(MARKS));
  EXPECT_EQ(calibration.getObjectPoint(1001).position, (BaVec3d<double>{5000, 5000, 0}));
  for (size_t mark = 0; mark < std::size(MARKS); ++mark)
    EXPECT_GE(*idsOfMark(mark).begin(), 1002);
}

TEST_F(PointIdent, FeatureCamerasIdentifyFeaturePoints)
{
  camera->setFeature(true);
  addImages({{-300, 0, 1000}, {300, 0, 1000}, {0, 300, 1000}, {0, -300, 1000}});
  for (Image* image : images)
    for (auto it = image->getPointBegin(); it != image->getPointEnd(); ++it)
      it->second.type = ImagePoint::ELLIPSE_FEATURE;
  EXPECT_EQ(calibration.pointIdentificationFeature(Calibration::IDENT_FEATURE_CAMERAS, 1.0, 10.0, 0, EllipseParameter(),
                                                   false, false, true, false, 0.0, 0.0, 0.0),
            std::size(MARKS));
  const std::set<int> ids = idsOfMark(0);
  ASSERT_EQ(ids.size(), 1u);
  for (Image* image : images)
    EXPECT_EQ(image->getPoint(*ids.begin()).type, ImagePoint::ELLIPSE_FEATURE);
  // The ordinary modes leave the feature camera's points alone.
  EXPECT_EQ(calibration.pointIdentificationFeature(Calibration::IDENT_NO_FEATURE_CAMERAS, 1.0, 10.0, 0,
                                                   EllipseParameter(), true, false, true, false, 0.0, 0.0, 0.0),
            0u);
}

TEST_F(PointIdent, WeakTriplesBecomeFeaturePoints)
{
  // Projection centres on one line: every third ray lies in the plane of the
  // first two.
  addImages({{-300, 0, 1000}, {0, 0, 1000}, {300, 0, 1000}});
  EXPECT_EQ(identify(calibration, true, false), 0u);
  EXPECT_GT(identify(calibration, true, true), 0u);
  const std::set<int> ids = idsOfMark(1);
  ASSERT_EQ(ids.size(), 1u);
  ASSERT_GE(*ids.begin(), 0);
  EXPECT_EQ(images[0]->getPoint(*ids.begin()).type, ImagePoint::ELLIPSE_FEATURE);
}

TEST_F(PointIdent, PairSearchTakesOnlyUniquePartners)
{
  addImages({{-300, 0, 1000}, {300, 0, 1000}});
  EXPECT_EQ(calibration.pointIdentification2(1.0, 3), std::size(MARKS));
  EXPECT_EQ(calibration.numberOfObjectPoints(), std::size(MARKS));
  for (size_t mark = 0; mark < std::size(MARKS); ++mark)
    EXPECT_GE(*idsOfMark(mark).begin(), 1000);
}

TEST(PointIdentBlock, FindsUncodedMarksWithoutFalsePairs)
{
  Kyb::Cal::TestSupport::BlockOptions options;
  options.images = 8;
  options.points = 30;
  options.uncodedPoints = 80;
  options.seed = 5;
  Kyb::Cal::TestSupport::SyntheticBlock block(options);
  const std::vector<UncodedObservation> observations = uncodedObservations(block);
  const unsigned int coded = block.calibration().numberOfObjectPoints();
  block.calibration().pointIdentification(1.0, 100.0, 0, EllipseParameter(), false, false, true, false, 0.0, 0.0, 0.0);
  const IdentificationScore score = scoreIdentification(block, observations);
  EXPECT_GT(score.identifiable, 200u);
  EXPECT_EQ(score.falsePairs, 0u);
  EXPECT_EQ(score.splitMarks, 0u);
  EXPECT_EQ(score.codedChanged, 0u);
  EXPECT_GE(score.markRate(), 0.99);
  // Observations once taken by a wrong triple stay unidentified in this run.
  EXPECT_GE(score.rate(), 0.97);
  EXPECT_GE(block.calibration().numberOfObjectPoints(), coded);

  // Every new object point projects onto each of its observations.
  for (const auto& [id, point] : block.calibration().getObjectPointContainer())
  {
    if (id < 1000)
      continue;
    for (const Image* image : point.getImages())
    {
      BaVec2d<double> pixel;
      ASSERT_TRUE(image->computeImagePoint(point.position, pixel));
      EXPECT_LT((pixel - image->getPoint(id).position).length(), 1.0) << "point " << id;
    }
  }
}

TEST_F(Acceptance, AbortEndsTheSearchButTheRunFinishes)
{
  work->prepare(false, false, false);
  Kyb::Progress::setAbortFlag(true);
  EXPECT_THROW(work->identifyImages(), PointIdentification::UserAbort);
  Kyb::Progress::setAbortFlag(true);
  // The run clears the flag first and identifies everything.
  EXPECT_EQ(identify(calibration), std::size(MARKS));
  Kyb::Progress::setAbortFlag(false);
}

// Brute force on a small block: every triple of unidentified observations in
// three images whose rays meet within the tolerance joins its observations
// into one group. The identification must give each group one id and never
// give one id to observations of two groups.
TEST(PointIdentBlock, AgreesWithBruteForceTriples)
{
  Kyb::Cal::TestSupport::BlockOptions options;
  options.images = 5;
  options.points = 12;
  options.uncodedPoints = 15;
  options.seed = 3;
  Kyb::Cal::TestSupport::SyntheticBlock block(options);
  Calibration& calibration = block.calibration();

  struct Observation
  {
    const Image* image;
    BaVec2d<double> pixel;
    Kyb::Cal::Intersection ray;
  };
  std::vector<Observation> observations;
  for (auto it = calibration.getImageBegin(false); it != calibration.getImageEnd(); ++it)
    for (const auto& [id, point] : it->getPointContainer())
      if (point.type == ImagePoint::UNCODED_UNIDENTIFIED)
        observations.push_back({*it, point.position, Kyb::Cal::intersectionOf(**it, point)});
  std::vector<size_t> group(observations.size());
  for (size_t i = 0; i < group.size(); ++i)
    group[i] = i;
  const auto root = [&](size_t i) {
    while (group[i] != i)
      i = group[i];
    return i;
  };
  for (size_t a = 0; a < observations.size(); ++a)
    for (size_t b = a + 1; b < observations.size(); ++b)
      for (size_t c = b + 1; c < observations.size(); ++c)
      {
        if (observations[a].image == observations[b].image || observations[a].image == observations[c].image ||
            observations[b].image == observations[c].image)
          continue;
        BaVec3d<double> point;
        double error = 0.0;
        if (Kyb::Cal::Intersection::compute({observations[a].ray, observations[b].ray, observations[c].ray}, point,
                                            error) &&
            error <= 1.0)
        {
          group[root(b)] = root(a);
          group[root(c)] = root(a);
        }
      }
  std::map<size_t, unsigned int> groupSize;
  for (size_t i = 0; i < observations.size(); ++i)
    ++groupSize[root(i)];

  calibration.pointIdentification(1.0, 100.0, 0, EllipseParameter(), false, false, true, false, 0.0, 0.0, 0.0);
  std::map<int, std::set<size_t>> groupsOfId;
  std::map<size_t, std::set<int>> idsOfGroup;
  for (size_t i = 0; i < observations.size(); ++i)
    for (const auto& [id, point] : observations[i].image->getPointContainer())
      if (point.position == observations[i].pixel)
      {
        idsOfGroup[root(i)].insert(id);
        if (id >= 0)
          groupsOfId[id].insert(root(i));
      }
  for (const auto& [id, groups] : groupsOfId)
    EXPECT_EQ(groups.size(), 1u) << "id " << id << " joins brute-force groups";
  unsigned int groupsOfThree = 0;
  for (const auto& [g, size] : groupSize)
  {
    if (size < 3)
      continue;
    ++groupsOfThree;
    EXPECT_EQ(idsOfGroup[g].size(), 1u) << "group of " << size << " observations";
    EXPECT_GE(*idsOfGroup[g].begin(), 1000);
  }
  EXPECT_GE(groupsOfThree, 10u);
}

} // namespace
