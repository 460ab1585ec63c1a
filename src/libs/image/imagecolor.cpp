#include "imagecolor.h"

namespace Kyb
{

ImageColor::ImageColor() : ImageColor(0, 0) {}

ImageColor::ImageColor(std::uint32_t width, std::uint32_t height, const QString& fileName)
    : PixelImage(width, height, false, fileName)
{}

ImageColor::ImageColor(std::uint32_t width, std::uint32_t height, bool mapped, const QString& fileName)
    : PixelImage(width, height, mapped, fileName)
{}

ImageColor::ImageColor(const StorageMatrix<Color>& matrix) : PixelImage(matrix) {}

ImageColor::ImageColor(const ImageColor& other, bool copyData) : PixelImage(other, copyData)
{
  other.copyAttributes(this);
  setHasAlphaChannel(other.hasAlphaChannel());
}

ImageColor::~ImageColor() = default;

const char* ImageColor::getMagicKey() const
{
  return "KYB-IMAGE-COLOR";
}

ImageColor* ImageColor::copy(bool copyData) const
{
  return new ImageColor(*this, copyData);
}

} // namespace Kyb
