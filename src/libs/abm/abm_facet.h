#pragma once

#include "abm_global.h"
#include "abm_parameter.h"

#include "BaVec2d.h"
#include "eqn_manage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Kyb
{
class Image;
class Polygon2d;
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace ABM
{
class Interpolator;
class Facets;

// A quadrilateral image patch: its four corners map the unit square
// bilinearly, P0 at (0, 0), P1 at (1, 0), P2 at (1, 1), P3 at (0, 1). Matching
// leaves the radiometric correction, the quality figures and the state flags.
class KYBABM_EXPORT Facet
{
public:
  // One sample point of a facet: the weights of the corners P0 to P3.
  struct RelPosition
  {
    double w0 = 0.0;
    double w1 = 0.0;
    double w2 = 0.0;
    double w3 = 0.0;
  };

  // The normal equations of one match, 10 unknowns. Observations fill the
  // lower triangle only; completeSymmetric mirrors it before solving.
  class NnEquation : public EQN::Equation
  {
  public:
    NnEquation() : EQN::Equation(10) {}
    void clear()
    {
      for (unsigned int i = 0; i < size; ++i)
      {
        std::fill_n(matrix[i], size, 0.0);
        rightSide[i] = 0.0;
      }
    }
    void addObservation(const double* a, double l)
    {
      for (unsigned int i = 0; i < size; ++i)
      {
        double* row = matrix[i];
        for (unsigned int j = 0; j <= i; ++j)
          row[j] += a[i] * a[j];
        rightSide[i] += a[i] * l;
      }
    }
    void completeSymmetric()
    {
      for (unsigned int i = 0; i < size; ++i)
        for (unsigned int j = 0; j < i; ++j)
          matrix[j][i] = matrix[i][j];
    }
  };

  Facet() = default;

  BaVec2d<double>& operator[](unsigned int i) { return corner[i]; }
  const BaVec2d<double>& operator[](unsigned int i) const { return corner[i]; }

  BaVec2d<double> getInterpolatedPoint(const BaVec2d<double>& uv) const;
  BaVec2d<double> getCenter() const { return getInterpolatedPoint(centerFactor); }
  const BaVec2d<double>& getCenterFactor() const { return centerFactor; }
  void setCenterFactor(const BaVec2d<double>& factor) { centerFactor = factor; }
  double getR0() const { return r0; }
  double getR1() const { return r1; }
  double getResidual() const { return residual; }
  double getAccuracy() const { return accuracy; }

  Facet moveBy(const BaVec2d<double>& d) const;
  Facet moveTo(const BaVec2d<double>& p) const { return moveBy(p - getCenter()); }
  Polygon2d getPolygon() const;
  bool isInside(const BaVec2d<double>& p) const;

  // Interior angle at corner i, 0 to pi.
  double getAngle(unsigned int i) const;
  bool isParallelogram(double tol) const;
  bool isTrapezoid(double tol) const;
  bool isRectangle(double tol) const;
  static double errorRhomboid(const std::vector<double>& a);
  static double errorTrapezoid(const std::vector<double>& a);
  static double errorRectangle(const std::vector<double>& a);

  enum Flag : std::uint32_t
  {
    USEABLE = 0x01,
    INTERPOLATED = 0x02,
    BAD = 0x04,
    INVALID = 0x08,
    MASKED = 0x10,
    DELETED = 0x20,
    BLOCKED = 0x40,
    REDUCED = 0x80
  };
  bool isUseable() const { return flags & USEABLE; }
  bool isInterpolated() const { return flags & INTERPOLATED; }
  bool isBad() const { return flags & BAD; }
  bool isInvalid() const { return flags & INVALID; }
  bool isMasked() const { return flags & MASKED; }
  bool isDeleted() const { return flags & DELETED; }
  bool isBlocked() const { return flags & BLOCKED; }
  bool isReduced() const { return flags & REDUCED; }
  bool isValid() const { return (flags & (USEABLE | BAD | INVALID | MASKED)) == USEABLE; }
  bool isComputed() const { return isUseable() && residual >= 0.0; }

  // Each setter returns whether its own bit changed.
  bool setUseable(bool b);
  bool setInterpolated(bool b);
  bool setBad(bool b) { return setPlainFlag(BAD, b); }
  bool setInvalid(bool b) { return setPlainFlag(INVALID, b); }
  bool setMasked(bool b) { return setPlainFlag(MASKED, b); }
  bool setDeleted(bool b);
  bool setBlocked(bool b) { return setPlainFlag(BLOCKED, b); }
  bool setReduced(bool b) { return setPlainFlag(REDUCED, b); }

  // Matching against reference grey values sampled at positions, in the
  // image of the search interpolator.
  bool match(const std::vector<double>& refGray, const std::vector<RelPosition>& positions, const Parameter& param,
             const Interpolator* search, NnEquation& equation);
  // A sample takes part when the sample mask (if used) and the reduction
  // mask (if reduceCount is not 0) both select it.
  bool match_weighted(const std::vector<double>& refGray, const std::vector<RelPosition>& positions,
                      const Parameter& param, const Interpolator* search, const std::vector<bool>* sampleMask,
                      bool useSampleMask, const std::vector<bool>& reduceMask, int reduceCount, NnEquation& equation);
  // Matches this facet of searchImage against reference in refImage on an
  // nx x ny sample grid; false with this facet untouched when the reference
  // cannot be interpolated.
  bool match(const Facet& reference, unsigned int nx, unsigned int ny, const Parameter& param, const Image* refImage,
             const Image* searchImage);

  void getGrayvalues(std::vector<double>& gray, const std::vector<RelPosition>& positions,
                     const Interpolator* interpolator) const;
  void getGrayvalues(std::vector<double>& gray, std::vector<BaVec2d<double>>& gradient,
                     const std::vector<RelPosition>& positions, const Interpolator* interpolator) const;
  // Empty when a corner cannot be interpolated or the method is unknown.
  void getGrayvalues(std::vector<double>& gray, unsigned int nx, unsigned int ny, const Image* image,
                     Interpolation_t method) const;

  // The nx x ny sample grid, row by row; empty when nx or ny is below 2.
  static void getPointPositions(std::vector<RelPosition>& positions, unsigned int nx, unsigned int ny);
  // Error diffusion selecting about count of the nx x ny samples evenly;
  // returns the number selected.
  static int calcReduceMask(unsigned int nx, unsigned int ny, int count, std::vector<bool>& mask);

private:
  friend class Facets;
  friend class FacetStreamAccess;

  static const std::uint32_t INITIAL_FACET_VERSION;
  static const std::uint32_t FACET_WITH_FACTOR;

  void save(IO::OutStream* stream) const;
  void load(IO::InStream* stream, unsigned int version);
  static unsigned int getStreamSize();

  bool setPlainFlag(std::uint32_t bit, bool b);
  BaVec2d<double> samplePosition(const RelPosition& w) const
  {
    return corner[0] * w.w0 + corner[1] * w.w1 + corner[2] * w.w2 + corner[3] * w.w3;
  }
  bool cornersInside(const Interpolator* interpolator) const;
  bool fillEquation(const std::vector<double>& refGray, const std::vector<RelPosition>& positions,
                    const Interpolator* search, NnEquation& equation);
  bool fillEquation_weight(const std::vector<double>& refGray, const std::vector<RelPosition>& positions,
                           const Interpolator* search, const std::vector<bool>* sampleMask, bool useSampleMask,
                           const std::vector<bool>& reduceMask, int reduceCount, NnEquation& equation,
                           bool residualOnly);
  // The Gauss-Newton loop shared by both list forms; fill(residualOnly)
  // builds the equations at the current corners.
  template <class Fill>
  bool iterate(const Parameter& param, const Interpolator* search, NnEquation& equation, unsigned int cornerColumn,
               unsigned int radiometricColumn, double earlyBreakLimit, const Fill& fill);
  bool failMatch();

  BaVec2d<double> corner[4];
  BaVec2d<double> centerFactor{0.5, 0.5};
  double r0 = 0.0;
  double r1 = 1.0;
  std::uint32_t flags = 0;
  double residual = -1.0;
  double accuracy = -1.0;
};

} // namespace ABM
} // namespace Kyb
