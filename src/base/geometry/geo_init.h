#pragma once

#include "geometry_global.h"

namespace Kyb::Geometry
{
// Start-up entry point: installs the "KybGeometry" translations.
KYBGEOMETRY_EXPORT void InitLibrary();

} // namespace Kyb::Geometry
