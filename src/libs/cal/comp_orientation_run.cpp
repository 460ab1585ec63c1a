// The orientation run: preparation, the end with its status, and the checks
// of erroneous image points.
#include "KybCALCalibration.h"
#include "KybCALGroup.h"
#include "KybCALImage.h"
#include "KybCALIntersection.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"
#include "KybCALOrientation.h"
#include "cal_orientation_log.h"

#include "kyb_time.h"

namespace Kyb::Cal
{
using namespace OrientationNS;

bool Calibration::orientation(double maxPointDeviation, double maxRelativeDeviation, double bundleDeviation,
                              unsigned int reserved, unsigned int maxIterations, double temperature,
                              bool multipleGroups, bool blockUnoriented, double thickness, unsigned int* numTrials)
{
  Orientation* orientation = getOrientation() ? getOrientation() : new Orientation(this);
  unsigned int trials = 0;
  const bool result =
      orientation->compute(maxPointDeviation, maxRelativeDeviation, bundleDeviation, reserved, maxIterations,
                           temperature, multipleGroups, blockUnoriented, thickness, &trials);
  if (numTrials)
    *numTrials = trials;
  delete orientation;
  return result;
}

bool Orientation::compute(double maxPointDeviation, double maxRelativeDeviation, double bundleDeviation,
                          unsigned int reserved, unsigned int maxIterations, double temperature, bool multipleGroups,
                          bool blockUnoriented, double thickness, unsigned int* trials)
{
  m_parameters = {maxPointDeviation, maxRelativeDeviation, bundleDeviation, reserved, maxIterations,
                  temperature,       multipleGroups,       blockUnoriented, thickness};
  m_trials = 0;
  m_numBundledOrientations = 0;
  m_newPointsSinceBundle = 0;
  const Time start = Time::actualTime();

  // A failed run gives the calibration back as it was; its log stays.
  Calibration backup(QStringLiteral("backup"));
  m_calibration->createBackup(&backup);

  const bool success =
      prepare() && computeOrientation(multipleGroups, blockUnoriented) && postOrientationCheck(blockUnoriented);
  if (trials)
    *trials = m_trials;
  if (!success)
  {
    while (!m_groups.empty())
      deleteGroup(*m_groups.begin());
    const QString log = m_calibration->getLog();
    m_calibration->restoreBackup(&backup);
    m_calibration->clearLog();
    m_calibration->addToLog(log);
    return false;
  }

  copyBackToCal();
  const Time duration = Time::actualTime().absoluteDifference(start);
  m_calibration->setOrientationTime(duration);
  addToLog(logText("computation time: %1.%2 seconds")
               .arg(duration.getSec())
               .arg(duration.getUSec() / 10000, 2, 10, QChar('0')));
  addToLog(QStringLiteral("\n"));
  return true;
}

bool Orientation::prepare()
{
  m_calibration->setOrientationTime(Time(0, 0));
  m_calibration->reset(0, 0, 0, 0, 0, 0);
  if (!checkImagePoints())
    return false;
  m_calibration->computeCommonPoints();
  return true;
}

bool Orientation::checkImagePoints()
{
  addToLog(logText("consistency check:") + QStringLiteral("\n"));
  m_duplicatedImages.clear();
  std::vector<const Image*> duplicated;
  bool enoughPoints = true;
  forEachUsableImage(*m_calibration, [&](Image* image) {
    std::vector<int> ids;
    for (const auto& [id, point] : image->getPointContainer())
      if (usableCoded(point))
        ids.push_back(id);
    if (ids.size() < MIN_MARKS)
    {
      addToLog(withImage(logText("less than 5 points in image %1 (%2)"), image) + QStringLiteral("\n"));
      enoughPoints = false;
    }
    bool hasDuplicates = false;
    for (int p : ids)
      for (int q : ids)
      {
        ImagePoint& a = image->getPoint(p);
        ImagePoint& b = image->getPoint(q);
        if (p == q || pixelDistance(a, b) >= DUPLICATE_DISTANCE)
          continue;
        addToLog(withImage(logText("duplicated points %1 and %2 in image %3 (%4)").arg(p).arg(q), image) +
                 QStringLiteral("\n"));
        a.blocked = true;
        b.blocked = true;
        hasDuplicates = true;
      }
    if (hasDuplicates)
      duplicated.push_back(image);
  });

  if (!duplicated.empty())
  {
    m_duplicatedImages = logText("images with duplicated points: #image list follows#");
    for (std::size_t i = 0; i < duplicated.size(); ++i)
    {
      if (i > 0)
        m_duplicatedImages += QStringLiteral(", ");
      m_duplicatedImages += withImage(
          logText("image %1 (%2) #entry in comma seperated list of images with duplicated points#"), duplicated[i]);
    }
    m_duplicatedImages += logText(". #end of list of images with duplicated points#");
  }
  return enoughPoints;
}

bool Orientation::postOrientationCheck(bool blockUnoriented)
{
  m_calibration->freeCommonPoints();
  if (m_groups.size() == 1)
  {
    unsigned int unoriented = 0;
    forEachUsableImage(*m_calibration, [&](const Image* image) { unoriented += image->isOriented() ? 0 : 1; });
    if (blockUnoriented)
    {
      blockUnorientedImages();
      return true;
    }
    if (unoriented == 0)
      return true;
    addToLog(logText("there are free images - aborting.") + QStringLiteral("\n"));
    firstGroup()->copyToCalibration();
    m_calibration->markRareObjectPoints(false);
    return false;
  }

  addToLog(logText("there are %1 groups - aborting.").arg(m_groups.size()) + QStringLiteral("\n"));
  CalibrationGroup* largest = nullptr;
  unsigned int most = 0;
  for (CalibrationGroup* group : m_groups)
    if (group->numberOfImages() > most)
    {
      most = group->numberOfImages();
      largest = group;
    }
  if (largest)
    largest->copyToCalibration();
  m_calibration->markRareObjectPoints(false);
  return false;
}

void Orientation::copyBackToCal()
{
  addToLog(logText("finished.") + QStringLiteral("\n"));
  CalibrationGroup* group = firstGroup();
  group->copyToCalibration();
  deleteGroup(group);
  m_calibration->markRareObjectPoints(false);

  unsigned int oriented = 0;
  unsigned int unoriented = 0;
  for (auto it = m_calibration->getImageBegin(true); !it.isEnd(); ++it)
    if (!it->isBlocked() && it->isOriented())
      ++oriented;
    else
      ++unoriented;
  addToLog(QStringLiteral("\n") + logText("status:") + QStringLiteral("\n"));
  addToLog(logText("oriented images : %1").arg(oriented) + QStringLiteral("\n"));
  addToLog(logText("unoriented images : %1").arg(unoriented) + QStringLiteral("\n"));
  addToLog(logText("object points : %1").arg(m_calibration->numberOfObjectPoints()) + QStringLiteral("\n"));
  if (!m_duplicatedImages.isEmpty())
    addToLog(logText("duplicated points : %1").arg(m_duplicatedImages) + QStringLiteral("\n"));
}

void Orientation::blockUnorientedImages()
{
  forEachUsableImage(*m_calibration, [](Image* image) {
    if (!image->isOriented())
      image->setBlocked(true);
  });
}

// ---------------------------------------------------------------------------
// Erroneous points

bool Orientation::markErroneousPoints(Calibration* calibration, Image* image, const std::vector<int>& ids,
                                      bool checkObjectPoints, bool log)
{
  for (int id : ids)
  {
    if (log)
      addToLog(logText("erroneous id: %1").arg(id) + QStringLiteral("\n"));
    ImagePoint* point = image->getPointP(id);
    if (!point)
      continue;
    point->blocked = true;
    if (checkObjectPoints && checkErroneousPoint(calibration, id) && log)
      addToLog(logText("invalid object point %1 - replaced.").arg(id) + QStringLiteral("\n"));
  }
  return true;
}

bool Orientation::checkErroneousPoint(Calibration* calibration, int id)
{
  std::vector<ImagePoint*> blocked;
  std::vector<ImagePoint*> unblocked;
  std::vector<Intersection> rays;
  for (auto it = calibration->getImagePointBegin(false, false, true, id); it != calibration->getImagePointEnd(); ++it)
  {
    ImagePoint& point = it->second;
    if (point.type != ImagePoint::CODED || point.outlier)
      continue;
    if (!point.blocked)
    {
      unblocked.push_back(&point);
      continue;
    }
    blocked.push_back(&point);
    const Image* image = it.getImage();
    rays.emplace_back(point.position, point.accuracy, image->getPrjCenter(), image->getAngles(), image->getCamera());
  }
  if (blocked.size() < 3 || (!unblocked.empty() && blocked.size() < unblocked.size()))
    return false;
  BaVec3d<double> position;
  double error = 0.0;
  if (!Intersection::compute(rays, position, error) || error > m_parameters.maxPointDeviation)
    return false;
  if (ObjectPoint* objectPoint = calibration->getObjectPointP(id))
    objectPoint->position = position;
  for (ImagePoint* point : blocked)
    point->blocked = false;
  for (ImagePoint* point : unblocked)
    point->blocked = true;
  return true;
}

} // namespace Kyb::Cal
