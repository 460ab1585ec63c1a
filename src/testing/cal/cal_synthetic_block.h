#pragma once

// A synthetic photogrammetric block for tests and benchmarks of the
// calibration computations: known cameras, images and points, the image
// points they produce, and the truth kept beside the calibration.
//
//   Kyb::Cal::TestSupport::BlockOptions options;
//   options.images = 16;
//   options.points = 300;
//   Kyb::Cal::TestSupport::SyntheticBlock block(options);
//   Kyb::Cal::Calibration& calibration = block.calibration();
//   const BaVec3d<double>& truePosition = block.truth().points.at(17);
//
// Geometry. Every camera has c = 3500 px, a 4096 x 3072 sensor, a1 = -3e-9,
// a2 = 1e-16, b1 = 2e-8, e1 = 1e-5 and r0 = 1000 (cameraOrientation()).
// The coded points, ids firstPointId .. firstPointId + points - 1, lie uniform
// in the box [0, 1000] x [0, 1000] x [0, 300] mm. The images stand on the upper
// hemisphere of radius 2000 mm around the box centre, spread on a spiral
// between 25 and 75 degrees elevation, each looking at the centre and rolled
// by a multiple of 90 degrees in turn; with two cameras the images alternate
// between them (camera ids 1 and 2, image ids from 1 in each camera).
//
// Observations. A point is observed in an image when it lies in front of the
// camera, projects at least 5 px inside the image (with distortion) and is seen
// under an incidence angle below 70 degrees to markNormal (by default the
// box's up direction (0, 0, 1)), the normal of every mark. Image points are CODED, with accuracy (1, 1) and
// the ellipse of a circular mark of radius markRadius (radii in px, angle of
// the big axis in radians in pixel coordinates); Gaussian noise of sigma
// `noise` px is added to both coordinates. A fraction grossErrorFraction of the
// observations is displaced by 5 to 20 px in a random direction
// (truth().grossErrors lists them).
//
// Start values. Images are oriented at their true orientation and object
// points are created at their true positions, unless perturbStartValues moves
// them: projection centres by N(0, 10 mm) per axis, angles by N(0, 0.5 deg),
// points by N(0, 2 mm). Cameras start at the true interior orientation, or at
// c and distortion parameters of the ideal camera (all zero but c) with
// perturbInteriorOrientation. With withObjectPoints false no object point is
// created; with oriented false the images are marked unoriented.
//
// Datum. With datum321 the coordinate system is a 3-2-1 definition (mode 0:
// plane -> Z, line -> Y, point -> X) on six well spread points with their true
// coordinates as nominal values, and two unblocked scale bars across the box
// between datum points, with their true lengths (weight 1).
//
// Uncoded marks. uncodedPoints further points (true ids from 100001) are seen
// like the coded ones but stored as UNCODED_UNIDENTIFIED image points with
// negative ids -1, -2, ... per image; truth().uncodedIds maps (image, negative
// id) to the true id. They get no object points.
//
// Everything random comes from one std::mt19937 seeded with `seed` and a
// Box-Muller transform of its own, so a block is the same on every run and
// every platform.

#include "BaVec2d.h"
#include "BaVec3d.h"
#include "KybCalibration.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Kyb::Cal::TestSupport
{
struct BlockOptions
{
  unsigned int images = 8;
  unsigned int cameras = 1; // 1 or 2
  unsigned int points = 250;
  int firstPointId = 1;
  double noise = 0.03;
  double grossErrorFraction = 0.0;
  bool perturbStartValues = false;
  bool perturbInteriorOrientation = false;
  bool withObjectPoints = true;
  bool oriented = true;
  bool datum321 = false;
  unsigned int uncodedPoints = 0;
  double markRadius = 4.0; // mm
  BaVec3d<double> markNormal{0.0, 0.0, 1.0};
  std::uint32_t seed = 1;
};

// Identifies an image of the block by camera id and image id.
using ImageKey = std::pair<unsigned int, unsigned int>;

struct ImageTruth
{
  ImageKey key;
  BaVec3d<double> prjCenter;
  BaVec3d<double> angles;
};

struct BlockTruth
{
  std::map<unsigned int, InternalOrientation> cameras; // by camera id
  std::vector<ImageTruth> images;                      // in camera, image order
  std::map<int, BaVec3d<double>> points;               // coded and uncoded, by true id
  std::set<std::pair<ImageKey, int>> grossErrors;      // (image, image point id)
  std::map<std::pair<ImageKey, int>, int> uncodedIds;  // (image, negative id) -> true id
  // The exact (noise-free) pixel of each observation, by (image, image point id).
  std::map<std::pair<ImageKey, int>, BaVec2d<double>> pixels;

  const ImageTruth& image(const ImageKey& key) const;
};

// The interior orientation of every camera of the block.
InternalOrientation cameraOrientation();
constexpr double BLOCK_R0 = 1000.0;

// Exterior angles of an image at `centre` that looks at `target`, rolled by
// `roll` radians about its viewing axis.
BaVec3d<double> lookAtAngles(const BaVec3d<double>& centre, const BaVec3d<double>& target, double roll);

class SyntheticBlock
{
public:
  explicit SyntheticBlock(const BlockOptions& options = BlockOptions());
  ~SyntheticBlock();
  SyntheticBlock(const SyntheticBlock&) = delete;
  SyntheticBlock& operator=(const SyntheticBlock&) = delete;

  Calibration& calibration() { return *m_calibration; }
  const Calibration& calibration() const { return *m_calibration; }
  const BlockTruth& truth() const { return m_truth; }
  const BlockOptions& options() const { return m_options; }

  Image& image(const ImageKey& key);
  // Largest distance of an object point from its true position, over the
  // coded points that exist in the calibration.
  double maxPointError() const;

private:
  BlockOptions m_options;
  std::unique_ptr<Calibration> m_calibration;
  BlockTruth m_truth;
};

} // namespace Kyb::Cal::TestSupport
