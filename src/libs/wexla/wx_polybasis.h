#pragma once
// Rewriting of polynomial coefficient grids: basis conversion between power
// and orthonormal basis, re-parameterisation and change of coefficient counts.
// The basis matrices are upper triangular; only that triangle is computed.

#include "wexla_global.h"

#include <cstdint>

namespace D3D
{

class FElement;

// L: column m holds the power coefficients of Q_m.
WEXLA_EXPORT void mat_ortho_mono(double* const* m, uint32_t n);
// L^-1: entry [k][m] is the coefficient of Q_k in u^m.
WEXLA_EXPORT void mat_mono_ortho(double* const* m, uint32_t n);
// Entry [i][j] = coefficient of u^i in (a + b u)^j.
WEXLA_EXPORT void mat_subst(double* const* m, uint32_t n, double a, double b);
// C = A B for upper triangular A and B.
WEXLA_EXPORT void mat_mult_dreieck(const double* const* a, const double* const* b, double* const* c, uint32_t n);
// Coefficients C[j][i] of every coordinate: P along u, then Q along v.
WEXLA_EXPORT void koefftra(FElement* e, const double* const* p, const double* const* q);

WEXLA_EXPORT void normgaus(FElement* e); // power -> orthonormal basis
WEXLA_EXPORT void gausnorm(FElement* e); // orthonormal -> power basis
// Maps the parameter range [ua, ub] x [va, vb] onto [Ua, Ub] x [Va, Vb]
// keeping the shape; the foot points follow.
WEXLA_EXPORT void polber(FElement* e, double ua, double ub, double va, double vb, double Ua, double Ub, double Va,
                         double Vb);
// New coefficient counts; shrinking a power patch in both directions keeps
// its orthonormal truncation.
WEXLA_EXPORT void polgrd(FElement* e, uint32_t nu, uint32_t nv);

} // namespace D3D
