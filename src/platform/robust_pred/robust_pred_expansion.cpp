#include "robust_pred_expansion.h"

#include <cmath>

namespace RobustPred::ExpansionDetail
{

std::size_t sum(const double* e, std::size_t eLength, const double* f, std::size_t fLength, double sign, double* h)
{
  // Merge both by increasing magnitude; the running sum absorbs each term and
  // the exact rounding error of every addition becomes a component of h.
  std::size_t i = 0, j = 0, length = 0;
  const auto next = [&]() {
    if (j == fLength || (i < eLength && std::fabs(e[i]) < std::fabs(f[j])))
      return e[i++];
    return sign * f[j++];
  };
  double running = next();
  for (std::size_t k = 1; k < eLength + fLength; ++k)
  {
    double total, error;
    twoSum(running, next(), total, error);
    if (error != 0.0)
      h[length++] = error;
    running = total;
  }
  if (running != 0.0 || length == 0)
    h[length++] = running;
  return length;
}

std::size_t scale(const double* e, std::size_t eLength, double b, double* h)
{
  double bHigh, bLow;
  split(b, bHigh, bLow);
  std::size_t length = 0;
  double running, error;
  twoProduct(e[0], b, bHigh, bLow, running, error);
  if (error != 0.0)
    h[length++] = error;
  for (std::size_t i = 1; i < eLength; ++i)
  {
    double productHigh, productLow, total;
    twoProduct(e[i], b, bHigh, bLow, productHigh, productLow);
    twoSum(running, productLow, total, error);
    if (error != 0.0)
      h[length++] = error;
    fastTwoSum(productHigh, total, running, error);
    if (error != 0.0)
      h[length++] = error;
  }
  if (running != 0.0 || length == 0)
    h[length++] = running;
  return length;
}

} // namespace RobustPred::ExpansionDetail
