#pragma once

#include "ellipse_finder.h"
#include "ellipse_global.h"

#include <memory>
#include <vector>

namespace Kyb
{
// Finds the marks of several images at once on one set of worker threads and
// keeps one list of marks per image.
class KYBELLIPSE_EXPORT MultiEllipseFinder
{
public:
  MultiEllipseFinder();
  ~MultiEllipseFinder();

  // The result lists stay as they are.
  void setImages(const std::vector<const Image*>& images);
  // Replaces the result lists by the marks of every image; the threads stay
  // alive for the next call.
  void findEllipses(bool refine, const EllipseParameter& parameter);
  std::vector<std::vector<Ellipse>> getEllipses() const;
  // No result lists afterwards.
  void reset();
  // Fits one more mark near the start point in an image; a mark within 1 pixel
  // of a listed one is not appended again. False when no mark was fitted.
  bool findAdditionalEllipse(unsigned int imageIndex, const BaVec2d<double>& start, Ellipse* ellipse);

private:
  MultiEllipseFinder(const MultiEllipseFinder&);
  MultiEllipseFinder& operator=(const MultiEllipseFinder&);

  std::vector<const Image*> m_images;
  std::vector<std::vector<Ellipse>> m_results;
  // Makes every findInImage of the finder return at once.
  EllipseFinder::Callback m_callback;
  std::unique_ptr<EllipseFinder> m_finder;
};

} // namespace Kyb
