#pragma once

#include "abm_facet.h"
#include "abm_global.h"

#include "BaVec2d.h"

#include <cstdint>
#include <vector>

namespace Kyb
{
class Image;

namespace ABM
{

enum GuessResult_t : std::int32_t
{
  GUESS_MATCHED = 0,     // a candidate matched and is valid
  GUESS_APPROXIMATE = 1, // the best candidate is written, marked useable, but did not match
  GUESS_FAILED = 2       // nothing found; the result is not touched
};

// Finds the start of a facet by FFT cross-correlation of the template window
// at templatePos in templateImage with the window at approxPos in the search
// image, on growing window sizes; the first size whose candidate matches wins.
KYBABM_EXPORT GuessResult_t guessFacetFFT(const Image* refImage, const Facet& refFacet, const Image* searchImage,
                                          const BaVec2d<double>& approxPos, const Image* templateImage,
                                          const BaVec2d<double>& templatePos, const Facet& startFacet, Facet* result,
                                          const Parameter& param, unsigned int nx, unsigned int ny);

// Tries `count` (made odd) points of the polyline around the vertex that ends
// the segment nearest to nearPos; the candidate with the smallest residual
// wins.
KYBABM_EXPORT GuessResult_t guessFacetLine(const Image* refImage, const Facet& refFacet, const Image* searchImage,
                                           const BaVec2d<double>& nearPos, const Facet& startFacet,
                                           const std::vector<BaVec2d<double>>& polyline, Facet* result,
                                           const Parameter& param, unsigned int nx, unsigned int ny,
                                           unsigned int count);

} // namespace ABM
} // namespace Kyb
