// The orientation's main loop: which step comes next, starting groups by the
// relative orientation of two images or from estimated object points, and
// retrying images that could not be oriented into a group.
#include "KybCALCalibration.h"
#include "KybCALGroup.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALOrientation.h"
#include "cal_orientation_log.h"

#include "kyb_progress.h"
#include "kyb_unit.h"
#include "token_format.h"

#include <algorithm>

namespace Kyb::Cal
{
using namespace OrientationNS;

namespace
{
constexpr unsigned int MIN_NEW_GROUP_LIMIT = 8;

unsigned int usableCodedPoints(const Image* image)
{
  unsigned int count = 0;
  for (const auto& [id, point] : image->getPointContainer())
    count += usableCoded(point) ? 1 : 0;
  return count;
}

// Steps of the main loop; each one consumes or records a candidate, so the
// loop ends long before this bound, which only guards against a fault.
unsigned int stepLimit(const Calibration& calibration)
{
  unsigned int images = 0;
  forEachUsableImage(calibration, [&images](const Image*) { ++images; });
  return 1000 + 10 * images * images;
}
} // namespace

bool Orientation::bundleGroup(Calibration& group)
{
  const struct
  {
    Calibration::BBAMode_t mode;
    const char* title;
    const char* deviation;
    const char* failure;
  } steps[] = {{Calibration::BBA_ORIENTATION, "bundle adjustment step 1:", "%1 pixel #deviation in bundle step 1#",
                "error. #in bundle step 1#"},
               {Calibration::BBA_ORIENTATION_POINTS,
                "bundle adjustment step 2:", "%1 pixel #deviation in bundle step 2#", "error. #in bundle step 2#"}};
  for (const auto& step : steps)
  {
    addToLog(logText(step.title) + QStringLiteral(" "));
    double deviation = 0.0;
    Error_t error = ERROR_NONE;
    if (!group.bundleAdjustment(step.mode, m_parameters.reserved, m_parameters.maxIterations, m_parameters.temperature,
                                false, false, deviation, error, -1, -1))
    {
      addToLog(logText(step.failure) + QStringLiteral("\n"));
      return false;
    }
    addToLog(deviationText(step.deviation, deviation) + QStringLiteral("\n"));
  }
  return true;
}

void Orientation::abortRun()
{
  addToLog(logText("user abort.") + QStringLiteral("\n"));
  if (CalibrationGroup* group = firstGroup())
    group->copyToCalibration();
  m_calibration->freeCommonPoints();
}

bool Orientation::computeOrientation(bool multipleGroups, bool blockUnoriented)
{
  m_trials = 0;
  unsigned int step = 0;
  if (m_calibration->getEstimatedObjectPointBegin() != m_calibration->getEstimatedObjectPointEnd())
  {
    step = 1;
    showStep(1, translate("CalOrientation", "using estimated object points:"));
    processEstimatedObjectPoints();
  }

  const auto closeOpenGroups = [this] {
    bool wasOpen = false;
    for (CalibrationGroup* group : m_groups)
      if (!group->isClosed())
      {
        group->close();
        wasOpen = true;
      }
    return wasOpen;
  };

  bool backTried = false;
  const unsigned int limit = stepLimit(*m_calibration);
  for (unsigned int pass = 0; pass < limit; ++pass)
  {
    if (Progress::getAbortFlag())
    {
      abortRun();
      return false;
    }
    StrategyItems items;
    switch (getStrategy(items, multipleGroups, true))
    {
    case STRATEGY_NONE:
      if (closeOpenGroups())
        continue;
      addToLog(QStringLiteral("\n"));
      return true;
    case STRATEGY_RELATIVE:
      if (!backTried && areImagesBack())
      {
        backTried = true;
        bool again = false;
        if (!computeBackImages(multipleGroups, again, step))
          return false;
        if (again)
          continue;
      }
      if (closeOpenGroups())
        continue;
      if (!createNewGroup() && !m_groups.empty())
      {
        addToLog(logText("not creating a new group - aborting.") + QStringLiteral("\n"));
        firstGroup()->copyToCalibration();
        m_calibration->markRareObjectPoints(false);
        m_calibration->freeCommonPoints();
        if (!blockUnoriented)
          return false;
        blockUnorientedImages();
        return true;
      }
      showStep(++step, QString());
      m_numBundledOrientations = 0;
      m_newPointsSinceBundle = 0;
      if (relativeOrientationImages(items.image, items.image2, items.commonPoints))
        backTried = false;
      continue;
    case STRATEGY_CAMERA:
      showStep(++step, QString());
      if (cameraOrientation(items.group, items.image, items.commonPoints))
        backTried = false;
      continue;
    case STRATEGY_JOIN:
      showStep(++step, QString());
      if (joinGroups(items.group, items.group2, items.commonPoints))
        backTried = false;
      else
        addToLog(logText("error joining the groups.") + QStringLiteral("\n"));
      continue;
    }
  }
  abortRun();
  return false;
}

Orientation::Strategy_t Orientation::getStrategy(StrategyItems& items, bool multipleGroups, bool allowRelative)
{
  if (!m_groups.empty())
  {
    unsigned int best = 2;
    for (CalibrationGroup* group : m_groups)
    {
      if (group->isClosed())
        continue;
      Image* image = nullptr;
      unsigned int count = 0;
      if (getNextImageForGroup(group, image, count))
      {
        if (count > best)
        {
          best = count;
          items.group = group;
          items.image = image;
          items.commonPoints = count;
        }
      }
      else if (!group->hasBackImages())
        group->close();
    }
    if (best > 2)
      return STRATEGY_CAMERA;
  }

  if (m_groups.size() >= 2 && multipleGroups)
  {
    unsigned int best = 2;
    for (auto a = m_groups.begin(); a != m_groups.end(); ++a)
    {
      if (!(*a)->isClosed())
        continue;
      for (auto b = std::next(a); b != m_groups.end(); ++b)
      {
        if (!(*b)->isClosed() || m_failedJoins.count({*a, *b}) != 0)
          continue;
        const unsigned int count = commonObjectPointsGG(*a, *b);
        if (count > best)
        {
          best = count;
          items.group = *a;
          items.group2 = *b;
          items.commonPoints = count;
        }
      }
    }
    if (best > 2)
      return STRATEGY_JOIN;
  }

  if ((multipleGroups || m_groups.empty()) && allowRelative)
    while (getNextUnorientedImage(items.image))
    {
      if (getNextImageForRelative(items.image, items.image2, items.commonPoints))
        return STRATEGY_RELATIVE;
      items.image->setUsedUnoriented(true);
    }
  return STRATEGY_NONE;
}

bool Orientation::getNextUnorientedImage(Image*& image)
{
  image = nullptr;
  unsigned int best = 0;
  forEachUsableImage(*m_calibration, [&](Image* candidate) {
    if (candidate->isOriented() || candidate->isUsedUnoriented())
      return;
    const unsigned int count = usableCodedPoints(candidate);
    if (!image || count > best)
    {
      image = candidate;
      best = count;
    }
  });
  return image && best >= MIN_MARKS;
}

bool Orientation::getNextImageForRelative(Image* image, Image*& partner, unsigned int& commonPoints)
{
  partner = nullptr;
  unsigned int best = 0;
  forEachUsableImage(*m_calibration, [&](Image* candidate) {
    if (candidate == image)
      return;
    const unsigned int count = image->getCommonPoints(candidate);
    if (count > best)
    {
      best = count;
      partner = candidate;
      commonPoints = count;
    }
  });
  return best >= MIN_MARKS;
}

bool Orientation::getNextImageForGroup(CalibrationGroup* group, Image*& image, unsigned int& commonPoints)
{
  unsigned int best = 1;
  forEachUsableImage(*m_calibration, [&](Image* candidate) {
    if (group->hasImage(candidate) || group->isBackImage(candidate))
      return;
    const unsigned int count = commonObjectPointsGI(candidate, group);
    if (count > best)
    {
      best = count;
      image = candidate;
      commonPoints = count;
    }
  });
  return best >= MIN_MARKS;
}

bool Orientation::computeBackImages(bool multipleGroups, bool& again, unsigned int& step)
{
  addToLog(QStringLiteral("\n") + logText("using erroneous images...") + QStringLiteral("\n"));
  again = false;
  const unsigned int limit = stepLimit(*m_calibration);
  unsigned int passes = 0;
  for (;;)
  {
    deleteBackFlags();
    bool progress = false;
    for (;;)
    {
      if (Progress::getAbortFlag() || ++passes > limit)
      {
        abortRun();
        return false;
      }
      StrategyItems items;
      const Strategy_t strategy = getStrategy(items, multipleGroups, false);
      if (strategy == STRATEGY_CAMERA)
      {
        showStep(++step, QString());
        if (cameraOrientation(items.group, items.image, items.commonPoints))
          progress = again = true;
      }
      else if (strategy == STRATEGY_JOIN)
      {
        showStep(++step, QString());
        if (joinGroups(items.group, items.group2, items.commonPoints))
          again = true;
        else
          addToLog(logText("error joining the groups.") + QStringLiteral("\n"));
      }
      else if (progress && areImagesBack())
        break;
      else
        return true;
    }
  }
}

bool Orientation::createNewGroup() const
{
  unsigned int usable = 0;
  unsigned int oriented = 0;
  forEachUsableImage(*m_calibration, [&](const Image* image) {
    ++usable;
    oriented += image->isOriented() ? 1 : 0;
  });
  return oriented < std::max(MIN_NEW_GROUP_LIMIT, static_cast<unsigned int>(0.85 * usable));
}

bool Orientation::processEstimatedObjectPoints()
{
  auto* group = new CalibrationGroup(this, nextGroupName());
  std::vector<BaPoint3d<double>> points;
  for (auto it = m_calibration->getEstimatedObjectPointBegin(); it != m_calibration->getEstimatedObjectPointEnd(); ++it)
  {
    group->createObjectPoint(BaPoint3d<double>(it->second, it->first), false);
    points.emplace_back(it->second, it->first);
  }

  std::vector<std::pair<Image*, std::vector<int>>> added;
  forEachUsableImage(*m_calibration, [&](Image* image) {
    addToLog(withImage(logText("image %1 (%2): #try to orientate#"), image) + QStringLiteral(" "));
    BaVec3d<double> centre;
    BaVec3d<double> angles;
    std::vector<int> erroneous;
    const double result = image->getCamera()->resection(codedPixels(image), points, m_parameters.maxPointDeviation,
                                                        true, centre, angles, erroneous, nullptr);
    if (result < 0.0)
    {
      addToLog(logText("not possible. #to orientate image#") + QStringLiteral("\n"));
      return;
    }
    addToLog(deviationText("%1 pixel #orientation deviation for image#", result) + QStringLiteral("\n"));
    if (result > m_parameters.maxPointDeviation)
    {
      addToLog(logText("orientation deviation too big.") + QStringLiteral("\n"));
      return;
    }
    Image* groupImage = group->addImage(image, centre, angles);
    markErroneousPoints(group, groupImage, erroneous, false, true);
    added.emplace_back(groupImage, erroneous);
  });

  if (added.size() >= 2)
  {
    group->computeCodedObjectPointsRobust(m_parameters.maxPointDeviation, m_parameters.thickness);
    if (bundleGroup(*group))
    {
      for (const auto& [groupImage, erroneous] : added)
      {
        Image* image = group->getCalibrationImage(groupImage);
        if (image && !image->isBlocked())
        {
          image->setOriented(true);
          markErroneousPoints(group, groupImage, erroneous, false, false);
        }
      }
      return true;
    }
  }
  deleteGroup(group);
  return false;
}

bool Orientation::relativeOrientationImages(Image* image1, Image* image2, unsigned int commonPoints)
{
  addToLog(
      withImage(withImage(logText("relative orientation image %1 (%2) - image %3 (%4) (%5 points common):"), image1),
                image2)
          .arg(commonPoints) +
      QStringLiteral(" "));
  const std::vector<BaPoint2d<double>> pixels1 = codedPixels(image1);
  const std::vector<BaPoint2d<double>> pixels2 = codedPixels(image2, &pixels1);
  BaVec3d<double> centre1, angles1, centre2, angles2;
  std::vector<BaPoint3d<double>> modelPoints;
  std::vector<int> erroneous;
  const double result = relativeOrientationPoints(pixels1, *image1->getCamera(), pixels2, *image2->getCamera(),
                                                  m_parameters.maxRelativeDeviation, centre1, angles1, centre2, angles2,
                                                  modelPoints, erroneous, &m_trials);
  if (result < 0.0 || result > m_parameters.maxRelativeDeviation)
  {
    if (result <= REL_HINSKEN_ANGLES_ERROR)
      addToLog(
          logText("not possible. (max hinsken angle: %1)#relative orientation of images#")
              .arg(uAngle.toString(REL_HINSKEN_ANGLES_ERROR - result, TokenFormat::getDefaultPrecision(&uAngle) + 4)));
    else
      addToLog(logText("not possible. #relative orientation of images#"));
    addToLog(QStringLiteral("\n"));
    image1->setCommonPoints(image2, 0);
    return false;
  }
  addToLog(deviationText("%1 pixel #deviation for relative orientation of images#", result) + QStringLiteral("\n"));

  auto* group = new CalibrationGroup(this, nextGroupName());
  Image* groupImage1 = group->addImage(image1, centre1, angles1);
  Image* groupImage2 = group->addImage(image2, centre2, angles2);
  markErroneousPoints(group, groupImage1, erroneous, false, true);
  markErroneousPoints(group, groupImage2, erroneous, false, false);
  group->computeCodedObjectPoints(m_parameters.maxPointDeviation, m_parameters.thickness);
  if (!bundleGroup(*group))
  {
    deleteGroup(group);
    image1->setCommonPoints(image2, 0);
    return false;
  }
  markErroneousPoints(m_calibration, image1, erroneous, false, false);
  markErroneousPoints(m_calibration, image2, erroneous, false, false);
  image1->setOriented(true);
  image2->setOriented(true);
  group->computeNormals();
  return true;
}

} // namespace Kyb::Cal
