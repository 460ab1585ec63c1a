#include "../wx_polybasis.h"
#include "../wx_polynom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace D3D;

namespace
{

// Closed forms of the first orthonormal shifted Legendre functions.
double q(int i, double t)
{
  const double x = 2 * t - 1;
  const double p[4] = {1, x, (3 * x * x - 1) / 2, (5 * x * x * x - 3 * x) / 2};
  return std::sqrt(2.0 * i + 1) * p[i];
}

struct GridEval
{
  double F[3], du[2][3];
  std::vector<std::vector<double>> table;
};

GridEval evalGrid(GridFunction f, const std::vector<double>& p, double u, double v, uint32_t nu, uint32_t nv)
{
  GridEval r;
  r.table.assign(nu, std::vector<double>(nv, -99.0));
  std::vector<double*> rows;
  for (auto& row : r.table)
    rows.push_back(row.data());
  double uv[2] = {u, v};
  double* du[2] = {r.du[0], r.du[1]};
  f(p.data(), rows.data(), uv, du, r.F, 2, nu, nv);
  return r;
}

std::vector<double> someCoefficients(size_t n)
{
  std::vector<double> p(n);
  for (size_t i = 0; i < n; ++i)
    p[i] = std::sin(1.3 * i + 0.4);
  return p;
}

} // namespace

TEST(WxPolynom, OrthonormalCurveBasisAtMidpoint)
{
  const double s5 = std::sqrt(5.0);
  for (int i = 0; i < 3; ++i)
  {
    std::vector<double> p(9, 0.0);
    p[i] = 1.0; // x block selects basis function i
    const GridEval r = evalGrid(ortho_poly1_fkt, p, 0.5, 0, 3, 1);
    const double values[3] = {1, 0, -s5 / 2}, slopes[3] = {0, 2 * std::sqrt(3.0), 0};
    EXPECT_NEAR(r.F[0], values[i], 1e-15);
    EXPECT_NEAR(r.du[0][0], slopes[i], 1e-14);
    EXPECT_NEAR(r.table[i][0], values[i], 1e-15);
    EXPECT_EQ(r.du[1][1], 1.0);
    EXPECT_EQ(r.du[1][0], 0.0);
  }
  const GridEval pw = evalGrid(polynom1_fkt, someCoefficients(9), 0.3, 0, 3, 1);
  EXPECT_EQ(pw.du[1][1], 1.0);
  EXPECT_NEAR(pw.table[2][0], 0.09, 1e-16);
}

TEST(WxPolynom, PatchValuesTablesAndDerivatives)
{
  const uint32_t nu = 4, nv = 3;
  const auto p = someCoefficients(3 * nu * nv);
  const double u = 0.37, v = 0.71, h = 1e-6;
  struct Case
  {
    GridFunction f;
    bool ortho;
  };
  for (const Case c : {Case{polynom_fkt, false}, Case{ortho_poly_fkt, true}})
  {
    const GridEval r = evalGrid(c.f, p, u, v, nu, nv);
    for (int comp = 0; comp < 3; ++comp)
    {
      double expected = 0.0;
      for (uint32_t j = 0; j < nv; ++j)
        for (uint32_t k = 0; k < nu; ++k)
        {
          const double b = c.ortho ? q(k, u) * q(j, v) : std::pow(u, k) * std::pow(v, j);
          EXPECT_NEAR(r.table[k][j], b, 1e-14);
          expected += p[comp * nu * nv + j * nu + k] * b;
        }
      EXPECT_NEAR(r.F[comp], expected, 1e-13);
      const GridEval up = evalGrid(c.f, p, u + h, v, nu, nv), um = evalGrid(c.f, p, u - h, v, nu, nv);
      const GridEval vp = evalGrid(c.f, p, u, v + h, nu, nv), vm = evalGrid(c.f, p, u, v - h, nu, nv);
      EXPECT_NEAR(r.du[0][comp], (up.F[comp] - um.F[comp]) / (2 * h), 1e-7);
      EXPECT_NEAR(r.du[1][comp], (vp.F[comp] - vm.F[comp]) / (2 * h), 1e-7);
    }
  }
}

