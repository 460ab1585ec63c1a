#pragma once

// The identification's calls into the object point computation and the
// point types of the calibration. They are made through templates that look
// for the calibration's members when they are instantiated, so the
// identification builds while those members are still being added; a member
// that is not there is left out.

#include "KybCalibration.h"

#include <map>
#include <type_traits>

namespace Kyb::Cal::IdentLinks
{
template<class Member>
struct FirstArgument;
template<class R, class C, class A>
struct FirstArgument<R (C::*)(A) const>
{
  using type = std::remove_cvref_t<A>;
};

template<class C>
void computeObjectPoints(C& calibration, double thicknessCoded, double thicknessUncoded, double thicknessFeature)
{
  if constexpr (requires { calibration.computeObjectPoints(true, false, 0.0, 0.0, 0.0); })
    calibration.computeObjectPoints(true, false, thicknessCoded, thicknessUncoded, thicknessFeature);
}

template<class C>
void computeFeatureObjectPoints(C& calibration, unsigned int minFeatureImages, double thicknessUncoded,
                                double thicknessFeature)
{
  if constexpr (requires { calibration.computeFeatureObjectPoints(0u, true, 0.0, 0.0); })
    calibration.computeFeatureObjectPoints(minFeatureImages, true, thicknessUncoded, thicknessFeature);
}

template<class C>
void checkPointType(C& calibration, int id)
{
  if constexpr (requires { calibration.checkPointType(id, false); })
    calibration.checkPointType(id, false);
}

// The image point type that the observations of each object point call for;
// uncoded for every point while the calibration cannot tell.
template<class C>
std::map<int, int> imagePointTypes(const C& calibration)
{
  std::map<int, int> result;
  if constexpr (requires { &C::computeObjPointTypes; })
  {
    typename FirstArgument<decltype(&C::computeObjPointTypes)>::type types;
    calibration.computeObjPointTypes(types);
    for (const auto& [id, type] : types)
      result.emplace_hint(result.end(), id, static_cast<int>(type.type));
  }
  return result;
}
} // namespace Kyb::Cal::IdentLinks
