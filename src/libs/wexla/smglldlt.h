#pragma once
// Dense symmetric solvers A = L D L^T without pivoting, for the normal
// equations of the engine. Matrices are arrays of row pointers. Upper storage
// keeps L^T above the diagonal, lower storage L below it; the diagonal holds D.
// The factorisations return 1, or 0 on an exactly zero pivot.

#include "wexla_global.h"

#include <cstdint>

namespace D3D
{

WEXLA_EXPORT int ldlt_oben(double* const* a, uint32_t n);
WEXLA_EXPORT int ldlt_oben_duenn(double* const* a, uint32_t n);
WEXLA_EXPORT int ldlt_unten(double* const* a, uint32_t n);
WEXLA_EXPORT int ldlt_unten_duenn(double* const* a, uint32_t n);

// Unit-triangular substitutions (b is overwritten by the solution).
WEXLA_EXPORT void vorw_unten(const double* const* l, double* b, uint32_t n);
WEXLA_EXPORT void vorw_oben(const double* const* lt, double* b, uint32_t n);
WEXLA_EXPORT void rueckw_oben(const double* const* lt, double* b, uint32_t n);
WEXLA_EXPORT void rueckw_unten(const double* const* l, double* b, uint32_t n);

// Factorise (when faktorisieren is set) and solve A x = b in place; with the
// flag cleared an earlier factorisation of A is reused.
WEXLA_EXPORT int ldlt_loes(double* const* a, double* b, uint32_t n, int faktorisieren);
WEXLA_EXPORT int ldlt_loes_duenn(double* const* a, double* b, uint32_t n, int faktorisieren);
WEXLA_EXPORT int ldlt_loes_unten(double* const* a, double* b, uint32_t n, int faktorisieren);

// b := b - A x for A symmetric in lower storage; returns max |b_i|.
WEXLA_EXPORT double sym_residuum(const double* const* a, const double* x, double* b, uint32_t n);
// Q[k][i] = P[i][k] for k >= i (P == Q completes a symmetric matrix from its upper half).
WEXLA_EXPORT void dreieck_spiegeln(const double* const* p, double* const* q, uint32_t n);
WEXLA_EXPORT void mat_transp(const double* const* p, double* const* q, uint32_t n);
WEXLA_EXPORT void mat_transp_rechteck(const double* const* p, double* const* q, uint32_t m, uint32_t n);
// out = P^T q for P with r rows and c columns.
WEXLA_EXPORT void mat_t_vek(const double* const* p, const double* q, double* out, uint32_t c, uint32_t r);

} // namespace D3D
