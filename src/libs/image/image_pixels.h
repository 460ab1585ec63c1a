#pragma once

#include "image.h"

#include "KybStorageMatrix.h"
#include "kyb_color.h"

namespace Kyb
{
namespace ImageNS
{
// What distinguishes the pixel types of the four image classes.
template <class T>
struct PixelTraits;
template <>
struct PixelTraits<unsigned char>
{
  static constexpr Image::Type type = Image::TYPE_IMAGE8;
  static constexpr std::uint32_t maxValidGray = 254;
};
template <>
struct PixelTraits<unsigned short>
{
  static constexpr Image::Type type = Image::TYPE_IMAGE16;
  static constexpr std::uint32_t maxValidGray = 65000;
};
template <>
struct PixelTraits<unsigned int>
{
  static constexpr Image::Type type = Image::TYPE_IMAGE32;
  static constexpr std::uint32_t maxValidGray = 4294965296u; // 2^32 - 2000
};
template <>
struct PixelTraits<Color>
{
  static constexpr Image::Type type = Image::TYPE_IMAGE_COLOR;
  static constexpr std::uint32_t maxValidGray = 254;
};

// Bytes of one pixel of an image class.
constexpr std::uint32_t bytesPerPixel(Image::Type type)
{
  return type == Image::TYPE_IMAGE8 ? 1 : type == Image::TYPE_IMAGE16 ? 2 : 4;
}

// Whether a reader may size an image as its file asks: the pixels must fit
// the bytes that the file can deliver, and the row table stays in proportion,
// so that a damaged size field never reaches the allocator.
inline bool sizeFits(std::uint32_t width, std::uint32_t height, std::uint64_t pixelBytes, std::uint64_t available)
{
  return std::uint64_t(width) * height * pixelBytes <= available && height <= available + 65536;
}

// The pixel matrix and everything the four image classes do alike with it.
template <class T>
class KYBIMAGE_EXPORT PixelImage : public Image
{
public:
  using Pixel = T;

  Type getType() const override { return PixelTraits<T>::type; }
  bool sameType(const Image& other) const override { return other.getType() == getType(); }
  std::size_t getRawSize() const override { return m_matrix.getRawSize(); }
  const void* getRawData() const override { return m_matrix.begin(); }
  void* getRawData() override { return m_matrix.begin(); }

  StorageMatrix<T>* getMatrix() { return &m_matrix; }
  const StorageMatrix<T>* getMatrix() const { return &m_matrix; }

  // No bounds checks: x < width and y < height are the caller's duty.
  const T& getPixel(std::uint32_t x, std::uint32_t y) const { return m_matrix[y][x]; }
  void setPixel(std::uint32_t x, std::uint32_t y, const T& value) { m_matrix[y][x] = value; }
  // Colour pixels: each colour byte, not the alpha byte.
  bool isPixelValid(const T& value) const;

  void newsize(std::uint32_t width, std::uint32_t height) override;
  void resize(std::uint32_t width, std::uint32_t height) override;
  // Every pixel outside the old image gets the fill value.
  void resize(std::uint32_t width, std::uint32_t height, const T& fill);
  // Takes the matrix's size and a copy of its elements.
  void setMatrix(const StorageMatrix<T>& matrix);

  void compressImage(StructVector<unsigned char>* out) const override;
  bool uncompressImage(const StructVector<unsigned char>& in) override;

protected:
  PixelImage(std::uint32_t width, std::uint32_t height, bool mapped, const QString& fileName);
  // Size, mode flags and elements of the matrix, in an owned matrix.
  explicit PixelImage(const StorageMatrix<T>& matrix);
  // Referenced mode, empty.
  explicit PixelImage(bool referenced);
  // Other's size and pixels (if copyData) with empty file name and comment;
  // the caller takes the attributes over.
  PixelImage(const PixelImage& other, bool copyData);

  StorageMatrix<T> m_matrix;
};

// Image16 and Image32: the number of significant bits of the pixel values.
template <class T>
class KYBIMAGE_EXPORT DeepImage : public PixelImage<T>
{
public:
  std::uint32_t getBpp() const override { return m_bpp; }
  void setBpp(std::uint32_t bpp) { m_bpp = bpp; }

protected:
  using PixelImage<T>::PixelImage;
  DeepImage(const DeepImage& other, bool copyData);

  // Also the bit depth when the destination is of the same class.
  void copyAttributes(Image* destination) const override;
  // The bit depth goes in front of the base info.
  std::uint32_t getInfoSize() const override;
  void pushInfoToStream(IO::OutStream* stream) const override;
  void popInfoFromStream(IO::InStream* stream) override;

  std::uint32_t m_bpp = 8 * sizeof(T);
};

extern template class PixelImage<unsigned char>;
extern template class PixelImage<unsigned short>;
extern template class PixelImage<unsigned int>;
extern template class PixelImage<Color>;
extern template class DeepImage<unsigned short>;
extern template class DeepImage<unsigned int>;

} // namespace ImageNS
} // namespace Kyb
