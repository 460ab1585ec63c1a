#include "../wx_element.h"
#include "../wx_objects.h"
#include "../wx_rotation.h"
#include "../wx_start.h"
#include "fit_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace D3D;
using namespace fit_shapes;

namespace
{

void load(FElement& e, const std::vector<Vec>& pts)
{
  ASSERT_EQ(e.MpAnzAendern(static_cast<uint32_t>(pts.size())), 1);
  for (size_t i = 0; i < pts.size(); ++i)
    for (int k = 0; k < 3; ++k)
      e.mp[i][k] = pts[i][k];
}

Vec axisOf(const FElement& e)
{
  Vec d;
  richtv_z(d.data(), e.rot);
  return d;
}

Vec posOf(const FElement& e)
{
  return {e.pos[0], e.pos[1], e.pos[2]};
}

// Distance of p from the line through o with unit direction d.
double lineDistance(const Vec& p, const Vec& o, const Vec& d)
{
  const Vec r = add(p, o, -1.0);
  const Vec c = cross(r, d);
  return std::sqrt(dot(c, c));
}

std::vector<Vec> spherePoints(const Vec& c, double r, int n, Noise noise)
{
  std::vector<Vec> pts;
  for (int i = 0; i < n; ++i)
  {
    const double lam = spread(i, n, -M_PI, M_PI), beta = spread(i * 7 + 3, n, -1.2, 1.2);
    const Vec dir = {std::cos(beta) * std::cos(lam), std::cos(beta) * std::sin(lam), std::sin(beta)};
    pts.push_back(add(c, dir, r + noise()));
  }
  return pts;
}

std::vector<Vec> cylinderPoints(const Vec& o, const Vec& axis, double r, int n, Noise noise)
{
  const Frame f(axis);
  std::vector<Vec> pts;
  for (int i = 0; i < n; ++i)
  {
    const double t = spread(i, n, -M_PI, M_PI), h = spread(i * 5 + 1, n, -5, 5);
    const double rr = r + noise();
    pts.push_back(f.at(o, rr * std::cos(t), rr * std::sin(t), h));
  }
  return pts;
}

// Cone with apex a, axis, half angle alpha; s along the surface line.
std::vector<Vec> conePoints(const Vec& apex, const Vec& axis, double alpha, double sLo, double sHi, int n, Noise noise)
{
  const Frame f(axis);
  std::vector<Vec> pts;
  for (int i = 0; i < n; ++i)
  {
    const double t = spread(i, n, -M_PI, M_PI), s = spread(i * 3 + 2, n, sLo, sHi);
    const double dn = noise(); // along the surface normal
    const double x = s * std::sin(alpha) + dn * std::cos(alpha), z = s * std::cos(alpha) - dn * std::sin(alpha);
    pts.push_back(f.at(apex, x * std::cos(t), x * std::sin(t), z));
  }
  return pts;
}

constexpr double kSigma = 0.01;

// Tolerances for parameters from a few hundred points with noise kSigma.
constexpr double kNoisyTol = 5e-3;

} // namespace

class SphereFit : public ::testing::TestWithParam<double>
{};

