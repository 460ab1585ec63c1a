#pragma once
// Small numerical kernels shared by the iteration, the start-value routines
// and the simulation. Matrices are arrays of row pointers unless stated.

#include "wexla_global.h"

#include <cstdint>
#include <functional>

namespace D3D
{

// out = A x for A with m rows of n values.
WEXLA_EXPORT void matvek(const double* const* a, const double* x, double* out, uint32_t m, uint32_t n);
// Gram matrix of the m rows of X (n values each): upper or lower triangle.
WEXLA_EXPORT void gram_oben(const double* const* x, double* const* g, uint32_t m, uint32_t n);
WEXLA_EXPORT void gram_unten(const double* const* x, double* const* g, uint32_t m, uint32_t n);

// Linear least squares min |A^T x - b| through the normal equations with
// iterative refinement. a holds u rows of m observation coefficients (one row
// per unknown) followed by the observations b as row u. Returns 1 converged,
// 0 singular, -1 not converged after 5 rounds (x approximate), -2 no unknowns.
WEXLA_EXPORT int ausgleich(const double* const* a, double* x, uint32_t m, uint32_t u);

// Cyclic Jacobi eigen decomposition of the symmetric n x n matrix a (its upper
// triangle is destroyed); eigenvectors go to the columns of v.
WEXLA_EXPORT void jacobi_eigen(double* const* a, uint32_t n, double* d, double* const* v, uint32_t& rotationen);
// Sorts descending and moves v's columns along, keeping the frame's orientation.
WEXLA_EXPORT void eigen_sortieren(double* d, double* const* v, uint32_t n);

// M^T of the angles by rows, and the five factors of the angle derivatives:
// sin theta, cos theta sin psi, cos psi cos theta, cos psi, sin psi.
WEXLA_EXPORT void drehung_ableitbar(double* const rows[3], double faktoren[5], const double angles[3]);
// Derivative rows of a local point F by phi, theta and psi, written at
// rows[a][offset .. offset + 2].
WEXLA_EXPORT void winkelableitung(double* const rows[3], const double faktoren[5], const double F[3], uint32_t offset);

// Orthonormal frame of a tangent pair by Givens QR of the columns (su, sv),
// or (sv, su) with tauschen set: t1 along the first column, t2 completing the
// tangent plane, n = su x sv normalised (the Givens normal when that product
// vanishes); the second column is r12 t1 + r22 t2, the first r11 t1.
struct Tangentenrahmen
{
  double t1[3], t2[3], n[3];
  double r11, r12, r22;
};
WEXLA_EXPORT void tangentenrahmen(const double su[3], const double sv[3], Tangentenrahmen& out, bool tauschen);

// Angles (phi, theta, psi) whose rotation M equals the rows; 0 for a
// reflection (the angles are then incomplete).
WEXLA_EXPORT int winkel_aus_matrix(const double* const rows[3], double angles[3]);

// LU factorisation with partial pivoting of the n x n matrix stored by rows
// with leading dimension ld; pivot[k] is the row swapped with k, pivot[n-1]
// the sign of the permutation. An exactly zero pivot sets singulaer.
WEXLA_EXPORT void lu_zerlegung(double* a, int* pivot, uint32_t n, uint32_t ld, bool& singulaer);
WEXLA_EXPORT void lu_loesen(const double* a, double* b, const int* pivot, uint32_t n, uint32_t ld);

// f(x, out) writes the n components of F at x.
using VektorFunktion = std::function<void(const double* x, double* out)>;
// jac(x, j) writes the Jacobian by rows with the caller's leading dimension.
using JacobiFunktion = std::function<void(const double* x, double* jac)>;

// Forward-difference Jacobian into jac (n x n by rows, leading dimension ld).
WEXLA_EXPORT void jacobi_numerisch(double* x, const double* f0, double* jac, const VektorFunktion& f, uint32_t ld,
                                   uint32_t n);
// Damped Newton solve of F(x) = 0. A singular Jacobian leaves x unchanged and
// sets iterationen to maxIterationen.
WEXLA_EXPORT void newton_gedaempft(double* x, double* jac, const VektorFunktion& f, const JacobiFunktion& jacobiFkt,
                                   uint32_t n, uint32_t maxIterationen, uint32_t ld, uint32_t& iterationen,
                                   double maxSchritt, double toleranz);

// n = su x sv normalised (rechts set) or sv x su; unnormalised when zero.
WEXLA_EXPORT void normale_aus_tangenten(const double su[3], const double sv[3], double n[3], bool rechts);
// x^2, y^2, z^2, xy, xz, yz, x, y, z, 1.
WEXLA_EXPORT void quadrik_monome(const double p[3], double out[10]);

} // namespace D3D
