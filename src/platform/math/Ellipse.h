#pragma once

#include "BaPoint2d.h"
#include "math_global.h"

#include <cstdint>
#include <vector>

namespace Kyb
{
// A measured mark: centre (whose point index is the mark's code number), the
// big and small radius, the angle of the big axis and the quality of the fit.
class KYBMATH_EXPORT Ellipse
{
public:
  // The code ring families: 10, 12 and 15 bits.
  enum Barcode_t : std::int32_t
  {
    BARCODE_10 = 0,
    BARCODE_12 = 1,
    BARCODE_15 = 2
  };

  // A big radius of -1 marks an ellipse of which only the centre is known.
  explicit Ellipse(const BaPoint2d<double>& centre = {}, double bigRadius = 0.0, double smallRadius = 0.0,
                   double angle = 0.0);

  // Fits the ellipse to edge points (Halir and Flusser's numerically stable
  // form of Fitzgibbon's direct least-squares fit, on coordinates centred and
  // scaled after Hartley). Returns the quality, the RMS Sampson distance of the
  // points in pixels, or a negative value when there is no ellipse: fewer than
  // 5 points, a conic that is no ellipse, non-finite values. The id is kept.
  double adjust(const std::vector<BaVec2d<double>>& points);

  // Decodes the code ring from `bits` x `samplesPerBit` grey values sampled
  // once around the mark, starting anywhere. A bit is set where the majority
  // of its samples show mark colour, at the sample phase that fits the bits
  // best; a bit with a third of its samples or more against it is damaged and
  // gives no code. Codes are rotation classes of aperiodic ring words with two
  // to bits - 2 mark bits (even weight for 15 bits), numbered in the order of
  // their smallest rotation, 97, 300 and 429 codes for the three families. On
  // success the code is the ellipse id and the code ring angle is set; false
  // leaves both alone.
  bool findBarcode(const std::vector<double>& profile, double threshold, unsigned int samplesPerBit, unsigned int bits,
                   bool whiteOnBlack, Barcode_t family);
  // The number of codes of a family.
  static unsigned int getNumberOfCodes(Barcode_t family);

  const BaPoint2d<double>& getCenter() const { return m_centre; }
  double getBigRadius() const { return m_bigRadius; }
  double getSmallRadius() const { return m_smallRadius; }
  // Of the big axis from +x, in [0, pi) radians, or degrees when asked.
  double getAngle(bool degrees) const;
  // Smaller is better; negative when the ellipse was not fitted.
  double getQuality() const { return m_quality; }
  void setQuality(double quality) { m_quality = quality; }
  int getEllipseId() const { return m_centre.index; }
  void setEllipseId(int id) { m_centre.index = id; }
  bool getRobust() const { return m_robust; }
  void setRobust(bool robust) { m_robust = robust; }
  // Angle of the code start in the ring (radians), -1 without a code.
  double getBCAngle() const { return m_bcAngle; }

private:
  BaPoint2d<double> m_centre;
  double m_bigRadius;
  double m_smallRadius;
  double m_angle;
  double m_quality = -1.0;
  bool m_robust = false;
  double m_bcAngle = -1.0;
};

} // namespace Kyb
