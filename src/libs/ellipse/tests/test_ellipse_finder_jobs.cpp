#include "../ellipse_finder_jobs.h"
#include "target_generator.h"

#include "image8.h"

#include <gtest/gtest.h>

namespace Kyb::EllipseFinderNS
{
namespace
{
Ellipse mark(double x, double y, double big, double small, int id, double quality = 0.05, double angle = 0.0)
{
  Ellipse e(BaPoint2d<double>(x, y, id), big, small, angle);
  e.setQuality(quality);
  return e;
}

std::vector<int> idsOf(const std::vector<Ellipse>& marks)
{
  std::vector<int> ids;
  for (const Ellipse& e : marks)
    ids.push_back(e.getEllipseId());
  return ids;
}

// A job on an empty 400 x 400 image over the given marks.
class JobTest : public testing::Test
{
protected:
  Job makeJob(Ellipse::Barcode_t family = Ellipse::BARCODE_10)
  {
    EllipseParameter parameter;
    parameter.setBarcodeType(family);
    return Job(&m_image, false, 20, parameter, &marks, nullptr, nullptr);
  }

  Image8 m_image{400, 400};
  std::vector<Ellipse> marks;
};

TEST(EllipseJob, PieceRangesCoverTheCandidatesOnce)
{
  const std::pair<std::size_t, std::size_t> expected[16] = {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 3}, {3, 3},
                                                            {3, 4}, {4, 5}, {5, 5}, {5, 6}, {6, 6}, {6, 7},
                                                            {7, 8}, {8, 8}, {8, 9}, {9, 10}};
  for (unsigned int piece = 0; piece < 16; ++piece)
  {
    std::size_t start, end;
    Job::pieceRange(10, 16, piece, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), expected[piece]) << piece;
  }
}

TEST_F(JobTest, CheckEllipsesDropsNewMarksFoundTwice)
{
  // Pairs 2.9 and 3.0 pixels apart, one across a multiple of 3 in both axes, and an old mark.
  marks = {mark(50, 50, 5, 5, -1),       mark(100, 100, 5, 5, -1), mark(102.9, 100, 5, 5, -1),
           mark(200, 100, 5, 5, -1),     mark(203, 100, 5, 5, -1), mark(299.9, 299.9, 5, 5, -1),
           mark(301.5, 302.1, 5, 5, -1), mark(51, 50, 5, 5, -1)};
  Job job = makeJob();
  job.setMarksBeforeMerge(1);
  job.checkEllipses();
  ASSERT_EQ(marks.size(), 6u);
  EXPECT_EQ(marks[1].getCenter().x, 100.0);
  EXPECT_EQ(marks[2].getCenter().x, 200.0);
  EXPECT_EQ(marks[3].getCenter().x, 203.0);
  EXPECT_EQ(marks[4].getCenter().x, 299.9);
  EXPECT_EQ(marks[5].getCenter().x, 51.0) << "new marks are compared with new marks only";
}

TEST_F(JobTest, CheckEllipsesWithdrawsCodesClaimedTwice)
{
  // One old mark with 17, then new marks 17, 5, 17 and 429 (outside family 0's codes).
  marks = {mark(10, 10, 3, 3, 17),   mark(100, 100, 3, 3, 17),  mark(150, 100, 3, 3, 5),
           mark(200, 100, 3, 3, 17), mark(250, 100, 3, 3, 429), mark(300, 100, 3, 3, 429)};
  Job job = makeJob();
  job.setMarksBeforeMerge(1);
  job.checkEllipses();
  EXPECT_EQ(idsOf(marks), (std::vector<int>{-1, -1, 5, -1, 429, 429}));
}

TEST_F(JobTest, CheckEllipsesKeepsTheCodesOfEachFamilyApart)
{
  marks = {mark(100, 100, 3, 3, 428), mark(200, 100, 3, 3, 428), mark(300, 100, 3, 3, 429), mark(350, 100, 3, 3, 429)};
  Job job = makeJob(Ellipse::BARCODE_15);
  job.checkEllipses();
  EXPECT_EQ(idsOf(marks), (std::vector<int>{-1, -1, 429, 429}));
}

TEST_F(JobTest, RemoveOnBarcodeDropsPiecesOfTheCodeRing)
{
  // Family 1 reaches 4.4 big radii.
  marks = {mark(100, 100, 2, 2, -1), mark(200, 200, 10, 10, 8), mark(240, 200, 2, 2, -1), mark(200, 245, 2, 2, -1),
           mark(50, 50, 2, 2, -2)};
  Job job = makeJob(Ellipse::BARCODE_12);
  job.removeOnBarcode();
  // The mark at 4 R goes; the last mark takes its place; -2 becomes -1 first.
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(idsOf(marks), (std::vector<int>{-1, 8, -1, -1}));
  EXPECT_EQ(marks[2].getCenter().x, 50.0);
  EXPECT_EQ(marks[3].getCenter().y, 245.0);
}

TEST_F(JobTest, FilterPointsOnAnEmptyListLooksAtNothing)
{
  Job job = makeJob(Ellipse::Barcode_t(7));
  job.filterPoints();
  EXPECT_TRUE(marks.empty());
}

TEST_F(JobTest, FilterPointsKeepsMarksWithinTheSpreadOfRadii)
{
  marks = {mark(50, 50, 10, 10, -1), mark(150, 50, 10, 10, -1), mark(250, 50, 10, 10, -1), mark(350, 350, 20, 20, -1)};
  Job job = makeJob();
  job.weights()->assign(4, 1);
  job.filterPoints();
  EXPECT_EQ(marks.size(), 4u);

  marks = {mark(200, 200, 10, 10, -1)};
  job.weights()->assign(1, 1);
  job.filterPoints();
  EXPECT_EQ(marks.size(), 1u);
}

