#pragma once

// A calibration with one normal and one feature camera, and the invariant
// check of an image's dense point index.

#include "KybCALImage.h"
#include "KybCalibration.h"

#include <gtest/gtest.h>

#include <set>

namespace CalPointsTest
{
using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::ObjectPoint;

inline ImagePoint imagePoint(ImagePoint::Type_t type, double x = 0.0, double y = 0.0)
{
  return ImagePoint(type, BaVec2d<double>(x, y), BaVec2d<double>(0.5, 0.5), false, false, 3.0f, 2.0f, 0.0f);
}

inline ObjectPoint objectPoint(ObjectPoint::Type_t type, const BaVec3d<double>& position = {})
{
  ObjectPoint point(position, false);
  point.setType(type);
  return point;
}

// Ids and indices of the image's points are a bijection onto 0 .. n-1, and the
// script object counts n.
inline void expectDenseIndex(const Image& image)
{
  const unsigned int n = image.numberOfPoints();
  std::set<std::uint32_t> seen;
  for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
  {
    const std::uint32_t index = image.getImagePointIndex(it->first);
    EXPECT_LT(index, n) << "point " << it->first;
    EXPECT_EQ(image.getPointIdFromIndex(index), it->first);
    seen.insert(index);
  }
  EXPECT_EQ(seen.size(), n);
  EXPECT_EQ(image.getPointsScriptObject()->getIndexCount(), n);
}

class CalibrationFixture : public ::testing::Test
{
protected:
  CalibrationFixture()
  {
    normal = new Camera(&calibration);
    feature = new Camera(&calibration);
    feature->setFeature(true);
    image = new Image(normal);
    featureImage = new Image(feature);
    image->setOriented(true);
    featureImage->setOriented(true);
  }

  Calibration calibration{QStringLiteral("points.cal")};
  Camera* normal;
  Camera* feature;
  Image* image;
  Image* featureImage;
};
} // namespace CalPointsTest
