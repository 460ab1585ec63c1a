#pragma once

#include "KybCALBase.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "BaVec3d.h"

#include <QString>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace Kyb
{
namespace Cal
{
// Engines of the orientation, bundle adjustment and point identification; the
// calibration owns at most one of each.
class CalibrationGroup;

class KYBCALIBRATION_EXPORT Orientation
{
public:
  enum Strategy_t : std::int32_t
  {
    STRATEGY_NONE = 0,
    STRATEGY_RELATIVE = 1,
    STRATEGY_CAMERA = 2,
    STRATEGY_JOIN = 3
  };

  // The next step that getStrategy proposes.
  struct StrategyItems
  {
    Image* image = nullptr;
    Image* image2 = nullptr;
    CalibrationGroup* group = nullptr;
    CalibrationGroup* group2 = nullptr;
    unsigned int commonPoints = 0;
  };

  // Start rotations of the two bundles, quaternions (x, y, z, w).
  static const double HINSKEN_CAMERAS_HORIZTONTAL[8];
  static const double HINSKEN_CAMERAS_VERTICAL[8];
  static constexpr double HINSKEN_ERROR_THRESHOLD = 1e-9;
  static constexpr int REL_HINSKEN_ANGLES_ERROR = -3;
  // Least angle between the epipolar planes of a relative orientation.
  static constexpr double MIN_EPIPOLAR_PLANE_ANGLE = 0.008726646259971648;

  // Attaches itself to the calibration, which may hold only one.
  explicit Orientation(Calibration* calibration);
  Orientation(const Orientation&) = delete;
  Orientation& operator=(const Orientation&) = delete;
  virtual ~Orientation();

  Calibration* getCalibration() { return m_calibration; }
  const Calibration* getCalibration() const { return m_calibration; }
  void addToLog(const QString& text);
  void showStep(unsigned int step, const QString& text);

  // Groups: the orientation owns those added until they are released.
  void addGroup(CalibrationGroup* group);
  CalibrationGroup* releaseGroup(CalibrationGroup* group);
  unsigned int numberOfGroups() const { return static_cast<unsigned int>(m_groups.size()); }
  bool groupExists(const CalibrationGroup* group) const;

  // Relative orientation of two bundles of image rays.
  static double relativeOrientationPoints(const std::vector<BaPoint2d<double>>& pixels1, const Camera& camera1,
                                          const std::vector<BaPoint2d<double>>& pixels2, const Camera& camera2,
                                          double maxDeviation, BaVec3d<double>& prjCenter1, BaVec3d<double>& angles1,
                                          BaVec3d<double>& prjCenter2, BaVec3d<double>& angles2,
                                          std::vector<BaPoint3d<double>>& modelPoints, std::vector<int>& erroneousIds,
                                          unsigned int* trials);
  static double relativeOrientationPoints(const std::vector<BaPoint2d<double>>& pixels1, const Camera& camera1,
                                          const std::vector<BaPoint2d<double>>& pixels2, const Camera& camera2,
                                          const double* startQuaternions, BaVec3d<double>& prjCenter1,
                                          BaVec3d<double>& angles1, BaVec3d<double>& prjCenter2,
                                          BaVec3d<double>& angles2, std::vector<BaPoint3d<double>>& modelPoints);
  static double orientOtherPoints(const std::vector<BaPoint2d<double>>& pixels1, const Camera& camera1,
                                  const std::vector<BaPoint2d<double>>& pixels2, const Camera& camera2,
                                  double maxDeviation, BaVec3d<double>& prjCenter1, BaVec3d<double>& angles1,
                                  BaVec3d<double>& prjCenter2, BaVec3d<double>& angles2,
                                  std::vector<BaPoint3d<double>>& modelPoints, std::vector<int>& erroneousIds,
                                  double deviation, unsigned int* trials);
  static bool adjustmentHinsken(const std::vector<BaVec3d<double>>& rays1, const std::vector<BaVec3d<double>>& rays2,
                                const double* startQuaternions, Transformation& rotation1, Transformation& rotation2);
  static bool checkHinsken(const std::vector<BaVec3d<double>>& rays1, const std::vector<BaVec3d<double>>& rays2,
                           const Transformation& rotation1, const Transformation& rotation2, double minAngle,
                           double* maxAngle);
  static void createRotationMatrix(double x, double y, double z, double w, Transformation& rotation);
  static Transformation createTransformation(const Transformation& rotation, double base);
  static Transformation mirrorTransformation(const Transformation& transformation);

  // Orients every usable image; `trials` receives the work counter.
  bool compute(double maxPointDeviation, double maxRelativeDeviation, double bundleDeviation, unsigned int reserved,
               unsigned int maxIterations, double temperature, bool multipleGroups, bool blockUnoriented,
               double thickness, unsigned int* trials);

  static bool checkThirdCamera(const Calibration& group, const BaVec3d<double>& prjCenter);

protected:
  bool prepare();
  bool checkImagePoints();
  bool computeOrientation(bool multipleGroups, bool blockUnoriented);
  Strategy_t getStrategy(StrategyItems& items, bool multipleGroups, bool allowRelative);
  bool getNextUnorientedImage(Image*& image);
  bool getNextImageForRelative(Image* image, Image*& partner, unsigned int& commonPoints);
  bool getNextImageForGroup(CalibrationGroup* group, Image*& image, unsigned int& commonPoints);
  bool computeBackImages(bool multipleGroups, bool& again, unsigned int& step);
  bool createNewGroup() const;
  bool processEstimatedObjectPoints();
  bool markErroneousPoints(Calibration* calibration, Image* image, const std::vector<int>& ids, bool checkObjectPoints,
                           bool log);
  bool checkErroneousPoint(Calibration* calibration, int id);
  bool postOrientationCheck(bool blockUnoriented);
  void copyBackToCal();
  void blockUnorientedImages();
  bool areImagesBack() const;
  void deleteBackFlags();

  bool relativeOrientationImages(Image* image1, Image* image2, unsigned int commonPoints);
  bool cameraOrientation(CalibrationGroup* group, Image* image, unsigned int commonPoints);
  bool joinGroups(CalibrationGroup* first, CalibrationGroup* second, unsigned int commonPoints);
  double joinGroups(CalibrationGroup* target, const CalibrationGroup* source, double maxDeviation);
  unsigned int commonObjectPointsGI(const Image* image, const CalibrationGroup* group) const;
  unsigned int commonObjectPointsGG(const CalibrationGroup* first, const CalibrationGroup* second) const;

private:
  using GroupPair = std::pair<CalibrationGroup*, CalibrationGroup*>;
  struct GroupPairOrder
  {
    bool operator()(const GroupPair& a, const GroupPair& b) const;
  };
  struct Parameters
  {
    double maxPointDeviation = 0.0;
    double maxRelativeDeviation = 0.0;
    double bundleDeviation = 0.0;
    unsigned int reserved = 0;
    unsigned int maxIterations = 0;
    double temperature = 0.0;
    bool multipleGroups = false;
    bool blockUnoriented = false;
    double thickness = 0.0;
  };

  QString nextGroupName();
  bool bundleGroup(Calibration& group);
  void abortRun();
  void forgetFailedJoins(const CalibrationGroup* group);
  void deleteGroup(CalibrationGroup* group);
  CalibrationGroup* firstGroup() const;

  Calibration* m_calibration;
  std::set<CalibrationGroup*, CalNS::CreationOrder<CalibrationGroup>> m_groups;
  std::set<GroupPair, GroupPairOrder> m_failedJoins;
  std::uint32_t m_groupCounter = 0;
  QString m_duplicatedImages;
  Parameters m_parameters;
  std::uint32_t m_numBundledOrientations = 0;
  std::uint32_t m_newPointsSinceBundle = 0;
  std::uint32_t m_trials = 0;
};
} // namespace Cal
} // namespace Kyb
