#pragma once

// A small hand-made block for the identification tests: one distortion-free
// camera (c = 1000 px, 1000 x 1000 px) and images 1000 units above the plane
// z = 0, looking straight down, so that a point (x, y, 0) appears at pixel
// (500 + x - cx, 500 - y + cy) of the image at (cx, cy, 1000).

#include "KybCALImage.h"
#include "KybCalibration.h"
#include "KybPointIdentification.h"

#include "ellipse_parameter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace CalIdentTest
{
using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::ObjectPoint;

class IdentBlock : public ::testing::Test
{
protected:
  IdentBlock() { camera = addCamera(); }

  Camera* addCamera(bool feature = false)
  {
    auto* added = new Camera(&calibration);
    added->setImageSize(1000, 1000);
    Kyb::Cal::InternalOrientation io;
    io.c = 1000.0;
    added->setOrientation(io);
    added->setFeature(feature);
    return added;
  }

  Image* addImage(const BaVec3d<double>& centre, Camera* owner = nullptr)
  {
    auto* image = new Image(owner ? owner : camera, centre, {0.0, 0.0, 0.0}, false);
    image->setOriented(true);
    return image;
  }

  static BaVec2d<double> pixelOf(const Image& image, const BaVec3d<double>& point)
  {
    BaVec2d<double> pixel;
    EXPECT_TRUE(image.computeImagePoint(point, pixel));
    return pixel;
  }

  // An image point at the projection of `point`, moved by `offset` pixels.
  static ImagePoint& observe(Image& image, int id, const BaVec3d<double>& point,
                             ImagePoint::Type_t type = ImagePoint::UNCODED_UNIDENTIFIED,
                             const BaVec2d<double>& offset = {0.0, 0.0})
  {
    const BaVec2d<double> pixel = pixelOf(image, point) + offset;
    const ImagePoint record(type, pixel, BaVec2d<double>(1.0, 1.0), false, false, 4.0f, 4.0f, 0.0f);
    auto it = image.createPoint(id, record);
    it->second.type = type;
    return it->second;
  }

  Calibration calibration{QStringLiteral("ident.cal")};
  Camera* camera;
};
// Settings of a run: 1 px image tolerance, strong triples only.
inline Kyb::Cal::PointIdentification::Settings strictSettings()
{
  Kyb::Cal::PointIdentification::Settings settings;
  settings.maxImageDistance = 1.0;
  settings.minBaseLength = 10.0;
  settings.strongTriples = true;
  return settings;
}

inline unsigned int identify(Calibration& calibration, bool strongTriples = true, bool acceptWeak = false)
{
  return calibration.pointIdentification(1.0, 10.0, 0, Kyb::EllipseParameter(), false, false, strongTriples, acceptWeak,
                                         0.0, 0.0, 0.0);
}

// The marks of the hand-made block: well apart in every image.
inline const BaVec3d<double> MARKS[] = {{0, 0, 0},      {120, 40, 10},  {-90, 130, -20}, {60, -140, 5},
                                        {-150, -60, 0}, {170, 160, 30}, {-30, 80, 15}};

class PointIdent : public IdentBlock
{
protected:
  // Images around the marks, each observing every mark unidentified.
  void addImages(std::initializer_list<BaVec3d<double>> centres)
  {
    for (const BaVec3d<double>& centre : centres)
    {
      Image* image = addImage(centre);
      images.push_back(image);
      int id = -1;
      for (const BaVec3d<double>& mark : MARKS)
        observe(*image, id--, mark);
    }
  }

  // The id each image gave the mark, when identified; the marks keep their
  // negative ids in image order.
  std::set<int> idsOfMark(size_t mark) const
  {
    std::set<int> ids;
    for (Image* image : images)
    {
      const BaVec2d<double> pixel = pixelOf(*image, MARKS[mark]);
      for (const auto& [id, point] : image->getPointContainer())
        if ((point.position - pixel).length() < 1e-6)
          ids.insert(id);
    }
    return ids;
  }

  std::vector<Image*> images;
};

// Acceptance of a candidate placed by hand at a mark.
class Acceptance : public PointIdent
{
protected:
  Acceptance()
  {
    addImages({{-300, 0, 1000}, {300, 0, 1000}, {0, 300, 1000}, {0, -300, 1000}});
    work = new Kyb::Cal::PointIdentification(&calibration);
    work->setSettings(strictSettings(), Calibration::IDENT_ALL);
  }

  bool accept(const BaVec3d<double>& candidate, bool asFeature = false, bool prepare = true)
  {
    if (prepare)
      work->prepare(false, false, false);
    work->setCandidatePoint(candidate);
    return work->acceptPoint(asFeature);
  }

  Kyb::Cal::PointIdentification* work;
};

} // namespace CalIdentTest
