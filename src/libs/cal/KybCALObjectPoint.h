#pragma once

#include "KybCALBase.h"
#include "KybCALCoordSystem.h"

#include "BaVec3d.h"

#include <QString>
#include <cstdint>
#include <set>
#include <vector>

namespace Kyb
{
namespace Cal
{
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
} // namespace Cal
} // namespace Kyb
