#include "wx_element.h"

#include "wx_kernels.h"
#include "wx_rotation.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace D3D
{

namespace
{

std::atomic<AbortCallback> abortCallback{nullptr};

Korrektur zeroCorrection{};

constexpr std::array<double, 4> kNewPoint = {0.0, 0.0, 0.0, 400.0};

} // namespace

void setAbortCallback(AbortCallback callback)
{
  abortCallback.store(callback);
}

bool abortFlagSet()
{
  const AbortCallback f = abortCallback.load();
  return f != nullptr && f();
}

void korrekturvektor(const Korrektur& k, uint8_t korrart, const double n[3], double out[3])
{
  for (int i = 0; i < 3; ++i)
  {
    switch (korrart)
    {
    case 1:
      out[i] = k.c * n[i];
      break;
    case 2:
      out[i] = k.s[i] * n[i];
      break;
    case 3:
      out[i] = k.m[3 * i] * n[0] + k.m[3 * i + 1] * n[1] + k.m[3 * i + 2] * n[2];
      break;
    default:
      out[i] = 0.0;
    }
  }
}

FElement::FElement() = default;

FElement::FElement(objekt_t* typ)
{
  Ealloc(typ, 0, 2, 2);
}

FElement::FElement(objekt_t* typ, uint32_t nu, uint32_t nv)
{
  Ealloc(typ, 0, nu, nv);
}

FElement::~FElement()
{
  Efree();
}

uint32_t FElement::parameterCount() const
{
  return objekt->art == 0 ? objekt->npar : 3 * n_u * n_v;
}

void FElement::Ealloc(objekt_t* typ, uint32_t anz, uint32_t nu, uint32_t nv)
{
  if (!belegt)
  {
    objekt = typ;
    n_u = typ->art == 0 ? 0 : nu;
    n_v = typ->art == 0 ? 0 : (typ->nfp == 1 ? 1 : nv);
    const int32_t signedCount = static_cast<int32_t>(anz);
    uint32_t m = signedCount < 0 ? 0u - anz : anz;
    if (typ->art == 0 && signedCount > 0)
    {
      const uint32_t needed = typ->npar + std::popcount(typ->tmaske & 7u) + std::popcount(typ->rmaske & 7u);
      const uint32_t perPoint = 3 - typ->nfp; // equations per point
      if (perPoint * m < needed)
        m = needed / perPoint;
    }
    fabw = -1.0;
    std::fill(std::begin(bezugsrichtung), std::end(bezugsrichtung), 0.0);
    parStore_.assign(parameterCount(), 330.0);
    parFreiStore_.assign(parameterCount(), 1);
    par = parStore_.data();
    par_frei = parFreiStore_.data();
    std::fill(std::begin(posStore_), std::end(posStore_), 0.0);
    std::fill(std::begin(rotStore_), std::end(rotStore_), 0.0);
    pos = posStore_;
    rot = rotStore_;
    anz_mp = 0;
    resizePointStorage(m);
    bereich[0][0] = typ->bereich[0];
    bereich[0][1] = typ->bereich[1];
    bereich[1][0] = typ->bereich[2];
    bereich[1][1] = typ->bereich[3];
    name[0] = '\0';
    pos_frei = rot_frei = 7;
    raster_u = typ->art == 0 ? 32 : 4 * n_u;
    raster_v = typ->art == 0 ? 32 : 4 * n_v;
    normalenrichtung = 1;
    korrart = 1;
    gauss = 1;
    gewichtung = 0;
    bereichspruefung = 0;
    max_it = 1000;
    grob_start = nullptr;
    belegt = 1;
  }
  MpSet();
}

void FElement::Efree()
{
  delete messpunkte;
  messpunkte = nullptr;
  if (!belegt)
    return;
  parStore_ = {};
  parFreiStore_ = {};
  fpStore_ = {};
  fpFreiStore_ = {};
  mpStore_ = {};
  mpPtr_ = {};
  normalStore_ = {};
  normalPtr_ = {};
  korrStore_ = {};
  abwStore_ = {};
  par = fp = abw = nullptr;
  par_frei = fp_frei = nullptr;
  mp = normale = nullptr;
  korr = nullptr;
  pos = rot = nullptr;
  anz_mp = 0;
  belegt = 0;
}

void FElement::SetName(const char* s)
{
  // At most 8 characters, so the name always ends with its terminating zero.
  std::strncpy(name, s, sizeof name - 1);
  name[sizeof name - 1] = '\0';
}

void FElement::MpSet()
{
  if (!messpunkte)
    messpunkte = new FMesspunkte;
  messpunkte->eigentuemer = 0;
  messpunkte->anzahl = anz_mp;
  messpunkte->mp = mp;
  messpunkte->normale = normale;
}

void FElement::refreshPointPointers()
{
  const uint32_t n = anz_mp;
  mpPtr_.resize(n);
  normalPtr_.resize(n);
  for (uint32_t i = 0; i < n; ++i)
  {
    mpPtr_[i] = mpStore_[i].data();
    normalPtr_[i] = normalStore_[i].data();
  }
  mp = mpPtr_.data();
  normale = normalPtr_.data();
  korr = korrStore_.data();
  abw = abwStore_.data();
  fp = fpStore_.data();
  fp_frei = fpFreiStore_.data();
}

void FElement::resizePointStorage(uint32_t n)
{
  const size_t nfp = objekt->nfp;
  mpStore_.resize(n, kNewPoint);
  normalStore_.resize(n, {0.0, 0.0, 0.0});
  korrStore_.resize(n, &zeroCorrection);
  abwStore_.resize(n, 0.0);
  fpStore_.resize(nfp * n, 0.0);
  fpFreiStore_.resize(nfp * n, 1);
  anz_mp = n;
  refreshPointPointers();
}

int FElement::MpAnzAendern(uint32_t n)
{
  try
  {
    resizePointStorage(n);
  }
  catch (const std::bad_alloc&)
  {
    resizePointStorage(0);
    MpSet();
    return 0;
  }
  MpSet();
  return 1;
}

void FElement::Empelim(uint32_t i)
{
  if (i >= anz_mp)
    return;
  const uint32_t nfp = objekt->nfp;
  mpStore_.erase(mpStore_.begin() + i);
  normalStore_.erase(normalStore_.begin() + i);
  korrStore_.erase(korrStore_.begin() + i);
  abwStore_.erase(abwStore_.begin() + i);
  fpStore_.erase(fpStore_.begin() + size_t(i) * nfp, fpStore_.begin() + size_t(i + 1) * nfp);
  fpFreiStore_.erase(fpFreiStore_.begin() + size_t(i) * nfp, fpFreiStore_.begin() + size_t(i + 1) * nfp);
  --anz_mp;
  refreshPointPointers();
  MpSet();
}

namespace
{

template <typename T>
void permute(std::vector<T>& v, const uint32_t* order, uint32_t n, uint32_t stride)
{
  std::vector<T> old = v;
  for (uint32_t k = 0; k < n; ++k)
    for (uint32_t j = 0; j < stride; ++j)
      v[size_t(k) * stride + j] = old[size_t(order[k]) * stride + j];
}

} // namespace

void FElement::Empord(const uint32_t* order)
{
  const uint32_t n = anz_mp, nfp = objekt->nfp;
  permute(mpStore_, order, n, 1);
  permute(normalStore_, order, n, 1);
  permute(korrStore_, order, n, 1);
  permute(abwStore_, order, n, 1);
  permute(fpStore_, order, n, nfp);
  permute(fpFreiStore_, order, n, nfp);
  refreshPointPointers();
  MpSet();
}

void FElement::Emprot()
{
  for (uint32_t i = 0; i < anz_mp; ++i)
  {
    double* p = mp[i];
    for (int k = 0; k < 3; ++k)
      p[k] -= pos[k];
    vec_glob_lok(p, rot);
  }
  std::fill(pos, pos + 3, 0.0);
  std::fill(rot, rot + 3, 0.0);
}

void FElement::Set_messp(uint8_t mode)
{
  const uint32_t n = anz_mp;
  if (n == 0 || objekt->art >= 3)
    return;
  const bool curve = objekt->nfp == 1;
  const double ur = std::fabs(bereich[0][1] - bereich[0][0]);
  const double vr = curve ? 1e-14 : std::fabs(bereich[1][1] - bereich[1][0]);
  const double uLo = std::min(bereich[0][0], bereich[0][1]);
  const double vLo = std::min(bereich[1][0], bereich[1][1]);
  if (!(ur > 0.0) || !(vr > 0.0))
  {
    raster_u = raster_v = 0;
    return;
  }
  const bool rowsAlongV = mode == 4 || mode == 5;
  uint32_t cu, cv;
  double du, dv, u0, v0;
  if (mode == 2 || mode == 3)
  {
    cu = (n + 1) / 2;
    cv = 2;
    du = ur / cu;
    dv = vr - 0.1;
    u0 = uLo + du / 2;
    v0 = vLo + 0.05;
  }
  else if (rowsAlongV)
  {
    cu = 2;
    cv = (n + 1) / 2;
    du = ur - 0.1;
    dv = vr / cv;
    u0 = uLo + 0.05;
    v0 = vLo + dv / 2;
  }
  else
  {
    if (curve)
    {
      cu = n;
      cv = 1;
    }
    else if (mode & 8)
    {
      cu = raster_u;
      cv = raster_v;
    }
    else
    {
      cu = cv = static_cast<uint32_t>(std::lround(std::sqrt(double(n))));
    }
    while (cu * cv < n)
    {
      if (vr <= ur)
      {
        ++cu;
        if (cv > 1)
          --cv;
      }
      else
      {
        if (cu > 1)
          --cu;
        ++cv;
      }
      for (int extra = 0; extra < 2 && cu * cv < n; ++extra)
        (vr <= ur ? cv : cu) += 1;
    }
    du = ur / cu;
    dv = vr / cv;
    u0 = uLo + du / 2;
    v0 = vLo + dv / 2;
  }
  // Serpentine: the inner direction reverses from one column (row) to the next.
  const uint32_t outer = rowsAlongV ? cv : cu, inner = rowsAlongV ? cu : cv;
  uint32_t i = 0;
  for (uint32_t a = 0; a < outer && i < n; ++a)
    for (uint32_t b = 0; b < inner && i < n; ++b, ++i)
    {
      const uint32_t step = a % 2 == 0 ? b : inner - 1 - b;
      const double u = rowsAlongV ? u0 + step * du : u0 + a * du;
      const double v = rowsAlongV ? v0 + a * dv : v0 + step * dv;
      if (curve)
      {
        fp[i] = u;
      }
      else
      {
        fp[2 * i] = u;
        fp[2 * i + 1] = v;
      }
    }
  raster_u = cu;
  raster_v = cv;
}

FElement* FElement::Oel()
{
  return this;
}

void FElement::TraMat(double m[4][4]) const
{
  double* rows[3] = {m[0], m[1], m[2]};
  double r[3][3];
  double* rr[3] = {r[0], r[1], r[2]};
  mat_lok_glob(rr, rot);
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
      rows[i][j] = r[i][j];
    m[i][3] = pos[i];
  }
  m[3][0] = m[3][1] = m[3][2] = 0.0;
  m[3][3] = 1.0;
}

