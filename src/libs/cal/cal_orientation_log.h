#pragma once

// Log texts of the orientation.

#include "KybCALImage.h"

#include "kyb_translator.h"

#include <QString>

namespace Kyb::Cal::OrientationNS
{
inline QString logText(const char* text) { return translate("CalOrientation_log", text); }

// A deviation in pixels, width 6 with 4 decimals.
inline QString deviationText(const char* text, double deviation)
{
  return logText(text).arg(deviation, 6, 'f', 4);
}

// Fills "image %1 (%2)" style placeholders with the image's id in its camera
// and the camera's id.
inline QString withImage(const QString& text, const Image* image)
{
  const Camera* camera = image->getCamera();
  return text.arg(camera->getImageId(image)).arg(camera->getCalibration()->getCameraId(camera));
}

// Usable: neither blocked nor disabled, camera not blocked.
template<class Cal, class Visit>
void forEachUsableImage(Cal& calibration, Visit visit)
{
  for (auto it = calibration.getImageBegin(false); !it.isEnd(); ++it)
    if (!it->isBlocked())
      visit(it.getImage());
}

} // namespace Kyb::Cal::OrientationNS