TEST(WxPolynom, PosePassesIntoCoefficients)
{
  FElement e(&polynom_obj);
  std::fill(e.par, e.par + 12, 0.0);
  e.pos[0] = 1;
  e.pos[1] = 2;
  e.pos[2] = 3;
  lage_in_koeffizienten(&e);
  EXPECT_EQ(e.par[0], 1.0);
  EXPECT_EQ(e.par[4], 2.0);
  EXPECT_EQ(e.par[8], 3.0);
  EXPECT_EQ(e.par[1], 0.0);
  EXPECT_EQ(e.pos[0], 0.0);
}

TEST(WxPolynom, CurveTypesHaveNoStart)
{
  FElement e(&polynom1_obj, 3, 1);
  e.par[0] = 5.0;
  e.pos[0] = 1.0;
  e.Grob();
  EXPECT_EQ(e.par[0], 5.0);
  EXPECT_EQ(e.pos[0], 1.0);
}

TEST(WxPolynom, PatchStartAndFitOnQuadraticSurface)
{
  std::vector<std::array<double, 3>> pts;
  for (int a = 0; a < 12; ++a)
    for (int b = 0; b < 12; ++b)
    {
      const double x = -2 + 4 * a / 11.0, y = -1 + 3 * b / 11.0;
      pts.push_back({x, y, 0.3 * x * x - 0.2 * x * y + 0.1 * y * y + 1});
    }
  for (objekt_t* type : {&polynom_obj, &ortho_poly_obj})
  {
    FElement e(type);
    if (type == &polynom_obj)
      polgrd(&e, 3, 3);
    else
      e.setzeKoeffizienten(std::vector<double>(27, 0.0), std::vector<uint8_t>(27, 1), 3, 3);
    ASSERT_EQ(e.MpAnzAendern(static_cast<uint32_t>(pts.size())), 1);
    for (size_t i = 0; i < pts.size(); ++i)
      for (int k = 0; k < 3; ++k)
        e.mp[i][k] = pts[i][k];
    e.Grob();
    EXPECT_EQ(e.objekt, type);
    for (uint32_t i = 0; i < 2 * e.anz_mp; ++i)
    {
      EXPECT_GE(e.fp[i], -1e-12);
      EXPECT_LE(e.fp[i], 1 + 1e-12);
    }
    e.max_it = 5000;
    EXPECT_GT(e.Bestfit(1e-14), 0);
    EXPECT_LT(e.fabw, 1e-7);
  }
}

TEST(WxPolybasis, BasisMatrices)
{
  const uint32_t n = 6;
  std::vector<double> ld(n * n, 0.0), lid(n * n, 0.0), pd(n * n, 0.0);
  std::vector<double*> l, li, prod;
  for (uint32_t i = 0; i < n; ++i)
  {
    l.push_back(&ld[i * n]);
    li.push_back(&lid[i * n]);
    prod.push_back(&pd[i * n]);
  }
  mat_ortho_mono(l.data(), n);
  const double s3 = std::sqrt(3.0), s5 = std::sqrt(5.0);
  const double col1[2] = {-s3, 2 * s3}, col2[3] = {s5, -6 * s5, 6 * s5};
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(l[i][1], col1[i], 1e-14);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(l[i][2], col2[i], 1e-13);
  mat_mono_ortho(li.data(), n);
  mat_mult_dreieck(li.data(), l.data(), prod.data(), n);
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = i; j < n; ++j)
      EXPECT_NEAR(prod[i][j], i == j ? 1.0 : 0.0, 1e-11);

  mat_subst(prod.data(), n, 1, 1);
  EXPECT_EQ(prod[2][4], 6.0);
  EXPECT_EQ(prod[0][5], 1.0);
  mat_subst(prod.data(), n, 0, 1);
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = i; j < n; ++j)
      EXPECT_EQ(prod[i][j], i == j ? 1.0 : 0.0);
}

namespace
{

void evalAt(FElement& e, double u, double v, double F[3])
{
  double uv[2] = {u, v};
  double su[3], sv[3];
  double* du[2] = {su, sv};
  e.Efkt(uv, nullptr, du, F, 1);
}

} // namespace

