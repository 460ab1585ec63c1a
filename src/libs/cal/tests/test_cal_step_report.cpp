#include "KybCALImage.h"
#include "KybCalibration.h"

#include <gtest/gtest.h>

#include "kyb_progress.h"

using namespace Kyb::Cal;
using V2 = Kyb::BaVec2d<double>;
using V3 = Kyb::BaVec3d<double>;

namespace
{
Camera* addCamera(Calibration& cal)
{
  auto* camera = new Camera(nullptr);
  cal.addCamera(camera);
  return camera;
}
} // namespace

TEST(CalStepReport, HeadingAndProgress)
{
  Calibration cal(QStringLiteral("o.cal"));
  Camera* camera = addCamera(cal);
  for (int i = 0; i < 10; ++i)
    (new Image(camera, V3(i, 0, 0), V3(0, 0, 0), false))->setOriented(i < 4);
  Camera* blockedCamera = addCamera(cal);
  blockedCamera->setBlocked(true);
  new Image(blockedCamera, V3(0, 0, 0), V3(0, 0, 0), false);
  (new Image(camera, V3(0, 0, 0), V3(0, 0, 0), false))->setDisabled(true);
  cal.setProgressBounds(0, 100);
  Orientation orientation(&cal);
  orientation.showStep(3, QStringLiteral("text"));
  EXPECT_EQ(cal.getLog(), QStringLiteral("\npre-orientation step 3 (6 images to do):\ntext"));
  EXPECT_EQ(Kyb::Progress::getProgressString(), QStringLiteral("pre-orientation step 3 (6 images to do)"));
  EXPECT_EQ(Kyb::Progress::getProgress(), 40u);
}

TEST(CalStepReport, LastImageAndNoImages)
{
  Calibration cal(QStringLiteral("o.cal"));
  cal.setProgressBounds(0, 100);
  Orientation orientation(&cal);
  orientation.showStep(1, QString());
  EXPECT_TRUE(cal.getLog().contains(QStringLiteral("pre-orientation step 1 (no more images):")));
  EXPECT_EQ(Kyb::Progress::getProgress(), 100u);
  Camera* camera = addCamera(cal);
  new Image(camera, V3(0, 0, 0), V3(0, 0, 0), false);
  cal.clearLog();
  orientation.showStep(2, QString());
  EXPECT_EQ(cal.getLog(), QStringLiteral("\npre-orientation step 2 (last image):\n"));
}
