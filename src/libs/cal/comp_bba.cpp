// The bundle block adjustment: work object, entry point and the Gauss-Newton
// iteration.
#include "KybCALBundleAdjustment.h"
#include "KybCALCalibration.h"
#include "cal_bundle_normal.h"
#include "comp_bba_plan.h"

#include "kyb_error.h"
#include "kyb_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Kyb::Cal
{
using namespace BundleNS;

namespace
{
constexpr double CONVERGED_CORRECTION = 1e-6;
constexpr double SETTLED_CHANGE = 1e-5;
constexpr double DIVERGED_CORRECTION = 10000.0;
constexpr unsigned int SETTLING_ITERATIONS = 5;

// Percent reached after iteration k (k >= 2): a share of the rest by the
// iterations that the shrinking of the mean correction still lets expect.
unsigned int estimateProgress(unsigned int percent, double mean, double previous, unsigned int k,
                              unsigned int maxIterations)
{
  const double ratio = mean / previous;
  if (ratio < 1.0)
  {
    const double expected = std::fabs(std::log(CONVERGED_CORRECTION / mean) / std::log(ratio));
    // A non-finite or huge estimate (mean 0, ratio 0) halves the rest.
    if (!(expected < 2147483648.0))
      percent += (100 - percent) / 2;
    else
      percent += static_cast<unsigned int>((100 - percent) / (static_cast<std::int64_t>(expected) + 2));
  }
  if (maxIterations > 0)
    percent = std::max(percent, 100 * k / maxIterations);
  return std::min(percent, 100u);
}
} // namespace

BundleAdjustment::BundleAdjustment(Calibration* calibration)
    : objectPoints(&calibration->getObjectPointContainer()),
      observPoints(&calibration->getObservPointContainer()),
      calibration(calibration)
{
  if (calibration->getBundleAdjustment())
    throw ProgError("Kyb::Cal::BundleAdjustment::BundleAdjustment", "comp_bba", __LINE__,
                    "this calibration has already a bundleadjustment attached");
  calibration->setBundleAdjustment(this);
}

BundleAdjustment::~BundleAdjustment()
{
  removeTemporaries();
  if (calibration->getBundleAdjustment() == this)
    calibration->setBundleAdjustment(nullptr);
}

// A failed run leaves the calibration as it was before the call.
bool BundleAdjustment::fail(Error_t code)
{
  removeTemporaries();
  if (snapshot)
    snapshot->restore(*calibration);
  snapshot.reset();
  error = code;
  return false;
}

bool BundleAdjustment::run(Calibration::BBAMode_t runMode, unsigned int, unsigned int maxIterations,
                           double runTemperature, bool dependencies, bool computeErrors, int progressMin,
                           int progressMax)
{
  const Time start = Time::actualTime();
  calibration->setBundleAdjustmentTime(Time(0, 0));
  setRunParameters(runMode, dependencies, runTemperature);
  snapshot = std::make_unique<Snapshot>(*calibration);
  try
  {
    if (isPointMode(mode))
      calibration->markRareObjectPoints(false);
    else if (mode == Calibration::BBA_FEATURE_CAMERAS)
      calibration->markRareFeaturePoints();
    calibration->markUnusedAdapters();
    clearUnmodelledParameters();
    Error_t definitionError = ERROR_NONE;
    if (!checkDefinition(definitionError))
      return fail(definitionError);
    if (isPointMode(mode))
      supplyDatum();
    if (!numberUnknowns() || numberOfObservations < numberOfUnknowns || numberOfObservations == 0)
      return fail(ERROR_TOO_FEW_OBSERVATIONS);

    NormalEquation equation(numberOfUnknowns, numberOfObservations, unsigned(plan->pointIds.size()), plan->keptPoints);
    const int iterationMax = computeErrors ? Progress::max(progressMin, progressMax, 3, 0) : progressMax;
    unsigned int percent = 0;
    double previous = 0.0;
    for (unsigned int k = 1;; ++k)
    {
      if (k > 1 && Progress::getAbortFlag())
        return fail(ERROR_USER_ABORT);
      if (!buildEquations(equation, false))
        return fail(ERROR_INVALID_CONSTRAINTS);
      if (!equation.solve())
        return fail(ERROR_COMPUTATION_FAILED);
      applyCorrections(equation);
      double sum = 0.0;
      for (unsigned int i = 0; i < numberOfUnknowns; ++i)
        sum += std::fabs(equation.getXValue(i));
      const double mean = sum / numberOfUnknowns;
      if (!std::isfinite(mean))
        return fail(ERROR_COMPUTATION_FAILED);
      percent = k == 1 ? percent + 10 : estimateProgress(percent, mean, previous, k, maxIterations);
      Progress::setProgress(progressMin, iterationMax, percent);

      const bool moving = mean > CONVERGED_CORRECTION &&
                          (k < SETTLING_ITERATIONS || std::fabs(mean - previous) > SETTLED_CHANGE) &&
                          mean < DIVERGED_CORRECTION;
      if (k >= maxIterations || mean >= DIVERGED_CORRECTION)
        return fail(ERROR_COMPUTATION_FAILED);
      previous = mean;
      if (!moving)
        break;
    }

    if (computeErrors)
    {
      Progress::setProgress(iterationMax, progressMax, 0);
      if (!buildEquations(equation, true))
        return fail(ERROR_INVALID_CONSTRAINTS);
      if (!equation.solveErrors())
        return fail(ERROR_COMPUTATION_FAILED);
      storeErrors(equation);
    }
    deviation = computeResiduals();
    removeTemporaries();
    snapshot.reset();
    calibration->setBundleAdjustmentTime(start.absoluteDifference(Time::actualTime()));
    Progress::setProgress(progressMin, progressMax, 100);
    return true;
  }
  catch (...)
  {
    fail(ERROR_EXCEPTION);
    throw;
  }
}

namespace BundleNS
{
bool runOnWorkObject(Calibration& calibration, double& deviation, Error_t& error,
                     const std::function<bool(BundleAdjustment&)>& work)
{
  try
  {
    BundleAdjustment* bundle = calibration.getBundleAdjustment();
    if (!bundle)
      bundle = new BundleAdjustment(&calibration);
    const bool success = work(*bundle);
    if (success)
      deviation = bundle->getDeviation();
    else
      error = bundle->getError();
    delete bundle;
    return success;
  }
  catch (...)
  {
    error = ERROR_EXCEPTION;
    delete calibration.getBundleAdjustment();
    return false;
  }
}
} // namespace BundleNS

bool Calibration::bundleAdjustment(BBAMode_t mode, unsigned int reserved, unsigned int maxIterations,
                                   double temperature, bool useDependencies, bool computeErrors, double& deviation,
                                   Error_t& error, int progressMin, int progressMax)
{
  return runOnWorkObject(*this, deviation, error, [&](BundleAdjustment& bundle) {
    return bundle.run(mode, reserved, maxIterations, temperature, useDependencies, computeErrors, progressMin,
                      progressMax);
  });
}

} // namespace Kyb::Cal
