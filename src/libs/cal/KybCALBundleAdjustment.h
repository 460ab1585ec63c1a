#pragma once

#include "KybCALCalibration.h"

#include <memory>
#include <utility>
#include <vector>

namespace Kyb
{
namespace Cal
{
namespace BundleNS
{
class NormalEquation;
struct RunPlan;
struct Snapshot;
} // namespace BundleNS

// The bundle block adjustment of one run: attaches itself to its calibration,
// works on it in place and is deleted after the run.
class KYBCALIBRATION_EXPORT BundleAdjustment
{
public:
  explicit BundleAdjustment(Calibration* calibration);
  BundleAdjustment(const BundleAdjustment&) = delete;
  BundleAdjustment& operator=(const BundleAdjustment&) = delete;
  virtual ~BundleAdjustment();

  Calibration* getCalibration() const { return calibration; }

  bool run(Calibration::BBAMode_t mode, unsigned int reserved, unsigned int maxIterations, double temperature,
           bool useDependencies, bool computeErrors, int progressMin, int progressMax);
  bool runFreeNet(Calibration::BBAMode_t mode, unsigned int reserved, unsigned int maxIterations, double temperature,
                  double identificationTolerance, bool useDependencies, bool computeErrors, unsigned int* failedPoints,
                  int progressMin, int progressMax);
  double getDeviation() const { return deviation; }
  Error_t getError() const { return error; }
  unsigned int getNumberOfUnknowns() const { return numberOfUnknowns; }
  unsigned int getNumberOfObservations() const { return numberOfObservations; }

  // The steps of a run, in the order in which it calls them; public for the
  // engineer who checks one of them alone.
  void setRunParameters(Calibration::BBAMode_t mode, bool useDependencies, double temperature);
  void clearUnmodelledParameters();
  bool checkDefinition(Error_t& error) const;
  void supplyDatum();
  bool numberUnknowns();
  bool buildEquations(BundleNS::NormalEquation& equation, bool errors) const;
  void applyCorrections(const BundleNS::NormalEquation& equation);
  void storeErrors(const BundleNS::NormalEquation& equation);
  double computeResiduals();
  void removeTemporaries();
  bool computeFreeNetStatistics(Calibration::BBAMode_t mode, unsigned int* failedPoints, int progressMin,
                                int progressMax);

  // Column of the first exterior orientation unknown of an image, -1 when the
  // image has none in this run; the ten interior orientation columns of a camera.
  int getImageColumn(const Image* image) const;
  std::vector<int> getCameraColumns(const Camera* camera) const;
  const std::vector<int>& getTemporaryObservPointIds() const { return temporaryObservPointIds; }
  const std::vector<ScaleBar*>& getTemporaryScaleBars() const { return temporaryScaleBars; }

private:
  bool wellObserved(int id) const;
  bool fail(Error_t code);

  const Calibration::ObjectPointContainer* objectPoints;
  const Calibration::ObservPointContainer* observPoints;
  Calibration* calibration;
  Calibration::BBAMode_t mode = Calibration::BBA_ORIENTATION;
  bool useDependencies = false;
  unsigned int numberOfUnknowns = 0;
  unsigned int numberOfObservations = 0;
  double temperature = 20.0;
  double deviation = 0.0;
  Error_t error = ERROR_NONE;
  std::vector<int> temporaryObservPointIds;
  std::vector<ScaleBar*> temporaryScaleBars;
  // Observation points that existed before a temporary axis observation was
  // given to them; restored as they were when the temporaries are removed.
  std::vector<std::pair<int, ObservPoint>> replacedObservPoints;
  std::unique_ptr<BundleNS::RunPlan> plan;
  std::unique_ptr<BundleNS::Snapshot> snapshot;
};
} // namespace Cal
} // namespace Kyb
