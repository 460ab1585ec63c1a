#pragma once

// Sub-pixel edges and local grey thresholds in grey images (8, 16 and 32 bits).

#include "edge_global.h"

#include "BaVec2d.h"

#include <vector>

namespace Kyb
{

class Image;

class KYBEDGEFINDER_EXPORT EdgeFinder
{
public:
  // A scan examines at most VECTOR_LENGTH - 1 samples or steps.
  static const unsigned int VECTOR_LENGTH;
  // Half length of the refinement profile where the caller gives none.
  static const unsigned int THRESHOLD_VEC_LEN;

  EdgeFinder& operator=(const EdgeFinder&) { return *this; }

  // Bilinear grey value at a continuous point; pixel (i, j) has its value at
  // (i + 0.5, j + 0.5). Points beyond the outer pixel centres take the border
  // pixels' values.
  static double findSubgrayImg(const Image* img, const BaVec2d<double>& point);

  // Scans from `start` in steps of `step` for the first sample above
  // `threshold` and refines the crossing with a moment-preserving step fit on
  // a profile of 2 * halfLength + 1 samples. `startBelow` refuses a start that
  // is already above the threshold; without `acceptInvalid` a profile that
  // touches a saturated pixel fails. `edge` is written only on success.
  static bool findEdgeThresholdImg(const Image* img, double threshold, const BaVec2d<double>& start,
                                   const BaVec2d<double>& step, BaVec2d<double>& edge, unsigned int halfLength,
                                   bool invert, bool startBelow, bool acceptInvalid);
  static bool findEdgeThresholdImg(const Image* img, double threshold, const BaVec2d<double>& start,
                                   const BaVec2d<double>& step, BaVec2d<double>& edge, bool invert, bool startBelow,
                                   bool acceptInvalid);

  // Finds the steepest rise within `length` steps and refines it like the
  // threshold finder. Fails when the strongest change along the line is a fall.
  static bool findEdgeGradientImg(const Image* img, unsigned int length, const BaVec2d<double>& start,
                                  const BaVec2d<double>& step, BaVec2d<double>* edge, bool invert);

  // The rising run around the middle of `profile` as the half-open range
  // [*first, *last); dips and flat runs of at most `tolerance` are passed over.
  static bool getMonotonPart(const std::vector<double>& profile, std::vector<double>::const_iterator* first,
                             std::vector<double>::const_iterator* last, double tolerance);

  // Thresholds halfway between the darkest and brightest values met on walks
  // from `start` in the directions +x, +y, -x, -y (in this order of the result
  // vectors); the result is their mean, or -1 when no direction gave one.
  // Walks of at most `length` pixels:
  static int findThresholdCrossImg(const Image* img, const BaVec2d<int>& start, int length,
                                   std::vector<int>* thresholds, std::vector<int>* minima, std::vector<int>* maxima,
                                   bool invert);
  // Walks that find two grey plateaus and use their levels; a negative
  // length walks to the border:
  static int findThresholdCrossPlateauImg(const Image* img, const BaVec2d<int>& start, int length,
                                          std::vector<int>* thresholds, std::vector<int>* minima,
                                          std::vector<int>* maxima, bool invert);
  // Walks that end five pixels after a grey change of at least `delta` from
  // the start's grey value:
  static int findDeltaThresholdCrossImg(const Image* img, const BaVec2d<int>& start, int delta,
                                        std::vector<int>* thresholds, std::vector<int>* minima,
                                        std::vector<int>* maxima, bool invert);
};

} // namespace Kyb
