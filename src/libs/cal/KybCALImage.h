#pragma once

#include "KybCALBase.h"
#include "KybCALCamera.h"
#include "KybCALInternalOrientation.h"

#include "Polygon2d.h"
#include "kyb_script_object_kinds.h"
#include "token_interface.h"

#include <QString>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Kyb
{
class Ellipse;
class Line3d;

namespace Cal
{
// ---------------------------------------------------------------------------
// The measurement of one mark or feature in one image.
class KYBCALIBRATION_EXPORT ImagePoint
{
public:
  enum Type_t : std::uint32_t
  {
    CODED = 0,
    UNCODED = 1,
    ELLIPSE_FEATURE = 2,
    PIXEL_FEATURE = 3,
    MATCHING_FEATURE = 4,
    UNCODED_UNIDENTIFIED = 5,
    LINE_FEATURE = 6
  };

  ImagePoint() = default;
  ImagePoint(Type_t type, const BaVec2d<double>& position, const BaVec2d<double>& accuracy, bool blocked, bool outlier,
             float bigRadius, float smallRadius, float angle);
  ImagePoint(Type_t type, const BaVec2d<double>& position, const BaVec2d<double>& accuracy, bool blocked, bool outlier,
             bool robust, float bigRadius, float smallRadius, float angle);
  ImagePoint(Type_t type, const BaVec2d<double>& position, const BaVec2d<double>& accuracy, bool blocked, bool outlier,
             bool robust, bool featurePassPoint, float bigRadius, float smallRadius, float angle);
  ImagePoint(const Ellipse& ellipse, bool blocked, bool outlier);

  bool isIdentified(int id) const;

  Type_t type = CODED;
  BaVec2d<double> position;
  BaVec2d<double> deviation;
  BaVec2d<double> accuracy{1.0, 1.0};
  bool blocked = false;
  bool outlier = false;
  bool robust = false;
  bool featurePassPoint = false;
  float bigRadius = 0.0f;
  float smallRadius = 0.0f;
  float angle = 0.0f;
  float bcAngle = -1.0f;
  bool selected = false;
};

// ---------------------------------------------------------------------------
// One photograph of the calibration.
class KYBCALIBRATION_EXPORT Image : public TObject
{
public:
  enum Dependency_t : std::uint32_t
  {
    DEPENDENCY_NONE = 0,
    DEPENDENCY_MODE_1 = 1,
    DEPENDENCY_MODE_2 = 2
  };
  using PointContainer = std::map<int, ImagePoint>;
  using iterator = PointContainer::iterator;
  using const_iterator = PointContainer::const_iterator;
  using CommonPointContainer = std::map<Image*, std::uint32_t, CalNS::CreationOrder<Image>>;

  explicit Image(Camera* camera);
  Image(Camera* camera, const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles, bool blocked);
  Image(const Image& other);
  Image& operator=(const Image& other);
  ~Image() override;

  void setCameraIndex(std::uint32_t index) { m_cameraIndex = index; }
  std::uint32_t getCameraIndex() const { return m_cameraIndex; }
  Camera* getCamera() { return m_camera; }
  const Camera* getCamera() const { return m_camera; }
  Calibration* getCalibration();
  const Calibration* getCalibration() const;
  void setOriented(bool oriented) { m_oriented = oriented; }
  bool isOriented() const { return m_oriented; }
  void setUsedUnoriented(bool used) { m_usedUnoriented = used; }
  bool isUsedUnoriented() const { return m_usedUnoriented; }
  void setBlocked(bool blocked) { m_blocked = blocked; }
  bool getBlocked() const { return m_blocked; }
  bool isBlocked() const;
  void setDisabled(bool disabled) { m_disabled = disabled; }
  bool isDisabled() const { return m_disabled; }
  void setBack(bool back) { m_back = back; }
  bool isBack() const { return m_back; }
  void setContrast(double contrast) { m_contrast = contrast; }
  double getContrast() const { return m_contrast; }
  bool isSelected() const { return m_selected; }
  void setSelected(bool selected) { m_selected = selected; }
  const Polygon2d& getAreaOfInterest() const { return m_areaOfInterest; }
  void setAreaOfInterest(const Polygon2d& area) { m_areaOfInterest = area; }
  void setFileName(const QString& fileName) { m_fileName = fileName; }
  const QString& getFileName() const { return m_fileName; }
  void setPrjCenter(const BaVec3d<double>& v) { m_prjCenter = v; }
  const BaVec3d<double>& getPrjCenter() const { return m_prjCenter; }
  void setPrjCenterError(const BaVec3d<double>& v) { m_prjCenterError = v; }
  const BaVec3d<double>& getPrjCenterError() const { return m_prjCenterError; }
  void setPrjCenterDefault(const BaVec3d<double>& v) { m_prjCenterDefault = v; }
  const BaVec3d<double>& getPrjCenterDefault() const { return m_prjCenterDefault; }
  void setAngles(const BaVec3d<double>& v) { m_angles = v; }
  const BaVec3d<double>& getAngles() const { return m_angles; }
  void setAnglesError(const BaVec3d<double>& v) { m_anglesError = v; }
  const BaVec3d<double>& getAnglesError() const { return m_anglesError; }
  void setAnglesDefault(const BaVec3d<double>& v) { m_anglesDefault = v; }
  const BaVec3d<double>& getAnglesDefault() const { return m_anglesDefault; }
  void setDependencyMode(Dependency_t mode) { m_dependencyMode = mode; }
  Dependency_t getDependencyMode() const { return m_dependencyMode; }
  Image* getDependencyImage() const { return m_dependencyImage; }
  const PointContainer& getPointContainer() const { return m_points; }
  unsigned int numberOfPoints() const { return static_cast<unsigned int>(m_points.size()); }
  CalNS::ImagePointTokenInterface* getPointsTokenInterface() const { return m_pointsTokenInterface; }
  IndexContainerScriptObject* getPointsScriptObject() const { return m_pointsScriptObject; }
  std::uint64_t getCreationSequence() const { return m_creationSequence; }

  // Camera link.
  void setCamera(Camera* camera);
  void removeCamera();

  // Points by id.
  iterator findPoint(int id) { return m_points.find(id); }
  const_iterator findPoint(int id) const { return m_points.find(id); }
  iterator findNextPoint(int id) { return m_points.lower_bound(id); }
  const_iterator findNextPoint(int id) const { return m_points.lower_bound(id); }
  iterator getPointBegin() { return m_points.begin(); }
  iterator getPointEnd() { return m_points.end(); }
  const_iterator getPointBegin() const { return m_points.begin(); }
  const_iterator getPointEnd() const { return m_points.end(); }
  bool pointExists(int id) const { return m_points.find(id) != m_points.end(); }
  ImagePoint* getPointP(int id);
  const ImagePoint* getPointP(int id) const;
  ImagePoint& getPoint(int id);
  const ImagePoint& getPoint(int id) const;
  iterator createPoint(const ImagePoint& point);
  iterator createPoint(int id, const ImagePoint& point);
  void deletePoint(int id);
  void deletePoint(iterator& it);
  iterator changePointId(int oldId, int newId);
  iterator changePointId(iterator& it, int newId);
  void swapPointIds(int id1, int id2);
  iterator setPointUnidentified(int id, bool renumber);
  iterator setPointUnidentified(iterator& it, bool renumber);

  // Point index.
  int getPointIdFromIndex(std::uint32_t index) const;
  std::uint32_t getImagePointIndex(int id) const;

  // Common points and dependency.
  void setCommonPoints(Image* other, std::uint32_t count);
  std::uint32_t getCommonPoints(Image* other) const;
  void removeAllCommonPoints();
  void setDependencyImage(Image* image);

  // Backup.
  void createBackup(Image* backup) const;
  void restoreBackup(const Image* backup);

  // Geometry.
  // The ray of a pixel: through the projection centre along the world
  // direction (unit length) of the undistorted pixel. When the undistortion
  // does not converge the ray of the measured pixel is given.
  static Line3d computePixelRay(const BaVec2d<double>& pixel, const BaVec3d<double>& prjCenter,
                                const BaVec3d<double>& angles, Camera::CompressionMode_t mode, int hpx, int hpy,
                                unsigned int width, unsigned int height, double r0, const InternalOrientation& io);
  Line3d computePixelRay(const BaVec2d<double>& pixel) const;
  bool computeImagePoint(const BaVec3d<double>& objectPoint, BaVec2d<double>& imagePoint) const;
  bool computeImagePointChecked(const BaVec3d<double>& objectPoint, BaVec2d<double>& imagePoint) const;

  // Resection and assignment of image points.
  double resect(double maxError, bool flag);
  double resectFeature(const std::vector<BaPoint2d<double>>& imagePoints,
                       const std::vector<BaPoint3d<double>>& objectPoints, double maxError, bool flag);
  void resectAllObjectPoints(double maxDistance);
  void resectFeaturePassPoints(double maxDistance);

  // Object point lookup and point checks.
  enum GetObjPointError_t : std::int32_t
  {
    OBJ_POINT_FOUND = 0,
    OBJ_POINT_NOT_FOUND = 1,
    OBJ_POINT_AMBIGUOUS = 2
  };
  GetObjPointError_t getObjPointId(const BaVec2d<double>& pixel, int* id, double maxDistance) const;
  // The point nearest to the pixel, the lowest id among equally near ones.
  iterator getPoint(const BaVec2d<double>& pixel);
  const_iterator getPoint(const BaVec2d<double>& pixel) const;
  // Blocks the unblocked coded marks that lie closer than 5 px to another one.
  void checkPoints();

  // Evaluation.
  void computePointStatistics(double* averageDeviation, double* averageAccuracy, std::uint32_t* coded,
                              std::uint32_t* uncoded, std::uint32_t* feature, std::uint32_t* identified,
                              std::uint32_t* unidentified, std::uint32_t* blocked, std::uint32_t* outliers) const;
  double estimatedObjectSize() const;
  bool mustBlockImage(bool withUncoded, const std::set<int>* ignoredIds, std::uint32_t* count) const;
  bool isObjectPointInImage(int id, BaVec2d<double>* imagePoint, double* bigRadius, double* smallRadius,
                            double* angle) const;

  // Tokens.
  static void getAllElementTokens(std::vector<TokenInfo>* tokens);
  static void getAllElementTokensWithIndex(std::vector<TokenInfo>* tokens);

private:
  void createInterfaces();
  void updatePointCount();
  void forgetDependencies(Calibration* calibration);
  void linkObjectPoint(int id);
  void releaseObjectPoint(int id);
  int newUnidentifiedId() const;
  iterator insertPoint(int id, const ImagePoint& point);
  iterator renamePoint(iterator it, int newId);
  void removeCommonPoints(Image* other);
  void checkIndexInDebug() const;
  void checkIndex() const;

  Camera* m_camera = nullptr;
  std::uint32_t m_cameraIndex = 0;
  PointContainer m_points;
  std::map<int, std::uint32_t> m_pointsId;
  std::vector<int> m_pointsIndex;
  BaVec3d<double> m_prjCenter;
  BaVec3d<double> m_prjCenterError;
  BaVec3d<double> m_prjCenterDefault;
  BaVec3d<double> m_angles;
  BaVec3d<double> m_anglesError;
  BaVec3d<double> m_anglesDefault;
  Dependency_t m_dependencyMode = DEPENDENCY_NONE;
  Image* m_dependencyImage = nullptr;
  bool m_blocked = false;
  bool m_disabled = false;
  bool m_back = false;
  CommonPointContainer m_commonPoints;
  bool m_oriented = false;
  bool m_usedUnoriented = false;
  bool m_selected = false;
  QString m_fileName;
  double m_contrast = -1.0;
  Polygon2d m_areaOfInterest{true};
  CalNS::ImagePointTokenInterface* m_pointsTokenInterface = nullptr;
  IndexContainerScriptObject* m_pointsScriptObject = nullptr;
  // Every constructor, copies included, draws a new number.
  std::uint64_t m_creationSequence = CalNS::nextCreationSequence();
};

// ---------------------------------------------------------------------------
// Script object of an image's points.
class KYBCALIBRATION_EXPORT CalibrationImagePointsSO : public IndexContainerScriptObject
{
public:
  CalibrationImagePointsSO(TokenInterface* tokenInterface, Image* image);
  ~CalibrationImagePointsSO() override;

  IndexIdentifier getIndexByName(const QString& name) const override;
  QString getNameFromIndex(const IndexIdentifier& index) const override;

private:
  Image* m_image;
};

namespace CalNS
{
class KYBCALIBRATION_EXPORT ImageTokenInterface : public TokenInterface
{
public:
  explicit ImageTokenInterface(const Image* image);
  ~ImageTokenInterface() override;

  void getTokens(std::vector<TokenInfo>* tokens) const override;
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  static void fillNameTable();

private:
  const Image* m_image;
};

class KYBCALIBRATION_EXPORT ImagePointTokenInterface : public TokenInterface
{
public:
  explicit ImagePointTokenInterface(const Image* image);
  ~ImagePointTokenInterface() override;

  void getTokens(std::vector<TokenInfo>* tokens) const override;
  Value getValue(QString name, const IndexIdentifier& index, const StageIdentifier& stage) const override;

  static void fillNameTable();

private:
  const Image* m_image;
};
} // namespace CalNS

} // namespace Cal
} // namespace Kyb
