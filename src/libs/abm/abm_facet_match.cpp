#include "ABMSubgray.h"
#include "abm_facet.h"

#include "LineSegment2d.h"

#include <cmath>
#include <limits>
#include <memory>

namespace Kyb::ABM
{

namespace
{
// Below this mean gradient (grey values per pixel) a facet carries too
// little texture to be matched.
constexpr double MIN_TEXTURE = 1.5;
constexpr double DEFAULT_BREAK_ACCURACY = 0.001;
constexpr double EARLY_BREAK_LIMIT = 1.0;
constexpr double EARLY_BREAK_LIMIT_WEIGHTED = 10.0;
// A larger corner step is scaled down so that no coordinate moves by more
// than one pixel.
constexpr double FULL_STEP_LIMIT = 2.0;

// Where the unknowns sit in the equation columns.
struct Columns
{
  unsigned int corner;
  unsigned int radiometric;
};
constexpr Columns PLAIN_COLUMNS{2, 0};
constexpr Columns WEIGHTED_COLUMNS{0, 8};

struct FillSums
{
  double residual = 0.0;
  double texture = 0.0;
  unsigned int used = 0;

  double meanTexture() const { return used ? texture / used : texture; }
};

// Samples the search image at the selected samples of the facet given by
// its corners and, unless residualOnly, adds one observation row per sample.
template <class Selected>
FillSums fillRows(const BaVec2d<double>* corner, double r0, double r1, const std::vector<double>& refGray,
                  const std::vector<Facet::RelPosition>& positions, const Interpolator* search,
                  Facet::NnEquation& equation, Columns columns, bool residualOnly, const Selected& selected)
{
  FillSums sums;
  double row[10];
  for (std::size_t i = 0; i < positions.size(); ++i)
  {
    if (!selected(i))
      continue;
    const Facet::RelPosition& w = positions[i];
    const BaVec2d<double> p = corner[0] * w.w0 + corner[1] * w.w1 + corner[2] * w.w2 + corner[3] * w.w3;
    double gx = 0.0, gy = 0.0;
    const double g = search->interpolate(p, &gx, &gy);
    const double l = refGray[i] - (r1 * g + r0);
    if (!residualOnly)
    {
      const double a = r1 * gx;
      const double b = r1 * gy;
      const double weights[4] = {w.w0, w.w1, w.w2, w.w3};
      row[columns.radiometric] = 1.0;
      row[columns.radiometric + 1] = g;
      for (unsigned int k = 0; k < 4; ++k)
      {
        row[columns.corner + 2 * k] = weights[k] * a;
        row[columns.corner + 2 * k + 1] = weights[k] * b;
      }
      equation.addObservation(row, l);
    }
    sums.residual += std::fabs(l);
    sums.texture += (std::fabs(gx) + std::fabs(gy)) * 0.5;
    ++sums.used;
  }
  return sums;
}
} // namespace

bool Facet::cornersInside(const Interpolator* interpolator) const
{
  for (const auto& p : corner)
    if (!interpolator->isInside(p))
      return false;
  return true;
}

bool Facet::fillEquation(const std::vector<double>& refGray, const std::vector<RelPosition>& positions,
                         const Interpolator* search, NnEquation& equation)
{
  if (!cornersInside(search))
    return false;
  equation.clear();
  const FillSums sums = fillRows(corner, r0, r1, refGray, positions, search, equation, PLAIN_COLUMNS, false,
                                 [](std::size_t) { return true; });
  residual = sums.used ? sums.residual / sums.used : 0.0;
  return sums.used > 0 && sums.meanTexture() >= MIN_TEXTURE;
}

bool Facet::fillEquation_weight(const std::vector<double>& refGray, const std::vector<RelPosition>& positions,
                                const Interpolator* search, const std::vector<bool>* sampleMask, bool useSampleMask,
                                const std::vector<bool>& reduceMask, int reduceCount, NnEquation& equation,
                                bool residualOnly)
{
  if (!cornersInside(search))
    return false;
  equation.clear();
  const auto selected = [&](std::size_t i) {
    return (!useSampleMask || (*sampleMask)[i]) && (reduceCount == 0 || reduceMask[i]);
  };
  const FillSums sums =
      fillRows(corner, r0, r1, refGray, positions, search, equation, WEIGHTED_COLUMNS, residualOnly, selected);
  residual = sums.used ? sums.residual / sums.used : 0.0;
  const long long base = reduceCount != 0 ? reduceCount : (long long)positions.size();
  return sums.meanTexture() >= MIN_TEXTURE && (long long)sums.used > base / 2;
}

bool Facet::failMatch()
{
  residual = -1.0;
  accuracy = -1.0;
  setInvalid(true);
  return false;
}

template <class Fill>
bool Facet::iterate(const Parameter& param, const Interpolator* search, NnEquation& equation, unsigned int cornerColumn,
                    unsigned int radiometricColumn, double earlyBreakLimit, const Fill& fill)
{
  if (!isDeleted())
  {
    setBad(false);
    setInvalid(false);
  }
  accuracy = std::numeric_limits<double>::max();
  const double breakAccuracy = param.getBreakAccuracy() > 0.0 ? param.getBreakAccuracy() : DEFAULT_BREAK_ACCURACY;
  for (unsigned int k = 1; k <= param.getMaxIter() && breakAccuracy < accuracy; ++k)
  {
    if (!fill(false))
      return failMatch();
    equation.completeSymmetric();
    if (!equation.solve())
      return failMatch();
    double sum = 0.0, largest = 0.0;
    for (unsigned int c = cornerColumn; c < cornerColumn + 8; ++c)
    {
      sum += std::fabs(equation.getXValue(c));
      largest = std::max(largest, std::fabs(equation.getXValue(c)));
    }
    accuracy = sum / 8;
    if (k > param.getEarlyBreakIter() && accuracy >= earlyBreakLimit)
      return failMatch();
    const double divisor = largest >= FULL_STEP_LIMIT ? largest : search->getDampingFactor();
    r0 += equation.getXValue(radiometricColumn);
    r1 += equation.getXValue(radiometricColumn + 1);
    for (unsigned int i = 0; i < 4; ++i)
    {
      corner[i].x += equation.getXValue(cornerColumn + 2 * i) / divisor;
      corner[i].y += equation.getXValue(cornerColumn + 2 * i + 1) / divisor;
    }
  }
  if (!fill(true))
    return failMatch();
  setBad(accuracy > param.getAccuracy() || residual > param.getResidual());
  const bool folded = !LineSegment2d(corner[0], corner[2]).overlap(LineSegment2d(corner[1], corner[3]));
  setInvalid(folded);
  return !isBad() && !isInvalid();
}

bool Facet::match(const std::vector<double>& refGray, const std::vector<RelPosition>& positions, const Parameter& param,
                  const Interpolator* search, NnEquation& equation)
{
  return iterate(param, search, equation, PLAIN_COLUMNS.corner, PLAIN_COLUMNS.radiometric, EARLY_BREAK_LIMIT,
                 [&](bool) { return fillEquation(refGray, positions, search, equation); });
}

bool Facet::match_weighted(const std::vector<double>& refGray, const std::vector<RelPosition>& positions,
                           const Parameter& param, const Interpolator* search, const std::vector<bool>* sampleMask,
                           bool useSampleMask, const std::vector<bool>& reduceMask, int reduceCount,
                           NnEquation& equation)
{
  return iterate(param, search, equation, WEIGHTED_COLUMNS.corner, WEIGHTED_COLUMNS.radiometric,
                 EARLY_BREAK_LIMIT_WEIGHTED, [&](bool residualOnly) {
                   return fillEquation_weight(refGray, positions, search, sampleMask, useSampleMask, reduceMask,
                                              reduceCount, equation, residualOnly);
                 });
}

bool Facet::match(const Facet& reference, unsigned int nx, unsigned int ny, const Parameter& param,
                  const Image* refImage, const Image* searchImage)
{
  const std::unique_ptr<Interpolator> refInterpolator(createInterpolator(refImage, param.getInterpolationMethod()));
  const std::unique_ptr<Interpolator> searchInterpolator(
      createInterpolator(searchImage, param.getInterpolationMethod()));
  if (!refInterpolator || !reference.cornersInside(refInterpolator.get()))
    return false;
  std::vector<RelPosition> positions;
  getPointPositions(positions, nx, ny);
  std::vector<double> refGray;
  reference.getGrayvalues(refGray, positions, refInterpolator.get());
  NnEquation equation;
  return match(refGray, positions, param, searchInterpolator.get(), equation);
}

void Facet::getGrayvalues(std::vector<double>& gray, const std::vector<RelPosition>& positions,
                          const Interpolator* interpolator) const
{
  gray.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i)
    gray[i] = interpolator->interpolate(samplePosition(positions[i]), nullptr, nullptr);
}