TEST(WxPolybasis, ConversionsKeepTheShape)
{
  FElement e(&polynom_obj, 4, 3);
  const auto p = someCoefficients(36);
  std::copy(p.begin(), p.end(), e.par);
  double before[3], after[3];
  evalAt(e, 0.3, 0.8, before);
  normgaus(&e);
  EXPECT_EQ(e.objekt, &ortho_poly_obj);
  evalAt(e, 0.3, 0.8, after);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(after[k], before[k], 1e-12);
  gausnorm(&e);
  EXPECT_EQ(e.objekt, &polynom_obj);
  for (int i = 0; i < 36; ++i)
    EXPECT_NEAR(e.par[i], p[i], 1e-12);
}

TEST(WxPolybasis, ReparameterisationMovesFootPointsNotTheSurface)
{
  for (objekt_t* type : {&polynom_obj, &ortho_poly_obj})
  {
    FElement e(type, 3, 3);
    const auto p = someCoefficients(27);
    std::copy(p.begin(), p.end(), e.par);
    ASSERT_EQ(e.MpAnzAendern(1), 1);
    e.fp[0] = 0.5;
    e.fp[1] = 5;
    double before[3], after[3];
    evalAt(e, 0.5, 5, before);
    polber(&e, -2, 3, 0, 10, 0, 1, 0, 1);
    EXPECT_NEAR(e.fp[0], 0.5, 1e-15);
    EXPECT_NEAR(e.fp[1], 0.5, 1e-15);
    evalAt(e, e.fp[0], e.fp[1], after);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(after[k], before[k], 1e-10);
  }
}

TEST(WxPolybasis, GrowingKeepsCoefficientsAndShape)
{
  FElement e(&polynom_obj);
  const auto p = someCoefficients(12);
  std::copy(p.begin(), p.end(), e.par);
  e.par_frei[5] = 0;
  double before[3], after[3];
  evalAt(e, 0.2, 0.6, before);
  polgrd(&e, 4, 3);
  ASSERT_EQ(e.n_u, 4u);
  ASSERT_EQ(e.n_v, 3u);
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i)
      {
        const double expected = i < 2 && j < 2 ? p[c * 4 + j * 2 + i] : 0.0;
        EXPECT_EQ(e.par[c * 12 + j * 4 + i], expected);
      }
  EXPECT_EQ(e.par_frei[12 + 1], 0); // old index 5: y block, (i 1, j 0)
  EXPECT_EQ(e.par_frei[3], 1);
  evalAt(e, 0.2, 0.6, after);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(after[k], before[k], 1e-14);
  polgrd(&e, 0, 3);
  EXPECT_EQ(e.n_u, 0u);
}

TEST(WxPolybasis, ShrinkingBothWaysGivesLeastSquaresTruncation)
{
  FElement e(&polynom_obj, 5, 5);
  const auto p = someCoefficients(75);
  std::copy(p.begin(), p.end(), e.par);
  FElement original(&polynom_obj, 5, 5);
  std::copy(p.begin(), p.end(), original.par);
  polgrd(&e, 3, 3);
  EXPECT_EQ(e.objekt, &polynom_obj);
  // The residual of a best approximation is orthogonal to every u^a v^b,
  // a, b <= 2, over the unit square (4-point Gauss rule is exact here).
  const double nodes[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
  const double weights[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
  for (int a = 0; a <= 2; ++a)
    for (int b = 0; b <= 2; ++b)
    {
      double integral = 0.0;
      for (int s = 0; s < 4; ++s)
        for (int t = 0; t < 4; ++t)
        {
          const double u = (nodes[s] + 1) / 2, v = (nodes[t] + 1) / 2;
          double f[3], g[3];
          evalAt(original, u, v, f);
          evalAt(e, u, v, g);
          integral += weights[s] * weights[t] / 4 * (f[0] - g[0]) * std::pow(u, a) * std::pow(v, b);
        }
      EXPECT_NEAR(integral, 0.0, 1e-12) << a << " " << b;
    }

  FElement one(&polynom_obj, 5, 5);
  std::copy(p.begin(), p.end(), one.par);
  polgrd(&one, 3, 5);
  // One direction only: the power coefficients of degree 3 and 4 in u go.
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(one.par[c * 15 + j * 3 + i], p[c * 25 + j * 5 + i]);
}
