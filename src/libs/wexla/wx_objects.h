#pragma once
// Object-type records of the analytic types and their shape functions. Each
// object lives in its local frame (axis or normal along local z); the element
// places it with global = M(rot) * local + pos.

#include "wx_element.h"

namespace D3D
{

WEXLA_EXPORT extern objekt_t gerade_obj;
WEXLA_EXPORT extern objekt_t kreis_obj;
WEXLA_EXPORT extern objekt_t ebene_obj;
WEXLA_EXPORT extern objekt_t zylinder_obj;
WEXLA_EXPORT extern objekt_t zylinderx_obj;
WEXLA_EXPORT extern objekt_t kugel_obj;
WEXLA_EXPORT extern objekt_t kegel_obj;
WEXLA_EXPORT extern objekt_t konus_obj;

// Local x and y axes of the angles in global coordinates (columns 0 and 1 of M).
WEXLA_EXPORT void richtv_x(double dir[3], const double angles[3]);
WEXLA_EXPORT void richtv_y(double dir[3], const double angles[3]);

WEXLA_EXPORT void gerade_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F,
                             uint8_t level);
WEXLA_EXPORT void kreis_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F,
                            uint8_t level);
WEXLA_EXPORT void ebene_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F,
                            uint8_t level);
WEXLA_EXPORT void zylinder_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F,
                               uint8_t level);
// Brings a latitude beyond +-pi/2 back into range in u itself.
WEXLA_EXPORT void kugel_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F,
                            uint8_t level);
WEXLA_EXPORT void kegel_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F,
                            uint8_t level);
WEXLA_EXPORT void konus_fkt(const double* p, double* const* dFdp, double* u, double* const* dFdu, double* F,
                            uint8_t level);

} // namespace D3D
