#include "KybCALImage.h"
#include "KybCalibration.h"
#include "cal_synthetic_block.h"
#include "math_transformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Cal::Calibration;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::ObjectPoint;
using Kyb::Cal::TestSupport::BlockOptions;
using Kyb::Cal::TestSupport::ImageTruth;
using Kyb::Cal::TestSupport::SyntheticBlock;
using V2 = BaVec2d<double>;
using V3 = BaVec3d<double>;

namespace
{
constexpr double DEG = std::numbers::pi / 180.0;
const V3 UP{0.0, 0.0, 1.0};
const V3 TILTED = [] {
  V3 normal(0.35, -0.2, 0.9);
  normal.normalize();
  return normal;
}();

V3 toDouble(const BaVec3d<float>& v)
{
  return {v.x, v.y, v.z};
}

BlockOptions smallBlock()
{
  BlockOptions options;
  options.points = 40;
  options.images = 12;
  options.noise = 0.0;
  return options;
}

// Sets the code angle of every observation of the point so that the code
// points along `direction` in the mark's plane.
void setCodeAngles(SyntheticBlock& block, int id, const V3& direction)
{
  const V3& position = block.truth().points.at(id);
  for (const ImageTruth& truth : block.truth().images)
  {
    Image& image = block.image(truth.key);
    ImagePoint* point = image.getPointP(id);
    if (!point)
      continue;
    V2 along;
    ASSERT_TRUE(image.getCamera()->computeImagePointUnchecked(
        Kyb::Transformation(image.getPrjCenter(), image.getAngles(), 1.0), position + direction * 0.5, along));
    const V2 d = along - point->position;
    // Into the ellipse's frame: rotate by -angle, then undo the axis ratio.
    const double c = std::cos(point->angle), s = std::sin(point->angle);
    const V2 local(d.x * c + d.y * s, -d.x * s + d.y * c);
    double beta = std::atan2(local.y * point->bigRadius / point->smallRadius, local.x);
    if (beta < 0.0)
      beta += 2.0 * std::numbers::pi;
    point->bcAngle = float(beta);
  }
}
} // namespace

TEST(CompNormals, MarksOfASyntheticBlockFaceUp)
{
  SyntheticBlock block(smallBlock());
  Calibration& calibration = block.calibration();
  calibration.computeNormals();
  unsigned int tested = 0;
  for (const auto& [id, point] : calibration.getObjectPointContainer())
  {
    if (point.getImages().size() < 3)
      continue;
    EXPECT_LT(toDouble(point.normal).angle(UP), 1.0 * DEG) << id;
    // Big radius times distance over c: exact on the axis, up to 1 / cos of
    // the off-axis angle beside it.
    EXPECT_GT(point.getRadius(), 3.95) << id;
    EXPECT_LT(point.getRadius(), 4.0 / std::cos(30.0 * DEG)) << id;
    ++tested;
  }
  EXPECT_GT(tested, 20u);
}

TEST(CompNormals, AdjustedUncodedMarksGetACodeDirectionAcrossTheirNormal)
{
  // Tilted marks: the mark frame of an upright normal would stand in the
  // gimbal position of the angles, where the adjustment cannot settle.
  BlockOptions options = smallBlock();
  options.markNormal = TILTED;
  SyntheticBlock block(options);
  Calibration& calibration = block.calibration();
  calibration.computeNormals();
  unsigned int tested = 0;
  for (const auto& [id, point] : calibration.getObjectPointContainer())
  {
    if (point.getImages().size() < 3)
      continue;
    const V3 normal = toDouble(point.normal);
    EXPECT_LT(normal.angle(TILTED), 1.0 * DEG) << id;
    V3 code;
    ASSERT_TRUE(point.getBCOrientation(&code)) << id;
    V3 expected = normal.cross(UP);
    expected.normalize();
    EXPECT_LT(code.angle(expected), 1.0 * DEG) << id;
    ++tested;
  }
  EXPECT_GT(tested, 10u);
}

