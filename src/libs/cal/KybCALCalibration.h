#pragma once

#include "KybCALBase.h"
#include "KybCALCoordSystem.h"
#include "KybCALObjectPoint.h"
#include "KybCALObservPoint.h"

#include "BaPoint3d.h"
#include "BaVec3d.h"
#include "KybPointerMapIterator.h"
#include "kyb_object.h"
#include "kyb_script_object_kinds.h"
#include "kyb_time.h"

#include <QString>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Kyb
{
namespace Cal
{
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
} // namespace Cal
} // namespace Kyb
