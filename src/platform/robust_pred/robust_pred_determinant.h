#pragma once

// The two determinants, written once for every number type the predicates use
// (double, expansions of doubles, exact integers); arguments are coordinate
// differences to the last point.

namespace RobustPred
{

template <class T>
auto orientDeterminant(const T& acx, const T& acy, const T& bcx, const T& bcy)
{
  return acx * bcy - acy * bcx;
}

template <class T>
auto incircleDeterminant(const T& adx, const T& ady, const T& bdx, const T& bdy, const T& cdx, const T& cdy)
{
  const auto aLift = adx * adx + ady * ady;
  const auto bLift = bdx * bdx + bdy * bdy;
  const auto cLift = cdx * cdx + cdy * cdy;
  return aLift * (bdx * cdy - bdy * cdx) + bLift * (cdx * ady - cdy * adx) + cLift * (adx * bdy - ady * bdx);
}

} // namespace RobustPred
