#pragma once

#include "BaPoint3d.h"
#include "math_global.h"

#include <vector>

namespace Kyb
{
// Finds which points of two sets are the same physical points, from the
// geometry of the sets alone (their distances are invariant under the unknown
// rigid motion between them).
class KYBMATH_EXPORT Identification
{
public:
  // Matches actual to nominal points. On success matchedActual[i] is an actual
  // point and matchedNominal[i] the coordinates of its nominal point, exactly
  // as given, carrying the actual point's id. Returns the mean distance of the
  // matched pairs after the best rigid motion, or a negative value when fewer
  // than max(3, minPoints) points match within the tolerance.
  static double subset(const std::vector<BaPoint3d<double>>& actual, const std::vector<BaPoint3d<double>>& nominal,
                       std::vector<BaPoint3d<double>>* matchedActual, std::vector<BaPoint3d<double>>* matchedNominal,
                       unsigned int minPoints, double tolerance);
  // The same, but the matched nominal points keep their own ids.
  static double subsetNoId(const std::vector<BaPoint3d<double>>& actual, const std::vector<BaPoint3d<double>>& nominal,
                           std::vector<BaPoint3d<double>>* matchedActual,
                           std::vector<BaPoint3d<double>>* matchedNominal, unsigned int minPoints, double tolerance);
};

} // namespace Kyb
