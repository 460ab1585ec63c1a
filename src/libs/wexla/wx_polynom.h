#pragma once
// Polynomial curves and surface patches whose coefficients are the fit's
// unknowns, in the power basis and in the orthonormal shifted Legendre basis
// Q_i(x) = sqrt(2i + 1) P_i(2x - 1). Coefficient (k along u, j along v) of
// coordinate c sits at c * n_u * n_v + j * n_u + k.

#include "wx_element.h"

namespace D3D
{

WEXLA_EXPORT extern objekt_t polynom_obj;
WEXLA_EXPORT extern objekt_t polynom1_obj;
WEXLA_EXPORT extern objekt_t ortho_poly_obj;
WEXLA_EXPORT extern objekt_t ortho_poly1_obj;

WEXLA_EXPORT void polynom_fkt(const double* p, double* const* table, double* u, double* const* dFdu, double* F,
                              uint8_t level, uint32_t nu, uint32_t nv);
WEXLA_EXPORT void polynom1_fkt(const double* p, double* const* table, double* u, double* const* dFdu, double* F,
                               uint8_t level, uint32_t nu, uint32_t nv);
WEXLA_EXPORT void ortho_poly_fkt(const double* p, double* const* table, double* u, double* const* dFdu, double* F,
                                 uint8_t level, uint32_t nu, uint32_t nv);
WEXLA_EXPORT void ortho_poly1_fkt(const double* p, double* const* table, double* u, double* const* dFdu, double* F,
                                  uint8_t level, uint32_t nu, uint32_t nv);

// Start of a power-basis patch: the best plane as identity map, its pose
// moved into the coefficients, foot points mapped onto the unit square.
WEXLA_EXPORT void polynom0(FElement* e);
WEXLA_EXPORT void ortho_poly0(FElement* e);

// Moves the pose of a grid element into its coefficients; the pose becomes
// the identity.
WEXLA_EXPORT void lage_in_koeffizienten(FElement* e);

} // namespace D3D
