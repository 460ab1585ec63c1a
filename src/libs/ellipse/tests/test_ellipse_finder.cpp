#include "../ellipse_finder.h"
#include "target_generator.h"

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"
#include "kyb_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace Kyb
{
namespace
{
using ImageTest::Scene;

// Forces the number of workers for one test.
class WorkerCount
{
public:
  explicit WorkerCount(int count) { OS::setNumberOfCPUs(count); }
  ~WorkerCount() { OS::setNumberOfCPUs(0); }
};

Scene randomScene(std::uint32_t seed, bool whiteOnBlack, double codedShare, unsigned int count = 40)
{
  Scene scene;
  scene.width = 320;
  scene.height = 260;
  scene.whiteOnBlack = whiteOnBlack;
  scene.blurSigma = 0.6;
  scene.noiseSigma = 2.0;
  scene.gradient = 0.05;
  scene.seed = seed;
  ImageTest::RandomMarks spec;
  spec.count = count;
  spec.codedShare = codedShare;
  scene.marks = ImageTest::randomMarks(scene, spec);
  return scene;
}

void searchDarkMarks(EllipseFinder* finder, bool refine = false)
{
  EllipseParameter parameter;
  parameter.setWhiteOnBlack(false);
  finder->setParameter(refine, parameter);
}

std::vector<Ellipse> findMarks(const Image& image, bool whiteOnBlack, bool refine, double* contrast = nullptr)
{
  EllipseFinder finder;
  EllipseParameter parameter;
  parameter.setWhiteOnBlack(whiteOnBlack);
  finder.setParameter(refine, parameter);
  std::vector<Ellipse> marks;
  finder.findInImage(&image, &marks, contrast);
  return marks;
}

void expectAllFound(const Scene& scene, const std::vector<Ellipse>& marks)
{
  const ImageTest::MatchResult match = ImageTest::matchMarks(scene.marks, marks);
  EXPECT_EQ(match.matched, scene.marks.size());
  EXPECT_EQ(match.falseMarks, 0u);
  EXPECT_EQ(match.codedRead, match.codedTotal);
  EXPECT_EQ(match.wrongCodes, 0u);
  EXPECT_LE(match.centreRms, 0.02);
}

TEST(EllipseFinder, FindsEveryMarkOfARandomSceneWithSubPixelCentres)
{
  for (bool whiteOnBlack : {false, true})
  {
    SCOPED_TRACE(testing::Message() << "white on black " << whiteOnBlack);
    const Scene scene = randomScene(3, whiteOnBlack, 0.3);
    ASSERT_GE(scene.marks.size(), 35u);
    const auto image = ImageTest::renderImage8(scene);
    double contrast = 0.0;
    expectAllFound(scene, findMarks(*image, whiteOnBlack, false, &contrast));
    // 180 grey levels between mark and background, a bit less at the edge.
    EXPECT_GT(contrast, 50.0);
    EXPECT_LT(contrast, 72.0);
  }
}

TEST(EllipseFinder, SearchesSixteenBitImagesAlike)
{
  const Scene scene = randomScene(5, false, 0.3);
  const auto image = ImageTest::renderImage16(scene, 12);
  expectAllFound(scene, findMarks(*image, false, false));
}

TEST(EllipseFinder, SearchesThirtyTwoBitImagesBeyondTheSignedRange)
{
  const Scene scene = randomScene(5, false, 0.3);
  const auto image8 = ImageTest::renderImage8(scene);
  // 255 becomes 0xFFFFFFFF: most grey values do not fit a signed 32-bit integer.
  Image32 image(scene.width, scene.height);
  for (std::uint32_t y = 0; y < scene.height; ++y)
    for (std::uint32_t x = 0; x < scene.width; ++x)
      image.setPixel(x, y, image8->getPixel(x, y) * 0x01010101u);
  expectAllFound(scene, findMarks(image, false, false));
}

TEST(EllipseFinder, ColourImagesAreNoSearchImages)
{
  ImageColor image(50, 50);
  EllipseFinder finder;
  Ellipse mark;
  EXPECT_DEATH(finder.findCenterOfEllipse(&image, {25.0, 25.0}, &mark), "Internal program error: Bildtyp ung");
}

TEST(EllipseFinder, RefinedSearchOfSimilarMarks)
{
  Scene scene = randomScene(7, false, 0.0);
  ImageTest::RandomMarks spec;
  spec.count = 30;
  spec.minRadius = 5.0;
  spec.maxRadius = 7.0;
  spec.minAxisRatio = 0.8;
  scene.marks = ImageTest::randomMarks(scene, spec);
  const auto image = ImageTest::renderImage8(scene);
  expectAllFound(scene, findMarks(*image, false, true));
}

TEST(EllipseFinder, MarksAlreadyInTheListAreKept)
{
  const Scene scene = randomScene(9, false, 0.0);
  const auto image = ImageTest::renderImage8(scene);
  EllipseFinder finder;
  searchDarkMarks(&finder);
  std::vector<Ellipse> marks;
  finder.findInImage(image.get(), &marks, nullptr);
  const std::size_t first = marks.size();
  finder.findInImage(image.get(), &marks, nullptr);
  EXPECT_EQ(marks.size(), first) << "known marks are blanked before the second search";
}

TEST(EllipseFinder, ResultsDoNotDependOnTheNumberOfWorkers)
{
  const Scene scene = randomScene(11, false, 0.3, 60);
  const auto image = ImageTest::renderImage8(scene);
  std::vector<std::vector<Ellipse>> results;
  for (int workers : {1, 7})
  {
    WorkerCount count(workers);
    for (bool refine : {false, true})
      results.push_back(findMarks(*image, false, refine));
  }
  for (std::size_t k = 0; k < 2; ++k)
  {
    const std::vector<Ellipse>& a = results[k];
    const std::vector<Ellipse>& b = results[k + 2];
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
      EXPECT_EQ(a[i].getCenter(), b[i].getCenter());
      EXPECT_EQ(a[i].getBigRadius(), b[i].getBigRadius());
      EXPECT_EQ(a[i].getQuality(), b[i].getQuality());
    }
  }
}

// Records what the finder reports, in the worker's thread.
class RecordingCallback : public EllipseFinder::Callback
{
public:
  void ellipsesComputed(const Image* image, std::vector<Ellipse>* ellipses, double* contrast) override
  {
    std::lock_guard lock(mutex);
    calls.push_back({image, ellipses, contrast});
  }

  struct Call
  {
    const Image* image;
    std::vector<Ellipse>* ellipses;
    double* contrast;
  };
  std::mutex mutex;
  std::vector<Call> calls;
};

TEST(EllipseFinder, CallbackReceivesTheJobsOutputs)
{
  const Scene scene = randomScene(13, false, 0.0);
  const auto image = ImageTest::renderImage8(scene);
  EllipseFinder finder;
  searchDarkMarks(&finder);
  RecordingCallback callback;
  finder.setCallback(&callback);
  std::vector<Ellipse> first, second;
  double contrast = 0.0;
  finder.findInImage(image.get(), &first, &contrast);
  finder.findInImage(image.get(), &second, nullptr);
  finder.wait();
  ASSERT_EQ(callback.calls.size(), 2u);
  for (const auto& call : callback.calls)
  {
    EXPECT_EQ(call.image, image.get());
    EXPECT_TRUE(call.ellipses == &first || call.ellipses == &second);
    EXPECT_EQ(call.contrast, call.ellipses == &first ? &contrast : nullptr);
  }
  EXPECT_EQ(first.size(), scene.marks.size());
  EXPECT_EQ(second.size(), scene.marks.size());
  finder.abortWork();
}

TEST(EllipseFinder, OnlyOneCallback)
{
  EllipseFinder::Callback callback;
  EXPECT_DEATH(
      {
        EllipseFinder finder;
        finder.setCallback(&callback);
        finder.setCallback(&callback);
      },
      "Internal program error: Es kann nur einen Callback geben");
}

TEST(EllipseFinder, AbortWhileJobsRunAndWaitOnAnIdleFinder)
{
  EllipseFinder idle;
  idle.abortWork();
  idle.wait();

  const Scene scene = randomScene(15, false, 0.3, 60);
  const auto image = ImageTest::renderImage8(scene);
  EllipseFinder finder;
  searchDarkMarks(&finder);
  RecordingCallback callback;
  finder.setCallback(&callback);
  std::vector<std::vector<Ellipse>> lists(8);
  for (auto& list : lists)
    finder.findInImage(image.get(), &list, nullptr);
  finder.abortWork();
  EXPECT_LE(callback.calls.size(), lists.size());
  // A new scheduler serves the next job.
  std::vector<Ellipse> again;
  finder.findInImage(image.get(), &again, nullptr);
  finder.wait();
  EXPECT_FALSE(again.empty());
}

TEST(EllipseFinder, FindInImageAndAbortFromTwoThreads)
{
  const Scene scene = randomScene(17, false, 0.0, 10);
  const auto image = ImageTest::renderImage8(scene);
  EllipseFinder finder;
  RecordingCallback callback;
  finder.setCallback(&callback);
  std::vector<std::vector<Ellipse>> lists(40);
  std::atomic<bool> done{false};
  std::thread aborter([&] {
    while (!done)
      finder.abortWork();
  });
  for (auto& list : lists)
    finder.findInImage(image.get(), &list, nullptr);
  done = true;
  aborter.join();
  finder.abortWork();
  EXPECT_LE(callback.calls.size(), lists.size());
}

TEST(EllipseFinder, FindsOneMarkFromAStartPoint)
{
  Scene scene;
  scene.width = scene.height = 120;
  scene.blurSigma = 0.6;
  scene.marks = {{60.4, 59.7, 6.0, 5.0, 0.3, 21}};
  const auto image = ImageTest::renderImage8(scene);
  EllipseFinder finder;
  for (bool refine : {false, true})
  {
    searchDarkMarks(&finder, refine);
    Ellipse mark;
    ASSERT_TRUE(finder.findCenterOfEllipse(image.get(), {61.0, 59.0}, &mark));
    EXPECT_NEAR(mark.getCenter().x, 60.4, 0.02);
    EXPECT_NEAR(mark.getCenter().y, 59.7, 0.02);
    EXPECT_EQ(mark.getEllipseId(), 21);
  }
  Ellipse untouched(BaPoint2d<double>(1.0, 2.0, 5), 3.0, 2.0, 0.0);
  EXPECT_FALSE(finder.findCenterOfEllipse(image.get(), {15.0, 15.0}, &untouched));
  EXPECT_EQ(untouched.getCenter(), BaPoint2d<double>(1.0, 2.0, 5));
}

TEST(EllipseFinder, RescanWithdrawsCodesThatOccurTwice)
{
  Scene scene;
  scene.width = 240;
  scene.height = 120;
  scene.blurSigma = 0.6;
  scene.marks = {{60.0, 60.0, 6.0, 6.0, 0.0, 5}, {180.0, 60.0, 6.0, 6.0, 0.0, 7}};
  const auto image = ImageTest::renderImage8(scene);
  EllipseFinder finder;
  searchDarkMarks(&finder);
  const auto at = [](double x, int id) { return Ellipse(BaPoint2d<double>(x, 60.0, id), 6.0, 6.0, 0.0); };

  std::vector<Ellipse> empty;
  EXPECT_EQ(finder.rescanBarcodes(image.get(), &empty), 0u);
  std::vector<Ellipse> marks{at(60.0, -1), at(60.0, 3), at(180.0, -1)};
  EXPECT_EQ(finder.rescanBarcodes(image.get(), &marks), 1u);
  EXPECT_EQ(marks[0].getEllipseId(), -1);
  EXPECT_EQ(marks[1].getEllipseId(), -1);
  EXPECT_EQ(marks[2].getEllipseId(), 7);
  marks = {at(60.0, -1), at(60.0, -1), at(60.0, -1)};
  EXPECT_EQ(finder.rescanBarcodes(image.get(), &marks), 0u);
  EllipseParameter strict;
  strict.setWhiteOnBlack(false);
  strict.setMinRadiusBarcode(6.5);
  finder.setParameter(false, strict);
  marks = {at(180.0, 7)};
  EXPECT_EQ(finder.rescanBarcodes(image.get(), &marks), 0u);
  EXPECT_EQ(marks[0].getEllipseId(), -1);
}

} // namespace
} // namespace Kyb
