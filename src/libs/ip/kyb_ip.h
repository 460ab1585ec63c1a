#pragma once

// Image-processing operations. Every operation reads its inputs without
// changing them and returns a new image (or look-up table) that the caller
// owns and deletes; only the destination form of subtractImages and combine
// write into an image of the caller's. A rejected argument is a programming
// error and ends the process with a report.

#include "ip_global.h"

#include <cstdint>
#include <vector>

namespace Kyb
{
class Image;
class Image8;
class ImageColor;
template <class T>
class StorageMatrix;

namespace IP
{
enum ConstAdd_t : std::int32_t
{
  CONSTADD_CLIP = 0,   // saturate at 0 and the largest grey value
  CONSTADD_MODULO = 1, // wrap around; every value other than 0 acts as this one
};

enum Add_t : std::int32_t
{
  ADD_SCALE = 0,  // sum stretched linearly onto the grey range
  ADD_CLIP = 1,   // sum saturated at the largest grey value
  ADD_MEAN = 2,   // mean of the two pixels, rounded down
  ADD_MODULO = 3, // sum modulo the grey range
};

enum Sub_t : std::int32_t
{
  SUB_SCALE = 0,        // difference stretched linearly onto the grey range, rounded
  SUB_ABS = 1,          // absolute difference
  SUB_CLIP = 2,         // img1 - img2, negative values become 0
  SUB_CLIP_REVERSE = 3, // img2 - img1, negative values become 0
  SUB_OFFSET = 4,       // half the difference around the middle grey value
  SUB_MODULO = 5,       // difference modulo the grey range
};

enum LogicalOp_t : std::int32_t
{
  LOGICAL_AND = 0,
  LOGICAL_OR = 1,
  LOGICAL_XOR = 2,
};

enum Neighbours_t : std::int32_t
{
  NEIGHBOURS_4 = 0, // left, right, above, below
  NEIGHBOURS_8 = 1, // and the four diagonal neighbours
};

// Fill rule of dilation.
enum Filter_t : std::int32_t
{
  FILTER_MEAN = 0,
  FILTER_MOST_FREQUENT = 1,
  FILTER_PLANE = 2,
};

enum Axis_t : std::int32_t
{
  AXIS_X = 0,  // upside down
  AXIS_Y = 1,  // left and right exchanged
  AXIS_XY = 2, // point mirror through the centre
};

// Counterclockwise as the image is shown.
enum Angle_t : std::int32_t
{
  ANGLE_90 = 0,
  ANGLE_180 = 1,
  ANGLE_270 = 2,
};

// Start-up: installs the "KybIP" translation catalogue.
KYBIP_EXPORT void InitLibrary();

// Point operations.
KYBIP_EXPORT Image* addConstant(const Image* img, std::int32_t constant, ConstAdd_t mode);
KYBIP_EXPORT Image* addImages(const Image* img1, const Image* img2, Add_t mode);
KYBIP_EXPORT Image* subtractImages(const Image* img1, const Image* img2, Sub_t mode);
// Writes img1 - img2 into dst, which may be img1 or img2 itself.
KYBIP_EXPORT void subtractImages(Image* dst, const Image* img1, const Image* img2, Sub_t mode);
KYBIP_EXPORT Image* invert(const Image* img);
KYBIP_EXPORT Image* logicalOperation(const Image* img1, const Image* img2, LogicalOp_t operation);
KYBIP_EXPORT Image* phaseCorrectMultiplication(const Image* img, double factor);
KYBIP_EXPORT Image* powerByConstant(const Image* img, std::uint32_t exponent);
KYBIP_EXPORT Image8* convertTo8Bit(const Image* img);

// Neighbourhood filters.
KYBIP_EXPORT Image* averageFilter(const Image* src, std::uint32_t size);
KYBIP_EXPORT Image* medianFilter(const Image* img, std::uint32_t size);
KYBIP_EXPORT Image* LLSFilter(const Image* img, std::uint32_t size);
KYBIP_EXPORT Image* userDefinedFilter(const Image* img, const StorageMatrix<int>& filter, std::int32_t divisor,
                                      std::int32_t offset, bool absolute);
KYBIP_EXPORT Image* correctRowErrors(const Image* img, std::uint32_t threshold);
KYBIP_EXPORT Image* correctColumnErrors(const Image* img, std::uint32_t threshold);

// Colour planes and the merge of exposure series.
KYBIP_EXPORT Image* combine(const std::vector<Image*>& images);
KYBIP_EXPORT bool combine(const std::vector<Image*>& images, Image* dst);
KYBIP_EXPORT ImageColor* combineColorPlanes(const std::vector<Image*>& planes);
KYBIP_EXPORT std::vector<Image*> splitColorPlanes(const ImageColor* img);

// Binarisation.
KYBIP_EXPORT Image8* globalBinarization(const Image* img, std::uint32_t threshold);
KYBIP_EXPORT Image8* localBinarization(const Image* src, std::uint32_t xSize, std::uint32_t ySize, double factor,
                                       std::int32_t offset, std::uint32_t blockSize);

// Grey-value look-up tables: entry v replaces pixel value v.
KYBIP_EXPORT Image* useHistogram(const Image* img, const std::vector<unsigned int>& histogram);
KYBIP_EXPORT std::vector<unsigned int>* createEqualizeHistogram(const Image* img);
KYBIP_EXPORT std::vector<unsigned int>* createScaleHistogram(const Image* img);
KYBIP_EXPORT std::vector<unsigned int>* createLightenHistogram(const Image* img);
KYBIP_EXPORT std::vector<unsigned int>* createReplaceGrayInterval(const Image* img, std::uint32_t first,
                                                                  std::uint32_t last, std::uint32_t value);

// Edges and morphology.
KYBIP_EXPORT Image* canny(const Image* img, std::uint32_t gaussSize, double sigma, std::uint32_t low,
                          std::uint32_t high);
KYBIP_EXPORT Image* dilation(const Image* img, Neighbours_t neighbours, std::uint32_t minCount, Filter_t filter);
KYBIP_EXPORT Image8* erosion(const Image* img, Neighbours_t neighbours, std::uint32_t minCount);
KYBIP_EXPORT Image* thinning(const Image* img);

KYBIP_EXPORT Image* fluidFill(const Image* img, std::uint32_t x, std::uint32_t y, std::uint32_t minGray,
                              std::uint32_t maxGray, std::uint32_t fillValue);

// Geometric operations.
KYBIP_EXPORT Image* mirrorImage(const Image* img, Axis_t axis);
KYBIP_EXPORT Image* rotateImage(const Image* img, Angle_t angle);
KYBIP_EXPORT Image* scaleImage(const Image* img, std::uint32_t width, std::uint32_t height);
KYBIP_EXPORT Image* shiftImage(const Image* img, std::int32_t dx, std::int32_t dy);
KYBIP_EXPORT Image* createImagePyramid(const Image* img, std::uint32_t factor);

// Least-squares plane over the pixels that the mask marks.
KYBIP_EXPORT Image* createAdjustmentPlane(const Image* img, const Image* mask);

} // namespace IP
} // namespace Kyb
