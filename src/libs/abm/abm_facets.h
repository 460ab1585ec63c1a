#pragma once

#include "abm_facet.h"
#include "abm_global.h"

#include "KybStorageMatrix.h"

#include <cstdint>
#include <set>

namespace Kyb
{
class ErrorLog;
class Image;
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace ABM
{
class ABMMaskInfo;

// One cell of a facet grid: column x, row y.
struct FacetID
{
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

// Orders cell ids row by row.
struct FacetIDCompare
{
  bool operator()(const FacetID& a, const FacetID& b) const { return a.y < b.y || (a.y == b.y && a.x < b.x); }
};

// A field of facets in rows and columns; neighbouring cells hold neighbouring
// patches. Where each cell lies in the image is kept by the facets' corners
// only. Cells that could not be matched are estimated from their matched
// neighbours.
class KYBABM_EXPORT Facets : public StorageMatrix<Facet>
{
public:
  Facets() = default;
  Facets(std::uint32_t width, std::uint32_t height) : StorageMatrix<Facet>(width, height) {}
  Facets(const Facets& other) : StorageMatrix<Facet>() { *this = other; }
  const Facets& operator=(const Facets& other);

  Facet& operator[](const FacetID& id) { return (*this)(id.y, id.x); }
  const Facet& operator[](const FacetID& id) const { return (*this)(id.y, id.x); }
  using StorageMatrix<Facet>::operator[];

  // Estimates of the facet at id from its matched neighbours; sx and sy are
  // the ratios of grid step to facet size per axis. A facet without an
  // estimate of each corner comes back with only the invalid flag.
  Facet interpolate(const FacetID& id, double sx, double sy) const;
  // Also continues the edges of edge neighbours, so that one matched edge
  // neighbour suffices.
  Facet extrapolate(const FacetID& id, double sx, double sy) const;
  // Fills every unmatched cell that has four matched edge neighbours; false
  // when the user aborted.
  bool interpolate(double sx, double sy, ErrorLog* log);

  // Matches the field of this grid, the result grid, from the start facets
  // outwards on one worker per processor, then interpolates the gaps. The
  // counters are published under jobId, which the caller registered with
  // Progress. reference must have the size of this grid. Always true.
  bool match(unsigned int jobId, const Facets& reference, unsigned int nx, unsigned int ny, double sx, double sy,
             const Parameter& param, const std::set<FacetID, FacetIDCompare>& startFacets, const Image* refImage,
             const Image* searchImage, const ABMMaskInfo* maskInfo, ErrorLog* log);
  // A start facet qualifies when it is matched in both grids and borders a
  // cell still to match.
  bool checkStartfacet(const Facets& reference, const FacetID& id) const;

  bool save(IO::OutStream* stream, ErrorLog* log) const;
  bool load(IO::InStream* stream, ErrorLog* log);

  // A neighbour takes part in estimates when it is valid and not itself an
  // estimate.
  static bool isEstimateSource(const Facet& f) { return f.isValid() && !f.isInterpolated(); }

private:
  Facet estimate(const FacetID& id, double sx, double sy, bool continueEdges) const;
  bool contains(long long x, long long y) const
  {
    return x >= 0 && y >= 0 && x < (long long)getWidth() && y < (long long)getHeight();
  }
  void readBlocks(IO::InStream* stream);
};

} // namespace ABM
} // namespace Kyb
