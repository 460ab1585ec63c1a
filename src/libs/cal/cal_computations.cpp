// Members whose computations belong to the orientation, intersection and
// bundle-adjustment code. Until that code is part of the library each one
// fails openly instead of pretending to have done its work.
#include "KybCalibration.h"

#include "kyb_error.h"

namespace Kyb::Cal
{
namespace
{
constexpr char NOT_AVAILABLE[] = "orientation and bundle adjustment are not available";
} // namespace

// Loading calls this after the last block; the types it would recompute are
// kept as read until the point-type rules are part of the library.
void Calibration::checkPointTypes(bool) {}

} // namespace Kyb::Cal
