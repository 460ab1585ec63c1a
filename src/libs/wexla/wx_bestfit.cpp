// Orthogonal-distance least squares of an element to its measuring points:
// Levenberg-Marquardt over shape parameters, angles and translation, with the
// foot-point parameters eliminated point by point.

#include "smglldlt.h"
#include "wx_element.h"
#include "wx_kernels.h"
#include "wx_polynom.h"
#include "wx_rotation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace D3D
{

namespace
{

enum class UnknownKind
{
  Shape,
  Angle,
  Translation
};

struct Unknown
{
  UnknownKind kind;
  uint32_t index;
};

struct PointFrame
{
  Tangentenrahmen frame;
  uint32_t freeCount; // free foot-point parameters
  bool swapped;       // columns (Sv, Su): u fixed, v free
  double residual[3]; // local frame, measured minus model
};

struct AcceptedState
{
  std::vector<double> par, fp;
  double rot[3], pos[3];
};

class Adjustment
{
public:
  explicit Adjustment(FElement& e);
  int run(double tolerance);

private:
  double evaluate();
  void solve();
  void applyStep(double factor, bool freshSolve);
  void save(AcceptedState& s) const;
  void restore(const AcceptedState& s);
  bool fpFree(uint32_t i, uint32_t k) const { return e_.fp_frei != nullptr && e_.fp_frei[size_t(i) * nfp_ + k] != 0; }

  void shapeRow(const Unknown& u, double* J) const;

  FElement& e_;
  uint32_t n_, nfp_, npar_;
  bool grid_;
  std::vector<Unknown> unknowns_;
  uint32_t equations_ = 0;
  std::vector<std::vector<double>> jac_;  // per unknown: 3 values per point
  std::vector<std::vector<double>> rows_; // per unknown: reduced equations
  std::vector<double> rhs_;
  std::vector<PointFrame> frames_;
  std::vector<double> delta_, fpDelta_;
  std::vector<double> dpStore_; // shape derivatives of one point
  std::vector<double*> dp_;
  std::vector<double> normalStore_, transposed_; // work of the solve
  std::vector<double*> normalRows_;
  std::vector<const double*> aRows_, atRows_;
  double largestDistance_ = 0.0;
  double lambda_ = 1e-6;
};

Adjustment::Adjustment(FElement& e)
    : e_(e),
      n_(e.anz_mp),
      nfp_(e.objekt->nfp),
      npar_(e.parameterCount()),
      grid_(e.objekt->art == 1)
{
  bool allFootFree = e.fp_frei != nullptr;
  for (size_t k = 0; allFootFree && k < size_t(n_) * nfp_; ++k)
    allFootFree = e.fp_frei[k] != 0;
  for (uint32_t j = 0; e.par_frei && j < npar_; ++j)
    if (e.par_frei[j])
      unknowns_.push_back({UnknownKind::Shape, j});
  // A grid with free coefficients carries its pose in the coefficients.
  const bool poseInCoefficients = grid_ && !unknowns_.empty();
  const uint32_t tmask = poseInCoefficients ? 0u : (allFootFree ? e.objekt->tmaske : 7u) & e.pos_frei;
  const uint32_t rmask = poseInCoefficients ? 0u : (allFootFree ? e.objekt->rmaske : 7u) & e.rot_frei;
  for (uint32_t a = 0; a < 3; ++a)
    if (rmask & (1u << a))
      unknowns_.push_back({UnknownKind::Angle, a});
  for (uint32_t a = 0; a < 3; ++a)
    if (tmask & (1u << a))
      unknowns_.push_back({UnknownKind::Translation, a});

  uint32_t freeFoot = 0;
  for (size_t k = 0; e.fp_frei && k < size_t(n_) * nfp_; ++k)
    freeFoot += e.fp_frei[k] != 0;
  equations_ = 3 * n_ - freeFoot;
  const size_t u = unknowns_.size();
  jac_.assign(u, std::vector<double>(3 * size_t(n_), 0.0));
  rows_.assign(u, std::vector<double>(equations_, 0.0));
  rhs_.assign(equations_, 0.0);
  frames_.assign(n_, PointFrame{});
  delta_.assign(u, 0.0);
  fpDelta_.assign(size_t(n_) * nfp_, 0.0);
  if (grid_)
  {
    // Table of basis values: n_u rows of n_v values.
    dpStore_.assign(size_t(e.n_u) * e.n_v, 0.0);
    for (uint32_t k = 0; k < e.n_u; ++k)
      dp_.push_back(&dpStore_[size_t(k) * e.n_v]);
  }
  else
  {
    dpStore_.assign(3 * size_t(npar_), 0.0);
    for (uint32_t j = 0; j < npar_; ++j)
      dp_.push_back(&dpStore_[3 * size_t(j)]);
  }
  const size_t side = std::min<size_t>(u, equations_);
  normalStore_.assign(side * side, 0.0);
  for (size_t k = 0; k < side; ++k)
    normalRows_.push_back(&normalStore_[k * side]);
  for (size_t j = 0; j < u; ++j)
    aRows_.push_back(rows_[j].data());
  if (equations_ < u)
  {
    transposed_.assign(u * equations_, 0.0);
    for (size_t k = 0; k < equations_; ++k)
      atRows_.push_back(&transposed_[k * u]);
  }
  for (size_t j = 0; j < u; ++j)
    if (unknowns_[j].kind == UnknownKind::Translation)
      for (uint32_t i = 0; i < n_; ++i)
        jac_[j][3 * i + unknowns_[j].index] = 1.0;
}

double Adjustment::evaluate()
{
  const double* rot = e_.rot;
  double mt[3][3], factors[5];
  double* mtRows[3] = {mt[0], mt[1], mt[2]};
  drehung_ableitbar(mtRows, factors, rot);
  double tPrime[3];
  e_.tra0(tPrime);
  double* const* dp = dp_.data();
  double su[3], sv[3], F[3];
  double* duv[2] = {su, sv};
  double sum = 0.0;
  largestDistance_ = 0.0;
  uint32_t eq = 0;
  for (uint32_t i = 0; i < n_; ++i)
  {
    e_.Nfkt(i, dp, duv, F, grid_ ? 2 : 1);
    double angleRows[3][3];
    double* angleRowPtr[3] = {angleRows[0], angleRows[1], angleRows[2]};
    winkelableitung(angleRowPtr, factors, F, 0);
    for (size_t j = 0; j < unknowns_.size(); ++j)
    {
      double* J = &jac_[j][3 * size_t(i)];
      const Unknown& u = unknowns_[j];
      if (u.kind == UnknownKind::Shape)
        shapeRow(u, J);
      if (u.kind == UnknownKind::Angle)
        std::copy(angleRows[u.index], angleRows[u.index] + 3, J);
    }

    PointFrame& pf = frames_[i];
    pf.freeCount = 0;
    for (uint32_t k = 0; k < nfp_; ++k)
      pf.freeCount += fpFree(i, k);
    pf.swapped = nfp_ == 2 && !fpFree(i, 0) && fpFree(i, 1);
    if (nfp_ == 0)
    {
      pf.frame = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 0, 1};
    }
    else
    {
      tangentenrahmen(su, nfp_ == 1 ? e_.bezugsrichtung : sv, pf.frame, pf.swapped);
    }
    const double* n = pf.frame.n;
    double* normal = e_.normale[i];
    for (int k = 0; k < 3; ++k)
      normal[k] = mt[0][k] * n[0] + mt[1][k] * n[1] + mt[2][k] * n[2];
    if (e_.normalenrichtung == 0)
      for (int k = 0; k < 3; ++k)
        normal[k] = -normal[k];

    double q[3];
    korrekturvektor(*e_.korr[i], e_.korrart, normal, q);
    for (int k = 0; k < 3; ++k)
      q[k] = e_.mp[i][k] - q[k];
    const double qg[3] = {q[0], q[1], q[2]};
    for (int k = 0; k < 3; ++k)
      q[k] = mt[k][0] * qg[0] + mt[k][1] * qg[1] + mt[k][2] * qg[2];
    double* r = pf.residual;
    for (int k = 0; k < 3; ++k)
      r[k] = q[k] - (F[k] + tPrime[k]);
    const double dd = r[0] * r[0] + r[1] * r[1] + r[2] * r[2], d = std::sqrt(dd);
    const double rn = r[0] * n[0] + r[1] * n[1] + r[2] * n[2];
    e_.abw[i] = nfp_ >= 1 && rn < 0.0 ? -d : d;
    sum += dd;
    largestDistance_ = std::max(largestDistance_, d);

    // One equation along the normal, more where foot points cannot follow.
    const double* dirs[3] = {pf.frame.n, pf.frame.t2, pf.frame.t1};
    const uint32_t count = 3 - pf.freeCount;
    for (uint32_t c = 0; c < count; ++c, ++eq)
    {
      const double* dir = dirs[c];
      for (size_t j = 0; j < unknowns_.size(); ++j)
      {
        const double* J = &jac_[j][3 * size_t(i)];
        rows_[j][eq] = J[0] * dir[0] + J[1] * dir[1] + J[2] * dir[2];
      }
      rhs_[eq] = r[0] * dir[0] + r[1] * dir[1] + r[2] * dir[2];
    }
  }
  return std::sqrt(sum / (n_ > 1 ? n_ - 1 : 1));
}

// Derivative of the point by one shape parameter: for grids the basis value
// of the coefficient in its coordinate.
void Adjustment::shapeRow(const Unknown& u, double* J) const
{
  if (!grid_)
  {
    std::copy(dp_[u.index], dp_[u.index] + 3, J);
    return;
  }
  const uint32_t block = e_.n_u * e_.n_v, rem = u.index % block;
  J[0] = J[1] = J[2] = 0.0;
  J[u.index / block] = dp_[rem % e_.n_u][rem / e_.n_u];
}

void Adjustment::solve()
{
  const uint32_t u = static_cast<uint32_t>(unknowns_.size()), m = equations_;
  if (u == 0)
    return;
  double* const* n = normalRows_.data();
  if (m < u)
  {
    // (A^T A + lambda I) y = b, delta = A y: the smaller system has E rows.
    for (uint32_t j = 0; j < u; ++j)
      for (uint32_t k = 0; k < m; ++k)
        transposed_[size_t(k) * u + j] = rows_[j][k];
    gram_oben(atRows_.data(), n, m, u);
    for (uint32_t k = 0; k < m; ++k)
      n[k][k] += lambda_;
    std::vector<double>& y = rhs_; // rebuilt by the next evaluation
    ldlt_loes(n, y.data(), m, 1);  // a zero pivot leaves y as b
    matvek(aRows_.data(), y.data(), delta_.data(), u, m);
  }
  else
  {
    gram_unten(aRows_.data(), n, u, m);
    for (uint32_t j = 0; j < u; ++j)
      n[j][j] += lambda_;
    matvek(aRows_.data(), rhs_.data(), delta_.data(), u, m);
    ldlt_loes_unten(n, delta_.data(), u, 1);
  }
}

void Adjustment::applyStep(double factor, bool freshSolve)
{
  double tPrime[3];
  e_.tra0(tPrime);
  const double oldRot[3] = {e_.rot[0], e_.rot[1], e_.rot[2]};
  if (freshSolve)
  {
    const bool noUnknowns = unknowns_.empty();
    for (uint32_t i = 0; i < n_; ++i)
    {
      const PointFrame& pf = frames_[i];
      double* fd = &fpDelta_[size_t(i) * nfp_];
      std::fill(fd, fd + nfp_, 0.0);
      if (pf.freeCount == 0)
        continue;
      double r[3] = {pf.residual[0], pf.residual[1], pf.residual[2]};
      for (size_t j = 0; j < unknowns_.size(); ++j)
        for (int k = 0; k < 3; ++k)
          r[k] -= jac_[j][3 * size_t(i) + k] * delta_[j];
      const Tangentenrahmen& f = pf.frame;
      const double r11 = f.r11 + (noUnknowns ? lambda_ : 0.0);
      const double r22 = f.r22 + (noUnknowns ? lambda_ : 0.0);
      const double t1r = f.t1[0] * r[0] + f.t1[1] * r[1] + f.t1[2] * r[2];
      const double t2r = f.t2[0] * r[0] + f.t2[1] * r[1] + f.t2[2] * r[2];
      auto quotient = [](double a, double b) { return b != 0.0 ? a / b : 0.0; };
      if (pf.freeCount == 2)
      {
        const double dv = quotient(t2r, r22);
        fd[1] = dv;
        fd[0] = quotient(t1r - f.r12 * dv, r11);
      }
      else
      {
        fd[pf.swapped || !fpFree(i, 0) ? 1 : 0] = quotient(t1r, r11);
      }
    }
  }
  for (size_t j = 0; j < unknowns_.size(); ++j)
  {
    const double step = factor * delta_[j];
    const Unknown& u = unknowns_[j];
    if (u.kind == UnknownKind::Shape)
      e_.par[u.index] += step;
    if (u.kind == UnknownKind::Angle)
      e_.rot[u.index] += step;
    if (u.kind == UnknownKind::Translation)
      tPrime[u.index] += step;
  }
  for (size_t k = 0; k < fpDelta_.size(); ++k)
    e_.fp[k] += factor * fpDelta_[k];
  std::copy(tPrime, tPrime + 3, e_.pos);
  vec_lok_glob(e_.pos, oldRot);
}

void Adjustment::save(AcceptedState& s) const
{
  s.par.assign(e_.par, e_.par + npar_);
  s.fp.assign(e_.fp, e_.fp + size_t(n_) * nfp_);
  std::copy(e_.rot, e_.rot + 3, s.rot);
  std::copy(e_.pos, e_.pos + 3, s.pos);
}

void Adjustment::restore(const AcceptedState& s)
{
  std::copy(s.par.begin(), s.par.end(), e_.par);
  std::copy(s.fp.begin(), s.fp.end(), e_.fp);
  std::copy(s.rot, s.rot + 3, e_.rot);
  std::copy(s.pos, s.pos + 3, e_.pos);
}

int Adjustment::run(double tolerance)
{
  const bool trace = e_.max_it == 0;
  const uint32_t limit = trace ? 5000 : e_.max_it;
  uint32_t it = 0, k = 0, K = 5, K2 = 2, c = 0;
  bool finalPhase = false;
  double s = 1.0, previous = DBL_MAX, D = 0.0;
  AcceptedState accepted;
  save(accepted);
  e_.fabw = -1.0;
  for (;;)
  {
    D = evaluate();
    bool toSolve = false;
    if (D > previous)
    {
      if (k > K)
      {
        toSolve = true;
      }
      else
      {
        ++k;
        restore(accepted);
        if (k == K2)
        {
          lambda_ *= 10.0;
          c = 0;
        }
        s /= 2.0;
        applyStep(s, false);
        continue;
      }
    }
    else if (k > K)
    {
      toSolve = true; // improvement only after too many halvings: not accepted
    }
    if (!toSolve)
    {
      if (trace)
        std::printf("\nAbw=%.3f It=%u", D * 1000.0, it);
      ++it;
      if (abortFlagSet())
        break;
      if (++c == 3)
      {
        lambda_ = std::max(lambda_ / 10.0, 1e-13);
        c = 0;
      }
      if (previous - D >= tolerance)
      {
        K = k < 6 ? 5 : k + 4;
        K2 = k < 6 ? 2 : k + 2;
        finalPhase = false;
      }
      else if (lambda_ > 0.001 && !finalPhase)
      {
        // Only on the first stall: at the rounding floor halvings raise lambda
        // again and again, and resetting it each time would never finish.
        finalPhase = true;
        K = 10;
        lambda_ = 0.001;
      }
      else if (it > 10)
      {
        break;
      }
      previous = D;
      save(accepted);
    }
    if (it > limit || (finalPhase && k > K))
      break;
    if (lambda_ > 1e6)
    {
      finalPhase = true;
      K = 10;
      lambda_ = 0.001;
    }
    s = 1.0;
    k = 0;
    solve();
    applyStep(1.0, true);
  }
  e_.fabw = e_.gauss ? D : largestDistance_;
  return it < limit ? static_cast<int>(it) : 0;
}

} // namespace

int FElement::Bestfit(double toleranz)
{
  if (anz_mp == 0 || objekt->art > 1)
    return 0;
  try
  {
    Adjustment adjustment(*this);
    if (objekt->art == 1 && par_frei &&
        std::any_of(par_frei, par_frei + parameterCount(), [](uint8_t f) { return f != 0; }))
      lage_in_koeffizienten(this);
    return adjustment.run(toleranz);
  }
  catch (const std::bad_alloc&)
  {
    return -1;
  }
}

} // namespace D3D
