#pragma once

// Shared plumbing of the TIFF and camera raw readers and writers.

#include "image_global.h"

#include <QtGlobal>
#include <cstdint>
#include <memory>

class QString;
struct tiff;

namespace Kyb
{
class ErrorLog;
class Image;
class Image16;
class TString;

namespace ImageNS
{
struct TiffCloser
{
  void operator()(tiff* handle) const;
};
using TiffHandle = std::unique_ptr<tiff, TiffCloser>;

// libtiff on a duplicate of the descriptor, so that closing the handle leaves
// the caller's descriptor open. libtiff's messages go to handlers of this
// handle that drop them; nothing is shown or logged process-wide. Null on failure.
TiffHandle openTiffForReading(int fileDescriptor);
// Mode "wb": big-endian output.
TiffHandle openTiffForWriting(int fileDescriptor, const QString& fileName);

// The Model tag begins with prefix.
bool tiffModelStartsWith(tiff* handle, const char* prefix);
// The ASCII tag's text, or false when the tag is absent.
bool getTiffText(tiff* handle, std::uint32_t tag, TString* text);

// Resizes the image for the pixels of the file behind the descriptor; false,
// before allocating, when the file could not hold that many pixels even
// compressed, and false when the memory is not there (a 0 x 0 image).
bool resizeForFile(Image& image, int fileDescriptor, std::uint64_t width, std::uint64_t height);

// No pixel exceeds the largest value of the image's bit depth.
bool withinBitDepth(const Image16& image);

// Appends the message, translated in the context "Image_err", as one entry; false.
bool logImageError(ErrorLog* log, const char* message);

inline constexpr const char* ERROR_LOADING_IMAGE = QT_TRANSLATE_NOOP("Image_err", "error loading image");
inline constexpr const char* UNSUPPORTED_IMAGE = QT_TRANSLATE_NOOP("Image_err", "unsupported or corrupted image");
} // namespace ImageNS
} // namespace Kyb
