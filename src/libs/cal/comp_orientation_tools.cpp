#include "KybCALCamera.h"
#include "KybCALInternalOrientation.h"
#include "cal_orientation_tools.h"

#include "kyb_progress.h"
#include "math_transformation.h"

#include <cmath>

namespace Kyb::Cal::OrientationNS
{
bool idealPixel(const Camera& camera, const BaVec2d<double>& measured, BaVec2d<double>& ideal)
{
  // A failed undistortion leaves the measured pixel in place; a converged one
  // may lie outside the image and still be a valid ideal pixel.
  ideal = measured;
  return camera.uncorrectedPixel(measured, ideal) || !(ideal == measured);
}

BaVec3d<double> cameraRay(const Camera& camera, const BaVec2d<double>& ideal)
{
  const InternalOrientation& io = camera.getOrientation();
  const BaVec2d<double> image = camera.toImage(ideal);
  return {image.x - io.x0, image.y - io.y0, -io.c};
}

bool idealImagePosition(const Camera& camera, const Transformation& exterior, const BaVec3d<double>& point,
                        BaVec2d<double>& position, bool* inside)
{
  const BaVec3d<double> d = point - exterior.getTranslation();
  const BaVec3d<double> u = exterior.rotateVector(d);
  if (std::abs(u.z) <= 1e-50)
    return false;
  const InternalOrientation& io = camera.getOrientation();
  position = BaVec2d<double>(-io.c * u.x / u.z, -io.c * u.y / u.z);
  if (inside)
  {
    const BaVec2d<double> pixel = camera.toPixel(BaVec2d<double>(position.x + io.x0, position.y + io.y0));
    *inside = pixel.x >= 0.0 && pixel.x < camera.getImageWidth() && pixel.y >= 0.0 && pixel.y < camera.getImageHeight();
  }
  return true;
}

Transformation withTranslation(const Transformation& transformation, const BaVec3d<double>& translation)
{
  double matrix[4][4];
  for (unsigned int row = 0; row < 4; ++row)
    for (unsigned int column = 0; column < 4; ++column)
      matrix[row][column] = transformation.getMatrix(column, row);
  matrix[0][3] = translation.x;
  matrix[1][3] = translation.y;
  matrix[2][3] = translation.z;
  return Transformation(matrix);
}

namespace
{
constexpr unsigned int RANDOM_TRIALS = 1000;

// Runs one trial after the abort test; true when the search ends.
struct TrialRunner
{
  const std::function<bool(const std::vector<unsigned int>&)>& trial;
  SearchEnd end = SearchEnd::EXHAUSTED;

  bool run(const std::vector<unsigned int>& indices)
  {
    if (Progress::getAbortFlag())
      end = SearchEnd::ABORTED;
    else if (trial(indices))
      end = SearchEnd::FOUND;
    return end != SearchEnd::EXHAUSTED;
  }
};

bool windowTuples(TrialRunner& runner, unsigned int n, unsigned int size, std::vector<unsigned int>& tuple)
{
  const unsigned int level = static_cast<unsigned int>(tuple.size());
  if (level == size)
    return runner.run(tuple);
  for (unsigned int index = level; index <= n - size + level; ++index)
  {
    bool repeated = false;
    for (unsigned int earlier : tuple)
      repeated = repeated || earlier == index;
    if (repeated)
      continue;
    tuple.push_back(index);
    const bool ended = windowTuples(runner, n, size, tuple);
    tuple.pop_back();
    if (ended)
      return true;
  }
  return false;
}

bool leaveOneOut(TrialRunner& runner, unsigned int n)
{
  std::vector<unsigned int> subset;
  for (unsigned int left = 0; left < n; ++left)
  {
    subset.clear();
    for (unsigned int index = 0; index < n; ++index)
      if (index != left)
        subset.push_back(index);
    if (runner.run(subset))
      return true;
  }
  return false;
}

bool randomSubsets(TrialRunner& runner, unsigned int n, unsigned int size)
{
  SubsetRandom random;
  std::vector<unsigned int> subset;
  for (unsigned int trial = 0; trial < RANDOM_TRIALS; ++trial)
  {
    subset.clear();
    while (subset.size() < size)
    {
      const unsigned int index = random.next() % n;
      bool drawn = false;
      for (unsigned int earlier : subset)
        drawn = drawn || earlier == index;
      if (!drawn)
        subset.push_back(index);
    }
    if (runner.run(subset))
      return true;
  }
  return false;
}
} // namespace

SearchEnd searchSubsets(unsigned int n, unsigned int size, bool windowed,
                        const std::function<bool(const std::vector<unsigned int>&)>& trial)
{
  Progress::setAbortFlag(false);
  TrialRunner runner{trial};
  if (n < size)
    return runner.end;
  if (windowed)
  {
    std::vector<unsigned int> tuple;
    windowTuples(runner, n, size, tuple);
  }
  else if (!leaveOneOut(runner, n))
    randomSubsets(runner, n, size);
  return runner.end;
}

} // namespace Kyb::Cal::OrientationNS