void FElement::tra0(double out[3]) const
{
  std::copy(pos, pos + 3, out);
  vec_glob_lok(out, rot);
}

void FElement::Efkt(double* uv, double* const* dFdp, double* const* dFdu, double* F, uint8_t level)
{
  if (objekt->art == 0)
    objekt->fkt(par, dFdp, uv, dFdu, F, level);
  else if (objekt->art == 1)
    objekt->gitter(par, dFdp, uv, dFdu, F, level, n_u, n_v);
}

void FElement::setzeKoeffizienten(std::vector<double> werte, std::vector<uint8_t> frei, uint32_t nu, uint32_t nv)
{
  parStore_ = std::move(werte);
  parFreiStore_ = std::move(frei);
  par = parStore_.data();
  par_frei = parFreiStore_.data();
  n_u = nu;
  n_v = nv;
}

void FElement::Epkt(double* uv, double* const* dFdp, double* const* dFdu, double* F, uint8_t level)
{
  Efkt(uv, dFdp, dFdu, F, level);
  vec_lok_glob(F, rot);
  for (int k = 0; k < 3; ++k)
    F[k] += pos[k];
  if (level >= 1)
    for (int k = 0; k < 2; ++k)
      vec_lok_glob(dFdu[k], rot);
  if (level >= 2 && objekt->art == 0)
    for (uint32_t j = 0; j < parameterCount(); ++j)
      vec_lok_glob(dFdp[j], rot);
}

