#pragma once
// Non-iterative eigen decomposition of a symmetric 3x3 matrix, for the
// scatter matrices of the line and plane start values.

#include "wexla_global.h"

namespace D3D
{

// Reads the diagonal and the upper triangle of a. Eigenvalues come out sorted
// by absolute value, smallest first; row k of vectors is the unit eigenvector
// of eigenvalue k, and the rows form a right-handed frame.
WEXLA_EXPORT void eigen3(const double* const a[3], double values[3], double* const vectors[3]);

} // namespace D3D
