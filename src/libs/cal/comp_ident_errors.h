#pragma once

// The point grid of the error identification over the calibration's object
// points.

#include "KybCALObjectPoint.h"
#include "KybPointQuader.h"

#include <utility>

namespace Kyb::Cal::ErrorIdentNS
{
struct PointAccess
{
  static const BaVec3d<double>& position(const std::pair<const int, ObjectPoint>& entry)
  {
    return entry.second.position;
  }
};

using ObjectPointGrid = PointQuader<std::pair<const int, ObjectPoint>, PointAccess>;
} // namespace Kyb::Cal::ErrorIdentNS
