#pragma once

// The point identification: finds the unidentified marks of different images
// that show one physical mark, gives them one id and creates its object point.
// The work object stays attached to its calibration between runs and keeps
// the settings of the last run.

#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALObjectPoint.h"

#include "KybStorageMatrix.h"
#include "ellipse_parameter.h"
#include "math_transformation.h"

#include <map>
#include <set>
#include <vector>

namespace Kyb::Cal
{
namespace PointIdentificationNS
{
// A candidate image point in a cell of its image's search grid. The point is
// referred to by id only; an entry whose id no longer names a point is passed
// over by every lookup.
struct ClusterEntry
{
  static constexpr int NOT_ASSIGNED = -1;
  static constexpr int AMBIGUOUS = -2;

  Image* image = nullptr;
  int pointId = 0;
  // False once the point was found in conflict with a new point.
  bool usable = true;
  // Unit world direction of the ray through the point's pixel.
  BaVec3d<double> direction;
  // The point's pixel; renaming never moves a point, so the copy stays valid.
  BaVec2d<double> pixel;
  // The object point that alone projects onto the point, or one of the two
  // markers above.
  int assignedId = NOT_ASSIGNED;
};

struct Cluster
{
  BaVec2d<double> centre;
  // Unit world direction of the ray through the centre.
  BaVec3d<double> direction;
  std::vector<ClusterEntry> entries;
};

// The 16 x 16 search grid of one image; the cells reach beyond the image's
// right and lower border.
class KYBCALIBRATION_EXPORT ClusterImage
{
public:
  static constexpr unsigned int CELLS = 16;

  ClusterImage() = default;
  // Only an empty grid may be copied.
  ClusterImage(const ClusterImage& other);
  ClusterImage& operator=(const ClusterImage&) = delete;

  // The cell of a pixel, clamped to the grid.
  unsigned int columnOf(double u) const;
  unsigned int rowOf(double v) const;

  // The first entry, in the pixel's cell and then in its eight neighbours row
  // by row, whose point still exists and lies within the radius; null when
  // there is none (column and row then -1).
  ClusterEntry* findEntryNear(double u, double v, double radiusSquared, int* column = nullptr, int* row = nullptr,
                              int* entryIndex = nullptr);

  unsigned int cellWidth = 0;
  unsigned int cellHeight = 0;
  StorageMatrix<Cluster> clusters;
  // The image's exterior orientation (projection centre, angles, scale 1).
  Transformation transformation;

private:
  ClusterEntry* findInCell(unsigned int row, unsigned int column, double u, double v, double radiusSquared,
                           int* entryIndex);
};

// The steps of accepting a candidate (comp_ident_3pt_accept.cpp).
class CandidateAcceptance;
} // namespace PointIdentificationNS

class KYBCALIBRATION_EXPORT PointIdentification
{
public:
  using ClusterImage = PointIdentificationNS::ClusterImage;
  using Cluster = PointIdentificationNS::Cluster;
  using ClusterEntry = PointIdentificationNS::ClusterEntry;
  using Mode = Calibration::PointIdentMode_t;

  // Thrown by the three-point search when the user asks to abort.
  class UserAbort
  {};

  // The settings a run takes from its caller.
  struct Settings
  {
    double maxImageDistance = 0.0;
    double minBaseLength = 0.0;
    unsigned int spareCount = 0;
    EllipseParameter ellipseParameter;
    bool strongTriples = false;
    bool acceptWeak = false;
    double thicknessCoded = 0.0;
    double thicknessUncoded = 0.0;
    double thicknessFeature = 0.0;
  };

  // Attaches itself to the calibration; a second work object is refused.
  explicit PointIdentification(Calibration* calibration);
  PointIdentification(const PointIdentification&);
  PointIdentification& operator=(const PointIdentification&);
  virtual ~PointIdentification();

  Calibration* getCalibration() const { return m_calibration; }

  // Runs.
  void setSettings(const Settings& settings, Mode mode);
  const Settings& getSettings() const { return m_settings; }
  Mode getMode() const { return m_mode; }
  void setFeatureCamera(Camera* camera) { m_featureCamera = camera; }
  Camera* getFeatureCamera() const { return m_featureCamera; }
  // prepare, the three-point search (an abort ends only the search), finish;
  // returns the object points created.
  unsigned int runThreePoint(bool resetIdentification, bool blockRejected);
  // prepare, the pair search, finish; only the image distance and the least
  // number of feature images change the settings of the previous run.
  unsigned int runPairs(double maxImageDistance, unsigned int minFeatureImages);