FElement* FElement::Nfkt(uint32_t i, double* const* dFdp, double* const* dFdu, double* F, uint8_t level)
{
  if (i >= anz_mp)
    return nullptr;
  Efkt(fp + size_t(i) * objekt->nfp, dFdp, dFdu, F, level);
  return this;
}

FElement* FElement::Npkt(uint32_t i, double* const* dFdp, double* const* dFdu, double* F, uint8_t level)
{
  if (i >= anz_mp)
    return nullptr;
  Epkt(fp + size_t(i) * objekt->nfp, dFdp, dFdu, F, level);
  return this;
}

void FElement::Grob()
{
  const StartFunction start = grob_start ? grob_start : objekt->grob;
  if (start)
    start(this);
}

double FElement::Fabw()
{
  const uint32_t npar = parameterCount();
  std::vector<std::array<double, 3>> dp(npar);
  std::vector<double*> dpPtr(npar);
  for (uint32_t j = 0; j < npar; ++j)
    dpPtr[j] = dp[j].data();
  double su[3], sv[3], foot[3];
  double* duv[2] = {su, sv};
  double total = 0.0;
  for (uint32_t i = 0; i < anz_mp; ++i)
  {
    Npkt(i, objekt->art == 0 ? dpPtr.data() : nullptr, duv, foot, 1);
    double* n = normale[i];
    normale_aus_tangenten(su, sv, n, normalenrichtung == 1);
    double corr[3];
    korrekturvektor(*korr[i], korrart, n, corr);
    double d[3];
    for (int k = 0; k < 3; ++k)
      d[k] = foot[k] + corr[k] - mp[i][k];
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    total = gauss ? total + dd : std::max(total, dd);
    const double len = std::sqrt(dd);
    if (objekt->nfp < 2)
      abw[i] = len;
    else
      abw[i] = d[0] * n[0] + d[1] * n[1] + d[2] * n[2] >= 0.0 ? -len : len;
  }
  if (gauss)
    fabw = std::sqrt(total / (anz_mp > 1 ? anz_mp - 1 : 1));
  else
    fabw = std::sqrt(total);
  return fabw;
}

} // namespace D3D
