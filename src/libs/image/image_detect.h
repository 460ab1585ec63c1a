#pragma once

// Recognises an image file by its content: which format it holds and which
// image class reads it.

#include "image.h"

namespace Kyb
{
class ErrorLog;

namespace ImageNS
{
// The numbers are fixed; 11 is never produced.
enum FileKind_t
{
  KIND_UNKNOWN = 0,
  KIND_TIFF_GRAY8 = 1,
  KIND_TIFF_GRAY16 = 2,
  KIND_TIFF_GRAY32 = 3,
  KIND_TIFF_RGB = 4,
  KIND_TIFF_COLOR = 5,
  KIND_JPEG_GRAY = 6,
  KIND_JPEG_COLOR = 7,
  KIND_DCS420 = 8,
  KIND_DCS460 = 9,
  KIND_DCS660 = 10,
  KIND_DCS760_DCR = 12,
  KIND_NIKON_D1 = 13,
  KIND_STREAM_8 = 14,
  KIND_STREAM_16 = 15,
  KIND_STREAM_32 = 16,
  KIND_STREAM_COLOR = 17,
  KIND_PNG_GRAY = 18,
  KIND_PNG_COLOR = 19
};

// Reads headers only. The log receives libpng's messages of the PNG test and
// the stream layer's complaint about a damaged own stream file.
KYBIMAGE_EXPORT FileKind_t detectFileKind(const QString& fileName, ErrorLog* log);

// The class that reads a file of this kind (Image8 for KIND_UNKNOWN).
Image::Type classOfKind(FileKind_t kind);

} // namespace ImageNS
} // namespace Kyb
