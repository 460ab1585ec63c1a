#pragma once

// Builds small PNG files in memory with libpng for the PNG tests.

#include <png.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace PngFixture
{
struct Spec
{
  std::uint32_t width = 2;
  std::uint32_t height = 2;
  int colorType = PNG_COLOR_TYPE_GRAY;
  int bitDepth = 8;
  bool interlaced = false;
  // Palette entries (colour type 3) and their alpha values (a tRNS chunk when not empty).
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;
  bool withTime = false;
  png_time time{};
  std::vector<std::pair<std::string, std::string>> texts;
};

inline void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

inline void flushNothing(png_structp) {}

// rows holds height rows of packed samples in PNG order (16-bit samples big-endian).
inline std::string make(const Spec& spec, std::vector<std::vector<png_byte>> rows)
{
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendBytes, flushNothing);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty())
    png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
  if (!spec.paletteAlpha.empty())
    png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
  if (spec.withTime)
    png_set_tIME(png, info, &spec.time);
  std::vector<png_text> texts(spec.texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
  {
    texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[i].key = const_cast<char*>(spec.texts[i].first.c_str());
    texts[i].text = const_cast<char*>(spec.texts[i].second.c_str());
  }
  if (!texts.empty())
    png_set_text(png, info, texts.data(), int(texts.size()));
  std::vector<png_bytep> pointers;
  for (auto& row : rows)
    pointers.push_back(row.data());
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}
} // namespace PngFixture
