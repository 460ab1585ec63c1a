// The camera model in both directions: object points to pixels and pixels to
// rays. These run for every point in every adjustment iteration, so they keep
// everything on the stack.
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALInternalOrientation.h"

#include "Line3d.h"
#include "math_transformation.h"

#include <cfloat>
#include <cmath>

namespace Kyb::Cal
{
namespace
{
constexpr double MIN_DEPTH = 1e-50;
// Margin around the image within which the checked projection still distorts.
constexpr double CHECK_MARGIN = 100.0;

// Undistorted image coordinates relative to the principal point of the point
// seen from `centre`; false when it lies in the plane of the centre parallel to
// the image.
bool idealImagePoint(const Transformation& exterior, const BaVec3d<double>& centre, const BaVec3d<double>& point,
                     double c, BaVec2d<double>& ideal)
{
  const BaVec3d<double> camera = exterior.rotateVector(point - centre);
  if (std::fabs(camera.z) <= MIN_DEPTH)
    return false;
  ideal = {-c * camera.x / camera.z, -c * camera.y / camera.z};
  return true;
}

bool insideImage(const BaVec2d<double>& pixel, unsigned int width, unsigned int height)
{
  return pixel.x >= 0.0 && pixel.x < width && pixel.y >= 0.0 && pixel.y < height;
}

bool insideCheckWindow(const BaVec2d<double>& pixel, unsigned int width, unsigned int height)
{
  return pixel.x >= -CHECK_MARGIN && pixel.x <= width + CHECK_MARGIN && pixel.y >= -CHECK_MARGIN &&
         pixel.y <= height + CHECK_MARGIN;
}
} // namespace

bool Camera::computeImagePoint(const Transformation& exterior, const BaVec3d<double>& objectPoint,
                               BaVec2d<double>& pixel) const
{
  BaVec2d<double> ideal;
  if (!idealImagePoint(exterior, exterior.getTranslation(), objectPoint, m_orientation.c, ideal))
    return false;
  pixel = toPixel(correctedPixel(ideal));
  return insideImage(pixel, m_imageWidth, m_imageHeight);
}

bool Camera::computeImagePoint(const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles,
                               const BaVec3d<double>& objectPoint, BaVec2d<double>& pixel) const
{
  return computeImagePoint(Transformation(prjCenter, angles, 1.0), objectPoint, pixel);
}

bool Camera::computeImagePointChecked(const Transformation& exterior, const BaVec3d<double>& objectPoint,
                                      BaVec2d<double>& pixel) const
{
  BaVec2d<double> ideal;
  if (!idealImagePoint(exterior, exterior.getTranslation(), objectPoint, m_orientation.c, ideal))
    return false;
  pixel = toPixel(ideal + m_orientation.getHP());
  if (!insideCheckWindow(pixel, m_imageWidth, m_imageHeight))
    return false;
  pixel = toPixel(correctedPixel(ideal));
  return insideImage(pixel, m_imageWidth, m_imageHeight);
}

bool Camera::computeImagePointChecked(const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles,
                                      const BaVec3d<double>& objectPoint, BaVec2d<double>& pixel) const
{
  return computeImagePointChecked(Transformation(prjCenter, angles, 1.0), objectPoint, pixel);
}

bool Camera::computeImagePointLinear(const Transformation& exterior, const BaVec3d<double>& objectPoint,
                                     BaVec2d<double>& pixel) const
{
  const BaVec3d<double> centre = exterior.getTranslation() / exterior.getMatrix(3, 3);
  BaVec2d<double> ideal;
  if (!idealImagePoint(exterior, centre, objectPoint, m_orientation.c, ideal))
    return false;
  pixel = toPixel(ideal + m_orientation.getHP());
  return insideImage(pixel, m_imageWidth, m_imageHeight);
}

bool Camera::computeImagePointLinear(const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles,
                                     const BaVec3d<double>& objectPoint, BaVec2d<double>& pixel) const
{
  return computeImagePointLinear(Transformation(prjCenter, angles, 1.0), objectPoint, pixel);
}

bool Camera::computeImagePointUnchecked(const Transformation& exterior, const BaVec3d<double>& objectPoint,
                                        BaVec2d<double>& pixel) const
{
  pixel = {DBL_MAX, DBL_MAX};
  return computeImagePoint(exterior, objectPoint, pixel) || (pixel.x != DBL_MAX && pixel.y != DBL_MAX);
}

Line3d Image::computePixelRay(const BaVec2d<double>& pixel, const BaVec3d<double>& prjCenter,
                              const BaVec3d<double>& angles, Camera::CompressionMode_t mode, int hpx, int hpy,
                              unsigned int width, unsigned int height, double r0, const InternalOrientation& io)
{
  // Where the undistortion does not converge, the measured pixel gives the ray.
  BaVec2d<double> ideal = pixel;
  Camera::uncorrectedPixel(pixel, ideal, mode, hpx, hpy, width, height, r0, io);
  const BaVec2d<double> image = Camera::toImage(ideal, mode, hpx, hpy, width, height);
  BaVec3d<double> direction(image.x - io.x0, image.y - io.y0, -io.c);
  direction.setLength(1.0);
  const Transformation toWorld = Transformation(BaVec3d<double>(0.0, 0.0, 0.0), angles, 1.0).inverse();
  return Line3d(prjCenter, toWorld.rotateVector(direction));
}

} // namespace Kyb::Cal
