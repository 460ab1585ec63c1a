#include "ellipse_grey.h"

namespace Kyb::EllipseFinderNS
{
bool momentEdge(ProfileIt first, ProfileIt last, MomentEdge* edge)
{
  const double n = double(last - first);
  if (!(n > 0.0))
    return false;
  double s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (ProfileIt g = first; g != last; ++g)
  {
    s1 += *g;
    s2 += *g * *g;
    s3 += *g * *g * *g;
  }
  const double m1 = s1 / n;
  const double m2 = s2 / n;
  const double m3 = s3 / n;
  if (m1 * m1 > m2)
    return false;
  const double sigma = std::sqrt(m2 - m1 * m1);
  if (!std::isfinite(sigma))
    return false;
  const double sigma3 = sigma * sigma * sigma;
  if (sigma3 <= 1e-50)
    return false;
  const double s = (m3 + 2.0 * m1 * m1 * m1 - 3.0 * m1 * m2) / sigma3;
  const double p1 = 0.5 * (1.0 + s / std::sqrt(s * s + 4.0));
  if (std::fabs(p1) <= 1e-50 || std::fabs(p1 - 1.0) <= 1e-12)
    return false;
  edge->position = p1 * n - 0.5;
  edge->mean = m1;
  edge->sigma = sigma;
  edge->lowerFraction = p1;
  return true;
}

bool momentEdgeWithLevels(ProfileIt first, ProfileIt last, double* position, double* low, double* high)
{
  MomentEdge edge;
  if (!momentEdge(first, last, &edge))
    return false;
  *position = edge.position;
  if (low)
  {
    const double r = std::sqrt((1.0 - edge.lowerFraction) / edge.lowerFraction);
    *low = edge.mean - edge.sigma * r;
    *high = edge.mean + edge.sigma / r;
  }
  return true;
}

bool momentEdgePosition(ProfileIt first, ProfileIt last, double* position)
{
  return momentEdgeWithLevels(first, last, position, nullptr, nullptr);
}

} // namespace Kyb::EllipseFinderNS