TEST_F(JobTest, FilterPointsRemovesShapeAndSizeOutliers)
{
  for (int k = 0; k < 40; ++k)
    marks.push_back(mark(20 + 45 * (k % 8), 30 + 45 * (k / 8), 5.0 + 0.1 * (k % 3), 5.0, -1));
  marks.push_back(mark(200, 320, 15.0, 5.0, -1));  // elongated
  marks.push_back(mark(100, 320, 15.0, 14.0, -1)); // too big
  Job job = makeJob();
  job.weights()->assign(marks.size(), 1);
  job.filterPoints();
  EXPECT_EQ(marks.size(), 40u);
}

TEST_F(JobTest, FilterPointsResolvesCloseMarksByBadness)
{
  struct Case
  {
    double qualityA, qualityB;
    int weightA, weightB;
    double keptX;
  };
  const Case cases[] = {
      {0.1, 0.2, 1, 1, 100.0},                           // the worse fit goes
      {0.2, 0.1, 1, 1, 102.0},  {0.1, 0.1, 1, 1, 102.0}, // on equal badness the mark reached first in the scan goes
      {0.1, 0.2, 2, 1, 102.0},                           // badness is quality times weight
      {0.3, 0.01, 0, 1, 100.0},                          // a mark of the caller's list (weight 0) wins
  };
  for (const Case& c : cases)
  {
    marks = {mark(100, 100, 5, 5, -1, c.qualityA), mark(102, 100, 5, 5, -1, c.qualityB)};
    Job job = makeJob();
    *job.weights() = {c.weightA, c.weightB};
    job.filterPoints();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].getCenter().x, c.keptX) << c.qualityA << " " << c.qualityB;
  }
}

TEST_F(JobTest, FilterPointsLetsCodedMarksClaimTheirRing)
{
  marks = {mark(200, 200, 5, 5, 3, 0.2), mark(215, 200, 2, 2, -1, 0.001), mark(250, 200, 3, 3, -1, 0.001),
           mark(100, 100, 5, 5, 4, 0.1), mark(110, 100, 5, 5, 6, 0.05),   mark(50, 300, 3, 3, -2)};
  Job job = makeJob();
  job.weights()->assign(marks.size(), 1);
  job.filterPoints();
  // The uncoded mark within 3.67 R of code 3 goes whatever its quality, the
  // worse of the two close coded marks goes, the removed mark is erased.
  EXPECT_EQ(idsOf(marks), (std::vector<int>{3, -1, 6}));
}

TEST_F(JobTest, FilterPointsFindsOverlappingRectangles)
{
  // Centres 9 px apart, radii 5: outside each other's box, but the rectangles overlap.
  marks = {mark(100, 100, 5, 2, -1, 0.1, 0.0), mark(109, 100, 5, 2, -1, 0.2, 0.0), mark(300, 300, 5, 2, -1)};
  Job job = makeJob();
  job.weights()->assign(3, 1);
  job.filterPoints();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].getCenter().x, 100.0);
}

TEST_F(JobTest, FilterPointsKeepsMarksOutsideTheImageInTheGrid)
{
  marks = {mark(-30, 500, 5, 5, -1), mark(200, 200, 5, 5, -1), mark(1000, -3, 5, 5, -1)};
  Job job = makeJob();
  job.weights()->assign(3, 0);
  job.filterPoints();
  EXPECT_EQ(marks.size(), 3u);
}

TEST_F(JobTest, UnsupportedCodeFamiliesAreProgrammingErrors)
{
  marks = {mark(100, 100, 5, 5, -1)};
  EXPECT_DEATH(makeJob(Ellipse::Barcode_t(3)).filterPoints(), "Internal program error: Barcode-Typ nicht unterst");
  EXPECT_DEATH(makeJob(Ellipse::Barcode_t(3)).removeOnBarcode(), "Barcode-Typ nicht unterst");
  EXPECT_DEATH(makeJob(Ellipse::Barcode_t(-1)).checkEllipses(), "Unbekannter Barcode typ");
  Ellipse e = mark(100, 100, 5, 5, -1);
  EXPECT_DEATH(makeJob(Ellipse::Barcode_t(3)).getBarcodeOfEllipse(&e), "Markensatz ist nicht implementiert");
}

TEST(EllipseJobCodes, ReadsTheCodeOfEachFamily)
{
  for (Ellipse::Barcode_t family : {Ellipse::BARCODE_10, Ellipse::BARCODE_12, Ellipse::BARCODE_15})
  {
    ImageTest::Scene scene;
    scene.width = scene.height = 120;
    scene.family = family;
    scene.blurSigma = 0.6;
    scene.marks = {{60.3, 59.6, 6.0, 5.0, 0.4, 42}};
    const auto image = ImageTest::renderImage8(scene);
    EllipseParameter parameter;
    parameter.setWhiteOnBlack(false);
    parameter.setBarcodeType(family);
    const Job job(image.get(), false, 20, parameter, nullptr, nullptr, nullptr);
    Ellipse e(BaPoint2d<double>(60.3, 59.6, -2), 6.0, 5.0, 0.4);
    EXPECT_TRUE(job.getBarcodeOfEllipse(&e)) << family;
    EXPECT_EQ(e.getEllipseId(), 42);
    // Too small for the code ring: -1 without reading.
    parameter.setMinRadiusBarcode(5.1);
    const Job strict(image.get(), false, 20, parameter, nullptr, nullptr, nullptr);
    EXPECT_FALSE(strict.getBarcodeOfEllipse(&e));
    EXPECT_EQ(e.getEllipseId(), -1);
  }
}

} // namespace
} // namespace Kyb::EllipseFinderNS
