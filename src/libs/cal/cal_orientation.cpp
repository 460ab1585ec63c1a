// The orientation work object: attachment and groups; the duplicate check of
// one image and the preparation of a calibration for an orientation.
#include "KybCALCalibration.h"
#include "KybCALCoordSystem.h"
#include "KybCALGroup.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALOrientation.h"
#include "KybCALScaleBar.h"
#include "cal_orientation_log.h"

#include "kyb_error.h"

namespace Kyb::Cal
{
using namespace OrientationNS;

const double Orientation::HINSKEN_CAMERAS_HORIZTONTAL[8] = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
const double Orientation::HINSKEN_CAMERAS_VERTICAL[8] = {-0.5, 0.5, 0.5, -0.5, -0.5, 0.5, 0.5, -0.5};

// ---------------------------------------------------------------------------
// Attachment and groups

Orientation::Orientation(Calibration* calibration) : m_calibration(calibration)
{
  if (calibration->getOrientation())
    progError("Kyb::Cal::Orientation::Orientation", "cal_orientation", 36,
              "this calibration has already an orientation attached");
  calibration->setOrientation(this);
}

Orientation::~Orientation()
{
  // Each group's destructor takes it out of the set.
  while (!m_groups.empty())
    delete *m_groups.begin();
  if (m_calibration->getOrientation() == this)
    m_calibration->setOrientation(nullptr);
}

void Orientation::addToLog(const QString& text)
{
  m_calibration->addToLog(text);
}

void Orientation::addGroup(CalibrationGroup* group)
{
  m_groups.insert(group);
  group->setOrientation(this);
}

CalibrationGroup* Orientation::releaseGroup(CalibrationGroup* group)
{
  m_groups.erase(group);
  forgetFailedJoins(group);
  group->removeOrientation();
  return group;
}

bool Orientation::groupExists(const CalibrationGroup* group) const
{
  return m_groups.count(group) != 0;
}

bool Orientation::GroupPairOrder::operator()(const GroupPair& a, const GroupPair& b) const
{
  const auto key = [](const GroupPair& pair) {
    return std::make_pair(pair.first->getCreationSequence(), pair.second->getCreationSequence());
  };
  return key(a) < key(b);
}

void Orientation::forgetFailedJoins(const CalibrationGroup* group)
{
  for (auto it = m_failedJoins.begin(); it != m_failedJoins.end();)
    it = it->first == group || it->second == group ? m_failedJoins.erase(it) : std::next(it);
}

void Orientation::deleteGroup(CalibrationGroup* group)
{
  forgetFailedJoins(group);
  delete group;
}

CalibrationGroup* Orientation::firstGroup() const
{
  return m_groups.empty() ? nullptr : *m_groups.begin();
}

QString Orientation::nextGroupName()
{
  return translate("CalOrientation", "%1 #name of a orientation group#").arg(m_groupCounter++);
}

bool Orientation::areImagesBack() const
{
  for (const CalibrationGroup* group : m_groups)
    if (group->hasBackImages())
      return true;
  return false;
}

void Orientation::deleteBackFlags()
{
  for (CalibrationGroup* group : m_groups)
    group->clearBackImages();
}

// ---------------------------------------------------------------------------
// Single images

void Image::checkPoints()
{
  std::vector<ImagePoint*> points;
  for (auto& [id, point] : m_points)
    if (usableCoded(point))
      points.push_back(&point);
  for (ImagePoint* point : points)
  {
    if (point->blocked)
      continue;
    for (ImagePoint* other : points)
      if (other != point && !other->blocked && pixelDistance(*point, *other) < DUPLICATE_DISTANCE)
      {
        point->blocked = true;
        other->blocked = true;
      }
  }
}

void Calibration::preparePreOrientation(bool resetCameras)
{
  for (ScaleBar* bar : m_scaleBars)
  {
    bar->setBlocked(true);
    if (bar->getType() == 1)
      for (unsigned int i = 0; i < bar->getNumberOfPoints(); ++i)
        bar->setId(i, -1);
  }
  m_coordSystem = CoordSystem();
  for (auto& [id, point] : m_observPoints)
    point.blocked = true;
  reset(resetCameras ? 1 : 0, 2, 1, 1, 0, 1);
  forEachUsableImage(*this, [](Image* image) {
    unsigned int coded = 0;
    for (const auto& [id, point] : image->getPointContainer())
      coded += point.type == ImagePoint::CODED ? 1 : 0;
    if (coded < MIN_MARKS)
      image->setBlocked(true);
  });
}

} // namespace Kyb::Cal
