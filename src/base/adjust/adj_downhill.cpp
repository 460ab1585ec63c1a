#include "KybDownhill.h"

#include <cmath>

namespace Kyb::Downhill
{

namespace
{

struct Ranking
{
  unsigned int ilo;
  unsigned int ihi;
  unsigned int inhi;
};

// Best, worst and second-worst vertex; ties move the best to the later one.
Ranking rank(const std::vector<double>& y)
{
  Ranking r{0, y[1] < y[0] ? 0u : 1u, y[1] < y[0] ? 1u : 0u};
  for (unsigned int i = 0; i < y.size(); ++i)
  {
    if (y[i] <= y[r.ilo])
      r.ilo = i;
    if (y[i] > y[r.ihi])
    {
      r.inhi = r.ihi;
      r.ihi = i;
    }
    else if (y[i] > y[r.inhi] && i != r.ihi)
    {
      r.inhi = i;
    }
  }
  return r;
}

Argument sumOf(const std::vector<Argument>& p, unsigned int n)
{
  Argument sum(n);
  for (const Argument& vertex : p)
    sum += vertex;
  return sum;
}

} // namespace

Functor::~Functor() = default;

bool Simplex::amoeba(const Functor& functor, Argument* argument, double lambda, double ftol,
                     unsigned int maxEvaluations, unsigned int* evaluations, double* minimum)
{
  const unsigned int n = functor.getDimension();
  if (n < 1)
    KYB_PROG_ERROR("The cost function needs at least one parameter");
  std::vector<Argument> p;
  p.reserve(n + 1);
  for (unsigned int k = 0; k < n; ++k)
  {
    Argument unit(n);
    unit[k] = 1.0;
    p.push_back(*argument + unit * lambda);
  }
  p.push_back(*argument);
  Argument psum = sumOf(p, n);
  std::vector<double> y(n + 1);
  for (unsigned int i = 0; i <= n; ++i)
    y[i] = functor(p[i]);
  *evaluations = 0;

  Ranking r{};
  double rtol = 0.0;
  for (;;)
  {
    r = rank(y);
    rtol = 2.0 * std::fabs(y[r.ihi] - y[r.ilo]) / (std::fabs(y[r.ihi]) + std::fabs(y[r.ilo]) + 1e-20);
    if (rtol < ftol || *evaluations >= maxEvaluations)
      break;
    double ytry = amotry(functor, &p, &y, &psum, r.ihi, -1.0);
    ++*evaluations;
    if (ytry <= y[r.ilo])
    {
      amotry(functor, &p, &y, &psum, r.ihi, 2.0);
      ++*evaluations;
    }
    else if (ytry >= y[r.inhi])
    {
      const double ysave = y[r.ihi];
      ytry = amotry(functor, &p, &y, &psum, r.ihi, 0.5);
      ++*evaluations;
      if (ytry >= ysave)
      {
        for (unsigned int i = 0; i <= n; ++i)
          if (i != r.ilo)
          {
            p[i] = (p[i] + p[r.ilo]) * 0.5;
            y[i] = functor(p[i]);
            ++*evaluations;
          }
        psum = sumOf(p, n);
      }
    }
  }
  *argument = p[r.ilo];
  *minimum = y[r.ilo];
  return rtol < ftol;
}

double Simplex::amotry(const Functor& functor, std::vector<Argument>* p, std::vector<double>* y, Argument* psum,
                       unsigned int ihi, double factor)
{
  const double d = double(p->size() - 1);
  const double f1 = (1.0 - factor) / d;
  const double f2 = f1 - factor;
  const Argument ptry = *psum * f1 - (*p)[ihi] * f2;
  const double ytry = functor(ptry);
  if (ytry < (*y)[ihi])
  {
    (*y)[ihi] = ytry;
    *psum += ptry - (*p)[ihi];
    (*p)[ihi] = ptry;
  }
  return ytry;
}

} // namespace Kyb::Downhill
