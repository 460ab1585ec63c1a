#include "wx_rotation.h"

#include <algorithm>
#include <cmath>

namespace D3D
{

namespace
{

struct Rotation
{
  double m[3][3];

  explicit Rotation(const double angles[3])
  {
    const double sf = std::sin(angles[0]), cf = std::cos(angles[0]);
    const double st = std::sin(angles[1]), ct = std::cos(angles[1]);
    const double sp = std::sin(angles[2]), cp = std::cos(angles[2]);
    m[0][0] = cp * ct;
    m[0][1] = ct * sp;
    m[0][2] = -st;
    m[1][0] = cp * st * sf - cf * sp;
    m[1][1] = cp * cf + st * sf * sp;
    m[1][2] = sf * ct;
    m[2][0] = cp * st * cf + sf * sp;
    m[2][1] = sp * st * cf - cp * sf;
    m[2][2] = cf * ct;
  }
};

} // namespace

void richtv_z(double dir[3], const double angles[3])
{
  const double st = std::sin(angles[1]), ct = std::cos(angles[1]);
  dir[0] = -st;
  dir[1] = std::sin(angles[0]) * ct;
  dir[2] = std::cos(angles[0]) * ct;
}

void rotatv_z(double dir[3], double angles[3])
{
  const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  for (int i = 0; i < 3; ++i)
    dir[i] /= len;
  angles[2] = 0.0;
  angles[1] = std::asin(-dir[0]);
  angles[0] = std::atan2(dir[1], dir[2]);
}

void vec_lok_glob(double v[3], const double angles[3])
{
  const Rotation r(angles);
  const double x = v[0], y = v[1], z = v[2];
  for (int i = 0; i < 3; ++i)
    v[i] = r.m[i][0] * x + r.m[i][1] * y + r.m[i][2] * z;
}

void vec_glob_lok(double v[3], const double angles[3])
{
  const Rotation r(angles);
  const double x = v[0], y = v[1], z = v[2];
  for (int i = 0; i < 3; ++i)
    v[i] = r.m[0][i] * x + r.m[1][i] * y + r.m[2][i] * z;
}

void mat_lok_glob(double* const m[3], const double angles[3])
{
  const Rotation r(angles);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m[i][j] = r.m[i][j];
}

void mat_glob_lok(double* const m[3], const double angles[3])
{
  const Rotation r(angles);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m[i][j] = r.m[j][i];
}

double acos_lim(double x)
{
  return std::acos(std::clamp(x, -1.0, 1.0));
}

double asin_lim(double x)
{
  return std::asin(std::clamp(x, -1.0, 1.0));
}

} // namespace D3D
