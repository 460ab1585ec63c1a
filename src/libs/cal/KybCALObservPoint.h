#pragma once

#include "KybCALBase.h"

#include "BaVec3d.h"

#include <cstdint>
#include <vector>

namespace Kyb
{
namespace Cal
{
// Observation point.
class KYBCALIBRATION_EXPORT ObservPoint
{
public:
  enum Type_t : std::uint8_t
  {
    X = 1,
    Y = 2,
    Z = 4
  };

  ObservPoint() = default;
  ObservPoint(unsigned int type, const BaVec3d<double>& coordinates, const BaVec3d<double>& weights, bool blocked);
  ObservPoint(const ObservPoint&) = default;
  ObservPoint& operator=(const ObservPoint&) = default;

  bool isX() const { return (type & X) != 0; }
  bool isY() const { return (type & Y) != 0; }
  bool isZ() const { return (type & Z) != 0; }
  void setObservation(Type_t direction, double value, double weight);

  static void getAllElementTokens(std::vector<TokenInfo>* tokens);

  bool blocked = false;
  bool selected = false;
  std::uint8_t type = 0;
  BaVec3d<double> coordinates;
  BaVec3d<double> weights;
  BaVec3d<double> deviation;
};
} // namespace Cal
} // namespace Kyb
