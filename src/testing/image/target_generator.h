#pragma once

// Synthetic target images for the marker finder's tests and benchmarks:
// elliptical marks with exact ground truth, coded rings in the finder's ring
// geometry, area-coverage anti-aliasing, blur, noise and an illumination
// gradient. Everything is generated from a seed; no image files.

#include "Ellipse.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kyb
{
class Image8;
class Image16;
} // namespace Kyb

namespace Kyb::ImageTest
{
struct TargetMark
{
  double x = 0.0; // centre in finder coordinates (pixel i covers [i, i + 1))
  double y = 0.0;
  double bigRadius = 5.0;
  double smallRadius = 5.0;
  double angle = 0.0; // of the big axis, radians
  int code = -1;      // a code number of the scene's family draws a code ring
};

struct Scene
{
  std::uint32_t width = 200;
  std::uint32_t height = 200;
  bool whiteOnBlack = false; // bright marks on a dark background
  double background = 210.0; // grey levels of an 8-bit image
  double mark = 30.0;
  double blurSigma = 0.0;  // Gaussian blur in pixels, 0 for none
  double noiseSigma = 0.0; // additive Gaussian noise in grey levels
  double gradient = 0.0;   // added grey per pixel along x
  Ellipse::Barcode_t family = Ellipse::BARCODE_10;
  std::uint32_t seed = 1;
  std::vector<TargetMark> marks;
};

// The ring word (bit b set = mark colour on [2 pi b / bits, 2 pi (b + 1) / bits)) of a code.
std::uint32_t codeRingWord(Ellipse::Barcode_t family, int code);

// Grey values of the scene in [0, maxGrey], row by row.
std::vector<double> renderGrey(const Scene& scene, double maxGrey);
std::unique_ptr<Image8> renderImage8(const Scene& scene);
// Levels scaled from 8 bits to bpp bits.
std::unique_ptr<Image16> renderImage16(const Scene& scene, std::uint32_t bpp);

struct RandomMarks
{
  unsigned int count = 200;
  double minRadius = 2.5;
  double maxRadius = 20.0;
  double minAxisRatio = 0.5;
  double smallest = 2.0;            // least small radius
  double codedShare = 0.0;          // share of coded marks
  double maxCodedRadius = 8.0;      // coded marks keep their rings inside the image
  double minCodedSmallRadius = 2.5; // codes are read from this small radius on
  int border = 8;
};

// Non-overlapping random marks (log-uniform radii) for the scene's size,
// family and seed; fewer than asked when the image is full.
std::vector<TargetMark> randomMarks(const Scene& scene, const RandomMarks& spec);

// Ground-truth matching: for each true mark the nearest found mark within
// `tolerance` pixels.
struct MatchResult
{
  unsigned int matched = 0;
  unsigned int falseMarks = 0;
  unsigned int codedTotal = 0;
  unsigned int codedRead = 0;
  unsigned int wrongCodes = 0;
  double centreRms = 0.0; // over matched marks with big radius >= rmsMinRadius
  double centreMax = 0.0;
};
MatchResult matchMarks(const std::vector<TargetMark>& truth, const std::vector<Ellipse>& found, double tolerance = 1.0,
                       double rmsMinRadius = 4.0);

} // namespace Kyb::ImageTest
