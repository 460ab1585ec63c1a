#pragma once

// Ideal cameras (c = 1000, 1000 x 800 pixels) whose oriented images look at
// the origin, and exact measurements of object positions in them.

#include "cal_points_fixture.h"
#include "cal_synthetic_block.h"

namespace CalPointsTest
{
class RayFixture : public ::testing::Test
{
protected:
  Camera* addCamera(bool isFeature)
  {
    Camera* camera = new Camera(&calibration);
    Kyb::Cal::InternalOrientation io;
    io.c = 1000.0;
    camera->setImageSize(1000, 800);
    camera->setOrientation(io);
    camera->setFeature(isFeature);
    return camera;
  }

  static Image* addImage(Camera* camera, const BaVec3d<double>& centre)
  {
    Image* image = new Image(camera, centre, Kyb::Cal::TestSupport::lookAtAngles(centre, {0, 0, 0}, 0.0), false);
    image->setOriented(true);
    return image;
  }

  static void observe(Image* image, int id, const BaVec3d<double>& position,
                      ImagePoint::Type_t type = ImagePoint::CODED)
  {
    BaVec2d<double> pixel;
    ASSERT_TRUE(image->computeImagePoint(position, pixel));
    // Set afterwards: creation under an id of 0 or more identifies an unidentified mark.
    image->createPoint(id, imagePoint(type, pixel.x, pixel.y))->second.type = type;
  }

  Calibration calibration{QStringLiteral("rays.cal")};
};
} // namespace CalPointsTest
