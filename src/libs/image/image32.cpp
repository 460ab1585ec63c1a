#include "image32.h"

namespace Kyb
{

Image32::Image32() : Image32(0, 0) {}

Image32::Image32(std::uint32_t width, std::uint32_t height, const QString& fileName)
    : DeepImage(width, height, false, fileName)
{}

Image32::Image32(std::uint32_t width, std::uint32_t height, bool mapped, const QString& fileName)
    : DeepImage(width, height, mapped, fileName)
{}

Image32::Image32(const StorageMatrix<unsigned int>& matrix) : DeepImage(matrix) {}

Image32::Image32(const Image32& other, bool copyData) : DeepImage(other, copyData)
{
  other.copyAttributes(this);
}

Image32::~Image32() = default;

const char* Image32::getMagicKey() const
{
  return "KYB-IMAGE-32";
}

Image32* Image32::copy(bool copyData) const
{
  return new Image32(*this, copyData);
}

} // namespace Kyb
