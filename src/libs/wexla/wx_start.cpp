#include "wx_start.h"

#include "smglldlt.h"
#include "wx_eigen3.h"
#include "wx_element.h"
#include "wx_kernels.h"
#include "wx_objects.h"
#include "wx_rotation.h"
#include "wx_surf2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

namespace D3D
{

namespace
{

constexpr double kCosineLimit = 0.9999999999999998;
constexpr double kTiny = 1.490116119384766e-08;
constexpr int kMaxApexPasses = 100;

struct Pose
{
  double rot[3] = {0, 0, 0};
  double pos[3] = {0, 0, 0};
};

void centroid(const FElement* e, double c[3])
{
  c[0] = c[1] = c[2] = 0.0;
  for (uint32_t i = 0; i < e->anz_mp; ++i)
    for (int k = 0; k < 3; ++k)
      c[k] += e->mp[i][k];
  if (e->anz_mp > 0)
    for (int k = 0; k < 3; ++k)
      c[k] /= e->anz_mp;
}

// Sums S[a][b] of the centred coordinates over all points.
void centredScatter(const FElement* e, const double c[3], double s[3][3])
{
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      s[a][b] = 0.0;
  for (uint32_t i = 0; i < e->anz_mp; ++i)
  {
    double d[3];
    for (int k = 0; k < 3; ++k)
      d[k] = e->mp[i][k] - c[k];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        s[a][b] += d[a] * d[b];
  }
}

// Eigenvector of the smallest-magnitude eigenvalue.
void smallestEigenvector(const double m[3][3], double v[3])
{
  const double* rows[3] = {m[0], m[1], m[2]};
  double values[3], vec[3][3];
  double* out[3] = {vec[0], vec[1], vec[2]};
  eigen3(rows, values, out);
  std::copy(vec[0], vec[0] + 3, v);
}

void localOf(const double* x, const double pos[3], const double rot[3], double out[3])
{
  for (int k = 0; k < 3; ++k)
    out[k] = x[k] - pos[k];
  vec_glob_lok(out, rot);
}

double clampedCosine(double c)
{
  if (c <= -1.0)
    return -kCosineLimit;
  if (c >= 1.0)
    return kCosineLimit;
  return c;
}

Pose linePose(FElement* e)
{
  Pose p;
  centroid(e, p.pos);
  double s[3][3];
  centredScatter(e, p.pos, s);
  const double trace = s[0][0] + s[1][1] + s[2][2];
  double inertia[3][3];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      inertia[a][b] = a == b ? trace - s[a][a] : -s[a][b];
  double dir[3];
  smallestEigenvector(inertia, dir);
  rotatv_z(dir, p.rot);
  return p;
}

Pose planePose(FElement* e)
{
  Pose p;
  centroid(e, p.pos);
  double s[3][3];
  centredScatter(e, p.pos, s);
  double normal[3];
  smallestEigenvector(s, normal);
  rotatv_z(normal, p.rot);
  return p;
}

void applyPose(FElement* e, const Pose& p)
{
  std::copy(p.rot, p.rot + 3, e->rot);
  std::copy(p.pos, p.pos + 3, e->pos);
}

// Circle fit x^2 + y^2 = 2ax + 2by - c in the local xy plane of the pose;
// moves the pose onto the circle's axis and returns the radius and the RMS
// radial deviation.
struct CircleResult
{
  double radius;
  double rms;
};

CircleResult fitCircleAround(const FElement* e, Pose& p)
{
  double n[3][3] = {}, b[3] = {};
  const uint32_t count = e->anz_mp;
  std::vector<double> xs(count), ys(count);
  for (uint32_t i = 0; i < count; ++i)
  {
    double l[3];
    localOf(e->mp[i], p.pos, p.rot, l);
    const double x = l[0], y = l[1], q = x * x + y * y;
    xs[i] = x;
    ys[i] = y;
    n[0][0] += 4 * x * x;
    n[0][1] += 4 * x * y;
    n[0][2] += -2 * x;
    n[1][1] += 4 * y * y;
    n[1][2] += -2 * y;
    b[0] += 2 * x * q;
    b[1] += 2 * y * q;
    b[2] += -q;
  }
  n[2][2] = count;
  double* rows[3] = {n[0], n[1], n[2]};
  if (!ldlt_loes(rows, b, 3, 1))
    std::fill(b, b + 3, 0.0);
  const double a = b[0], bb = b[1], c = b[2];
  const double radius = std::sqrt(std::max(0.0, a * a + bb * bb - c));
  double shift[3] = {a, bb, 0};
  vec_lok_glob(shift, p.rot);
  for (int k = 0; k < 3; ++k)
    p.pos[k] += shift[k];
  double sum = 0.0;
  for (uint32_t i = 0; i < count; ++i)
  {
    const double dx = xs[i] - a, dy = ys[i] - bb;
    const double dr = std::sqrt(dx * dx + dy * dy) - radius;
    sum += dr * dr;
  }
  return {radius, count ? std::sqrt(sum / count) : 0.0};
}

Pose quadricAxisPose(const FElement* e)
{
  const uint32_t n = e->anz_mp;
  double nine[27];
  uint32_t index = 0;
  for (int k = 0; k < 9; ++k)
  {
    if (index >= n)
      index = 0;
    std::copy(e->mp[index], e->mp[index] + 3, nine + 3 * k);
    ++index;
  }
  Surf2 quadric(nine);
  for (uint32_t i = 9; i < n; ++i)
    quadric.addPoint(e->mp[i]);
  quadric.principalAxes();
  Pose p;
  std::copy(quadric.centre, quadric.centre + 3, p.pos);
  double dir[3];
  richtv_z(dir, quadric.frameAngles);
  rotatv_z(dir, p.rot);
  return p;
}

// Writes foot points (atan2(y, x), z) of all points in the element's pose.
void cylindricalFootPoints(FElement* e, double zScale)
{
  for (uint32_t i = 0; i < e->anz_mp; ++i)
  {
    double l[3];
    localOf(e->mp[i], e->pos, e->rot, l);
    e->fp[2 * i] = std::atan2(l[1], l[0]);
    e->fp[2 * i + 1] = l[2] * zScale;
  }
}

} // namespace

void gerade0(FElement* e)
{
  const Pose p = linePose(e);
  applyPose(e, p);
  double dir[3];
  richtv_z(dir, p.rot);
  for (uint32_t i = 0; i < e->anz_mp; ++i)
  {
    double t = 0.0;
    for (int k = 0; k < 3; ++k)
      t += dir[k] * (e->mp[i][k] - p.pos[k]);
    e->fp[i] = t;
  }
}

void ebene0(FElement* e)
{
  const Pose p = planePose(e);
  applyPose(e, p);
  double ax[3], ay[3];
  richtv_x(ax, p.rot);
  richtv_y(ay, p.rot);
  double uMin = DBL_MAX, uMax = -DBL_MAX, vMin = DBL_MAX, vMax = -DBL_MAX;
  for (uint32_t i = 0; i < e->anz_mp; ++i)
  {
    double u = 0.0, v = 0.0;
    for (int k = 0; k < 3; ++k)
    {
      const double d = e->mp[i][k] - p.pos[k];
      u += ax[k] * d;
      v += ay[k] * d;
    }
    e->fp[2 * i] = u;
    e->fp[2 * i + 1] = v;
    uMin = std::min(uMin, u);
    uMax = std::max(uMax, u);
    vMin = std::min(vMin, v);
    vMax = std::max(vMax, v);
  }
  e->bereich[0][0] = uMin;
  e->bereich[0][1] = uMax;
  e->bereich[1][0] = vMin;
  e->bereich[1][1] = vMax;
}

void kreis0(FElement* e)
{
  const uint32_t n = e->anz_mp;
  FElement plane;
  plane.Ealloc(&ebene_obj, 0u - n, 0, 0); // exactly n points
  for (uint32_t i = 0; i < n; ++i)
    std::copy(e->mp[i], e->mp[i] + 3, plane.mp[i]);
  ebene0(&plane);

  std::vector<double> rows(4 * size_t(n));
  const double* a[4] = {&rows[0], &rows[n], &rows[2 * size_t(n)], &rows[3 * size_t(n)]};
  for (uint32_t i = 0; i < n; ++i)
  {
    const double u = plane.fp[2 * i], v = plane.fp[2 * i + 1];
    rows[i] = 2 * u;
    rows[n + i] = 2 * v;
    rows[2 * size_t(n) + i] = 1.0;
    rows[3 * size_t(n) + i] = u * u + v * v;
  }
  double x[3] = {0, 0, 0};
  if (n > 0 && ausgleich(a, x, n, 3) == -2)
    std::fill(x, x + 3, 0.0);
  double centre[2] = {x[0], x[1]};
  plane.Epkt(centre, nullptr, nullptr, e->pos, 0);
  e->par[0] = std::sqrt(std::max(0.0, x[0] * x[0] + x[1] * x[1] + x[2]));
  std::copy(plane.rot, plane.rot + 3, e->rot);

  for (uint32_t i = 0; i < n; ++i)
  {
    double d[3];
    for (int k = 0; k < 3; ++k)
      d[k] = e->mp[i][k] - e->pos[k];
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len == 0.0)
    {
      e->fp[i] = 0.0;
      continue;
    }
    vec_glob_lok(d, e->rot);
    const double t = std::acos(clampedCosine(d[0] / len));
    e->fp[i] = d[1] > 0.0 ? t : -t;
  }
}

