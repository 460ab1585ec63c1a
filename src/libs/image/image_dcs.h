#pragma once

// Kodak DCS camera raw files: TIFF containers around raw sensor data.

#include "image_global.h"

#include <cstdint>
#include <span>
#include <vector>

struct tiff;

namespace Kyb
{
class Image;
class TString;

namespace ImageNS
{
// Applies the camera's text description: only the "Shutter" line is used,
// "a/b" or "a" (meaning 1/a) seconds.
KYBIMAGE_EXPORT void parseKodakDescription(Image& image, const TString& description);

// The zero-terminated text at the descriptor's position, read in chunks of 127 bytes.
KYBIMAGE_EXPORT TString readFileText(int fileDescriptor);

// Unpacks the complete 12-byte groups of DCS760 data, 8 pixels each; the
// caller provides room for all of them.
KYBIMAGE_EXPORT void unpackDCS760(std::span<const std::uint8_t> packed, std::span<std::uint16_t> pixels);

// The values of a SHORT array tag of the classic TIFF directory at ifdOffset,
// read from the file itself (libtiff drops some tags, GrayResponseCurve among them).
KYBIMAGE_EXPORT bool readTiffShortArray(int fileDescriptor, std::uint64_t ifdOffset, std::uint16_t tag,
                                        std::vector<std::uint16_t>* values);

// The DateTime tag as the image's time; a malformed date is ignored.
void setTimeFromTiffDate(tiff* handle, Image& image);

// The Kodak branch of the 8-bit TIFF reader: time and description of the main
// directory, then the raw sub-directory at offset 1024.
bool selectKodakRawDirectory(tiff* handle, Image& image);
} // namespace ImageNS
} // namespace Kyb
