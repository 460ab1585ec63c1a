#pragma once
// Fatal reports of the surface name one source file (internal to the library).

#include "kyb_error.h"

namespace Kyb::NurbsNS
{
[[noreturn]] inline void surfFatal(const char* function, unsigned int line, const char* message)
{
  progError(function, "nurbs_surf_manage", line, message);
}

inline bool inDomain(double u, double v)
{
  return u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0;
}

} // namespace Kyb::NurbsNS