  // Steps of a run.
  void prepare(bool resetIdentification, bool markRare, bool showProgress);
  void identifyImages();
  void finish(bool blockRejected, bool showProgress, unsigned int minFeatureImages);
  void searchPairs();

  // The grid of an image; an image without one gets an empty one.
  ClusterImage& getClusterImage(const Image* image);
  // The images taking part in the run, in image order.
  const std::vector<Image*>& getImages() const { return m_images; }
  double getObjectTolerance() const { return m_objectTolerance; }
  int getNextFreeId() const { return m_nextFreeId; }
  int getNewPointId() const { return m_newPointId; }
  unsigned int getNewPointCount() const { return m_newPointCount; }
  const BaVec3d<double>& getCandidatePoint() const { return m_candidatePoint; }
  void setCandidatePoint(const BaVec3d<double>& point) { m_candidatePoint = point; }

  // The three-point search.
  bool nextStart();
  bool searchSecondImage();
  bool searchCluster();
  bool searchThirdImage();
  bool testThird();
  double pairResidual(const BaVec2d<double>& pixel, const BaVec3d<double>& direction);
  double tripleResidual(const ImagePoint& third);

  // Acceptance of a candidate and assignment of left-over points.
  bool acceptPoint(bool asFeature);
  void assignProjection(Image* image, const BaVec2d<double>& pixel, int id);
  void assignUnusedImagePoints();

  // Error identification.
  double computeErrorIdentThreshold(int progressMin, int progressMax);
  unsigned int identifyErrors(double joinDistance, double maxPixelDistance, int progressMin, int progressMax);
  bool renumberPoint(int type, int oldId, int newId);

private:
  friend class PointIdentificationNS::CandidateAcceptance;

  static constexpr unsigned int NONE = ~0u;

  bool takesPart(const Image* image) const;
  bool selectsObjectPoint(const ObjectPoint& point) const;
  bool project(const Image* image, const BaVec3d<double>& point, BaVec2d<double>& pixel);
  ImagePoint* pointOf(const ClusterEntry& entry) const;
  bool searchWholeImage(unsigned int image, unsigned int skipRow, unsigned int skipColumn);
  bool matchExistingObjectPoint(ClusterEntry& second);
  void showSearchProgress() const;
  int takeNewPointId();
  void prepareImage(Image* image, bool resetIdentification, unsigned int* largestCandidates);
  bool isCandidate(int id, const ImagePoint& point, bool featureCamera) const;
  void findFreeIdRun(unsigned int length);
  void computeObjectTolerance();
  void collectUsedIds();
  unsigned int reidentifyImage(Image& image, const std::map<int, int>& types, double maxPixelDistance,
                               unsigned int* count);
  void joinObjectPoints(const std::map<int, int>& types, double joinDistance, int progressMin, int progressMax,
                        unsigned int* count);

  Calibration* m_calibration;
  std::map<const Image*, ClusterImage> m_clusterImages;
  std::vector<Image*> m_images;
  std::set<int> m_usedIds;

  // Search position: start point.
  unsigned int m_first = 0;
  unsigned int m_firstColumn = 0;
  unsigned int m_firstRow = 0;
  int m_firstEntryIndex = -1;
  ClusterEntry* m_startEntry = nullptr;
  // Second image.
  bool m_resumeSecond = false;
  unsigned int m_keptSecond = NONE;
  unsigned int m_keptSecondColumn = 0;
  unsigned int m_keptSecondRow = 0;
  unsigned int m_second = NONE;
  unsigned int m_secondColumn = 0;
  unsigned int m_secondRow = 0;
  unsigned int m_secondEntryIndex = 0;
  ClusterEntry* m_secondEntry = nullptr;
  // Third image.
  bool m_resumeThird = false;
  unsigned int m_keptThird = NONE;
  unsigned int m_third = NONE;
  int m_thirdColumn = -1;
  int m_thirdRow = -1;
  int m_thirdEntryIndex = -1;
  ClusterEntry* m_thirdEntry = nullptr;

  BaVec3d<double> m_candidatePoint;
  bool m_weakTriple = false;
  Settings m_settings;
  double m_objectTolerance = 0.0;
  unsigned int m_imagesDone = 0;
  int m_nextFreeId = 1000;
  int m_newPointId = 1000;
  unsigned int m_newPointCount = 0;
  Mode m_mode;
  Camera* m_featureCamera = nullptr;
};

} // namespace Kyb::Cal
