// Robust relative orientation of two images: pairs matched by id, subsets
// searched until one orients within the limit, then every pair checked
// against the result.
#include "KybCALCamera.h"
#include "KybCALIntersection.h"
#include "KybCALOrientation.h"
#include "cal_orientation_tools.h"

#include <cmath>

namespace Kyb::Cal
{
using namespace OrientationNS;

namespace
{
constexpr std::size_t MIN_PAIRS = 5;
constexpr unsigned int SUBSET_SIZE = 6;
constexpr std::size_t FIRST_WINDOWED = 7;
constexpr std::size_t FIRST_RANDOM = 10;

void countTrial(unsigned int* trials)
{
  if (trials)
    ++*trials;
}

double coreOrientation(const std::vector<BaPoint2d<double>>& pixels1, const Camera& camera1,
                       const std::vector<BaPoint2d<double>>& pixels2, const Camera& camera2,
                       BaVec3d<double>& prjCenter1, BaVec3d<double>& angles1, BaVec3d<double>& prjCenter2,
                       BaVec3d<double>& angles2, std::vector<BaPoint3d<double>>& modelPoints)
{
  return Orientation::relativeOrientationPoints(pixels1, camera1, pixels2, camera2,
                                                Orientation::HINSKEN_CAMERAS_HORIZTONTAL, prjCenter1, angles1,
                                                prjCenter2, angles2, modelPoints);
}
} // namespace

double Orientation::relativeOrientationPoints(const std::vector<BaPoint2d<double>>& pixels1, const Camera& camera1,
                                              const std::vector<BaPoint2d<double>>& pixels2, const Camera& camera2,
                                              double maxDeviation, BaVec3d<double>& prjCenter1,
                                              BaVec3d<double>& angles1, BaVec3d<double>& prjCenter2,
                                              BaVec3d<double>& angles2, std::vector<BaPoint3d<double>>& modelPoints,
                                              std::vector<int>& erroneousIds, unsigned int* trials)
{
  erroneousIds.clear();
  std::vector<BaPoint2d<double>> matched1;
  std::vector<BaPoint2d<double>> matched2;
  for (const BaPoint2d<double>& a : pixels1)
    for (const BaPoint2d<double>& b : pixels2)
    {
      BaVec2d<double> ideal1;
      BaVec2d<double> ideal2;
      if (a.index != b.index || !idealPixel(camera1, a, ideal1) || !idealPixel(camera2, b, ideal2))
        continue;
      matched1.emplace_back(ideal1, a.index);
      matched2.emplace_back(ideal2, a.index);
    }
  const std::size_t n = matched1.size();
  if (n < MIN_PAIRS)
    return -1.0;

  const auto orientAll = [&](double deviation) {
    return orientOtherPoints(matched1, camera1, matched2, camera2, maxDeviation, prjCenter1, angles1, prjCenter2,
                             angles2, modelPoints, erroneousIds, deviation, trials);
  };
  countTrial(trials);
  double result =
      coreOrientation(matched1, camera1, matched2, camera2, prjCenter1, angles1, prjCenter2, angles2, modelPoints);
  if (result >= 0.0 && result < maxDeviation)
    return orientAll(result);
  if (n < FIRST_WINDOWED)
    return result <= REL_HINSKEN_ANGLES_ERROR ? result : -1.0;

  double bestAngle = -1.0;
  const SearchEnd end = searchSubsets(
      static_cast<unsigned int>(n), SUBSET_SIZE, n < FIRST_RANDOM, [&](const std::vector<unsigned int>& indices) {
        countTrial(trials);
        const std::vector<BaPoint2d<double>> subset1 = pick(matched1, indices);
        const std::vector<BaPoint2d<double>> subset2 = pick(matched2, indices);
        if (!camera1.checkDistances(subset1) || !camera2.checkDistances(subset2))
          return false;
        result =
            coreOrientation(subset1, camera1, subset2, camera2, prjCenter1, angles1, prjCenter2, angles2, modelPoints);
        if (result >= 0.0 && result < maxDeviation)
          return true;
        if (result <= REL_HINSKEN_ANGLES_ERROR)
          bestAngle = std::max(bestAngle, REL_HINSKEN_ANGLES_ERROR - result);
        return false;
      });
  if (end == SearchEnd::FOUND)
    return orientAll(result);
  if (end == SearchEnd::ABORTED)
    return -1.0;
  return bestAngle >= 0.0 ? REL_HINSKEN_ANGLES_ERROR - bestAngle : -1.0;
}

double Orientation::orientOtherPoints(const std::vector<BaPoint2d<double>>& pixels1, const Camera& camera1,
                                      const std::vector<BaPoint2d<double>>& pixels2, const Camera& camera2,
                                      double maxDeviation, BaVec3d<double>& prjCenter1, BaVec3d<double>& angles1,
                                      BaVec3d<double>& prjCenter2, BaVec3d<double>& angles2,
                                      std::vector<BaPoint3d<double>>& modelPoints, std::vector<int>& erroneousIds,
                                      double deviation, unsigned int* trials)
{
  std::vector<Intersection> rays{
      Intersection(BaVec2d<double>(), camera1.getStdAccuracy(), prjCenter1, angles1, &camera1),
      Intersection(BaVec2d<double>(), camera2.getStdAccuracy(), prjCenter2, angles2, &camera2)};
  std::vector<BaPoint2d<double>> kept1;
  std::vector<BaPoint2d<double>> kept2;
  const std::size_t n = std::min(pixels1.size(), pixels2.size());
  for (std::size_t i = 0; i < n; ++i)
  {
    rays[0].pixel = pixels1[i];
    rays[1].pixel = pixels2[i];
    BaVec3d<double> point;
    double error = 0.0;
    if (!Intersection::computeLinear(rays, point, error) || error > 2.0 * maxDeviation)
      erroneousIds.push_back(pixels1[i].index);
    else
    {
      kept1.push_back(pixels1[i]);
      kept2.push_back(pixels2[i]);
    }
  }
  if (kept1.size() < MIN_PAIRS || double(kept1.size()) < 0.9 * double(n))
    return -1.0;
  if (erroneousIds.empty())
    return deviation;
  countTrial(trials);
  const double result =
      coreOrientation(kept1, camera1, kept2, camera2, prjCenter1, angles1, prjCenter2, angles2, modelPoints);
  return result >= 0.0 && result <= maxDeviation ? result : -1.0;
}

} // namespace Kyb::Cal