void zylinder0(FElement* e)
{
  Pose candidates[3] = {linePose(e), planePose(e), quadricAxisPose(e)};
  CircleResult fits[3];
  for (int c = 0; c < 3; ++c)
    fits[c] = fitCircleAround(e, candidates[c]);
  int chosen = 2; // later candidates win ties
  if (fits[0].rms < fits[1].rms && fits[0].rms < fits[2].rms)
    chosen = 0;
  else if (fits[1].rms < fits[2].rms)
    chosen = 1;
  applyPose(e, candidates[chosen]);
  e->par[0] = fits[chosen].radius;
  cylindricalFootPoints(e, 1.0);
}

void konus0(FElement* e)
{
  zylinder0(e);
  e->par[1] = e->par[0];
  e->par[0] = 0.0;
}

void kugel0(FElement* e)
{
  const uint32_t n = e->anz_mp;
  std::vector<double> rows(5 * size_t(n));
  const double* a[5];
  for (int r = 0; r < 5; ++r)
    a[r] = &rows[r * size_t(n)];
  for (uint32_t i = 0; i < n; ++i)
  {
    const double* p = e->mp[i];
    for (int k = 0; k < 3; ++k)
      rows[k * size_t(n) + i] = 2 * p[k];
    rows[3 * size_t(n) + i] = 1.0;
    rows[4 * size_t(n) + i] = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
  }
  double x[4] = {0, 0, 0, 0};
  if (n > 0 && ausgleich(a, x, n, 4) == -2)
    std::fill(x, x + 4, 0.0);
  std::copy(x, x + 3, e->pos);
  e->par[0] = std::sqrt(std::max(0.0, x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3]));

  for (uint32_t i = 0; i < n; ++i)
  {
    double l[3];
    localOf(e->mp[i], e->pos, e->rot, l);
    const double q = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
    double* f = e->fp + 2 * i;
    if (q == 0.0)
    {
      f[0] = f[1] = 0.0;
      continue;
    }
    const double rho = std::sqrt(q), sz = l[2] / rho;
    f[1] = asin_lim(sz);
    double cb = std::sqrt(std::max(0.0, 1.0 - sz * sz));
    if (cb == 0.0)
      cb = kTiny;
    const double lambda = acos_lim(clampedCosine(l[0] / (rho * cb)));
    f[0] = l[1] > 0.0 ? lambda : -lambda;
  }
}

