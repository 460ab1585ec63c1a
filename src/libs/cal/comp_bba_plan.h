#pragma once

// Working data of one bundle adjustment run: which images, cameras and object
// points take part, their columns, and the filters that counting and building
// share so that both always agree.

#include "KybCALAdapter.h"
#include "KybCALBundleAdjustment.h"
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALInternalOrientation.h"
#include "KybCALObjectPoint.h"
#include "KybCALObservOr.h"
#include "KybCALScaleBar.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace Kyb::Cal::BundleNS
{

struct ImageEntry
{
  Image* image = nullptr;
  // First of the six exterior orientation columns: the image's own, those of
  // the image it shares its orientation with, or those of its relative orientation.
  int column = -1;
  // 0: own orientation, 1: fixed relative orientation to a reference image, 2:
  // the orientation of another image.
  int dependencyClass = 0;
  // Class 1: the image that carries the relative orientation, its reference
  // image and the entry that owns the relative orientation's values.
  Image* relativeImage = nullptr;
  Image* reference = nullptr;
  std::size_t relativeOwner = 0;
  bool ownsRelative = false;
  BaVec3d<double> relativeTranslation;
  BaVec3d<double> relativeAngles;
};

struct CameraEntry
{
  Camera* camera = nullptr;
  int columns[Camera::MODEL_BITS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool used = false;
  std::vector<std::size_t> images; // indices into RunPlan::images
};

struct RunPlan
{
  std::vector<CameraEntry> cameras;
  std::vector<ImageEntry> images;
  std::unordered_map<const Image*, std::size_t> imageIndex;
  std::unordered_map<const Camera*, std::size_t> cameraIndex;
  // The object points the run uses (objectPointUsedInBBA), found once.
  std::unordered_map<int, const ObjectPoint*> usedPoints;
  std::vector<int> pointIds;     // object points with columns, in column order
  std::vector<bool> keptPoints;  // per point block: coupled with another point
  unsigned int numberOfRows = 0; // rows the build hands over, checked against the count

  const ImageEntry* entry(const Image* image) const;
  const CameraEntry* entry(const Camera* camera) const;
};

// What an adjustment or a transformation of the block changes, to be given
// back when it fails.
struct Snapshot
{
  struct PointValues
  {
    BaVec3d<double> position;
    BaVec3d<double> deviation;
    BaVec3d<float> normal;
    bool excluded;
  };
  struct ImageValues
  {
    Image* image;
    BaVec3d<double> prjCenter;
    BaVec3d<double> angles;
    BaVec3d<double> prjCenterError;
    BaVec3d<double> anglesError;
  };
  struct CameraValues
  {
    Camera* camera;
    InternalOrientation orientation;
    InternalOrientation error;
  };
  std::vector<std::pair<int, PointValues>> points;
  std::vector<ImageValues> images;
  std::vector<CameraValues> cameras;
  std::vector<std::pair<Adapter*, bool>> adapters;

  explicit Snapshot(Calibration& calibration);
  void restore(Calibration& calibration) const;
};

// A camera takes part: unblocked and of the mode's kind.
bool cameraOfRun(const Camera& camera, Calibration::BBAMode_t mode);
bool isPointMode(Calibration::BBAMode_t mode);  // modes 1 and 3 adjust object points
bool isCameraMode(Calibration::BBAMode_t mode); // modes 2, 3 and 4 adjust camera parameters
// The object point an image point observes in the run, or null when the image
// point takes no part.
const ObjectPoint* usableObjectPoint(const RunPlan& plan, Calibration::BBAMode_t mode, int id, const ImagePoint& point);
// Rows of an exterior orientation observation and of an interior one; 0 when
// the observed image or camera has no columns in the run.
unsigned int rowsOf(const ObservExtOr& observation, const RunPlan& plan, Calibration::BBAMode_t mode);
unsigned int rowsOf(const ObservIntOr& observation, const RunPlan& plan, Calibration::BBAMode_t mode);
// One nominal distance of a scale bar between two object points.
struct Distance
{
  int first;
  int second;
  unsigned int i; // positions in an uncoded bar's list
  unsigned int j;
  double length;
  double weight;
};
// The distances of a scale bar: a coded bar's single one, or every pair i < j
// of valid positions of an uncoded bar.
std::vector<Distance> scaleBarDistances(const ScaleBar& bar);
bool adapterActive(const Adapter& adapter);
// Runs `work` on the calibration's attached work object, or on a new one, and
// deletes it afterwards; the result or the code goes to deviation or error, an
// exception becomes ERROR_EXCEPTION.
bool runOnWorkObject(Calibration& calibration, double& deviation, Error_t& error,
                     const std::function<bool(BundleAdjustment&)>& work);

// The interior orientation parameter of a model bit (0: c ... 9: e2).
double& ioParameter(InternalOrientation& io, unsigned int bit);
double ioParameter(const InternalOrientation& io, unsigned int bit);
// Residuals of the observation points, scale bars and observed orientations
// after a run; anyCameraKind takes the observations of every camera kind.
void computeObservationResiduals(Calibration& calibration, Calibration::BBAMode_t mode, double temperature,
                                 bool anyCameraKind);

} // namespace Kyb::Cal::BundleNS
