// The epipolar line of a pixel of one camera, sampled in the image of another.
#include "KybCALCamera.h"
#include "KybCALImage.h"

#include "Line2d.h"
#include "Line3d.h"
#include "kyb_error.h"
#include "math_transformation.h"

#include <cmath>

namespace Kyb::Cal
{
namespace
{
constexpr double CONE_MARGIN = 0.08726646259971647; // 5 degrees
const BaVec2d<double> GAP_MARKER(-1.0, -1.0);
// The walk advances by at least this share of its first step and takes at most
// this many samples, so that a projection that jumps cannot hold it forever.
constexpr double MIN_STEP_FACTOR = 1e-9;
constexpr unsigned long MAX_SAMPLES = 10'000'000;

// Where the second camera sees world points: inside a cone around its viewing
// axis and inside its image.
class SecondView
{
public:
  SecondView(const Camera& camera, const BaVec3d<double>& centre, const BaVec3d<double>& angles)
      : m_camera(camera),
        m_centre(centre),
        m_angles(angles)
  {
    const Transformation rotation(centre, angles, 1.0);
    m_axis = BaVec3d<double>(rotation.getMatrix(0, 2), rotation.getMatrix(1, 2), rotation.getMatrix(2, 2));
    const double halfWidth = camera.getImageWidth() / 2.0;
    const double halfHeight = camera.getImageHeight() / 2.0;
    m_coneLimit =
        std::atan(std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight) / camera.getOrientation().c) + CONE_MARGIN;
  }

  bool sees(const BaVec3d<double>& point, BaVec2d<double>& pixel) const
  {
    const BaVec3d<double> toCentre = m_centre - point;
    if (toCentre.lengthSquared() <= 1e-100)
      return false;
    return m_axis.angle(toCentre) < m_coneLimit && m_camera.computeImagePointChecked(m_centre, m_angles, point, pixel);
  }

private:
  const Camera& m_camera;
  BaVec3d<double> m_centre;
  BaVec3d<double> m_angles;
  BaVec3d<double> m_axis;
  double m_coneLimit = 0.0;
};

// Extends the line through the last two pixels to the border of a w x h image.
void appendBorderCrossing(std::vector<BaVec2d<double>>& out, double w, double h)
{
  Line2d line;
  line.createFromPoints(out[out.size() - 2], out.back());
  const BaVec2d<double>& d = line.getDirection();
  BaVec2d<double> crossing;
  const Line2d side(BaVec2d<double>(d.x > 0.0 ? w : 0.0, 0.0), BaVec2d<double>(0.0, 1.0));
  if (d.x != 0.0 && line.intersect(side, &crossing) && crossing.y > -1.0 && crossing.y < h + 1.0)
  {
    out.push_back(crossing);
    return;
  }
  const Line2d edge(BaVec2d<double>(0.0, d.y > 0.0 ? h : 0.0), BaVec2d<double>(1.0, 0.0));
  if (d.y != 0.0 && line.intersect(edge, &crossing) && crossing.x > -1.0 && crossing.x < w + 1.0)
    out.push_back(crossing);
}
} // namespace

void Camera::computeEpipolarLinePoints(const BaVec3d<double>& centreA, const BaVec3d<double>& anglesA,
                                       const Camera& cameraB, const BaVec3d<double>& centreB,
                                       const BaVec3d<double>& anglesB, const BaVec2d<double>& imagePointA,
                                       double baseLength, double maxPixelDistance,
                                       std::vector<BaVec2d<double>>& out) const
{
  if (!(maxPixelDistance >= 0.1))
    KYB_PROG_ERROR("The max_diff_pixel is too small");

  BaVec3d<double> direction = Image::computePixelRay(imagePointA, centreA, anglesA, m_compressionMode, m_hpXOffset,
                                                     m_hpYOffset, m_imageWidth, m_imageHeight, m_r0, m_orientation)
                                  .getDirection();
  direction.normalize();
  const SecondView view(cameraB, centreB, anglesB);
  const double gap = maxPixelDistance;

  BaVec2d<double> pixel;
  bool visible = view.sees(centreA, pixel);
  bool previousVisible = false;
  std::size_t appended = 0;
  if (visible)
  {
    out.push_back(pixel);
    ++appended;
  }

  double step = baseLength / 500.0;
  const double minStep = step * MIN_STEP_FACTOR;
  const double end = 20.0 * baseLength;
  if (!(end > 0.0))
    return;
  double t = 0.0;
  for (unsigned long samples = 0; t < end && samples < MAX_SAMPLES; ++samples)
  {
    const bool nowVisible = view.sees(centreA + direction * t, pixel);
    if (!visible && nowVisible)
    {
      out.push_back(pixel);
      ++appended;
    }
    else if (visible && !nowVisible)
    {
      out.push_back(GAP_MARKER);
      ++appended;
    }
    else if (visible && nowVisible)
    {
      const double distance = (pixel - out.back()).length();
      if (distance > gap)
      {
        const double shorter = step * gap / (0.1 * gap + distance);
        if (shorter > minStep)
        {
          t += shorter - step;
          step = shorter;
          previousVisible = true;
          continue;
        }
        // The line jumps here; it goes on as a new piece.
        out.push_back(GAP_MARKER);
        ++appended;
      }
      out.push_back(pixel);
      ++appended;
      if (2.0 * distance < gap)
        step *= 1.5;
    }
    previousVisible = visible;
    visible = nowVisible;
    t += step;
  }

  if (previousVisible && visible && appended >= 2 && out[out.size() - 2] != GAP_MARKER)
    appendBorderCrossing(out, cameraB.getImageWidth(), cameraB.getImageHeight());
}

} // namespace Kyb::Cal
