#pragma once
// Orientation of fitted objects as three angles (phi about x, theta about y,
// psi about z) and the object-to-global rotation M built from them:
// global = M * local + pos. The columns of M are the local axes.

#include "wexla_global.h"

namespace D3D
{

// Local z axis of the angles in global coordinates (column 2 of M).
WEXLA_EXPORT void richtv_z(double dir[3], const double angles[3]);
// Normalises dir in place and writes angles with psi = 0 whose local z axis is dir.
WEXLA_EXPORT void rotatv_z(double dir[3], double angles[3]);

WEXLA_EXPORT void vec_lok_glob(double v[3], const double angles[3]);        // v := M v
WEXLA_EXPORT void vec_glob_lok(double v[3], const double angles[3]);        // v := M^T v
WEXLA_EXPORT void mat_lok_glob(double* const m[3], const double angles[3]); // m := M
WEXLA_EXPORT void mat_glob_lok(double* const m[3], const double angles[3]); // m := M^T

// Inverse trigonometry with the argument clamped to [-1, 1]: rounding may
// push a cosine just past the bound.
WEXLA_EXPORT double acos_lim(double x);
WEXLA_EXPORT double asin_lim(double x);

} // namespace D3D
