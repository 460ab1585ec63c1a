#include "KybCALImage.h"
#include "KybCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using V3 = Kyb::BaVec3d<double>;

namespace
{
void setUp(Camera& camera, double c, unsigned int size)
{
  Kyb::Cal::InternalOrientation io;
  io.c = c;
  camera.setOrientation(io);
  camera.setImageSize(size, size);
}

struct Volume
{
  double width, height, minDepth, maxDepth;
};

// Two cameras `base` apart on the x axis, turned about y so that their
// viewing directions meet at `convergence`.
Volume volume(double base, double convergence, double c, unsigned int size)
{
  Camera a(nullptr), b(nullptr);
  setUp(a, c, size);
  setUp(b, c, size);
  Volume v{};
  Calibration::computeSensorVolume(a, V3(-base / 2, 0, 0), V3(0, convergence / 2, 0), b, V3(base / 2, 0, 0),
                                   V3(0, -convergence / 2, 0), &v.width, &v.height, &v.minDepth, &v.maxDepth);
  return v;
}

// Depth range before the cube-root reduction.
std::pair<double, double> fullDepth(double d, double c, double h, double l)
{
  const double g = h / (2.0 * c) * std::tan(0.7504915783575616);
  const double f = d * g, front = f / (1.0 - g), back = f / (1.0 + g);
  return {front * l / (front + back), back * l / (front + back)};
}
} // namespace

TEST(CalVolume, StereoPairAt30Degrees)
{
  const double alpha = M_PI / 6.0;
  const Volume v = volume(300.0, alpha, 2000.0, 1024);
  const double d = 300.0 / (2.0 * std::sin(alpha / 2.0));
  EXPECT_NEAR(d, 579.56, 0.005);
  EXPECT_NEAR(v.height, 1024.0 * d / 2000.0, 1e-9);
  EXPECT_NEAR(v.height, 296.73, 0.005);
  const double t = 1024.0 / 4000.0;
  EXPECT_NEAR(v.width, 2.0 * d * t / (std::cos(alpha / 2.0) + t * std::sin(alpha / 2.0)), 1e-9);
  const auto [m, o] = fullDepth(d, 2000.0, 1024.0, v.height);
  EXPECT_NEAR(v.minDepth, -m, 1e-9);
  EXPECT_NEAR(v.maxDepth, o, 1e-9);
}

TEST(CalVolume, SmallHeightShrinksTheDepthRange)
{
  const double alpha = M_PI / 6.0;
  const double d = 300.0 / (2.0 * std::sin(alpha / 2.0));
  // c chosen so that the height comes out as 100.
  const double c = 1024.0 * d / 100.0;
  const Volume v = volume(300.0, alpha, c, 1024);
  ASSERT_NEAR(v.height, 100.0, 1e-9);
  const auto [m, o] = fullDepth(d, c, 1024.0, 100.0);
  EXPECT_NEAR(v.minDepth, -m * 0.7937005259840998, 1e-9);
  EXPECT_NEAR(v.maxDepth, o * 0.7937005259840998, 1e-9);
}

TEST(CalVolume, CalibrationWithoutTwoCamerasLeavesFiguresUnset)
{
  const Calibration calibration(QStringLiteral("x.cal"));
  double w = 0, h = 0, near = 0, far = 0;
  Calibration::computeSensorVolume(&calibration, &w, &h, &near, &far);
  EXPECT_EQ(w, std::numeric_limits<double>::max());
  EXPECT_EQ(far, std::numeric_limits<double>::max());
}

TEST(CalVolume, RoundToMultiplesOfFive)
{
  for (auto [x, rounded] : {std::pair{12.5, 15.0},
                            {12.4, 10.0},
                            {-12.5, -15.0},
                            {0.0, 0.0},
                            {2.5, 5.0},
                            {2.4, 0.0},
                            {-2.5, -5.0},
                            {-2.4, 0.0}})
    EXPECT_EQ(Calibration::roundSensorVolume(x), rounded) << x;
}

TEST(CalVolume, AverageErrorOfAnEmptyCalibrationIsZero)
{
  const Calibration calibration(QStringLiteral("x.cal"));
  EXPECT_EQ(calibration.computeAverageError(), 0.0);
}

namespace
{
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using V2 = Kyb::BaVec2d<double>;

Camera* addCamera(Calibration& cal)
{
  auto* camera = new Camera(nullptr);
  cal.addCamera(camera);
  return camera;
}
} // namespace

TEST(CalAverageError, CountsOutliersAndSkipsBlockedUnidentifiedAndFeaturePoints)
{
  Calibration cal(QStringLiteral("a.cal"));
  Camera* camera = addCamera(cal);
  auto* image = new Image(camera, V3(0, 0, 0), V3(0, 0, 0), false);
  ImagePoint outlier(ImagePoint::CODED, V2(1, 1), V2(1, 1), false, true, 0, 0, 0);
  outlier.deviation = V2(3, 4);
  image->createPoint(1, outlier);
  image->createPoint(2, ImagePoint(ImagePoint::CODED, V2(1, 1), V2(1, 1), false, false, 0, 0, 0));
  ImagePoint blocked(ImagePoint::CODED, V2(1, 1), V2(1, 1), true, false, 0, 0, 0);
  blocked.deviation = V2(30, 40);
  image->createPoint(3, blocked);
  ImagePoint unidentified(ImagePoint::UNCODED_UNIDENTIFIED, V2(1, 1), V2(1, 1), false, false, 0, 0, 0);
  unidentified.deviation = V2(30, 40);
  image->createPoint(-1, unidentified);
  Camera* feature = addCamera(cal);
  feature->setFeature(true);
  auto* featureImage = new Image(feature, V3(0, 0, 0), V3(0, 0, 0), false);
  featureImage->createPoint(1, blocked);
  featureImage->getPoint(1).blocked = false;
  EXPECT_DOUBLE_EQ(cal.computeAverageError(), 2.5);
}
