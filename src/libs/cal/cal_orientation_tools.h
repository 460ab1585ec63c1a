#pragma once

// Helpers shared by the relative orientation and the camera resection.

#include "KybCALCamera.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Kyb::Cal::OrientationNS
{
// The pseudo-random sequence of the subset searches: a linear congruential
// generator (multiplier 214013, increment 2531011, output bits 16..30) started
// from 0 for each search, so that every search tries the same subsets in the
// same order on every platform and in every thread.
class SubsetRandom
{
public:
  unsigned int next()
  {
    m_state = m_state * 214013u + 2531011u;
    return (m_state >> 16) & 0x7fffu;
  }

private:
  std::uint32_t m_state = 0;
};

// The distortion-free pixel of a measured one; false when the undistortion
// does not converge.
bool idealPixel(const Camera& camera, const BaVec2d<double>& measured, BaVec2d<double>& ideal);

// The ray of an ideal pixel in the camera frame: (X - x0, Y - y0, -c).
BaVec3d<double> cameraRay(const Camera& camera, const BaVec2d<double>& ideal);

// Distortion-free image position of a point, relative to the principal
// point, for an exterior transformation (world-to-camera rotation, centre as
// translation). False for a point in the plane of the centre parallel to the
// image; `inside` tells whether the pixel lies inside the image.
bool idealImagePosition(const Camera& camera, const Transformation& exterior, const BaVec3d<double>& point,
                        BaVec2d<double>& position, bool* inside);

// The same transformation with another translation.
Transformation withTranslation(const Transformation& transformation, const BaVec3d<double>& translation);

// Subset searches of the robust orientations. `trial` receives the indices of
// one subset and returns true to end the search. Windowed: nested index loops,
// level k running over [k, n - size + k], tuples with a repeated index left
// out. Otherwise: each leave-one-out subset, then up to 1000 random subsets
// of `size` distinct indices in the order drawn. The abort flag is cleared
// first and polled before each trial.
enum class SearchEnd
{
  FOUND,
  EXHAUSTED,
  ABORTED
};
KYBCALIBRATION_EXPORT SearchEnd searchSubsets(unsigned int n, unsigned int size, bool windowed,
                                              const std::function<bool(const std::vector<unsigned int>&)>& trial);

template <class T>
std::vector<T> pick(const std::vector<T>& values, const std::vector<unsigned int>& indices)
{
  std::vector<T> subset;
  subset.reserve(indices.size());
  for (unsigned int index : indices)
    subset.push_back(values[index]);
  return subset;
}

} // namespace Kyb::Cal::OrientationNS
