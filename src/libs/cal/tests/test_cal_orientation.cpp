#include "KybCALGroup.h"
#include "KybCALImage.h"

#include <gtest/gtest.h>

using Kyb::BaVec2d;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;

namespace
{
ImagePoint mark(ImagePoint::Type_t type, double x, double y, bool blocked = false)
{
  return ImagePoint(type, BaVec2d<double>(x, y), BaVec2d<double>(1.0, 1.0), blocked, false, 3.0f, 2.0f, 0.0f);
}
} // namespace

TEST(CalOrientation, DuplicateCheckBlocksCloseCodedMarksOnce)
{
  Calibration calibration("c.cal");
  auto* image = new Image(new Camera(&calibration));
  // A-B and B-C closer than 5 px, A-C farther: A and B are blocked, C is not.
  image->createPoint(1, mark(ImagePoint::CODED, 100.0, 100.0));
  image->createPoint(2, mark(ImagePoint::CODED, 104.0, 100.0));
  image->createPoint(3, mark(ImagePoint::CODED, 108.0, 100.0));
  // Exactly 5 px apart is no duplicate.
  image->createPoint(4, mark(ImagePoint::CODED, 500.0, 500.0));
  image->createPoint(5, mark(ImagePoint::CODED, 505.0, 500.0));
  // Only unblocked coded marks take part.
  image->createPoint(6, mark(ImagePoint::UNCODED, 900.0, 900.0));
  image->createPoint(7, mark(ImagePoint::CODED, 901.0, 900.0));
  image->createPoint(8, mark(ImagePoint::CODED, 700.0, 700.0, true));
  image->createPoint(9, mark(ImagePoint::CODED, 701.0, 700.0));

  image->checkPoints();
  const bool expected[] = {true, true, false, false, false, false, false, true, false};
  for (int id = 1; id <= 9; ++id)
    EXPECT_EQ(image->getPoint(id).blocked, expected[id - 1]) << id;
}

TEST(CalOrientation, PreparationBlocksImagesWithFewerThanFiveCodedMarks)
{
  Calibration calibration("c.cal");
  auto* camera = new Camera(&calibration);
  auto* enough = new Image(camera);
  auto* tooFew = new Image(camera);
  // Blocked coded marks count; uncoded ones do not.
  for (int id = 1; id <= 5; ++id)
    enough->createPoint(id, mark(ImagePoint::CODED, 100.0 * id, 100.0, id <= 2));
  for (int id = 1; id <= 4; ++id)
    tooFew->createPoint(id, mark(ImagePoint::CODED, 100.0 * id, 100.0));
  tooFew->createPoint(5, mark(ImagePoint::UNCODED, 600.0, 100.0));

  calibration.preparePreOrientation(false);
  EXPECT_FALSE(enough->getBlocked());
  EXPECT_TRUE(tooFew->getBlocked());
}
