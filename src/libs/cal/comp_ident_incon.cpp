// Repairs the identification of marks in an oriented calibration: retypes
// doubtful marks, removes points without enough observations, blocks what
// relied on them and revives coded marks that fit again.
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALIntersection.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"
#include "KybCALScaleBar.h"

#include "comp_points_internal.h"
#include "kyb_translator.h"

#include <set>
#include <vector>

namespace Kyb::Cal
{
namespace
{
constexpr char CONTEXT[] = "CalIdentIncon_log";

class InconsistencyCheck
{
public:
  InconsistencyCheck(Calibration& calibration, double maxQuality, double minSmallRadius)
      : m_calibration(calibration),
        m_maxQuality(maxQuality),
        m_minSmallRadius(minSmallRadius)
  {}

  unsigned int run(double maxError, double thickness)
  {
    for (const auto& entry : m_calibration.getObjectPointContainer())
      reviewPoint(entry.first);
    removePoints();
    blockDependants();
    reviveCodedPoints(maxError, thickness);
    return m_count;
  }

private:
  using PointIterator = Calibration::ImagePointIterator;

  PointIterator begin(int id) { return m_calibration.getImagePointBegin(false, false, false, id); }
  PointIterator end() { return m_calibration.getImagePointEnd(); }

  bool isAcceptable(const ImagePoint& point) const
  {
    return point.accuracy.x <= m_maxQuality && point.smallRadius >= m_minSmallRadius;
  }

  void log(const QString& text)
  {
    m_calibration.addToLog(text);
    m_calibration.addToLog(QStringLiteral("\n"));
  }

  void logPoint(const char* text, const PointIterator& it)
  {
    const Camera* camera = it.getCamera();
    log(translate(CONTEXT, text)
            .arg(it->first)
            .arg(camera->getImageId(it.getImage()))
            .arg(m_calibration.getCameraId(camera)));
  }

  void toFeature(const PointIterator& it, bool& changed)
  {
    it->second.type = ImagePoint::ELLIPSE_FEATURE;
    logPoint("changing point %1 of image %2 (%3) to feature point", it);
    changed = true;
  }

  void clearOutlier(const PointIterator& it, bool& changed)
  {
    it->second.outlier = false;
    logPoint("reseting outlier flag of point %1 of image %2 (%3)", it);
    changed = true;
  }

  // A point without coded measurement: uncoded when its rays span space,
  // a feature point when they do not, removed when it has at most one.
  void settleMarks(int id, const std::vector<Intersection>& rays, unsigned int others, bool& changed)
  {
    if (rays.size() >= 3 && Intersection::checkAnglesPlane(rays, Calibration::IDENT_MIN_ANGLE))
    {
      for (auto it = begin(id); it != end(); ++it)
      {
        if (it->second.outlier)
          clearOutlier(it, changed);
        if (it->second.type == ImagePoint::ELLIPSE_FEATURE && isAcceptable(it->second))
        {
          it->second.type = ImagePoint::UNCODED;
          logPoint("changing point %1 of image %2 (%3) to uncoded point", it);
          changed = true;
        }
      }
    }
    else if (rays.size() + others >= 2)
    {
      for (auto it = begin(id); it != end(); ++it)
      {
        if (it->second.type == ImagePoint::UNCODED)
          toFeature(it, changed);
        if (it->second.outlier)
          clearOutlier(it, changed);
      }
    }
    else
    {
      m_removed.push_back(id);
      changed = true;
      log(translate(CONTEXT, "removing invalid objectpoint %1").arg(id));
    }
  }

  void reviewPoint(int id)
  {
    bool changed = false;
    for (auto it = begin(id); it != end(); ++it)
      if (it->second.type == ImagePoint::UNCODED && !isAcceptable(it->second))
        toFeature(it, changed);

    bool coded = false;
    std::vector<Intersection> rays;
    unsigned int others = 0;
    for (auto it = begin(id); it != end() && !coded; ++it)
    {
      const ImagePoint& point = it->second;
      if (point.blocked)
        continue;
      if (point.type == ImagePoint::CODED)
        coded = true;
      else if (point.type == ImagePoint::UNCODED || (point.type == ImagePoint::ELLIPSE_FEATURE && isAcceptable(point)))
        rays.push_back(CalNS::rayOf(*it.getImage(), point));
      else
        ++others;
    }

    if (!coded)
      settleMarks(id, rays, others, changed);
    if (changed)
    {
      ++m_count;
      m_changed.push_back(id);
    }
  }

