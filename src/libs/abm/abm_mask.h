#pragma once

#include "abm_global.h"

#include <vector>

namespace Kyb
{
class Image;
class Image8;

namespace ABM
{
class Facets;
class Parameter;
struct FacetID;

// Per facet of a grid, which sample points take part in matching: all points
// of a facet whose contrast is centred, only the points within a contrast
// band of a facet whose contrast is pulled to one side.
class KYBABM_EXPORT ABMMaskInfo
{
public:
  using Item = std::vector<bool>;

  ABMMaskInfo(int gridWidth, int gridHeight, int pointsX, int pointsY);

  bool isValid() const { return valid; }
  void setMaskLimit(int limit1, int limit2)
  {
    maskLimit1 = limit1;
    maskLimit2 = limit2;
  }
  void setMaskLimit(const Parameter& param);

  // Bit k belongs to sample point k of Facet::getPointPositions(pointsX, pointsY).
  Item& getItem(int x, int y);
  const Item& getItem(int x, int y) const;
  const Item& getItem(FacetID id) const;
  std::vector<double>& getGrey(int x, int y);

  // Always true; isValid tells whether masks were built.
  bool calcMask(const Facets& grid, const Image* image);
  // Marks pixels with strong differences to their right and lower
  // neighbours as 255, over the facet area or the whole image.
  bool calcBadPixel(const Facets& grid, const Image* image, Image8** result, bool wholeImage, int threshold);

private:
  std::size_t index(int x, int y, std::size_t tableSize) const;

  bool valid = false;
  int gridWidth;
  int gridHeight;
  int pointsX;
  int pointsY;
  int maskLimit1 = 10;
  int maskLimit2 = 99;
  std::vector<Item> items;
  std::vector<std::vector<double>> greys;
};

} // namespace ABM
} // namespace Kyb
