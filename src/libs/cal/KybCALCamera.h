#pragma once

#include "KybCALBase.h"
#include "KybCALInternalOrientation.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "BaVec2d.h"
#include "BaVec3d.h"
#include "KybPointerMapIterator.h"
#include "kyb_script_object_kinds.h"
#include "kyb_tobject.h"

#include <QString>
#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

namespace Kyb
{
namespace Cal
{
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
} // namespace Cal
} // namespace Kyb