TEST(CompNormals, CodeAnglesGiveTheCodeDirection)
{
  BlockOptions options = smallBlock();
  options.markNormal = TILTED;
  SyntheticBlock block(options);
  V3 direction = TILTED.cross(V3(std::cos(0.7), std::sin(0.7), 0.0));
  direction.normalize();
  int id = 0;
  for (const auto& [candidate, point] : block.calibration().getObjectPointContainer())
    if (point.getImages().size() >= 4)
    {
      id = candidate;
      break;
    }
  ASSERT_NE(id, 0);
  setCodeAngles(block, id, direction);
  block.calibration().computeNormal(id);
  const ObjectPoint& point = block.calibration().getObjectPoint(id);
  EXPECT_LT(toDouble(point.normal).angle(TILTED), 1.0 * DEG);
  V3 code;
  ASSERT_TRUE(point.getBCOrientation(&code));
  EXPECT_LT(code.angle(direction), 1.0 * DEG);
}

TEST(CompNormals, SingleObservationPointsToItsCamera)
{
  Calibration calibration(QStringLiteral("normals.cal"));
  auto* camera = new Kyb::Cal::Camera(&calibration);
  auto* image = new Image(camera, V3(100.0, 0.0, 100.0), V3(), false);
  image->setOriented(true);
  image->createPoint(5, ImagePoint(ImagePoint::CODED, V2(10.0, 10.0), V2(1.0, 1.0), false, false, 4.0f, 3.0f, 0.0f));
  ObjectPoint& point = calibration.createObjectPoint(V3(0.0, 0.0, 0.0), false, 5);
  point.setRadius(7.0);
  point.setBCOrientation(V3(1.0, 0.0, 0.0));
  calibration.computeNormals();
  EXPECT_NEAR(point.normal.x, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(point.normal.z, std::sqrt(0.5), 1e-6);
  EXPECT_EQ(point.getRadius(), 7.0);
  V3 code;
  ASSERT_TRUE(point.getBCOrientation(&code));
  EXPECT_EQ(code, V3(1.0, 0.0, 0.0));
}

TEST(CompNormals, WithoutUsableEllipsesTheNormalPointsToTheCameras)
{
  SyntheticBlock block(smallBlock());
  Calibration& calibration = block.calibration();
  const int id = calibration.getObjectPointContainer().begin()->first;
  V3 expected(0.0, 0.0, 0.0);
  for (const ImageTruth& truth : block.truth().images)
    if (ImagePoint* point = block.image(truth.key).getPointP(id))
    {
      point->smallRadius = 0.005f;
      V3 towards = truth.prjCenter - block.truth().points.at(id);
      towards.normalize();
      expected += towards;
    }
  expected.normalize();
  calibration.computeNormal(id);
  const ObjectPoint& point = calibration.getObjectPoint(id);
  EXPECT_LT(toDouble(point.normal).angle(expected), 1e-6);
  V3 code;
  EXPECT_FALSE(point.getBCOrientation(&code));
}

TEST(CompNormals, RareAndAdapterPointsAreLeftOutOfTheComputation)
{
  SyntheticBlock block(smallBlock());
  Calibration& calibration = block.calibration();
  auto it = calibration.getObjectPointBegin();
  ObjectPoint& rare = it->second;
  const int rareId = it->first;
  ObjectPoint& adapter = (++it)->second;
  const int adapterId = it->first;
  rare.excluded = true;
  adapter.extraObservation = true;
  for (ObjectPoint* point : {&rare, &adapter})
    point->normal = BaVec3d<float>(1.0f, 0.0f, 0.0f);
  calibration.computeNormals();
  EXPECT_EQ(rare.normal, BaVec3d<float>(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(adapter.normal, BaVec3d<float>(1.0f, 0.0f, 0.0f));
  calibration.computeNormal(rareId);
  calibration.computeNormal(adapterId);
  EXPECT_EQ(rare.normal, BaVec3d<float>(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(adapter.normal, BaVec3d<float>(0.0f, 0.0f, 0.0f));
  calibration.computeNormal(123456); // no such point: nothing happens
}

TEST(CompNormals, MarksSeenHeadOnFallBackToTheRelaxedMean)
{
  // Ellipses nearly circular everywhere: every record is ambiguous, the
  // strict mean has nothing to work with, the relaxed one still gives a normal.
  SyntheticBlock block(smallBlock());
  Calibration& calibration = block.calibration();
  const int id = calibration.getObjectPointContainer().begin()->first;
  for (const ImageTruth& truth : block.truth().images)
    if (ImagePoint* point = block.image(truth.key).getPointP(id))
      point->smallRadius = point->bigRadius * 0.99f;
  calibration.computeNormal(id);
  const ObjectPoint& point = calibration.getObjectPoint(id);
  EXPECT_NEAR(toDouble(point.normal).length(), 1.0, 1e-6);
  EXPECT_GT(point.getRadius(), 3.0);
}