void kegel0(FElement* e)
{
  const uint32_t n = e->anz_mp;
  if (n == 0)
    return;
  double apex[3], axis[3] = {0, 0, 1}, alpha = 0.0;
  centroid(e, apex);
  for (int pass = 0; pass < kMaxApexPasses; ++pass)
  {
    double a[3][3] = {}, g[3] = {};
    for (uint32_t i = 0; i < n; ++i)
    {
      double d[3];
      for (int k = 0; k < 3; ++k)
        d[k] = e->mp[i][k] - apex[k];
      const double rho = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (int r = 0; r < 3; ++r)
      {
        for (int c = r; c < 3; ++c)
          a[r][c] += d[r] * d[c];
        g[r] += rho * d[r];
      }
    }
    double* rows[3] = {a[0], a[1], a[2]};
    if (!ldlt_loes(rows, g, 3, 1))
      std::fill(g, g + 3, 0.0);
    const double m = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    if (m == 0.0)
      break; // singular system: keep the last axis
    for (int k = 0; k < 3; ++k)
      axis[k] = g[k] / m;
    alpha = std::atan(std::sqrt(std::max(0.0, m * m - 1.0)));
    double lowest = 1e14;
    for (uint32_t i = 0; i < n; ++i)
    {
      double h = 0.0;
      for (int k = 0; k < 3; ++k)
        h += axis[k] * (e->mp[i][k] - apex[k]);
      lowest = std::min(lowest, h);
    }
    if (lowest >= 0.0)
      break;
    for (int k = 0; k < 3; ++k)
      apex[k] += (lowest - 1e-10) * axis[k];
  }
  rotatv_z(axis, e->rot);
  e->par[0] = alpha;
  std::copy(apex, apex + 3, e->pos);
  cylindricalFootPoints(e, 1.0 / std::cos(alpha));
}

void kegel_mit_grossem_oeffnungswinkel(FElement* e)
{
  ebene0(e);
  e->par[0] = std::numbers::pi / 2;
  for (uint32_t i = 0; i < e->anz_mp; ++i)
  {
    double* f = e->fp + 2 * i;
    const double u = f[0], v = f[1];
    f[0] = std::atan2(v, u);
    f[1] = std::sqrt(u * u + v * v);
  }
}

} // namespace D3D
