#include "KybCALCalibration.h"
#include "KybCALIterator.h"

#include "kyb_error.h"

#include <iterator>

namespace Kyb::Cal
{
namespace CalNS
{
// ---------------------------------------------------------------------------
// Images

template <bool Const>
BasicImageIterator<Const>::BasicImageIterator(CalibrationT& calibration)
    : m_calibration(&calibration),
      m_camera(calibration.m_cameras.end())
{}

template <bool Const>
BasicImageIterator<Const>::BasicImageIterator(CalibrationT& calibration, CameraPos camera, ImagePos image,
                                              bool includeBlockedCameras)
    : m_calibration(&calibration),
      m_camera(camera),
      m_image(image),
      m_includeBlockedCameras(includeBlockedCameras)
{}

template <bool Const>
auto& BasicImageIterator<Const>::imagesOf(CameraPos camera)
{
  return camera->second->m_images;
}

template <bool Const>
bool BasicImageIterator<Const>::isSkipped(CameraPos camera) const
{
  return (camera->second->isBlocked() && !m_includeBlockedCameras) || imagesOf(camera).empty();
}

template <bool Const>
void BasicImageIterator<Const>::settle()
{
  for (; m_camera != m_calibration->m_cameras.end(); ++m_camera)
    if (!isSkipped(m_camera))
    {
      m_image = imagesOf(m_camera).begin();
      return;
    }
  m_image = ImagePos();
}

template <bool Const>
BasicImageIterator<Const>& BasicImageIterator<Const>::operator++()
{
  if (isEnd())
    KYB_PROG_ERROR("Das war schon das Ende");
  if (++m_image == imagesOf(m_camera).end())
  {
    ++m_camera;
    settle();
  }
  return *this;
}

template <bool Const>
BasicImageIterator<Const> BasicImageIterator<Const>::operator++(int)
{
  BasicImageIterator old = *this;
  ++*this;
  return old;
}

template <bool Const>
BasicImageIterator<Const>& BasicImageIterator<Const>::operator--()
{
  if (!isEnd() && m_image != imagesOf(m_camera).begin())
  {
    --m_image;
    return *this;
  }
  const CameraPos first = m_calibration->m_cameras.begin();
  while (m_camera != first)
  {
    --m_camera;
    if (!isSkipped(m_camera))
    {
      m_image = std::prev(imagesOf(m_camera).end());
      return *this;
    }
  }
  KYB_PROG_ERROR("Das war schon der Anfang");
}

template <bool Const>
BasicImageIterator<Const> BasicImageIterator<Const>::operator--(int)
{
  BasicImageIterator old = *this;
  --*this;
  return old;
}

template <bool Const>
bool BasicImageIterator<Const>::hasEarlierImage() const
{
  if (!isEnd() && m_image != imagesOf(m_camera).begin())
    return true;
  for (CameraPos camera = m_camera; camera != m_calibration->m_cameras.begin();)
    if (!isSkipped(--camera))
      return true;
  return false;
}

template <bool Const>
bool BasicImageIterator<Const>::isBegin() const
{
  return !hasEarlierImage();
}

template <bool Const>
bool BasicImageIterator<Const>::isEnd() const
{
  return m_camera == m_calibration->m_cameras.end();
}

template <bool Const>
bool BasicImageIterator<Const>::operator==(const BasicImageIterator& other) const
{
  if (m_calibration != other.m_calibration)
    return false;
  if (isEnd() || other.isEnd())
    return isEnd() && other.isEnd();
  return m_camera == other.m_camera && m_image == other.m_image;
}

template class BasicImageIterator<false>;
template class BasicImageIterator<true>;

// ---------------------------------------------------------------------------
// Image points

template <bool Const>
BasicImagePointIterator<Const>::BasicImagePointIterator(const ImageIteratorT& image) : m_image(image)
{}

template <bool Const>
BasicImagePointIterator<Const>::BasicImagePointIterator(const ImageIteratorT& image, PointPos point,
                                                        bool includeBlockedImages, bool includeUnorientedImages)
    : m_image(image),
      m_point(point),
      m_includeBlockedImages(includeBlockedImages),
      m_includeUnorientedImages(includeUnorientedImages)
{
  if (!m_image.isEnd())
    m_pointsEnd = m_image.getImage()->getPointEnd();
}

template <bool Const>
BasicImagePointIterator<Const>::BasicImagePointIterator(const ImageIteratorT& image, PointPos point,
                                                        bool includeBlockedImages, bool includeUnorientedImages,
                                                        int pointId)
    : BasicImagePointIterator(image, point, includeBlockedImages, includeUnorientedImages)
{
  m_onePointOnly = true;
  m_pointId = pointId;
}

template <bool Const>
bool BasicImagePointIterator<Const>::isImageSkipped(const Image* image) const
{
  return (image->isBlocked() && !m_includeBlockedImages) || (!image->isOriented() && !m_includeUnorientedImages);
}

// The first candidate of the current image; its end when it offers none.
template <bool Const>
void BasicImagePointIterator<Const>::positionOnImage()
{
  ImageT* image = m_image.getImage();
  m_pointsEnd = image->getPointEnd();
  if (isImageSkipped(image))
    m_point = m_pointsEnd;
  else
    m_point = m_onePointOnly ? image->findPoint(m_pointId) : image->getPointBegin();
}

template <bool Const>
void BasicImagePointIterator<Const>::advanceToCandidate()
{
  for (;;)
  {
    if (m_point != m_pointsEnd && (!m_onePointOnly || m_point->first == m_pointId))
      return;
    ++m_image;
    if (m_image.isEnd())
    {
      m_point = m_pointsEnd = PointPos();
      return;
    }
    positionOnImage();
  }
}

template <bool Const>
void BasicImagePointIterator<Const>::settleFromCurrentImage()
{
  if (m_image.isEnd())
    return;
  positionOnImage();
  advanceToCandidate();
}

template <bool Const>
BasicImagePointIterator<Const>& BasicImagePointIterator<Const>::operator++()
{
  if (isEnd())
    KYB_PROG_ERROR("Das war schon das Ende");
  ++m_point;
  advanceToCandidate();
  return *this;
}

template <bool Const>
BasicImagePointIterator<Const> BasicImagePointIterator<Const>::operator++(int)
{
  BasicImagePointIterator old = *this;
  ++*this;
  return old;
}

template <bool Const>
BasicImagePointIterator<Const>& BasicImagePointIterator<Const>::operator--()
{
  if (!isEnd() && !m_onePointOnly && m_point != m_image.getImage()->getPointBegin())
  {
    --m_point;
    return *this;
  }
  for (;;)
  {
    if (m_image.isBegin())
      KYB_PROG_ERROR("Das war schon der Anfang");
    --m_image;
    ImageT* image = m_image.getImage();
    if (isImageSkipped(image))
      continue;
    m_pointsEnd = image->getPointEnd();
    if (m_onePointOnly)
    {
      m_point = image->findPoint(m_pointId);
      if (m_point != m_pointsEnd)
        return *this;
    }
    else if (image->getPointBegin() != m_pointsEnd)
    {
      m_point = std::prev(m_pointsEnd);
      return *this;
    }
  }
}

template <bool Const>
BasicImagePointIterator<Const> BasicImagePointIterator<Const>::operator--(int)
{
  BasicImagePointIterator old = *this;
  --*this;
  return old;
}

template <bool Const>
bool BasicImagePointIterator<Const>::operator==(const BasicImagePointIterator& other) const
{
  if (isEnd() || other.isEnd())
    return isEnd() && other.isEnd();
  return m_image == other.m_image && m_point == other.m_point;
}

template <bool Const>
bool BasicImagePointIterator<Const>::operator<(const BasicImagePointIterator& other) const
{
  if (isEnd())
    return false;
  if (other.isEnd())
    return true;
  if (getImage() == other.getImage())
    return m_point->first < other.m_point->first;
  const auto cameraId = m_image.getCameraPosition()->first;
  const auto otherCameraId = other.m_image.getCameraPosition()->first;
  if (cameraId != otherCameraId)
    return cameraId < otherCameraId;
  return m_image.getImagePosition()->first < other.m_image.getImagePosition()->first;
}

template class BasicImagePointIterator<false>;
template class BasicImagePointIterator<true>;
} // namespace CalNS

// ---------------------------------------------------------------------------
// Ranges of the calibration

namespace
{
template <class ImageIt, class Cal>
ImageIt firstImage(Cal& calibration, bool includeBlockedCameras)
{
  ImageIt it(calibration, calibration.getCameraBegin().base(), {}, includeBlockedCameras);
  it.settle();
  return it;
}

template <class PointIt, class ImageIt, class Cal>
PointIt firstImagePoint(Cal& calibration, bool blockedCameras, bool blockedImages, bool unoriented)
{
  PointIt it(firstImage<ImageIt>(calibration, blockedCameras), {}, blockedImages, unoriented);
  it.settleFromCurrentImage();
  return it;
}

template <class PointIt, class ImageIt, class Cal>
PointIt firstImagePoint(Cal& calibration, bool blockedCameras, bool blockedImages, bool unoriented, int id)
{
  PointIt it(firstImage<ImageIt>(calibration, blockedCameras), {}, blockedImages, unoriented, id);
  it.settleFromCurrentImage();
  return it;
}
} // namespace

Calibration::ImageIterator Calibration::getImageBegin(bool includeBlockedCameras)
{
  return firstImage<ImageIterator>(*this, includeBlockedCameras);
}

Calibration::ImageConstIterator Calibration::getImageBegin(bool includeBlockedCameras) const
{
  return firstImage<ImageConstIterator>(*this, includeBlockedCameras);
}

Calibration::ImageIterator Calibration::getImageEnd()
{
  return ImageIterator(*this);
}

Calibration::ImageConstIterator Calibration::getImageEnd() const
{
  return ImageConstIterator(*this);
}

Calibration::ImagePointIterator Calibration::getImagePointBegin(bool includeBlockedCameras, bool includeBlockedImages,
                                                                bool includeUnorientedImages)
{
  return firstImagePoint<ImagePointIterator, ImageIterator>(*this, includeBlockedCameras, includeBlockedImages,
                                                            includeUnorientedImages);
}

Calibration::ImagePointConstIterator Calibration::getImagePointBegin(bool includeBlockedCameras,
                                                                     bool includeBlockedImages,
                                                                     bool includeUnorientedImages) const
{
  return firstImagePoint<ImagePointConstIterator, ImageConstIterator>(*this, includeBlockedCameras,
                                                                      includeBlockedImages, includeUnorientedImages);
}

Calibration::ImagePointIterator Calibration::getImagePointBegin(bool includeBlockedCameras, bool includeBlockedImages,
                                                                bool includeUnorientedImages, int pointId)
{
  return firstImagePoint<ImagePointIterator, ImageIterator>(*this, includeBlockedCameras, includeBlockedImages,
                                                            includeUnorientedImages, pointId);
}

Calibration::ImagePointConstIterator Calibration::getImagePointBegin(bool includeBlockedCameras,
                                                                     bool includeBlockedImages,
                                                                     bool includeUnorientedImages, int pointId) const
{
  return firstImagePoint<ImagePointConstIterator, ImageConstIterator>(
      *this, includeBlockedCameras, includeBlockedImages, includeUnorientedImages, pointId);
}

Calibration::ImagePointIterator Calibration::getImagePointEnd()
{
  return ImagePointIterator(getImageEnd());
}

Calibration::ImagePointConstIterator Calibration::getImagePointEnd() const
{
  return ImagePointConstIterator(getImageEnd());
}

} // namespace Kyb::Cal