TEST_P(SphereFit, RecoversCentreAndRadius)
{
  const double sigma = GetParam();
  const Vec c = {1, -2, 3};
  FElement e(&kugel_obj);
  load(e, spherePoints(c, 10, 400, Noise(sigma)));
  e.Grob();
  const int result = e.Bestfit(1e-12);
  EXPECT_GE(result, 11);
  const double tol = sigma > 0 ? kNoisyTol : 1e-9;
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(e.pos[k], c[k], tol);
  EXPECT_NEAR(e.par[0], 10.0, tol);
  if (sigma > 0)
  {
    EXPECT_NEAR(e.fabw, sigma, 0.2 * sigma);
  }
  else
  {
    EXPECT_LT(e.fabw, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(WxBestfit, SphereFit, ::testing::Values(0.0, kSigma));

TEST(WxBestfit, CylinderFitRecoversAxisAndRadius)
{
  for (double sigma : {0.0, kSigma})
  {
    const Vec o = {0.5, 1, -1}, axis = unit({1, 2, 2});
    for (objekt_t* type : {&zylinder_obj, &zylinderx_obj})
    {
      FElement e(type);
      load(e, cylinderPoints(o, axis, 4.0, 400, Noise(sigma)));
      e.Grob();
      EXPECT_GT(e.Bestfit(1e-12), 0);
      const double tol = sigma > 0 ? kNoisyTol : 1e-8;
      EXPECT_NEAR(std::fabs(dot(axisOf(e), axis)), 1.0, tol * tol);
      EXPECT_NEAR(lineDistance(posOf(e), o, axis), 0.0, tol);
      EXPECT_NEAR(e.par[0], 4.0, tol);
    }
  }
}

// From either start routine: noisy points give the cone within the noise;
// exact points give it exactly and within a small part of the iteration
// budget (a slow or cycling iteration would use up much of it).
TEST(WxBestfit, ConeFitFromEitherStartRecoversApexAndAngle)
{
  const Vec apex = {1, 1, 1}, axis = unit({0, 0.6, 0.8});
  const double alpha = 0.4;
  const struct
  {
    double sigma, angleTol, apexTol, deviationTol;
    int maxIterations;
  } cases[] = {{kSigma, 1e-3, 2e-2, 0.2 * kSigma, 5000}, {0.0, 1e-9, 1e-7, 1e-8, 100}};
  for (const auto& c : cases)
  {
    const auto pts = conePoints(apex, axis, alpha, 2, 10, 400, Noise(c.sigma));
    for (StartFunction start : {&kegel0, &kegel_mit_grossem_oeffnungswinkel})
    {
      FElement e(&kegel_obj);
      e.grob_start = start;
      load(e, pts);
      e.Grob();
      e.max_it = 5000;
      const int iterations = e.Bestfit(1e-12);
      EXPECT_GT(iterations, 0);
      EXPECT_LT(iterations, c.maxIterations);
      EXPECT_NEAR(e.par[0], alpha, c.angleTol);
      EXPECT_GT(dot(axisOf(e), axis), 1 - 1e-5);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(e.pos[k], apex[k], c.apexTol);
      EXPECT_NEAR(e.fabw, c.sigma, c.deviationTol);
    }
  }
}

TEST(WxBestfit, KonusFitMatchesConeAtItsReferenceHeight)
{
  const Vec apex = {0, 0, -10}, axis = unit({0.2, -0.1, 1});
  const double alpha = 0.3;
  FElement e(&konus_obj);
  load(e, conePoints(apex, axis, alpha, 20, 30, 400, Noise(0.0)));
  e.Grob();
  EXPECT_GT(e.Bestfit(1e-12), 0);
  const Vec a = axisOf(e);
  EXPECT_NEAR(std::fabs(dot(a, axis)), 1.0, 1e-12);
  EXPECT_NEAR(lineDistance(posOf(e), apex, axis), 0.0, 1e-7);
  const double h = std::fabs(dot(add(posOf(e), apex, -1.0), axis));
  EXPECT_NEAR(std::fabs(e.par[1]), h * std::tan(alpha), 1e-7);
  EXPECT_NEAR(std::fabs(e.par[0]), alpha, 1e-9);
  EXPECT_LT(e.fabw, 1e-8);
}

TEST(WxBestfit, PlaneAndLineFits)
{
  const Vec n = unit({1, -1, 2}), o = {3, 0, 1};
  const Frame f(n);
  Noise noise(kSigma);
  std::vector<Vec> planePts, linePts;
  for (int i = 0; i < 300; ++i)
  {
    planePts.push_back(f.at(o, spread(i, 300, -4, 4), spread(3 * i + 1, 300, -2, 2), noise()));
    linePts.push_back(f.at(o, noise(), noise(), spread(i, 300, -6, 6)));
  }
  FElement plane(&ebene_obj);
  load(plane, planePts);
  plane.Grob();
  EXPECT_GT(plane.Bestfit(1e-12), 0);
  EXPECT_NEAR(std::fabs(dot(axisOf(plane), n)), 1.0, 1e-5);
  EXPECT_NEAR(dot(add(posOf(plane), o, -1.0), n), 0.0, kNoisyTol);
  EXPECT_NEAR(plane.fabw, kSigma, 0.2 * kSigma);

  FElement line(&gerade_obj);
  load(line, linePts);
  line.Grob();
  EXPECT_GT(line.Bestfit(1e-12), 0);
  EXPECT_NEAR(std::fabs(dot(axisOf(line), n)), 1.0, 1e-5);
  EXPECT_NEAR(lineDistance(posOf(line), o, n), 0.0, kNoisyTol);
  // Two noise components per point: the distance RMS is sigma * sqrt(2).
  EXPECT_NEAR(line.fabw, kSigma * std::sqrt(2.0), 0.2 * kSigma);
}

TEST(WxBestfit, CircleFitInTiltedPlane)
{
  const Vec c = {1, 1, 2}, n = unit({0.3, 0.2, 1});
  const Frame f(n);
  Noise noise(kSigma);
  std::vector<Vec> pts;
  for (int i = 0; i < 200; ++i)
  {
    const double t = spread(i, 200, -M_PI, M_PI);
    pts.push_back(f.at(c, (5 + noise()) * std::cos(t), (5 + noise()) * std::sin(t), noise()));
  }
  FElement e(&kreis_obj);
  load(e, pts);
  e.Grob();
  EXPECT_GT(e.Bestfit(1e-12), 0);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(e.pos[k], c[k], kNoisyTol);
  EXPECT_NEAR(e.par[0], 5.0, kNoisyTol);
  EXPECT_NEAR(std::fabs(dot(axisOf(e), n)), 1.0, 1e-5);
}

TEST(WxBestfit, FixedRadiusStaysAndCentreIsFound)
{
  const Vec c = {0, 0, 0};
  FElement e(&kugel_obj);
  load(e, spherePoints(c, 10, 300, Noise(0.0)));
  e.Grob();
  e.par[0] = 9.0;
  e.par_frei[0] = 0;
  EXPECT_GT(e.Bestfit(1e-12), 0);
  EXPECT_EQ(e.par[0], 9.0);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(e.pos[k], c[k], 0.05);
  EXPECT_NEAR(e.fabw, 1.0, 0.05);
}

TEST(WxBestfit, WithoutUnknownsOnlyDeviationsAreComputed)
{
  // Points alternately 0.1 outside and inside a known sphere.
  FElement e(&kugel_obj);
  const int n = 50;
  std::vector<Vec> pts = spherePoints({0, 0, 0}, 10, n, Noise(0.0));
  for (int i = 0; i < n; ++i)
  {
    const double scale = (10 + (i % 2 ? -0.1 : 0.1)) / 10;
    for (double& x : pts[i])
      x *= scale;
  }
  load(e, pts);
  e.Grob();
  e.par[0] = 10.0;
  std::fill(e.pos, e.pos + 3, 0.0);
  e.par_frei[0] = 0;
  e.pos_frei = e.rot_frei = 0;
  uint8_t* saved = e.fp_frei;
  e.fp_frei = nullptr;
  EXPECT_GT(e.Bestfit(1e-12), 0);
  e.fp_frei = saved;
  for (int i = 0; i < n; ++i)
  {
    EXPECT_NEAR(e.abw[i], i % 2 ? -0.1 : 0.1, 1e-3) << i;
    const Vec normal = {e.normale[i][0], e.normale[i][1], e.normale[i][2]};
    EXPECT_NEAR(dot(normal, unit(pts[i])), 1.0, 1e-3);
  }
  EXPECT_NEAR(e.fabw, std::sqrt(n * 0.01 / (n - 1)), 1e-3);
}

TEST(WxBestfit, IterationLimitAndAbort)
{
  const auto pts = spherePoints({1, 2, 3}, 10, 100, Noise(kSigma));
  FElement limited(&kugel_obj);
  load(limited, pts);
  limited.Grob();
  limited.par[0] += 0.5;
  const double before = limited.Fabw();
  limited.max_it = 1;
  EXPECT_EQ(limited.Bestfit(1e-12), 0);
  EXPECT_LT(limited.fabw, before);

  FElement aborted(&kugel_obj);
  load(aborted, pts);
  aborted.Grob();
  const double radius = aborted.par[0];
  setAbortCallback([] { return true; });
  EXPECT_EQ(aborted.Bestfit(1e-12), 1);
  setAbortCallback(nullptr);
  EXPECT_EQ(aborted.par[0], radius);

  FElement empty(&kugel_obj);
  EXPECT_EQ(empty.Bestfit(1e-12), 0);
  EXPECT_EQ(empty.fabw, -1.0);
}

TEST(WxBestfit, ConeFitsOnThreadsKeepTheirOwnStart)
{
  const Vec apex = {1, 1, 1}, axis = unit({0, 0.6, 0.8});
  const auto pts = conePoints(apex, axis, 0.4, 2, 10, 200, Noise(0.0));
  auto fit = [&](StartFunction start, double out[4]) {
    FElement e(&kegel_obj);
    e.grob_start = start;
    load(e, pts);
    e.Grob();
    out[3] = e.fp[1]; // the start routines differ in their foot points
    e.Bestfit(1e-12);
    std::copy(e.pos, e.pos + 3, out);
  };
  double expected[2][4], got[8][4];
  fit(&kegel0, expected[0]);
  fit(&kegel_mit_grossem_oeffnungswinkel, expected[1]);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back(fit, t % 2 ? &kegel_mit_grossem_oeffnungswinkel : &kegel0, got[t]);
  for (auto& th : threads)
    th.join();
  for (int t = 0; t < 8; ++t)
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(got[t][k], expected[t % 2][k]);
}