  void removePoints()
  {
    for (int id : m_removed)
    {
      for (auto image = m_calibration.getImageBegin(false); image != m_calibration.getImageEnd(); ++image)
      {
        if (image->isBlocked() || !image->isOriented())
          continue;
        auto point = image->findPoint(id);
        if (point == image->getPointEnd())
          continue;
        point->second.outlier = false;
        image->setPointUnidentified(point, true);
      }
      m_calibration.deleteObjectPoint(id);
    }
  }

  bool hasMarkMeasurement(int id)
  {
    for (auto it = begin(id); it != end(); ++it)
      if (CalNS::isMarkType(it->second.type))
        return true;
    return false;
  }

  void blockScaleBar(ScaleBar* bar)
  {
    bar->setBlocked(true);
    log(translate(CONTEXT, "blocking scalebar %3 (%1 - %2 #coded points#)")
            .arg(bar->getCoded1())
            .arg(bar->getCoded2())
            .arg(bar->getName()));
  }

  void releaseFromScaleBars(int id)
  {
    for (auto it = m_calibration.getScaleBarBegin(); it != m_calibration.getScaleBarEnd(); ++it)
    {
      ScaleBar* bar = *it;
      if (bar->isBlocked())
        continue;
      if (bar->getType() == ScaleBar::CODED)
      {
        if (bar->getCoded1() == id || bar->getCoded2() == id)
          blockScaleBar(bar);
        continue;
      }
      unsigned int valid = 0;
      for (unsigned int i = 0; i < bar->getNumberOfPoints(); ++i)
      {
        if (bar->getId(i) == id)
        {
          bar->setId(i, -1);
          log(translate(CONTEXT, "blocking point number %1 from uncoded scalebar %4 (%2 - %3 #coded points#)")
                  .arg(i)
                  .arg(bar->getCoded1())
                  .arg(bar->getCoded2())
                  .arg(bar->getName()));
        }
        if (bar->getId(i) >= 0)
          ++valid;
      }
      if (valid <= 1)
        blockScaleBar(bar);
    }
  }

  void blockDependants()
  {
    for (int id : m_changed)
    {
      m_calibration.checkPointType(id, false);
      if (hasMarkMeasurement(id))
        continue;
      releaseFromScaleBars(id);
      if (m_calibration.observPointExists(id) && !m_calibration.getObservPoint(id).blocked)
      {
        m_calibration.getObservPoint(id).blocked = true;
        log(translate(CONTEXT, "blocking observation point %1").arg(id));
      }
    }
  }

  void reviveCodedPoints(double maxError, double thickness)
  {
    std::set<int> orphans;
    for (auto it = m_calibration.getImagePointBegin(false, false, false); it != end(); ++it)
    {
      if (it->second.type != ImagePoint::CODED || m_calibration.objectPointExists(it->first))
        continue;
      if (it->first < 0)
        it->second.type = ImagePoint::UNCODED_UNIDENTIFIED;
      else
        orphans.insert(it->first);
    }

    for (int id : orphans)
    {
      std::vector<Intersection> rays;
      unsigned int unblocked = 0;
      for (auto it = begin(id); it != end(); ++it)
      {
        rays.push_back(CalNS::rayOf(*it.getImage(), it->second));
        if (!it->second.blocked)
          ++unblocked;
      }
      BaVec3d<double> position;
      double error = 0.0;
      if (unblocked >= 2 || rays.size() < 2 || !Intersection::compute(rays, position, error) || error > maxError)
        continue;
      for (auto it = begin(id); it != end(); ++it)
      {
        if (!it->second.blocked)
          continue;
        it->second.blocked = false;
        const Camera* camera = it.getCamera();
        log(translate(CONTEXT, "accepting img %1 (%2) id %3")
                .arg(camera->getImageId(it.getImage()))
                .arg(m_calibration.getCameraId(camera))
                .arg(id));
        ++m_count;
      }
      ObjectPoint& point = m_calibration.createObjectPoint(position, false, id);
      point.setThickness(thickness);
      point.setType(ObjectPoint::CODED_POINT);
    }
  }

  Calibration& m_calibration;
  double m_maxQuality;
  double m_minSmallRadius;
  unsigned int m_count = 0;
  std::vector<int> m_changed;
  std::vector<int> m_removed;
};
} // namespace

unsigned int Calibration::identifyInconsistencies(double maxQuality, double minSmallRadius, double maxError,
                                                  double thickness)
{
  return InconsistencyCheck(*this, maxQuality, minSmallRadius).run(maxError, thickness);
}

} // namespace Kyb::Cal