void Facet::getGrayvalues(std::vector<double>& gray, std::vector<BaVec2d<double>>& gradient,
                          const std::vector<RelPosition>& positions, const Interpolator* interpolator) const
{
  gray.resize(positions.size());
  gradient.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i)
    gray[i] = interpolator->interpolate(samplePosition(positions[i]), &gradient[i].x, &gradient[i].y);
}

void Facet::getGrayvalues(std::vector<double>& gray, unsigned int nx, unsigned int ny, const Image* image,
                          Interpolation_t method) const
{
  gray.clear();
  const std::unique_ptr<Interpolator> interpolator(createInterpolator(image, method));
  if (!interpolator || !cornersInside(interpolator.get()))
    return;
  std::vector<RelPosition> positions;
  getPointPositions(positions, nx, ny);
  getGrayvalues(gray, positions, interpolator.get());
}

void Facet::getPointPositions(std::vector<RelPosition>& positions, unsigned int nx, unsigned int ny)
{
  positions.clear();
  // A single row or column has no spacing.
  if (nx < 2 || ny < 2)
    return;
  positions.reserve(std::size_t(nx) * ny);
  for (unsigned int j = 0; j < ny; ++j)
  {
    const double v = double(j) / (ny - 1);
    for (unsigned int i = 0; i < nx; ++i)
    {
      const double u = double(i) / (nx - 1);
      positions.push_back({(1 - u) * (1 - v), u * (1 - v), u * v, (1 - u) * v});
    }
  }
}

