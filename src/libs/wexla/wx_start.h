#pragma once
// Start values of the analytic types from the measuring points alone: pose,
// shape parameters and the foot-point parameters of every point.

#include "wexla_global.h"

namespace D3D
{

class FElement;

WEXLA_EXPORT void gerade0(FElement* e);
WEXLA_EXPORT void ebene0(FElement* e);
WEXLA_EXPORT void kreis0(FElement* e);
WEXLA_EXPORT void zylinder0(FElement* e);
WEXLA_EXPORT void kugel0(FElement* e);
WEXLA_EXPORT void konus0(FElement* e);
// Cone as apex and half opening angle: algebraic axis, apex moved back until
// no point lies behind it.
WEXLA_EXPORT void kegel0(FElement* e);
// Cone whose opening angle is close to a half turn: starts as the flat plane.
WEXLA_EXPORT void kegel_mit_grossem_oeffnungswinkel(FElement* e);

} // namespace D3D
