// The orientation's report of each pre-orientation step: a heading in the
// calibration's log and the progress display.
#include "KybCALCalibration.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALOrientation.h"

#include "kyb_progress.h"
#include "kyb_translator.h"

namespace Kyb::Cal
{
namespace
{
struct StepCount
{
  unsigned int total = 0;
  unsigned int remaining = 0;
};

StepCount countImages(const Calibration& calibration)
{
  StepCount count;
  for (auto it = calibration.getImageBegin(true); it != calibration.getImageEnd(); ++it)
  {
    if (it->isBlocked())
      continue;
    ++count.total;
    if (!it->isOriented())
      ++count.remaining;
  }
  return count;
}

// The log heading ends with a colon, the progress text does not; both are
// translated as entries of their own.
QString heading(unsigned int step, unsigned int remaining, bool withColon)
{
  if (remaining == 0)
    return translate("CalOrientation", withColon ? "pre-orientation step %1 (no more images):"
                                                 : "pre-orientation step %1 (no more images)")
        .arg(step);
  if (remaining == 1)
    return translate("CalOrientation",
                     withColon ? "pre-orientation step %1 (last image):" : "pre-orientation step %1 (last image)")
        .arg(step);
  return translate("CalOrientation", withColon ? "pre-orientation step %1 (%2 images to do):"
                                               : "pre-orientation step %1 (%2 images to do)")
      .arg(step)
      .arg(remaining);
}
} // namespace

void Orientation::showStep(unsigned int step, const QString& text)
{
  const StepCount count = countImages(*m_calibration);
  m_calibration->addToLog(QStringLiteral("\n") + heading(step, count.remaining, true) + QStringLiteral("\n") + text);
  Progress::setProgressString(heading(step, count.remaining, false), false);
  // Without any usable image there is nothing left to do.
  const unsigned int percent = count.total == 0 ? 100 : (count.total - count.remaining) * 100 / count.total;
  Progress::setProgress(m_calibration->getProgressMin(), m_calibration->getProgressMax(), percent);
}

} // namespace Kyb::Cal