int Facet::calcReduceMask(unsigned int nx, unsigned int ny, int count, std::vector<bool>& mask)
{
  mask.clear();
  if (count == 0)
    return 0;
  const double d = double(count) / nx / ny;
  std::vector<double> value(std::size_t(nx) * ny, d);
  mask.assign(value.size(), false);
  double s = 0.0;
  for (unsigned int i = 0; i < nx; ++i)
  {
    s += d;
    if (s >= 1.0)
    {
      value[i] = 1 - d;
      s -= 1.0;
    }
  }
  int selected = 0;
  for (unsigned int j = 0; j < ny; ++j)
    for (unsigned int i = 0; i < nx; ++i)
    {
      const std::size_t index = std::size_t(j) * nx + i;
      double e = value[index];
      if (e > 0.5)
      {
        mask[index] = true;
        ++selected;
        e -= 1.0;
      }
      if (i + 1 < nx)
        value[index + 1] += e * 0.4375;
      if (j + 1 < ny)
      {
        const std::size_t below = index + nx;
        if (i > 0)
          value[below - 1] += e * 0.1875;
        value[below] += e * 0.3125;
        if (i + 1 < nx)
          value[below + 1] += e * 0.0625;
      }
    }
  return selected;
}

} // namespace Kyb::ABM
