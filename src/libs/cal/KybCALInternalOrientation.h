#pragma once

#include "KybCALBase.h"

#include "BaVec2d.h"

namespace Kyb
{
namespace Cal
{
// Internal orientation: the ten parameters in their stored order.
class KYBCALIBRATION_EXPORT InternalOrientation
{
public:
  static constexpr unsigned int FILE_SIZE = 80;

  InternalOrientation() = default;

  BaVec2d<double> getHP() const { return {x0, y0}; }
  void save(IO::OutStream* stream) const;
  void load(IO::InStream* stream);

  bool operator==(const InternalOrientation&) const = default;

  double c = 0.0;
  double x0 = 0.0;
  double y0 = 0.0;
  double a1 = 0.0;
  double a2 = 0.0;
  double a3 = 0.0;
  double b1 = 0.0;
  double b2 = 0.0;
  double e1 = 0.0;
  double e2 = 0.0;
};
} // namespace Cal
} // namespace Kyb
