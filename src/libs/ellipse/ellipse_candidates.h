#pragma once

// Blob search in the binarised working image of a job: set (non-zero) pixels
// belong to marks. Blobs are cleared while they are counted, so every pixel
// is filled at most once per search.

#include "ellipse_global.h"

#include "BaPoint2d.h"
#include "KybStorageMatrix.h"

#include <cstdint>
#include <vector>

namespace Kyb::EllipseFinderNS
{
using BinaryMatrix = StorageMatrix<std::uint8_t>;

// Ids of marks and candidates besides the code numbers (>= 0): a measured mark
// without a code, a blob seed not measured yet, and a mark a filter removes.
inline constexpr int UNCODED_MARK = -1;
inline constexpr int UNMEASURED_SEED = -2;
inline constexpr int REMOVED_MARK = -2;

struct Candidates
{
  std::vector<BaPoint2d<double>> points; // seed positions, UNMEASURED_SEED until measured
  std::vector<unsigned int> pixelCounts; // size of the blob of each candidate
};

// Clears the square of pixels from floor(c - r - 1) to below c + r + 1 in both axes.
KYBELLIPSE_EXPORT void blankSquare(BinaryMatrix* image, double x, double y, double r);
// Centroid (pixel indices) of the set pixels of the size x size window at (x, y); (0, 0) without any.
KYBELLIPSE_EXPORT BaVec2d<double> seedCentroid(const BinaryMatrix& image, int x, int y, int size);
// Clears the 4-connected blob holding (x, y) and returns its pixel count.
KYBELLIPSE_EXPORT unsigned int fillBlob(BinaryMatrix* image, int x, int y);
// The same, restricted to columns x - 8 .. x + 7 and rows y - 8 .. y + 8.
KYBELLIPSE_EXPORT unsigned int fillBlobWindow(BinaryMatrix* image, int x, int y);
// Appends one candidate per blob of at least minPixels pixels, in row order;
// windowed fills cut large blobs into several candidates.
KYBELLIPSE_EXPORT void scanBlobs(BinaryMatrix* image, unsigned int minPixels, bool windowed, Candidates* candidates);

} // namespace Kyb::EllipseFinderNS
