#include "math_affine.h"

#include "eqn_manage.h"
#include "kyb_error.h"

namespace Kyb
{
void Affine::append(const Affine& other)
{
  const double* o = other.a;
  const double* q = other.b;
  const double p = o[1] + o[3] * b[0], r = o[2] + o[3] * a[0];
  const double u = q[1] + q[3] * b[0], v = q[2] + q[3] * a[0];
  const double mixed = a[2] * b[1] + a[1] * b[2];
  const Affine old = *this;
  a[0] = o[0] + o[1] * old.a[0] + o[2] * old.b[0] + o[3] * old.a[0] * old.b[0];
  a[1] = old.a[1] * p + old.b[1] * r;
  a[2] = old.a[2] * p + old.b[2] * r;
  a[3] = old.a[3] * p + old.b[3] * r + mixed * o[3];
  b[0] = q[0] + q[1] * old.a[0] + q[2] * old.b[0] + q[3] * old.a[0] * old.b[0];
  b[1] = old.a[1] * u + old.b[1] * v;
  b[2] = old.a[2] * u + old.b[2] * v;
  b[3] = old.a[3] * u + old.b[3] * v + mixed * q[3];
}

bool Affine::computeTransformationRec(const std::vector<BaVec2d<double>>& source,
                                      const std::vector<BaVec2d<double>>& target)
{
  if (source.size() != 4 || target.size() != 4)
    throw ProgError(__PRETTY_FUNCTION__, "math_affine", __LINE__, "Vectors have not the size 4!");
  EQN::Equation equation(8);
  for (unsigned int i = 0; i < 4; ++i)
  {
    const double x = source[i].x, y = source[i].y;
    equation.setRow(2 * i, {1, x, y, x * y, 0, 0, 0, 0}, target[i].x);
    equation.setRow(2 * i + 1, {0, 0, 0, 0, 1, x, y, x * y}, target[i].y);
  }
  // A degenerate quadrilateral has no unique map: report it instead of
  // returning meaningless coefficients.
  if (!equation.solveUnique())
    return false;
  for (unsigned int k = 0; k < 4; ++k)
  {
    a[k] = equation.getXValue(k);
    b[k] = equation.getXValue(k + 4);
  }
  return true;
}

bool Affine::computeTransformationRec(const std::vector<BaPoint2d<double>>& source,
                                      const std::vector<BaPoint2d<double>>& target)
{
  return computeTransformationRec(std::vector<BaVec2d<double>>(source.begin(), source.end()),
                                  std::vector<BaVec2d<double>>(target.begin(), target.end()));
}

} // namespace Kyb
