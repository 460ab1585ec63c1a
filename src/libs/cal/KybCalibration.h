#pragma once

#include "cal_global.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "BaVec2d.h"
#include "BaVec3d.h"
#include "KybPointerMapIterator.h"
#include "kyb_cfg_level.h"
#include "kyb_change_log.h"
#include "kyb_object.h"
#include "kyb_script_object_kinds.h"
#include "kyb_time.h"
#include "token_info.h"
#include "token_interface.h"

#include <QString>
#include <bitset>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Kyb
{
class EllipseParameter;
class ErrorLog;
class IndexIdentifier;
namespace ADJ
{
class Equation;
}
class StageIdentifier;
class TokenInfo;
class Transformation;

namespace Cfg
{
class Template;
}

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// Status record of the sensor hardware; carried through unchanged.
struct KYBCALIBRATION_EXPORT TolvikSensorStatus
{
  bool flagA = false;
  std::uint32_t wordA = 0;
  bool flagB = false;
  std::int32_t valueA = 20;
  std::int32_t valueB = 20;
  bool flagC = true;
};

namespace Cal
{
class Adapter;
class BundleAdjustment;
class Calibration;
class Camera;
class Image;
class ImagePoint;
class ObservExtOr;
class ObservIntOr;
class Orientation;
class PointIdentification;
class ScaleBar;

KYBCALIBRATION_EXPORT void InitLibrary();
KYBCALIBRATION_EXPORT ChangeLog::Log getCalibrationTokenChangeLog();

namespace CalNS
{
// Members kept in ordered sets are ordered by the moment they were created, so
// that iteration, files and backup pairing do not depend on heap addresses.
KYBCALIBRATION_EXPORT std::uint64_t nextCreationSequence();

template <class T>
struct CreationOrder
{
  using is_transparent = void;
  bool operator()(const T* a, const T* b) const { return a->getCreationSequence() < b->getCreationSequence(); }
};

class CameraTokenInterface;
class ImageTokenInterface;
class ImagePointTokenInterface;
class ObjectPointsTokenInterface;
class ObservPointsTokenInterface;
class ScaleBarTokenInterface;

template <bool Const>
class BasicImageIterator;
template <bool Const>
class BasicImagePointIterator;
class CalFileReader;
} // namespace CalNS

// Result code of the calibration computations; 0 is success.
enum Error_t : std::int32_t
{
  ERROR_NONE = 0,
  ERROR_USER_ABORT = 1,
  ERROR_COMPUTATION_FAILED = 2,
  ERROR_TOO_FEW_OBSERVATIONS = 3,
  ERROR_INVALID_CONSTRAINTS = 4,
  ERROR_INVALID_ADAPTER = 5,
  ERROR_TOO_FEW_RAYS = 6,
  ERROR_EXCEPTION = 7,
  ERROR_NO_OBJECT_POINTS = 8,
  ERROR_NO_COMMON_POINTS = 9,
  ERROR_RESECTION_FAILED = 10,
  ERROR_NOT_A_FEATURE_POINT = 11,
  ERROR_TOO_FEW_MARK_RAYS = 12
};

// Kind of calibration object.
enum Object_t : std::uint32_t
{
  OBJ_PANEL = 0,
  OBJ_CROSS = 1,
  OBJ_PANEL2 = 2,
  OBJ_CROSS2 = 3,
  OBJ_UNKNOWN = 4
};
KYBCALIBRATION_EXPORT QString getTypeName(Object_t type);

// ---------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------
// Coordinate-system definition.
class KYBCALIBRATION_EXPORT CoordSystem321
{
public:
  struct Entry
  {
    int pointId = 1;
    double nominal = 0.0;
    double weight = 1.0;
    double deviation = 0.0;
    bool operator==(const Entry&) const = default;
  };
  static constexpr unsigned int NUMBER_OF_ENTRIES = 6;

  CoordSystem321() = default;

  bool isModeZZZ() const { return mode == 0 || mode == 1; }
  bool isModeYYY() const { return mode == 2 || mode == 3; }
  bool isModeZZ() const { return mode == 2 || mode == 5; }
  bool isModeYY() const { return mode == 0 || mode == 4; }
  bool isModeZ() const { return mode == 3 || mode == 4; }
  bool isModeY() const { return mode == 1 || mode == 5; }

  bool operator==(const CoordSystem321&) const = default;

  int mode = 0;
  // The three plane points, the two line points, the single point.
  Entry entries[NUMBER_OF_ENTRIES];
  bool flag1 = true;
  bool flag2 = true;
};

struct KYBCALIBRATION_EXPORT CSPoint
{
  BaVec3d<double> nominal;
  BaVec3d<double> weights;
  BaVec3d<double> deviation;
  bool operator==(const CSPoint&) const = default;
};

class KYBCALIBRATION_EXPORT CoordSystem
{
public:
  enum Type_t : std::uint32_t
  {
    TYPE_OBSERVATION_POINTS = 0,
    TYPE_321 = 1,
    TYPE_WEIGHTED_FIT = 2,
    TYPE_IDENTIFIED_FIT = 3
  };
  using PointContainer = std::multimap<int, CSPoint>;

  CoordSystem() = default;
  CoordSystem(const CoordSystem&) = default;
  CoordSystem& operator=(const CoordSystem&) = default;
  ~CoordSystem() = default;
  void swap(CoordSystem& other);

  void setType(Type_t type) { m_type = type; }
  Type_t getType() const { return m_type; }
  void setPointIdentThreshold(double threshold) { m_pointIdentThreshold = threshold; }
  double getPointIdentThreshold() const { return m_pointIdentThreshold; }
  void setCoordinateSystem321(const CoordSystem321& cs) { m_cs321 = cs; }
  const CoordSystem321& getCoordinateSystem321() const { return m_cs321; }
  const PointContainer& getPointContainer() const { return m_points; }
  unsigned int numberOfPoints() const { return static_cast<unsigned int>(m_points.size()); }

  bool pointExists(int id) const { return m_points.find(id) != m_points.end(); }
  CSPoint& getPoint(int id);
  const CSPoint& getPoint(int id) const;
  CSPoint& createPoint(int id, const BaVec3d<double>& nominal, const BaVec3d<double>& weights);
  void deletePoint(int id);
  void deletePoint(PointContainer::iterator it);
  void changePointId(int oldId, int newId);
  void changePointId(PointContainer::iterator it, int newId);

  PointContainer::iterator getPointBegin() { return m_points.begin(); }
  PointContainer::iterator getPointEnd() { return m_points.end(); }
  PointContainer::const_iterator getPointBegin() const { return m_points.begin(); }
  PointContainer::const_iterator getPointEnd() const { return m_points.end(); }

private:
  Type_t m_type = TYPE_OBSERVATION_POINTS;
  CoordSystem321 m_cs321;
  PointContainer m_points;
  double m_pointIdentThreshold = -1.0;
};

// ---------------------------------------------------------------------------
// Object point.
class KYBCALIBRATION_EXPORT ObjectPoint
{
public:
  enum Type_t : std::uint32_t
  {
    CODED_POINT = 0,
    UNCODED_POINT = 1,
    ELLIPSE_FEATURE_POINT = 2,
    GRAY_MATCHING_POINT = 3,
    LINE_FEATURE_POINT = 4,
    PIXEL_FEATURE_POINT = 5,
    PASS_POINT = 6
  };
  using ImageSet = std::set<const Image*, CalNS::CreationOrder<Image>>;

  ObjectPoint() = default;
  ObjectPoint(const BaVec3d<double>& position, bool extraObservation);
  ObjectPoint(const ObjectPoint& other);
  ObjectPoint& operator=(const ObjectPoint& other);
  ~ObjectPoint();

  Type_t getType() const { return type; }
  void setType(Type_t t) { type = t; }
  double getThickness() const { return thickness; }
  void setThickness(double t) { thickness = t; }
  double getRadius() const { return radius; }
  void setRadius(double r) { radius = r; }
  bool useForBBA() const { return m_useForBBA; }
  void setUseForBBA(bool use) { m_useForBBA = use; }
  bool isFeatureFixed() const { return featureFixed; }
  void setFeatureFixed(bool fixed) { featureFixed = fixed; }
  bool isSelected() const { return selected; }
  void setSelected(bool s) { selected = s; }

  void setBCOrientation(const BaVec3d<float>& orientation);
  void setBCOrientation(const BaVec3d<double>& orientation);
  bool getBCOrientation(BaVec3d<float>* orientation) const;
  bool getBCOrientation(BaVec3d<double>* orientation) const;

  BaVec3d<double> getPointPosition(bool corrected) const;
  BaVec3d<double> getCorrectedPointPosition() const;

  const ImageSet& getImages() const { return images; }
  void setImage(const Image* image);
  void releaseImage(const Image* image);
  void releaseAllImages();
  bool hasImage(const Image* image) const;

  bool isOnlyFromNormalCamera() const;
  bool isOnlyFromFeatureCamera() const;
  bool isOnlyFromCamera(const Camera* camera) const;

  unsigned int numberOfObservations() const;
  unsigned int numberOfObservations(int id, bool allTypes, bool withBlocked, bool withFeatureCameras) const;

  static void getAllElementTokens(const QString& prefix, std::vector<TokenInfo>* tokens);

  BaVec3d<double> position;
  BaVec3d<double> deviation;
  bool excluded = false;
  bool extraObservation = false;
  BaVec3d<float> normal;

private:
  friend class Calibration;

  double get1(const CoordSystem321& cs) const;
  double get2(const CoordSystem321& cs) const;
  double get3(const CoordSystem321& cs) const;
  int getColumn1(const CoordSystem321& cs) const;
  int getColumn2(const CoordSystem321& cs) const;
  int getColumn3(const CoordSystem321& cs) const;

  ImageSet images;
  Type_t type = UNCODED_POINT;
  double thickness = 0.0;
  double radius = 0.0;
  bool m_useForBBA = true;
  bool featureFixed = false;
  bool selected = false;
  BaVec3d<float> bcOrientation;

public:
  // Working data of the bundle adjustment; neither copied nor stored.
  BaVec3d<int> columns;
};

// ---------------------------------------------------------------------------
// Observation point.
class KYBCALIBRATION_EXPORT ObservPoint
{
public:
  enum Type_t : std::uint8_t
  {
    X = 1,
    Y = 2,
    Z = 4
  };

  ObservPoint() = default;
  ObservPoint(unsigned int type, const BaVec3d<double>& coordinates, const BaVec3d<double>& weights, bool blocked);
  ObservPoint(const ObservPoint&) = default;
  ObservPoint& operator=(const ObservPoint&) = default;

  bool isX() const { return (type & X) != 0; }
  bool isY() const { return (type & Y) != 0; }
  bool isZ() const { return (type & Z) != 0; }
  void setObservation(Type_t direction, double value, double weight);

  static void getAllElementTokens(std::vector<TokenInfo>* tokens);

  bool blocked = false;
  bool selected = false;
  std::uint8_t type = 0;
  BaVec3d<double> coordinates;
  BaVec3d<double> weights;
  BaVec3d<double> deviation;
};

// ---------------------------------------------------------------------------
// One image ray of a spatial intersection: a measured pixel in an oriented
// image. The solvers are static and work on a vector of rays; errors are mean
// distances in pixels between the measured pixels and the projections of the
// computed point. After a false result every output is invalid.
class KYBCALIBRATION_EXPORT Intersection
{
public:
  static constexpr unsigned int MAX_ITERATION = 20;

  Intersection() = default;
  // The weight divides the camera's standard accuracy: the rows of the ray
  // weigh stdAccuracy.x / weight.x and stdAccuracy.y / weight.y.
  Intersection(const BaVec2d<double>& pixel, const BaVec2d<double>& weight, const BaVec3d<double>& prjCenter,
               const BaVec3d<double>& angles, const Camera* camera);
  Intersection(const Intersection&) = default;
  Intersection& operator=(const Intersection&) = default;

  // True when some pair of rays encloses an angle greater than minAngle.
  static bool checkAngles(const std::vector<Intersection>& rays, double minAngle);
  // True when some pair encloses at least minAngle and a later ray leaves
  // their plane by more than minAngle.
  static bool checkAnglesPlane(const std::vector<Intersection>& rays, double minAngle);

  // The collinearity equations multiplied out, without distortion.
  static bool computeLinear(const std::vector<Intersection>& rays, BaVec3d<double>& point);
  // Fails also when the point projects outside an image.
  static bool computeLinear(const std::vector<Intersection>& rays, BaVec3d<double>& point, double& error);
  // Robust form: when all rays together miss maxError, the first triple of the
  // first ten rays that meets it decides the inliers; outliers receives the
  // positions of the rejected rays.
  static bool computeLinear(const std::vector<Intersection>& rays, BaVec3d<double>& point, double maxError,
                            std::vector<int>& outliers);

  // Least squares with the full camera model from the linear start value.
  static bool compute(const std::vector<Intersection>& rays, BaVec3d<double>& point, double& error);
  // The same and the standard deviations of the three coordinates.
  static bool compute(const std::vector<Intersection>& rays, BaVec3d<double>& point, BaVec3d<double>& deviation,
                      double& error);

  BaVec2d<double> pixel;
  BaVec2d<double> weight;
  BaVec3d<double> prjCenter;
  BaVec3d<double> angles;
  const Camera* camera = nullptr;

protected:
  // Unit direction of the ray in object coordinates, from the undistorted
  // image coordinates of the pixel.
  BaVec3d<double> rotatePoint3d() const;
  static bool compute(const std::vector<Intersection>& rays, BaVec3d<double>& point, ADJ::Equation& equation,
                      double& error);
};

// ---------------------------------------------------------------------------
// What the observations and roles of one object point call for.
struct KYBCALIBRATION_EXPORT ObjPointType
{
  // An image point type: coded when any measurement is, else the last
  // feature type met, else uncoded.
  int type = 1;
  bool coded = false;
  bool uncoded = false;
  bool adapterMark = false;
  bool adapterResult = false;
  bool feature = false;
  bool scaleBar = false;
};

// ---------------------------------------------------------------------------
// Calibration container.
class KYBCALIBRATION_EXPORT Calibration : public Object
{
public:
  // Defined in KybCALIterator.h.
  using ImageIterator = CalNS::BasicImageIterator<false>;
  using ImageConstIterator = CalNS::BasicImageIterator<true>;
  using ImagePointIterator = CalNS::BasicImagePointIterator<false>;
  using ImagePointConstIterator = CalNS::BasicImagePointIterator<true>;

  // Modes of the bundle adjustment; their meaning lies with the adjustment.
  enum BBAMode_t : std::int32_t
  {
    BBA_ORIENTATION = 0,
    BBA_ORIENTATION_POINTS = 1,
    BBA_ORIENTATION_CAMERAS = 2,
    BBA_ALL = 3,
    BBA_FEATURE_CAMERAS = 4
  };

  using CameraContainer = std::map<unsigned int, Camera*>;
  using CameraIterator = PointerMapIterator<unsigned int, Camera>;
  using CameraConstIterator = PointerMapConstIterator<unsigned int, Camera>;
  using AdapterContainer = std::set<Adapter*, CalNS::CreationOrder<Adapter>>;
  using ObjectPointContainer = std::map<int, ObjectPoint>;
  using EstimatedObjectPointContainer = std::map<int, BaVec3d<double>>;
  using ScaleBarContainer = std::set<ScaleBar*, CalNS::CreationOrder<ScaleBar>>;
  using ObservPointContainer = std::map<int, ObservPoint>;
  using ObservExtOrContainer = std::set<ObservExtOr*, CalNS::CreationOrder<ObservExtOr>>;
  using ObservIntOrContainer = std::set<ObservIntOr*, CalNS::CreationOrder<ObservIntOr>>;

  static constexpr double EPSILON_OBS = 0.001;
  static constexpr double EPSILON_SCALE = 0.0;
  static constexpr double IDENT_MIN_ANGLE = 0.12217304763960307;
  static const double IDENT_MIN_ANGLE2;
  static constexpr double REF_ACCURACY = 2500.0;
  static constexpr double THINNING_STEP = 0.9;

  explicit Calibration(const QString& fileName);
  Calibration(const Calibration& other, bool deep);
  ~Calibration() override;

  void setFileName(const QString& fileName) override;
  QString getFileNameExtension() const override;
  const char* getMagicKey() const override;
  bool loadStream(std::istream* stream, ErrorLog* log, int progressMin, int progressMax) override;
  bool saveStream(std::ostream* stream, ErrorLog* log, int progressMin, int progressMax) override;
  virtual void swap(Calibration& other);

  static bool canOpenFile(const std::vector<char>& head);

  // Values and links.
  void setCreationDate(const Time& time) { m_creationDate = time; }
  const Time& getCreationDate() const { return m_creationDate; }
  void setOrientationTime(const Time& time) { m_orientationTime = time; }
  const Time& getOrientationTime() const { return m_orientationTime; }
  void setBundleAdjustmentTime(const Time& time) { m_bundleAdjustmentTime = time; }
  const Time& getBundleAdjustmentTime() const { return m_bundleAdjustmentTime; }
  void setAverageError(double error) { m_averageError = error; }
  double getAverageError() const { return m_averageError; }
  void setMeasurementTemperature(double temperature) { m_measurementTemperature = temperature; }
  double getMeasurementTemperature() const { return m_measurementTemperature; }
  void setProgressBounds(int min, int max);
  int getProgressMin() const { return m_progressMin; }
  int getProgressMax() const { return m_progressMax; }
  void setBundleAdjustment(BundleAdjustment* bundleAdjustment) { m_bundleAdjustment = bundleAdjustment; }
  BundleAdjustment* getBundleAdjustment() const { return m_bundleAdjustment; }
  void setOrientation(Orientation* orientation) { m_orientation = orientation; }
  Orientation* getOrientation() const { return m_orientation; }
  void setPointIdentification(PointIdentification* identification) { m_pointIdentification = identification; }
  PointIdentification* getPointIdentification() const { return m_pointIdentification; }
  const CoordSystem& getCoordinateSystem() const { return m_coordSystem; }
  void setCoordinateSystem(const CoordSystem& coordSystem) { m_coordSystem = coordSystem; }
  const ObjectPointContainer& getObjectPointContainer() const { return m_objectPoints; }
  void clearLog() { m_log.clear(); }
  void addToLog(const QString& text) { m_log += text; }
  const QString& getLog() const { return m_log; }

  // Counts.
  unsigned int numberOfCameras() const { return static_cast<unsigned int>(m_cameras.size()); }
  unsigned int numberOfAdapters() const { return static_cast<unsigned int>(m_adapters.size()); }
  unsigned int numberOfObjectPoints() const { return static_cast<unsigned int>(m_objectPoints.size()); }
  unsigned int numberOfEstimatedObjectPoints() const
  {
    return static_cast<unsigned int>(m_estimatedObjectPoints.size());
  }
  unsigned int numberOfScaleBars() const { return static_cast<unsigned int>(m_scaleBars.size()); }
  unsigned int numberOfObservExtOrs() const { return static_cast<unsigned int>(m_observExtOrs.size()); }
  unsigned int numberOfObservIntOrs() const { return static_cast<unsigned int>(m_observIntOrs.size()); }

  // Ranges.
  CameraIterator getCameraBegin() { return CameraIterator(m_cameras.begin()); }
  CameraIterator getCameraEnd() { return CameraIterator(m_cameras.end()); }
  CameraConstIterator getCameraBegin() const { return CameraConstIterator(m_cameras.cbegin()); }
  CameraConstIterator getCameraEnd() const { return CameraConstIterator(m_cameras.cend()); }
  AdapterContainer::iterator getAdapterBegin() { return m_adapters.begin(); }
  AdapterContainer::iterator getAdapterEnd() { return m_adapters.end(); }
  AdapterContainer::const_iterator getAdapterBegin() const { return m_adapters.begin(); }
  AdapterContainer::const_iterator getAdapterEnd() const { return m_adapters.end(); }
  ObjectPointContainer::iterator getObjectPointBegin() { return m_objectPoints.begin(); }
  ObjectPointContainer::iterator getObjectPointEnd() { return m_objectPoints.end(); }
  ObjectPointContainer::const_iterator getObjectPointBegin() const { return m_objectPoints.begin(); }
  ObjectPointContainer::const_iterator getObjectPointEnd() const { return m_objectPoints.end(); }
  ObjectPointContainer::iterator getObjectPointBegin(int id) { return m_objectPoints.lower_bound(id); }
  ObjectPointContainer::const_iterator getObjectPointBegin(int id) const { return m_objectPoints.lower_bound(id); }

  // Object points.
  bool objectPointExists(int id) const { return m_objectPoints.find(id) != m_objectPoints.end(); }
  ObjectPointContainer::iterator findObjectPoint(int id) { return m_objectPoints.find(id); }
  ObjectPointContainer::const_iterator findObjectPoint(int id) const { return m_objectPoints.find(id); }
  ObjectPoint* getObjectPointP(int id);
  const ObjectPoint* getObjectPointP(int id) const;
  ObjectPoint& getObjectPoint(int id);
  const ObjectPoint& getObjectPoint(int id) const;
  ObjectPoint& createObjectPoint(const BaPoint3d<double>& point, bool extraObservation);
  ObjectPoint& createObjectPoint(const BaVec3d<double>& coordinates, bool extraObservation, int id);
  ObjectPoint& createObjectPoint(const ObjectPoint& point, int id);
  void addObjectPoints(ObjectPointContainer::const_iterator first, ObjectPointContainer::const_iterator last);
  void copyObjectPointsFromCal(const Calibration* other);
  void deleteObjectPoint(int id);
  void changeObjectPointId(int oldId, int newId);
  void clearObjectPoints();
  unsigned int getObjectPointIndex(int id) const;
  int getObjectPointIdFromIndex(unsigned int index) const;
  unsigned int numberOfFeaturePassPoints() const;
  unsigned int numberOfCodedFeaturePassPoints() const;
  void addObjectPointsScriptObject(IndexContainerScriptObject* scriptObject);
  void removeObjectPointsScriptObject(IndexContainerScriptObject* scriptObject);

  bool objectPointUsedInBBA(int id, BBAMode_t mode) const;
  bool objectPointUsedInBBA(ObjectPointContainer::const_iterator it, BBAMode_t mode) const;

  // Estimated object points.
  void createEstimatedObjectPoint(int id, const BaVec3d<double>& coordinates);
  bool estimatedObjectPointExists(int id) const;
  void deleteEstimatedObjectPoint(int id);
  BaVec3d<double>& getEstimatedObjectPoint(int id);
  const BaVec3d<double>& getEstimatedObjectPoint(int id) const;
  EstimatedObjectPointContainer::iterator getEstimatedObjectPointBegin() { return m_estimatedObjectPoints.begin(); }
  EstimatedObjectPointContainer::iterator getEstimatedObjectPointEnd() { return m_estimatedObjectPoints.end(); }
  EstimatedObjectPointContainer::const_iterator getEstimatedObjectPointBegin() const
  {
    return m_estimatedObjectPoints.begin();
  }
  EstimatedObjectPointContainer::const_iterator getEstimatedObjectPointEnd() const
  {
    return m_estimatedObjectPoints.end();
  }
  const EstimatedObjectPointContainer& getEstimatedObjectPointContainer() const { return m_estimatedObjectPoints; }

  // Membership tests.
  bool adapterExists(const Adapter* adapter) const;
  bool imageExists(const Image* image) const;

  // Whole-calibration operations.
  void clearCalibration();
  void createBackup(Calibration* target) const;
  void restoreBackup(const Calibration* backup);

  // Cameras.
  void addCamera(Camera* camera);
  bool cameraExists(const Camera* camera) const;
  bool cameraExists(unsigned int id) const { return m_cameras.find(id) != m_cameras.end(); }
  bool hasFeatureCameras() const;
  unsigned int getCameraId(const Camera* camera) const;
  Camera* getCameraById(unsigned int id);
  const Camera* getCameraById(unsigned int id) const;
  std::vector<Camera*> getCameras();
  std::vector<const Camera*> getCameras() const;
  void releaseCamera(Camera* camera);

  // Adapters.
  void addAdapter(Adapter* adapter);
  void releaseAdapter(Adapter* adapter);

  // Observation points.
  ObservPoint& createObservPoint(int id, const ObservPoint& point);
  void deleteObservPoint(int id);
  void changeObservPointId(int oldId, int newId);
  ObservPoint& getObservPoint(int id);
  const ObservPoint& getObservPoint(int id) const;
  bool observPointExists(int id) const { return m_observPoints.find(id) != m_observPoints.end(); }
  unsigned int numberOfObservPoints() const { return static_cast<unsigned int>(m_observPoints.size()); }
  int getObservPointIdFromIndex(unsigned int index) const;
  unsigned int getObservPointIndex(int id) const;
  ObservPointContainer::iterator getObservPointBegin() { return m_observPoints.begin(); }
  ObservPointContainer::iterator getObservPointEnd() { return m_observPoints.end(); }
  ObservPointContainer::const_iterator getObservPointBegin() const { return m_observPoints.begin(); }
  ObservPointContainer::const_iterator getObservPointEnd() const { return m_observPoints.end(); }
  const ObservPointContainer& getObservPointContainer() const { return m_observPoints; }

  // Observed orientations.
  void addObservExtOr(ObservExtOr* record);
  ObservExtOr* releaseObservExtOr(ObservExtOr* record);
  bool observExtOrExists(const ObservExtOr* record) const;
  ObservExtOrContainer::iterator getObservExtOrBegin() { return m_observExtOrs.begin(); }
  ObservExtOrContainer::iterator getObservExtOrEnd() { return m_observExtOrs.end(); }
  ObservExtOrContainer::const_iterator getObservExtOrBegin() const { return m_observExtOrs.begin(); }
  ObservExtOrContainer::const_iterator getObservExtOrEnd() const { return m_observExtOrs.end(); }
  void addObservIntOr(ObservIntOr* record);
  ObservIntOr* releaseObservIntOr(ObservIntOr* record);
  bool observIntOrExists(const ObservIntOr* record) const;
  ObservIntOrContainer::iterator getObservIntOrBegin() { return m_observIntOrs.begin(); }
  ObservIntOrContainer::iterator getObservIntOrEnd() { return m_observIntOrs.end(); }
  ObservIntOrContainer::const_iterator getObservIntOrBegin() const { return m_observIntOrs.begin(); }
  ObservIntOrContainer::const_iterator getObservIntOrEnd() const { return m_observIntOrs.end(); }

  // Scale bars.
  void addScaleBar(ScaleBar* bar);
  ScaleBar* releaseScaleBar(ScaleBar* bar);
  bool scaleBarExists(const ScaleBar* bar) const;
  ScaleBarContainer::iterator getScaleBarBegin() { return m_scaleBars.begin(); }
  ScaleBarContainer::iterator getScaleBarEnd() { return m_scaleBars.end(); }
  ScaleBarContainer::const_iterator getScaleBarBegin() const { return m_scaleBars.begin(); }
  ScaleBarContainer::const_iterator getScaleBarEnd() const { return m_scaleBars.end(); }
  unsigned int blockInvalidScaleBars();

  // Iteration over all images and all image points (KybCALIterator.h).
  ImageIterator getImageBegin(bool includeBlockedCameras);
  ImageConstIterator getImageBegin(bool includeBlockedCameras) const;
  ImageIterator getImageEnd();
  ImageConstIterator getImageEnd() const;
  ImagePointIterator getImagePointBegin(bool includeBlockedCameras, bool includeBlockedImages,
                                        bool includeUnorientedImages);
  ImagePointConstIterator getImagePointBegin(bool includeBlockedCameras, bool includeBlockedImages,
                                             bool includeUnorientedImages) const;
  ImagePointIterator getImagePointBegin(bool includeBlockedCameras, bool includeBlockedImages,
                                        bool includeUnorientedImages, int pointId);
  ImagePointConstIterator getImagePointBegin(bool includeBlockedCameras, bool includeBlockedImages,
                                             bool includeUnorientedImages, int pointId) const;
  ImagePointIterator getImagePointEnd();
  ImagePointConstIterator getImagePointEnd() const;

  // Script objects.
  ScriptObject* getBaseScriptObject() const { return m_baseScriptObject; }
  void setBaseScriptObject(ScriptObject* base, bool alsoObjectPoints);
  void setBaseScriptObjectForObjectPoints(ScriptObject* parent);
  IndexContainerScriptObject* getObjectPointsScriptObject() const { return m_objectPointsSO; }
  IndexContainerScriptObject* getObservPointsScriptObject() const { return m_observPointsSO; }
  IndexContainerScriptObject* getDummyPointsScriptObject() const { return m_dummyPointsSO; }
  ScriptObject* getCamerasScriptObject() const { return m_camerasSO; }
  ScriptObject* getScaleBarsScriptObject() const { return m_scaleBarsSO; }
  CalNS::ObjectPointsTokenInterface* getObjectPointTokenInterface() const;
  CalNS::ObservPointsTokenInterface* getObservPointTokenInterface() const;

  // Sensor volume and average image error.
  static void computeSensorVolume(const Camera& camera1, const BaVec3d<double>& centre1, const BaVec3d<double>& angles1,
                                  const Camera& camera2, const BaVec3d<double>& centre2, const BaVec3d<double>& angles2,
                                  double* width, double* height, double* minDepth, double* maxDepth);
  static void computeSensorVolume(const Calibration* calibration, double* width, double* height, double* minDepth,
                                  double* maxDepth);
  static double roundSensorVolume(double value);
  double computeAverageError() const;

  // Rare points, unused adapters, normals and resetting.
  // What happens to the rare points found.
  enum MarkRareRemovePointsType_t : std::int32_t
  {
    REMOVE_POINTS = 0,
    MARK_POINTS = 1,
    LIST_POINTS = 2
  };
  // Coded and uncoded points seen too rarely or under too small a ray angle,
  // feature points, and adapter points without a complete adapter; the ids of
  // the reported points are appended to ids when given.
  void markRareObjectPoints(MarkRareRemovePointsType_t kind, std::vector<int>* ids);
  void markRareObjectPoints(bool remove);
  // Feature points of feature cameras seen in fewer than two feature images;
  // MARK_POINTS is a programming error.
  void markRareFeaturePoints(MarkRareRemovePointsType_t kind, std::vector<int>* ids);
  void markRareFeaturePoints();
  void markUnusedAdapters();
  void removeOutlierFlag();
  // Normal, code direction and mark radius of object points from the shapes
  // of their ellipses in the oriented images; without a consistent shape the
  // normal points to the observing cameras.
  void computeNormal(int id);
  void computeNormals();
  // What a reset also throws away besides the computed results; any value
  // outside an enumeration acts like its 0.
  enum ResetCameras_t : std::int32_t
  {
    KEEP_CAMERAS = 0,
    RESET_CAMERAS = 1
  };
  enum ResetPoints_t : std::int32_t
  {
    KEEP_POINTS = 0,
    DELETE_MARKER_POINTS = 1,
    DELETE_FEATURE_POINTS = 2,
    DELETE_ALL_POINTS = 3
  };
  enum ResetBlockedFlags_t : std::int32_t
  {
    KEEP_BLOCKED_FLAGS = 0,
    RESET_BLOCKED_FLAGS = 1
  };
  enum ResetCS_t : std::int32_t
  {
    KEEP_CS = 0,
    RESET_CS = 1
  };
  enum ResetScaleBars_t : std::int32_t
  {
    RESET_SCALE_BAR_ERRORS = 0,
    DELETE_SCALE_BARS = 1
  };
  enum ResetOtherObservations_t : std::int32_t
  {
    RESET_OBSERVATION_RESIDUALS = 0,
    DELETE_OBSERVATIONS = 1
  };
  // Back to the measured image points: orientations, object points (but
  // passpoints), residuals, adapters and identifications of uncoded points go.
  // Takes the values of the enumerations above, in this order.
  void reset(int cameraMode, int pointMode, int blockedMode, int coordSystemMode, int scaleBarMode,
             int otherObservationsMode);

  // Bundle adjustment.
  bool bundleAdjustment(BBAMode_t mode, unsigned int reserved, unsigned int maxIterations, double temperature,
                        bool useDependencies, bool computeErrors, double& deviation, Error_t& error, int progressMin,
                        int progressMax);
  bool bundleAdjustmentFreeNet(BBAMode_t mode, unsigned int reserved, unsigned int maxIterations, double temperature,
                               double identificationTolerance, bool useDependencies, bool computeErrors,
                               unsigned int* failedPoints, double& deviation, Error_t& error, int progressMin,
                               int progressMax);
  double computeBBADeviation();

  // Coordinate-system transformation, scale bars, thinning and identical points.
  // Thrown by the steps of transformCoordinateSystem after they appended
  // their message to the error text; never leaves the calibration.
  class KYBCALIBRATION_EXPORT TransformError
  {};
  // Applies the transformation to every image orientation and object point;
  // always true.
  bool transform(const Transformation& transformation);
  // Moves the calibration into the frame of its coordinate-system definition
  // at the scale of its scale bars. False, the calibration unchanged and one
  // message in error, when that fails.
  bool transformCoordinateSystem(double temperature, double identificationTolerance, bool checkScaleBars,
                                 QString& error);
  // Unblocks the bar when its targets are found among the object points; a
  // bar that cannot be identified stays blocked.
  bool scaleBarIdentification(ScaleBar* bar, double tolerance, ErrorLog* log);
  // Every bar, blocked ones only when `all`; returns how many were identified.
  unsigned int scaleBarIdentification(double tolerance, bool all, ErrorLog* log);
  // Excludes points from the bundle adjustment so that no two remaining ones
  // lie within the distance; returns how many were excluded.
  unsigned int objectPointThinning(double distance);
  // The thinning distance that leaves at most maxPoints candidates; count
  // receives how many remain.
  double computeThinningDistance(unsigned int maxPoints, unsigned int& count) const;
  // Maps this calibration's uncoded and ellipse feature points to the ids of
  // the single reference point within maxDistance of their transformed
  // position, and every other point that is neither coded nor a pass point to
  // a fresh id from firstNewId on.
  void findIdenticalPoints(const Transformation& transformation, const std::vector<const Calibration*>& references,
                           const std::vector<BaPoint3d<double>>& points, double maxDistance, bool corrected,
                           const std::vector<bool>& referenceCorrected, std::map<unsigned int, unsigned int>* mapping,
                           unsigned int* firstNewId) const;
  // Renames points by the mapping everywhere they are named; ids may be exchanged.
  void applyIdenticalPoints(const std::map<unsigned int, unsigned int>& mapping);

  // Post-orientation and outliers.
  // Orients the blocked, unoriented images of unblocked cameras one by one,
  // recomputing the object points between passes; returns how many were oriented.
  unsigned int postOrientation(double maxError, double thicknessCoded, double thicknessUncoded,
                               double thicknessFeature);
  // Orients a blocked image by resection against the object points; false
  // with the reason in error, the image unchanged, when that fails.
  bool orientateImage(Image* image, double maxError, double& residual, Error_t& error);
  // Decides which coded and identified uncoded image points are outliers, by
  // a residual above factor times the mean; returns how many are. rarePoints,
  // when given, receives the object points left with at most one observation.
  unsigned int computeOutlier(double factor, std::set<ImagePointConstIterator>* newOutliers,
                              std::set<ImagePointConstIterator>* liftedOutliers, std::set<int>* rarePoints) const;
  // Applies an outlier decision to the image points, then removes the rare
  // object points.
  void markOutlier(const std::set<ImagePointConstIterator>& newOutliers,
                   const std::set<ImagePointConstIterator>& liftedOutliers);
  // Decides and applies in one call; the second argument is not used.
  unsigned int deleteOutlier(double factor, unsigned int);

  // Orientation.
  bool orientation(double maxPointDeviation, double maxRelativeDeviation, double bundleDeviation, unsigned int reserved,
                   unsigned int maxIterations, double temperature, bool multipleGroups, bool blockUnoriented,
                   double thickness, unsigned int* numTrials);
  void preparePreOrientation(bool resetCameras);

  // Object points, point types, common points and global ids.
  void computeCommonPoints();
  void freeCommonPoints();
  enum ObjectPointCreationType_t : std::int32_t
  {
    CREATION_STANDARD = 0,
    CREATION_NO_FEATURES = 1,
    CREATION_FEATURES_ONLY = 2,
    CREATION_AS_FEATURE = 3
  };
  enum ObjectPointCreationSetErrors_t : std::int32_t
  {
    SET_ERRORS_NONE = 0,
    SET_ERRORS_IMAGE_POINTS = 1
  };
  enum ObjectPointCreationChecks_t : std::int32_t
  {
    CHECKS_NONE = 0,
    CHECKS_ANGLES = 1
  };
  Error_t computeObjectPoint(int id, double* error, ObjectPointCreationType_t creationType,
                             ObjectPointCreationSetErrors_t setErrors, ObjectPointCreationChecks_t checks,
                             double thicknessCoded, double thicknessUncoded, double thicknessFeature, bool* created,
                             bool* isFeature, std::vector<Image*> images);
  unsigned int computeObjectPoints(bool checks, bool featuresOnly, double thicknessCoded, double thicknessUncoded,
                                   double thicknessFeature);
  unsigned int computeFeatureObjectPoints(unsigned int minImages, bool angleCheck, double ellipseThickness,
                                          double otherThickness);
  void computePointErrors(int id);
  void computeObjPointTypes(std::map<int, ObjPointType>& types) const;
  void checkPointType(int id, bool checkPlane);
  unsigned int identifyInconsistencies(double maxQuality, double minSmallRadius, double maxError, double thickness);
  bool idExistsGlobally(unsigned int id) const;
  // Any image point (blocked and unoriented images included) or object point.
  bool idUsedAnywhere(int id) const;
  void changeIdGlobally(unsigned int oldId, unsigned int newId);
  void checkPointTypes(bool checkPlane);

  // Point identification and error identification.
  // Which cameras' images take part in a point identification.
  enum PointIdentMode_t : std::int32_t
  {
    IDENT_ALL = 0,
    IDENT_NO_FEATURE_CAMERAS = 1,
    IDENT_FEATURE_CAMERAS = 2,
    IDENT_PER_FEATURE_CAMERA = 3
  };
  unsigned int pointIdentification(double maxImageDistance, double minBaseLength, unsigned int spareCount,
                                   const EllipseParameter& ellipseParameter, bool resetIdentification,
                                   bool blockRejected, bool strongTriples, bool acceptWeak, double thicknessCoded,
                                   double thicknessUncoded, double thicknessFeature);
  unsigned int pointIdentificationFeature(const PointIdentMode_t& mode, unsigned int cameraId, double maxImageDistance,
                                          double minBaseLength, unsigned int spareCount,
                                          const EllipseParameter& ellipseParameter, bool resetIdentification,
                                          bool blockRejected, bool strongTriples, bool acceptWeak,
                                          double thicknessCoded, double thicknessUncoded, double thicknessFeature);
  unsigned int pointIdentificationFeature(const PointIdentMode_t& mode, double maxImageDistance, double minBaseLength,
                                          unsigned int spareCount, const EllipseParameter& ellipseParameter,
                                          bool resetIdentification, bool blockRejected, bool strongTriples,
                                          bool acceptWeak, double thicknessCoded, double thicknessUncoded,
                                          double thicknessFeature);
  unsigned int pointIdentification2(double maxImageDistance, unsigned int minFeatureImages);
  unsigned int errorIdentification(double maxPixelDistance, int progressMin, int progressMax);
  unsigned int errorIdentificationMaxTH(double maxJoinDistance, double maxPixelDistance, int progressMin,
                                        int progressMax);
  unsigned int errorIdentificationThreshold(double joinDistance, double maxPixelDistance, int progressMin,
                                            int progressMax);

private:
  friend class Camera;
  friend class Image;
  friend class CalNS::CalFileReader;
  template <bool Const>
  friend class CalNS::BasicImageIterator;

  Calibration(const Calibration&);
  Calibration& operator=(const Calibration&);

  void addCamera(unsigned int id, Camera* camera);
  void updateObjPointsScriptObjects();
  void createScriptObjects();
  void deleteScriptObjects();
  void resetValues();
  void deleteComputations();
  void linkImageToObjectPoints(Camera* camera, Image* image);
  void unlinkImageFromObjectPoints(Image* image);
  void rebuildImageSet(int id, ObjectPoint& point, bool byImagePointType);

  // Script objects (the calibration's own one is the TObject's).
  TokenContainer* m_tokenContainer = nullptr;
  ScriptObject* m_baseScriptObject = nullptr;
  NoTokenScriptObject* m_camerasSO = nullptr;
  IndexContainerScriptObject* m_observPointsSO = nullptr;
  IndexContainerScriptObject* m_objectPointsSO = nullptr;
  NoTokenScriptObject* m_dummyPointsNodeSO = nullptr;
  IndexContainerScriptObject* m_dummyPointsSO = nullptr;
  NoTokenScriptObject* m_scaleBarsSO = nullptr;
  std::vector<IndexContainerScriptObject*> m_furtherObjectPointsSOs;

  CameraContainer m_cameras;
  AdapterContainer m_adapters;
  ObjectPointContainer m_objectPoints;
  std::map<int, unsigned int> m_objectPointIndexById;
  std::vector<int> m_objectPointIdByIndex;
  EstimatedObjectPointContainer m_estimatedObjectPoints;
  CoordSystem m_coordSystem;
  ScaleBarContainer m_scaleBars;
  ObservPointContainer m_observPoints;
  ObservExtOrContainer m_observExtOrs;
  ObservIntOrContainer m_observIntOrs;
  Time m_orientationTime;
  Time m_bundleAdjustmentTime;
  double m_averageError = 0.0;
  Time m_creationDate;
  double m_measurementTemperature = 20.0;
  QString m_log;
  int m_progressMin = -1;
  int m_progressMax = -1;
  BundleAdjustment* m_bundleAdjustment = nullptr;
  Orientation* m_orientation = nullptr;
  PointIdentification* m_pointIdentification = nullptr;
};

// ---------------------------------------------------------------------------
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
  void giveUpWithFirstGroup();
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

// PointIdentification: KybPointIdentification.h.

// ---------------------------------------------------------------------------
// Camera.
class KYBCALIBRATION_EXPORT Camera : public TObject
{
public:
  enum CompressionMode_t : std::uint32_t
  {
    FULL_IMAGE = 0,
    BINNING_2X2 = 1,
    BINNING_4X4 = 2,
    PARTIAL_IMAGE = 3
  };
  using ImageContainer = std::map<unsigned int, Image*>;
  using ImageIterator = PointerMapIterator<unsigned int, Image>;
  using ImageConstIterator = PointerMapConstIterator<unsigned int, Image>;

  static constexpr double STANDARD_R0 = 250.0;
  static constexpr double MIN_DISTANCE = 0.05;
  static constexpr double MAX_DISTANCE = 0.2;
  static constexpr unsigned int OR_POINTS = 5;
  static constexpr unsigned int MODEL_BITS = 10;

  explicit Camera(Calibration* calibration);
  Camera(const Camera& other, bool withImages);
  ~Camera() override;

  void setName(const QString& name) { m_name = name; }
  const QString& getName() const { return m_name; }
  void setComment(const QString& comment) { m_comment = comment; }
  const QString& getComment() const { return m_comment; }
  void setLense(double lense) { m_lense = lense; }
  double getLense() const { return m_lense; }
  void setPixelSize(double size) { m_pixelSize = size; }
  double getPixelSize() const { return m_pixelSize; }
  void setModel(const std::bitset<MODEL_BITS>& model) { m_model = model; }
  const std::bitset<MODEL_BITS>& getModel() const { return m_model; }
  void setImageSize(unsigned int width, unsigned int height);
  unsigned int getImageWidth() const { return m_imageWidth; }
  unsigned int getImageHeight() const { return m_imageHeight; }
  void setHPOffset(int x, int y);
  int getHPXOffset() const { return m_hpXOffset; }
  int getHPYOffset() const { return m_hpYOffset; }
  void setBinarisationOffset(int offset) { m_binarisationOffset = offset; }
  int getBinarisationOffset() const { return m_binarisationOffset; }
  void setStdAccuracy(const BaVec2d<double>& accuracy) { m_stdAccuracy = accuracy; }
  const BaVec2d<double>& getStdAccuracy() const { return m_stdAccuracy; }
  void setR0(double r0) { m_r0 = r0; }
  double getR0() const { return m_r0; }
  void setOrientation(const InternalOrientation& io) { m_orientation = io; }
  const InternalOrientation& getOrientation() const { return m_orientation; }
  void setOrientationDefault(const InternalOrientation& io) { m_orientationDefault = io; }
  const InternalOrientation& getOrientationDefault() const { return m_orientationDefault; }
  void setOrientationError(const InternalOrientation& io) { m_orientationError = io; }
  const InternalOrientation& getOrientationError() const { return m_orientationError; }
  void setCompressionMode(CompressionMode_t mode) { m_compressionMode = mode; }
  CompressionMode_t getCompressionMode() const { return m_compressionMode; }
  void setBlocked(bool blocked) { m_blocked = blocked; }
  bool isBlocked() const { return m_blocked; }
  void setFeature(bool feature) { m_feature = feature; }
  bool isFeature() const { return m_feature; }
  void setFeatureBundled(bool bundled);
  bool isFeatureBundled() const { return m_feature && m_featureBundled; }
  void setSelected(bool selected) { m_selected = selected; }
  bool isSelected() const { return m_selected; }
  Calibration* getCalibration() { return m_calibration; }
  const Calibration* getCalibration() const { return m_calibration; }
  ScriptObject* getImagesScriptObject() const { return m_imagesScriptObject; }
  const ImageContainer& getImageContainer() const { return m_images; }
  unsigned int numberOfImages() const { return static_cast<unsigned int>(m_images.size()); }

  // Images.
  void addImage(Image* image);
  void releaseImage(Image* image);
  bool imageExists(const Image* image) const;
  bool imageExists(unsigned int id) const { return m_images.find(id) != m_images.end(); }
  unsigned int getImageId(const Image* image) const;
  Image* getImageById(unsigned int id);
  const Image* getImageById(unsigned int id) const;
  unsigned int getImageIdFromIndex(unsigned int index) const;
  std::vector<Image*> getImages();
  std::vector<const Image*> getImages() const;
  ImageIterator getImageBegin() { return ImageIterator(m_images.begin()); }
  ImageIterator getImageEnd() { return ImageIterator(m_images.end()); }
  ImageConstIterator getImageBegin() const { return ImageConstIterator(m_images.cbegin()); }
  ImageConstIterator getImageEnd() const { return ImageConstIterator(m_images.cend()); }
  void markFeaturePassPoints();

  // Calibration link.
  void setCalibration(Calibration* calibration);
  void removeCalibration();

  // Backup.
  void createBackup(Camera* target) const;
  void restoreBackup(const Camera* backup);

  // Coordinates and distortion.
  static BaVec2d<double> toImage(const BaVec2d<double>& pixel, CompressionMode_t mode, int hpx, int hpy,
                                 unsigned int width, unsigned int height);
  BaVec2d<double> toImage(const BaVec2d<double>& pixel) const;
  static BaVec2d<double> toPixel(const BaVec2d<double>& image, CompressionMode_t mode, int hpx, int hpy,
                                 unsigned int width, unsigned int height);
  BaVec2d<double> toPixel(const BaVec2d<double>& image) const;
  static BaVec2d<double> correctedPixel(const BaVec2d<double>& image, double a, double b, double c,
                                        const InternalOrientation& io);
  static BaVec2d<double> correctedPixel(const BaVec2d<double>& image, double r0, const InternalOrientation& io);
  BaVec2d<double> correctedPixel(const BaVec2d<double>& image, double a, double b, double c) const;
  BaVec2d<double> correctedPixel(const BaVec2d<double>& image) const;
  static bool uncorrectedPixel(const BaVec2d<double>& corrected, BaVec2d<double>& pixel, CompressionMode_t mode,
                               int hpx, int hpy, unsigned int width, unsigned int height, double r0,
                               const InternalOrientation& io);
  bool uncorrectedPixel(const BaVec2d<double>& corrected, BaVec2d<double>& pixel) const;

  // Projection of the orientation code. The exterior transformation carries
  // the world-to-camera rotation and, as its translation, the projection
  // centre; the camera looks along -z. Every form returns false and leaves the
  // pixel untouched for a point in the plane of the projection centre parallel
  // to the image; otherwise the pixel is written. A point behind the camera is
  // projected like one in front of it.
  // Distorted projection; true when the pixel lies inside the image.
  bool computeImagePoint(const Transformation& exterior, const BaVec3d<double>& objectPoint,
                         BaVec2d<double>& pixel) const;
  bool computeImagePoint(const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles,
                         const BaVec3d<double>& objectPoint, BaVec2d<double>& pixel) const;
  // Refuses (writing the undistorted pixel) a point whose undistorted pixel
  // lies more than 100 pixels outside the image, before distorting it.
  bool computeImagePointChecked(const Transformation& exterior, const BaVec3d<double>& objectPoint,
                                BaVec2d<double>& pixel) const;
  bool computeImagePointChecked(const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles,
                                const BaVec3d<double>& objectPoint, BaVec2d<double>& pixel) const;
  // Without distortion; the centre is the translation divided by the
  // transformation's homogeneous scale entry.
  bool computeImagePointLinear(const Transformation& exterior, const BaVec3d<double>& objectPoint,
                               BaVec2d<double>& pixel) const;
  bool computeImagePointLinear(const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles,
                               const BaVec3d<double>& objectPoint, BaVec2d<double>& pixel) const;
  // True whenever a pixel could be computed, inside the image or not.
  bool computeImagePointUnchecked(const Transformation& exterior, const BaVec3d<double>& objectPoint,
                                  BaVec2d<double>& pixel) const;

  // Feature-camera object points, free ids and epipolar lines.
  void computeEpipolarLinePoints(const BaVec3d<double>& centreA, const BaVec3d<double>& anglesA, const Camera& cameraB,
                                 const BaVec3d<double>& centreB, const BaVec3d<double>& anglesB,
                                 const BaVec2d<double>& imagePointA, double baseLength, double maxPixelDistance,
                                 std::vector<BaVec2d<double>>& out) const;
  unsigned int computeFeatureObjectPoints(unsigned int minImages, bool angleCheck, double ellipseThickness,
                                          double otherThickness);
  int getNextFreeId() const;

  // Resection.
  double resection(const std::vector<BaPoint2d<double>>& imagePoints,
                   const std::vector<BaPoint3d<double>>& objectPoints, double maxError, bool unused,
                   BaVec3d<double>& prjCenter, BaVec3d<double>& angles, std::vector<int>& outliers,
                   unsigned int* trials) const;
  double resection(const std::vector<BaPoint2d<double>>& imagePoints,
                   const std::vector<BaPoint3d<double>>& objectPoints, BaVec3d<double>& prjCenter,
                   BaVec3d<double>& angles) const;
  bool checkDistances(const std::vector<BaVec2d<double>>& pixels) const;
  bool checkDistances(const std::vector<BaPoint2d<double>>& pixels) const;

  // Tokens.
  static void getAllElementTokens(std::vector<TokenInfo>* tokens);
  static void getAllElementTokensWithIndex(std::vector<TokenInfo>* tokens);

private:
  friend class Calibration;
  friend class CalNS::CalFileReader;
  template <bool Const>
  friend class CalNS::BasicImageIterator;

  Camera(const Camera&);
  Camera& operator=(const Camera&);

  void addImage(unsigned int id, Image* image);
  void checkIndex() const;
  void createScriptObject();
  void copyParametersTo(Camera* target) const;

  NoTokenScriptObject* m_imagesScriptObject = nullptr;
  QString m_name;
  QString m_comment;
  double m_lense = 0.0;
  double m_pixelSize = 0.0;
  std::bitset<MODEL_BITS> m_model{0x3FF};
  unsigned int m_imageWidth = 100;
  unsigned int m_imageHeight = 100;
  int m_hpXOffset = 0;
  int m_hpYOffset = 0;
  int m_binarisationOffset = 5;
  Calibration* m_calibration = nullptr;
  ImageContainer m_images;
  std::vector<unsigned int> m_imageIndex;
  BaVec2d<double> m_stdAccuracy{0.1, 0.1};
  double m_r0 = STANDARD_R0;
  InternalOrientation m_orientation;
  InternalOrientation m_orientationError;
  InternalOrientation m_orientationDefault;
  CompressionMode_t m_compressionMode = FULL_IMAGE;
  bool m_blocked = false;
  bool m_feature = false;
  bool m_featureBundled = false;
  bool m_selected = false;
};

// ---------------------------------------------------------------------------
// Adapter: a rigid body with two or three marks and a result point.
class KYBCALIBRATION_EXPORT Adapter
{
public:
  enum AdapterType_t : std::int32_t
  {
    POINTS_2 = 0,
    POINTS_3_LINE = 1,
    PLANE = 2
  };

  Adapter(AdapterType_t type, int id1, int id2, int id3, int resultId, const BaVec3d<double>& p1,
          const BaVec3d<double>& p2, const BaVec3d<double>& p3, const BaVec3d<double>& result, double value);
  Adapter(AdapterType_t type, int id1, int id2, int resultId, const BaVec3d<double>& p1, const BaVec3d<double>& p2,
          const BaVec3d<double>& result, double value);
  Adapter(const Adapter& other);
  Adapter& operator=(const Adapter& other);
  ~Adapter();

  void setParameter(AdapterType_t type, const BaVec3d<double>& p1, const BaVec3d<double>& p2, const BaVec3d<double>& p3,
                    const BaVec3d<double>& result);
  void setParameter(AdapterType_t type, const BaVec3d<double>& p1, const BaVec3d<double>& p2,
                    const BaVec3d<double>& result);
  AdapterType_t getType() const { return m_type; }
  const BaVec3d<double>* getPoints() const { return m_points; }
  const BaVec3d<double>& getResult() const { return m_result; }
  const double* getParameters() const { return m_parameters; }

  BaPoint3d<double> computePoint(const BaVec3d<double>& a, const BaVec3d<double>& b, const BaVec3d<double>& c) const;
  BaPoint3d<double> computePoint(const BaVec3d<double>& a, const BaVec3d<double>& b) const;

  void setCalibration(Calibration* calibration);
  void removeCalibration();
  Calibration* getCalibration() const { return m_calibration; }
  std::uint64_t getCreationSequence() const { return m_creationSequence; }

  int pointIds[3] = {-1, -1, -1};
  int resultId = -1;
  bool first = false;
  bool unused = false;
  double value = 0.0;

protected:
  void computeParameter();

private:
  friend class Calibration;

  AdapterType_t m_type;
  BaVec3d<double> m_points[3];
  BaVec3d<double> m_result;
  double m_parameters[3] = {0.0, 0.0, 0.0};
  Calibration* m_calibration = nullptr;
  // Every constructor, copies included, draws a new number.
  std::uint64_t m_creationSequence = CalNS::nextCreationSequence();
};

// ---------------------------------------------------------------------------
// Observed orientations.
class KYBCALIBRATION_EXPORT ObservExtOr
{
public:
  ObservExtOr();
  ObservExtOr(const ObservExtOr& other);
  ObservExtOr& operator=(const ObservExtOr& other);
  ~ObservExtOr();

  void setCalibration(Calibration* calibration);
  void removeCalibration();
  std::uint64_t getCreationSequence() const { return m_creationSequence; }

  Image* image = nullptr;
  bool blocked = false;
  std::uint32_t mask = 0;
  BaVec3d<double> prjCenter;
  BaVec3d<double> angles;
  BaVec3d<double> prjCenterWeight;
  BaVec3d<double> anglesWeight;
  BaVec3d<double> prjCenterError;
  BaVec3d<double> anglesError;
  Calibration* calibration = nullptr;

private:
  // Every constructor, copies included, draws a new number.
  std::uint64_t m_creationSequence = CalNS::nextCreationSequence();
};

class KYBCALIBRATION_EXPORT ObservIntOr
{
public:
  ObservIntOr();
  ObservIntOr(const ObservIntOr& other);
  ObservIntOr& operator=(const ObservIntOr& other);
  ~ObservIntOr();

  void setCalibration(Calibration* calibration);
  void removeCalibration();
  std::uint64_t getCreationSequence() const { return m_creationSequence; }

  Camera* camera = nullptr;
  bool blocked = false;
  std::uint32_t mask = 0;
  InternalOrientation orientation;
  InternalOrientation weight;
  InternalOrientation error;
  Calibration* calibration = nullptr;

private:
  // Every constructor, copies included, draws a new number.
  std::uint64_t m_creationSequence = CalNS::nextCreationSequence();
};

// ---------------------------------------------------------------------------
// Scale bar.
class KYBCALIBRATION_EXPORT ScaleBar : public TObject
{
public:
  enum ScaleBar_t : std::uint32_t
  {
    CODED = 0,
    UNCODED = 1
  };
  struct DistanceEntry
  {
    double value = -1.0;
    double weight = -1.0;
    double error = 0.0;
    bool selected = false;
  };

  ScaleBar();
  ScaleBar(const QString& name, int coded1, int coded2, double nominalLength, double weight, double expCoeff,
           double temperature);
  ScaleBar(const QString& name, int coded1, int coded2, double codedHeight, double symUncodedDistance,
           unsigned int numberOfPoints, double expCoeff, double temperature);
  ScaleBar(const ScaleBar& other);
  ScaleBar& operator=(const ScaleBar& other);
  ~ScaleBar() override;

  const QString& getName() const { return m_name; }
  void setName(const QString& name);
  ScaleBar_t getType() const { return m_type; }
  void setType(ScaleBar_t type);
  int getCoded1() const { return m_coded1; }
  void setCoded1(int id) { m_coded1 = id; }
  int getCoded2() const { return m_coded2; }
  void setCoded2(int id) { m_coded2 = id; }
  bool isBlocked() const { return m_blocked; }
  void setBlocked(bool blocked) { m_blocked = blocked; }
  bool isSelected() const { return m_selected; }
  void setSelected(bool selected) { m_selected = selected; }
  double getTemperature() const { return m_temperature; }
  void setTemperature(double temperature) { m_temperature = temperature; }
  double getExpCoeff() const { return m_expCoeff; }
  void setExpCoeff(double expCoeff) { m_expCoeff = expCoeff; }

  double getValue() const;
  void setValue(double value);
  double getWeight() const;
  void setWeight(double weight);
  double getError() const;
  void setError(double error);
  double getValue(unsigned int i, unsigned int j) const;
  void setValue(unsigned int i, unsigned int j, double value);
  double getWeight(unsigned int i, unsigned int j) const;
  void setWeight(unsigned int i, unsigned int j, double weight);
  double getError(unsigned int i, unsigned int j) const;
  void setError(unsigned int i, unsigned int j, double error);
  bool isSelected(unsigned int i, unsigned int j) const;
  void setSelected(unsigned int i, unsigned int j, bool selected);

  double correctTemperature(double length, double temperature) const;
  unsigned int getNumberOfPoints() const { return static_cast<unsigned int>(m_pointIds.size()); }
  int getId(unsigned int index) const;
  void setId(unsigned int index, int id);
  double getPointPos(unsigned int index) const;
  void setPointPos(unsigned int index, double position);
  bool getOutermostValidPoints(unsigned int* first, unsigned int* last) const;
  unsigned int getNumberOfIdentifiedValues() const;
  unsigned int getNumberOfVDIIndices() const;
  bool getVDIIndex(unsigned int n, unsigned int* i, unsigned int* j) const;
  void resetAllErrors();
  void setNumberOfPoints(unsigned int n);

  bool isSymetric() const { return m_symmetric; }
  double getSymUncodedDistance() const { return m_symUncodedDistance; }
  void setSymUncodedDistance(double distance);
  double getCodedPosition1() const { return m_symUncodedDistance; }
  double getCodedPosition2() const { return m_codedPosition2; }
  void setCodedPositions(double p1, double p2);
  double getCodedHeight() const { return m_codedHeight; }
  void setCodedHeight(double height) { m_codedHeight = height; }

  Calibration* getCalibration() { return m_calibration; }
  const Calibration* getCalibration() const { return m_calibration; }
  const ScaleBar* getCopyFromScaleBar() const { return m_copyFrom; }
  std::uint64_t getCopyFromSequence() const { return m_copyFromSequence; }
  void setCalibration(Calibration* calibration);
  void removeCalibration();
  std::uint64_t getCreationSequence() const { return m_creationSequence; }

  static void getAllElementTokens(std::vector<TokenInfo>* tokens, bool distanceTable);
  static void getAllElementTokensWithIndex(std::vector<TokenInfo>* tokens, bool distanceTable);

private:
  friend class Calibration;

  void createScriptObject();
  void resizeTable(unsigned int rows);

  QString m_name;
  ScaleBar_t m_type = CODED;
  int m_coded1 = -1;
  int m_coded2 = -1;
  bool m_blocked = true;
  bool m_selected = false;
  double m_temperature = 20.0;
  double m_expCoeff = 0.0;
  unsigned int m_rows = 0;
  std::vector<DistanceEntry> m_table;
  std::vector<int> m_pointIds;
  bool m_symmetric = true;
  double m_symUncodedDistance = 41.5;
  double m_codedPosition2 = 0.0;
  double m_codedHeight = 0.0;
  Calibration* m_calibration = nullptr;
  const ScaleBar* m_copyFrom = nullptr;
  std::uint64_t m_copyFromSequence = 0;
  // Every constructor, copies included, draws a new number.
  std::uint64_t m_creationSequence = CalNS::nextCreationSequence();
};

// ---------------------------------------------------------------------------
// Calibration information.
class KYBCALIBRATION_EXPORT Information
{
public:
  enum Brightness_t : std::uint32_t
  {
    NO_BRIGHTNESS_CONTROL = 0,
    BRIGHTNESS_100 = 1,
    BRIGHTNESS_50 = 2,
    BRIGHTNESS_25 = 3
  };
  enum RefSnapMode_t : std::uint32_t
  {
    SINGLE_SHOT = 0,
    DOUBLE_SNAP = 1
  };

  Information();
  Information(const Information&) = default;
  Information& operator=(const Information&) = default;

  void clear();
  bool hasData() const;
  std::uint32_t getModifiedCounter(const QString& name) const;
  void updateModifiedCounter() { ++m_modifiedCounter; }
  static ChangeLog::Log getTokenChangeLog(const QString& name);

  void setParameterInfo(const Time& time, std::uint32_t numberOfCameras, bool retro, bool quick, double lense,
                        double calibrationTemperature);
  void setResultInfo(double residual, double scaleDeviation, double cameraAngle);
  void setVolumeInfo(double width, double height, double minDepth, double maxDepth);
  void setQualityInfo(double minAngle, double maxAngle, double minHeight, double maxHeight);
  void setObjectInfo(Object_t type, const QString& name, const std::vector<double>& scales,
                     double certificationTemperature, double expansionCoefficient);
  void setObjectInfo(Object_t type, const QString& name, std::int32_t identifier, const std::vector<double>& scales,
                     double certificationTemperature, double expansionCoefficient);
  void setTolvikSensorStatus(const TolvikSensorStatus& status);
  void setSensorBrightness(Brightness_t brightness);
  void setSnapModeInfo(RefSnapMode_t mode, bool movementCheck);
  void setCameraIdentifier(bool flag, const std::vector<QString>& identifiers);

  QString getObjectTypeName() const;
  const QString& getObjectName() const { return m_objectName; }
  std::int32_t getObjectIdentifier() const { return m_objectIdentifier; }
  const std::vector<double>& getScales() const { return m_scales; }
  double getCertificationTemperature() const { return m_certificationTemperature; }
  double getExpansionCoefficient() const { return m_expansionCoefficient; }
  Time getTime() const { return m_time; }
  std::uint32_t getNumberOfCameras() const { return m_numberOfCameras; }
  double getCalibrationTemperature() const { return m_calibrationTemperature; }
  double getCameraLense() const { return m_cameraLense; }
  bool isRetroCalibration() const { return m_retroCalibration; }
  bool isQuickCalibration() const { return m_quickCalibration; }
  double getResidual() const { return m_residual; }
  double getScaleDeviation() const { return m_scaleDeviation; }
  double getCameraAngle() const { return m_cameraAngle; }
  double getSensorWidth() const { return m_sensorWidth; }
  double getSensorHeight() const { return m_sensorHeight; }
  double getSensorMinDepth() const { return m_sensorMinDepth; }
  double getSensorMaxDepth() const { return m_sensorMaxDepth; }
  double getMinAngle() const { return m_minAngle; }
  double getMaxAngle() const { return m_maxAngle; }
  double getMinHeight() const { return m_minHeight; }
  double getMaxHeight() const { return m_maxHeight; }
  const TolvikSensorStatus& getTolvikSensorStatus() const { return m_tolvikSensorStatus; }
  Brightness_t getSensorBrightness() const { return m_sensorBrightness; }
  RefSnapMode_t getReferenceSnapMode() const { return m_referenceSnapMode; }
  bool getMovementCheck() const { return m_movementCheck; }
  bool getCameraIdentifier(std::vector<QString>* out) const;

  static QString getBrightnessInfo(Brightness_t brightness);
  static QString getRefSnapModeInfo(RefSnapMode_t mode);

  static void getTokens(const QString& prefix, TokenInfo::Category_t category, std::vector<TokenInfo>* out);
  static bool isToken(const QString& prefix, const QString& name);
  Value getValue(const QString& prefix, const QString& name) const;

  void save(IO::OutStream* stream) const;
  void load(IO::InStream* stream);

private:
  Object_t m_objectType = OBJ_UNKNOWN;
  QString m_objectName;
  std::int32_t m_objectIdentifier = -1;
  std::vector<double> m_scales;
  double m_certificationTemperature;
  double m_expansionCoefficient;
  Time m_time;
  std::uint32_t m_numberOfCameras;
  double m_calibrationTemperature;
  double m_cameraLense;
  bool m_retroCalibration = false;
  bool m_quickCalibration = false;
  double m_residual;
  double m_scaleDeviation;
  double m_cameraAngle;
  double m_sensorWidth;
  double m_sensorHeight;
  double m_sensorMinDepth;
  double m_sensorMaxDepth;
  double m_minAngle;
  double m_maxAngle;
  double m_minHeight;
  double m_maxHeight;
  std::uint32_t m_modifiedCounter = 0;
  TolvikSensorStatus m_tolvikSensorStatus;
  bool m_cameraIdentifierFlag = false;
  std::vector<QString> m_cameraIdentifiers;
  Brightness_t m_sensorBrightness = NO_BRIGHTNESS_CONTROL;
  RefSnapMode_t m_referenceSnapMode = SINGLE_SHOT;
  bool m_movementCheck = false;
};

// ---------------------------------------------------------------------------
// Two-camera sensor.
class KYBCALIBRATION_EXPORT Sensor
{
public:
  enum Dimensions_t : std::uint32_t
  {
    SPATIAL = 0,
    PLANE = 1
  };
  struct KYBCALIBRATION_EXPORT Camera_t
  {
    Camera_t();
    Camera_t(const Camera_t& other);
    Camera_t& operator=(const Camera_t& other);

    Camera camera;
    BaVec3d<double> projectionCenter;
    BaVec3d<double> angles;
  };

  Sensor();
  Sensor(const Sensor& other);
  Sensor& operator=(const Sensor& other);
  ~Sensor();

  bool isValid() const { return m_valid; }
  Dimensions_t getDimensions() const { return m_dimensions; }
  const Camera& getLeftCamera() const { return m_left.camera; }
  const Camera& getRightCamera() const { return m_right.camera; }
  const BaVec3d<double>& getLeftProjectionCenter() const { return m_left.projectionCenter; }
  const BaVec3d<double>& getRightProjectionCenter() const { return m_right.projectionCenter; }
  const BaVec3d<double>& getLeftAngles() const { return m_left.angles; }
  const BaVec3d<double>& getRightAngles() const { return m_right.angles; }

  bool initializeFromCalibration(const Calibration& calibration, ErrorLog* log);
  bool initializeFor2D(std::uint32_t width, std::uint32_t height, ErrorLog* log);
  bool resectLeftPoint(const BaVec3d<double>& point, BaVec2d<double>* out) const;
  bool resectRightPoint(const BaVec3d<double>& point, BaVec2d<double>* out) const;
  std::vector<BaVec2d<double>> computeLeftEpipolarLine(const BaVec2d<double>& imagePoint,
                                                       double maxPixelDistance) const;
  std::vector<BaVec2d<double>> computeRightEpipolarLine(const BaVec2d<double>& imagePoint,
                                                        double maxPixelDistance) const;
  bool computePoint(const BaVec2d<double>& leftPoint, const BaVec2d<double>& rightPoint, BaVec3d<double>* out,
                    double* residual) const;
  void writeBlock(IO::OutStream* stream) const;
  void readBlock(IO::InStream* stream);

private:
  void getData(const Camera* camera, Camera_t* target) const;
  void writeData(IO::OutStream* stream, const Camera_t* data) const;
  void readData(IO::InStream* stream, Camera_t* data) const;
  std::vector<BaVec2d<double>> computeEpipolarLine(const Camera_t& pointCamera, const BaVec2d<double>& imagePoint,
                                                   const Camera_t& lineCamera, double maxPixelDistance) const;

  bool m_valid = false;
  Dimensions_t m_dimensions = SPATIAL;
  Camera_t m_left;
  Camera_t m_right;
};

// ---------------------------------------------------------------------------
// Calibration objects.
class KYBCALIBRATION_EXPORT CalObject
{
public:
  static constexpr double MIN_SCALE = 0.001;
  static constexpr double MAX_SCALE = 2500.0;
  static constexpr std::int32_t MIN_IDENTIFIER = 360;
  static constexpr std::int32_t MAX_IDENTIFIER = 405;
  static constexpr std::int32_t ID_CROSS_CENTER = 26;

  class KYBCALIBRATION_EXPORT Scale
  {
  public:
    Scale(std::int32_t id1, std::int32_t id2, double distance);
    std::int32_t getId1() const { return m_id1; }
    std::int32_t getId2() const { return m_id2; }
    double getDistance() const { return m_distance; }
    void setDistance(double distance);
    bool operator==(const Scale& other) const = default;

  private:
    std::int32_t m_id1;
    std::int32_t m_id2;
    double m_distance;
  };

  struct Axis
  {
    double angle = 0.0;
    std::vector<std::int32_t> ids;
  };
  using Quad = std::vector<std::int32_t>;

  enum Axis_t : std::uint32_t
  {
    AXES_CENTER = 0,
    AXES_DISTANCE = 1,
    AXES_ANGLE = 2
  };
  enum PosError_t : std::uint32_t
  {
    POS_OK = 0,
    POS_TOO_FEW_POINTS = 1,
    POS_NO_QUADS = 2,
    POS_AXES_DISAGREE = 3
  };

  CalObject();
  explicit CalObject(Object_t type);
  CalObject(const CalObject&) = default;
  CalObject& operator=(const CalObject&) = default;
  ~CalObject() = default;

  bool operator==(const CalObject& other) const;

  Object_t getType() const { return m_type; }
  void setName(const QString& name) { m_name = name; }
  const QString& getName() const { return m_name; }
  void setConfigLevel(Cfg::Level level) { m_configLevel = level; }
  Cfg::Level getConfigLevel() const { return m_configLevel; }
  Cfg::Template getTemplate() const;

  static bool hasIdentifier(Object_t type);
  bool hasIdentifier() const { return hasIdentifier(m_type); }
  void setIdentifier(std::int32_t id);
  std::int32_t getIdentifier() const { return m_identifier; }

  static std::uint32_t getNumberOfScales(Object_t type);
  std::uint32_t getNumberOfScales() const { return static_cast<std::uint32_t>(m_scales.size()); }
  const std::vector<Scale>& getScales() const { return m_scales; }
  const Scale& getScale(std::uint32_t i) const;
  void setScale(std::uint32_t i, double distance);
  std::vector<double> getScaleDistances() const;
  QString getScaleText(std::uint32_t i) const;
  std::vector<Scale> getScalesForPrincipleDistance() const;

  void setExpCoeff(double value);
  double getExpCoeff() const { return m_expCoeff; }
  void setTemperature(double value);
  double getTemperature() const { return m_temperature; }
  void setEllipseRadius(double value);
  double getEllipseRadius() const { return m_ellipseRadius; }
  void setEllipseQuality(double value);
  double getEllipseQuality() const { return m_ellipseQuality; }
  void setLense(double value);
  double getLense() const { return m_lense; }
  void setDefaultBrightness(Information::Brightness_t brightness);
  Information::Brightness_t getDefaultBrightness() const { return m_defaultBrightness; }
  void setDefaultSnapMode(Information::RefSnapMode_t mode) { m_defaultSnapMode = mode; }
  Information::RefSnapMode_t getDefaultSnapMode() const { return m_defaultSnapMode; }

  bool checkObjectType(const Calibration* calibration, ErrorLog* log) const;
  bool transformCalibration(Calibration* calibration) const;

  // Position checks on the marks found in a live image.
  static PosError_t getObjectCenter(Object_t type, std::vector<BaPoint2d<double>> points, BaVec2d<double>* center);
  static PosError_t getObjectAngle(Object_t type, std::vector<BaPoint2d<double>> points, double* angle);
  static PosError_t getDistanceRatio(Object_t type, std::vector<BaPoint2d<double>> current,
                                     std::vector<BaPoint2d<double>> reference, double* ratio);
  static PosError_t getTiltAngles(Object_t type, std::vector<BaPoint2d<double>> points, std::int32_t imageHeight,
                                  double* upper, double* lower);

private:
  static std::vector<Axis> getAxes(Object_t type, Axis_t axes);
  static std::vector<Quad> getQuads(Object_t type);
  static bool findAxisPoints(const std::vector<BaPoint2d<double>>& points, const Axis& axis, std::int32_t* first,
                             std::int32_t* last);
  static bool findAxisPoints(const std::vector<BaPoint2d<double>>& a, const std::vector<BaPoint2d<double>>& b,
                             const Axis& axis, std::int32_t* first, std::int32_t* last);

  Cfg::Level m_configLevel = static_cast<Cfg::Level>(2);
  Object_t m_type = OBJ_UNKNOWN;
  QString m_name;
  std::int32_t m_identifier = -1;
  std::vector<Scale> m_scales;
  double m_expCoeff = 0.0;
  double m_temperature = 20.0;
  double m_ellipseRadius = 3.0;
  double m_ellipseQuality = 0.4;
  double m_lense = 12.0;
  Information::Brightness_t m_defaultBrightness = Information::BRIGHTNESS_25;
  Information::RefSnapMode_t m_defaultSnapMode = Information::SINGLE_SHOT;
};

KYBCALIBRATION_EXPORT std::ostream& operator<<(std::ostream& stream, const CalObject& object);
KYBCALIBRATION_EXPORT std::istream& operator>>(std::istream& stream, CalObject& object);

// ---------------------------------------------------------------------------
// Files.
KYBCALIBRATION_EXPORT bool loadCalibration(const QString& fileName, Calibration** calibration,
                                           Information** information, ErrorLog* log);
KYBCALIBRATION_EXPORT bool saveCalibration(const QString& fileName, const Calibration* calibration,
                                           const Information* information, ErrorLog* log);

// ---------------------------------------------------------------------------
// Script objects of a calibration's object and observation points.
class KYBCALIBRATION_EXPORT CalibrationObjectPointsSO : public IndexContainerScriptObject
{
public:
  CalibrationObjectPointsSO(TokenInterface* tokenInterface, Calibration* calibration);
  ~CalibrationObjectPointsSO() override;

  IndexIdentifier getIndexByName(const QString& name) const override;
  QString getNameFromIndex(const IndexIdentifier& index) const override;

private:
  Calibration* m_calibration;
};

class KYBCALIBRATION_EXPORT CalibrationObservPointsSO : public IndexContainerScriptObject
{
public:
  CalibrationObservPointsSO(TokenInterface* tokenInterface, Calibration* calibration);
  ~CalibrationObservPointsSO() override;

  IndexIdentifier getIndexByName(const QString& name) const override;
  QString getNameFromIndex(const IndexIdentifier& index) const override;

private:
  Calibration* m_calibration;
};

// ---------------------------------------------------------------------------
// Token interfaces of the calibration's members. Each kind keeps one table from
// token name to code, filled once by InitLibrary.
namespace CalNS
{
class KYBCALIBRATION_EXPORT CameraTokenInterface : public TokenInterface
{
public:
  explicit CameraTokenInterface(const Camera* camera);
  ~CameraTokenInterface() override;

  void getTokens(std::vector<TokenInfo>* tokens) const override;
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  static void fillNameTable();

private:
  const Camera* m_camera;
};

class KYBCALIBRATION_EXPORT ObjectPointsTokenInterface : public TokenInterface
{
public:
  explicit ObjectPointsTokenInterface(const Calibration* calibration);
  ~ObjectPointsTokenInterface() override;

  void getTokens(std::vector<TokenInfo>* tokens) const override;
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  static void fillNameTable();

private:
  const Calibration* m_calibration;
};

class KYBCALIBRATION_EXPORT ObservPointsTokenInterface : public TokenInterface
{
public:
  explicit ObservPointsTokenInterface(const Calibration* calibration);
  ~ObservPointsTokenInterface() override;

  void getTokens(std::vector<TokenInfo>* tokens) const override;
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  static void fillNameTable();

private:
  const Calibration* m_calibration;
};

class KYBCALIBRATION_EXPORT ScaleBarTokenInterface : public TokenInterface
{
public:
  explicit ScaleBarTokenInterface(const ScaleBar* bar);
  ~ScaleBarTokenInterface() override;

  void getTokens(std::vector<TokenInfo>* tokens) const override;
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  static void fillNameTable();

private:
  const ScaleBar* m_bar;
};
} // namespace CalNS

} // namespace Cal
} // namespace Kyb
