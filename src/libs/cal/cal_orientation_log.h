#pragma once

// Log texts and small rules shared by the parts of the orientation.

#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"

#include "kyb_translator.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Kyb::Cal::OrientationNS
{
inline QString logText(const char* text)
{
  return translate("CalOrientation_log", text);
}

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
template <class Cal, class Visit>
void forEachUsableImage(Cal& calibration, Visit visit)
{
  for (auto it = calibration.getImageBegin(false); !it.isEnd(); ++it)
    if (!it->isBlocked())
      visit(it.getImage());
}

// The orientation works with coded marks only.
inline bool usableCoded(const ImagePoint& point)
{
  return point.type == ImagePoint::CODED && !point.blocked;
}

// The usable coded marks of an image as (pixel, id), in id order; with
// `among`, only ids that list holds.
inline std::vector<BaPoint2d<double>> codedPixels(const Image* image,
                                                  const std::vector<BaPoint2d<double>>* among = nullptr)
{
  std::vector<BaPoint2d<double>> pixels;
  for (const auto& [id, point] : image->getPointContainer())
  {
    if (!usableCoded(point))
      continue;
    if (among &&
        std::none_of(among->begin(), among->end(), [id = id](const BaPoint2d<double>& p) { return p.index == id; }))
      continue;
    pixels.emplace_back(point.position, id);
  }
  return pixels;
}

// Five coded marks orient an image: per image, and in common for a pair or
// with a group.
constexpr unsigned int MIN_MARKS = 5;

// Two coded marks closer than this are taken for one mark measured twice.
constexpr double DUPLICATE_DISTANCE = 5.0;

inline double pixelDistance(const ImagePoint& a, const ImagePoint& b)
{
  return std::hypot(a.position.x - b.position.x, a.position.y - b.position.y);
}

} // namespace Kyb::Cal::OrientationNS
