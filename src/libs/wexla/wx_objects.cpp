#include "wx_objects.h"

#include "wx_random.h"
#include "wx_rotation.h"
#include "wx_start.h"

#include <cmath>
#include <numbers>

namespace D3D
{

namespace
{

constexpr double kPi = std::numbers::pi;
constexpr double kUnbounded = 1000000.0;
constexpr double kApexGap = 1.490116119384766e-08;

void set(double* v, double x, double y, double z)
{
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

} // namespace

objekt_t gerade_obj = {gerade_fkt, gerade0, 0, 1, 3, 3, {-kUnbounded, kUnbounded, 0, 0}, 0, 0, 0};
objekt_t kreis_obj = {kreis_fkt, kreis0, 1, 1, 7, 3, {-kPi, kPi, 0, 0}, 0, 1, 0};
objekt_t ebene_obj = {ebene_fkt, ebene0, 0, 2, 4, 3, {-kUnbounded, kUnbounded, -kUnbounded, kUnbounded}, 0, 0, 0};
objekt_t zylinder_obj = {zylinder_fkt, zylinder0, 1, 2, 3, 3, {-kPi, kPi, -kUnbounded, kUnbounded}, 0, 1, 0};
objekt_t zylinderx_obj = {zylinder_fkt, zylinder0, 1, 2, 6, 6, {-kPi, kPi, -kUnbounded, kUnbounded}, 0, 1, 0};
objekt_t kugel_obj = {kugel_fkt, kugel0, 1, 2, 7, 0, {-kPi, kPi, -kPi / 2, kPi / 2}, 0, 1, 0};
objekt_t kegel_obj = {kegel_fkt, kegel0, 1, 2, 7, 3, {-kPi, kPi, kApexGap, kUnbounded}, 0, 1, 0};
objekt_t konus_obj = {konus_fkt, konus0, 2, 2, 3, 3, {-kPi, kPi, -kUnbounded, kUnbounded}, 0, 1, 0};

void richtv_x(double dir[3], const double angles[3])
{
  set(dir, 1, 0, 0);
  vec_lok_glob(dir, angles);
}

void richtv_y(double dir[3], const double angles[3])
{
  set(dir, 0, 1, 0);
  vec_lok_glob(dir, angles);
}

void gerade_fkt(const double*, double* const*, double* u, double* const* dFdu, double* F, uint8_t level)
{
  set(F, 0, 0, u[0]);
  if (!level)
    return;
  set(dFdu[0], 0, 0, 1);
  double g[2];
  zufallsnormale(g, u[0]);
  set(dFdu[1], g[0], g[1], 0);
}

void kreis_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F, uint8_t level)
{
  const double r = p[0], c = std::cos(u[0]), s = std::sin(u[0]);
  set(F, r * c, r * s, 0);
  if (!level)
    return;
  set(dFdp[0], c, s, 0);
  set(dFdu[0], -r * s, r * c, 0);
  double g[2];
  zufallsnormale(g, u[0]);
  set(dFdu[1], g[0] * c, g[0] * s, g[1]);
}

void ebene_fkt(const double*, double* const*, double* u, double* const* dFdu, double* F, uint8_t level)
{
  set(F, u[0], u[1], 0);
  if (!level)
    return;
  set(dFdu[0], 1, 0, 0);
  set(dFdu[1], 0, 1, 0);
}

void zylinder_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F, uint8_t level)
{
  const double r = p[0], c = std::cos(u[0]), s = std::sin(u[0]);
  set(F, r * c, r * s, u[1]);
  if (!level)
    return;
  set(dFdp[0], c, s, 0);
  set(dFdu[0], -r * s, r * c, 0);
  set(dFdu[1], 0, 0, 1);
}

void kugel_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F, uint8_t level)
{
  if (u[1] > kPi / 2 || u[1] < -kPi / 2)
  {
    u[1] = (u[1] > 0 ? kPi : -kPi) - u[1];
    u[0] = u[0] + kPi > kPi ? u[0] + kPi - 2 * kPi : u[0] + kPi;
  }
  const double r = p[0];
  const double cl = std::cos(u[0]), sl = std::sin(u[0]);
  const double cb = std::cos(u[1]), sb = std::sin(u[1]);
  set(F, r * cb * cl, r * cb * sl, r * sb);
  if (!level)
    return;
  set(dFdp[0], cb * cl, cb * sl, sb);
  set(dFdu[0], -r * cb * sl, r * cb * cl, 0);
  set(dFdu[1], -r * sb * cl, -r * sb * sl, r * cb);
}

void kegel_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F, uint8_t level)
{
  const double ca = std::cos(p[0]), sa = std::sin(p[0]);
  const double ct = std::cos(u[0]), st = std::sin(u[0]), s = u[1];
  set(F, s * sa * ct, s * sa * st, s * ca);
  if (!level)
    return;
  set(dFdp[0], s * ca * ct, s * ca * st, -s * sa);
  set(dFdu[0], -s * sa * st, s * sa * ct, 0);
  set(dFdu[1], sa * ct, sa * st, ca);
}

void konus_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F, uint8_t level)
{
  const double ca = std::cos(p[0]), sa = std::sin(p[0]);
  const double ct = std::cos(u[0]), st = std::sin(u[0]), s = u[1];
  const double rho = p[1] + s * sa;
  set(F, rho * ct, rho * st, s * ca);
  if (!level)
    return;
  set(dFdp[0], s * ca * ct, s * ca * st, -s * sa);
  set(dFdp[1], ct, st, 0);
  set(dFdu[0], -rho * st, rho * ct, 0);
  set(dFdu[1], sa * ct, sa * st, ca);
}

} // namespace D3D
