#pragma once

#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"

#include <type_traits>
#include <utility>

namespace Kyb::Cal::CalNS
{
// Walks all images of a calibration: cameras in ascending id, within a camera
// images in ascending id. Bidirectional only; random access is refused.
template <bool Const>
class KYBCALIBRATION_EXPORT BasicImageIterator
{
public:
  using CalibrationT = std::conditional_t<Const, const Calibration, Calibration>;
  using CameraT = std::conditional_t<Const, const Camera, Camera>;
  using ImageT = std::conditional_t<Const, const Image, Image>;
  using CameraPos =
      std::conditional_t<Const, Calibration::CameraContainer::const_iterator, Calibration::CameraContainer::iterator>;
  using ImagePos = std::conditional_t<Const, Camera::ImageContainer::const_iterator, Camera::ImageContainer::iterator>;

  // The end iterator.
  explicit BasicImageIterator(CalibrationT& calibration);
  BasicImageIterator(CalibrationT& calibration, CameraPos camera, ImagePos image, bool includeBlockedCameras);
  template <bool C = Const, std::enable_if_t<C, int> = 0>
  BasicImageIterator(const BasicImageIterator<false>& other)
      : m_calibration(other.m_calibration),
        m_camera(other.m_camera),
        m_image(other.m_image),
        m_includeBlockedCameras(other.m_includeBlockedCameras)
  {}

  ImageT* getImage() const { return m_image->second; }
  operator ImageT*() const { return m_image->second; }
  ImageT* operator->() const { return m_image->second; }
  ImageT* operator*() const { return m_image->second; }
  CameraT* getCamera() const { return m_camera->second; }

  BasicImageIterator& operator++();
  BasicImageIterator operator++(int);
  BasicImageIterator& operator--();
  BasicImageIterator operator--(int);
  bool operator==(const BasicImageIterator& other) const;
  bool isBegin() const;
  bool isEnd() const;

  BasicImageIterator& operator+=(int) = delete;
  BasicImageIterator& operator-=(int) = delete;
  BasicImageIterator operator+(int) const = delete;
  BasicImageIterator operator-(int) const = delete;
  int operator-(const BasicImageIterator&) const = delete;
  bool operator<(const BasicImageIterator&) const = delete;
  ImageT* operator[](int) const = delete;

  CalibrationT* getCalibration() const { return m_calibration; }
  CameraPos getCameraPosition() const { return m_camera; }
  ImagePos getImagePosition() const { return m_image; }
  bool includesBlockedCameras() const { return m_includeBlockedCameras; }

  // Moves forward from the current camera to the first usable one with images.
  void settle();

private:
  friend class BasicImageIterator<true>;

  bool isSkipped(CameraPos camera) const;
  bool hasEarlierImage() const;
  static auto& imagesOf(CameraPos camera);

  CalibrationT* m_calibration;
  CameraPos m_camera;
  ImagePos m_image{};
  bool m_includeBlockedCameras = false;
};

// Walks all image points of all images, optionally only the points of one id,
// skipping blocked and unoriented images unless asked for them.
template <bool Const>
class KYBCALIBRATION_EXPORT BasicImagePointIterator
{
public:
  using ImageIteratorT = BasicImageIterator<Const>;
  using CameraT = typename ImageIteratorT::CameraT;
  using ImageT = typename ImageIteratorT::ImageT;
  using PointPos = std::conditional_t<Const, Image::const_iterator, Image::iterator>;
  using Pair = std::conditional_t<Const, const Image::PointContainer::value_type, Image::PointContainer::value_type>;

  explicit BasicImagePointIterator(const ImageIteratorT& image);
  BasicImagePointIterator(const ImageIteratorT& image, PointPos point, bool includeBlockedImages,
                          bool includeUnorientedImages);
  BasicImagePointIterator(const ImageIteratorT& image, PointPos point, bool includeBlockedImages,
                          bool includeUnorientedImages, int pointId);
  template <bool C = Const, std::enable_if_t<C, int> = 0>
  BasicImagePointIterator(const BasicImagePointIterator<false>& other)
      : m_image(other.m_image),
        m_point(other.m_point),
        m_includeBlockedImages(other.m_includeBlockedImages),
        m_includeUnorientedImages(other.m_includeUnorientedImages),
        m_onePointOnly(other.m_onePointOnly),
        m_pointId(other.m_pointId),
        m_pointsEnd(other.m_pointsEnd)
  {}

  Pair& operator*() const { return *m_point; }
  Pair* operator->() const { return &*m_point; }
  ImageT* getImage() const { return m_image.getImage(); }
  CameraT* getCamera() const { return m_image.getCamera(); }

  BasicImagePointIterator& operator++();
  BasicImagePointIterator operator++(int);
  BasicImagePointIterator& operator--();
  BasicImagePointIterator operator--(int);
  bool operator==(const BasicImagePointIterator& other) const;
  bool operator<(const BasicImagePointIterator& other) const;
  bool isEnd() const { return m_image.isEnd(); }

  BasicImagePointIterator& operator+=(int) = delete;
  BasicImagePointIterator& operator-=(int) = delete;
  BasicImagePointIterator operator+(int) const = delete;
  BasicImagePointIterator operator-(int) const = delete;
  int operator-(const BasicImagePointIterator&) const = delete;
  bool operator>(const BasicImagePointIterator&) const = delete;
  bool operator<=(const BasicImagePointIterator&) const = delete;
  bool operator>=(const BasicImagePointIterator&) const = delete;
  Pair& operator[](int) const = delete;

  // Positions on the current image and, when it yields nothing, walks on.
  void settleFromCurrentImage();

private:
  friend class BasicImagePointIterator<true>;

  bool isImageSkipped(const Image* image) const;
  void positionOnImage();
  void advanceToCandidate();

  ImageIteratorT m_image;
  PointPos m_point{};
  bool m_includeBlockedImages = false;
  bool m_includeUnorientedImages = false;
  bool m_onePointOnly = false;
  int m_pointId = 0;
  PointPos m_pointsEnd{};
};

} // namespace Kyb::Cal::CalNS
