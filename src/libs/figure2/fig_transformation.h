#pragma once

#include "fig_global.h"

#include "BaVec2d.h"
#include "BaVec3d.h"
#include "fg_coord_transformation.h"
#include "math_transformation.h"

#include <cstdint>
#include <memory>

namespace Kyb
{
namespace Cal
{
class Camera;
}

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
// Maps 3D object points into pixels of a displayed image.
class KYBFIGURE2_EXPORT Transformation
{
public:
  enum Type_t : std::uint32_t
  {
    CAMERA = 0,
    SCALED_IMAGE = 1,
    IMAGE_LABEL = 2
  };

  // Nested scaled transformations read from one stream stop at this depth.
  static constexpr int MAX_NESTING = 32;

  explicit Transformation(Type_t type);
  Transformation(const Transformation&) = default;
  Transformation& operator=(const Transformation&) = delete;
  virtual ~Transformation();

  Type_t getType() const { return m_type; }

  virtual Transformation* copy() const = 0;
  virtual Kyb::Transformation getTransformation() const = 0;
  virtual bool computeImagePoint(const BaVec3d<double>& objectPoint, BaVec2d<double>* imagePoint) const = 0;
  // The second point is projected only when the first one could be.
  virtual bool computeImagePoints(const BaVec3d<double>& first, const BaVec3d<double>& second,
                                  BaVec2d<double>* firstImage, BaVec2d<double>* secondImage) const = 0;
  virtual void load(IO::InStream* stream);
  virtual void save(IO::OutStream* stream) const;

  // The type block, then the transformation's own record.
  static void saveStream(IO::OutStream* stream, const Transformation* transformation);
  // A new transformation of the stored type; the caller owns it.
  static Transformation* loadStream(IO::InStream* stream);

private:
  Type_t m_type;
};

// A calibrated camera, its exterior orientation and the grabber's conversion
// from full-frame pixels to pixels of the stored image.
class KYBFIGURE2_EXPORT CameraTransformation : public Transformation
{
public:
  CameraTransformation();
  CameraTransformation(const Cal::Camera& camera, const Kyb::Transformation& orientation);
  CameraTransformation(const Cal::Camera& camera, const Kyb::Transformation& orientation,
                       const FG::CoordinateTransformation& frameTransformation);
  CameraTransformation(const CameraTransformation& other);
  ~CameraTransformation() override;

  const Cal::Camera& getCamera() const { return *m_camera; }
  const FG::CoordinateTransformation& getFrameTransformation() const { return m_frameTransformation; }

  Transformation* copy() const override;
  Kyb::Transformation getTransformation() const override;
  bool computeImagePoint(const BaVec3d<double>& objectPoint, BaVec2d<double>* imagePoint) const override;
  bool computeImagePoints(const BaVec3d<double>& first, const BaVec3d<double>& second, BaVec2d<double>* firstImage,
                          BaVec2d<double>* secondImage) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  bool computeImagePointImp(const BaVec3d<double>& objectPoint, BaVec2d<double>* imagePoint) const;

  std::unique_ptr<Cal::Camera> m_camera;
  Kyb::Transformation m_orientation;
  FG::CoordinateTransformation m_frameTransformation;
};

// Another transformation followed by a uniform scaling of the image points.
class KYBFIGURE2_EXPORT ScaledImageTransformation : public Transformation
{
public:
  ScaledImageTransformation();
  // The inner transformation is copied; null stays null.
  ScaledImageTransformation(const Transformation* inner, double scale);
  ScaledImageTransformation(const ScaledImageTransformation& other);
  ~ScaledImageTransformation() override;

  const Transformation* getInner() const { return m_inner.get(); }
  double getScale() const { return m_scale; }

  Transformation* copy() const override;
  Kyb::Transformation getTransformation() const override;
  bool computeImagePoint(const BaVec3d<double>& objectPoint, BaVec2d<double>* imagePoint) const override;
  bool computeImagePoints(const BaVec3d<double>& first, const BaVec3d<double>& second, BaVec2d<double>* firstImage,
                          BaVec2d<double>* secondImage) const override;
  void load(IO::InStream* stream) override;
  void save(IO::OutStream* stream) const override;

private:
  std::unique_ptr<Transformation> m_inner;
  double m_scale; // +infinity until set
};

} // namespace Fig2
} // namespace Kyb
