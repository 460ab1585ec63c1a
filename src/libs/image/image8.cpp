#include "image8.h"

#include <new>

namespace Kyb
{

Image8::Image8() : Image8(0, 0) {}

Image8::Image8(std::uint32_t width, std::uint32_t height, const QString& fileName)
    : PixelImage(width, height, false, fileName)
{}

Image8::Image8(std::uint32_t width, std::uint32_t height, bool mapped, const QString& fileName)
    : PixelImage(width, height, mapped, fileName)
{}

Image8::Image8(const StorageMatrix<unsigned char>& matrix) : PixelImage(matrix) {}

Image8::Image8(const Image8& other, bool copyData) : PixelImage(other, copyData)
{
  other.copyAttributes(this);
}

Image8::Image8(bool referenced) : PixelImage(referenced) {}

Image8::~Image8() = default;

const char* Image8::getMagicKey() const
{
  return "KYB-IMAGE-8";
}

Image8* Image8::copy(bool copyData) const
{
  return new Image8(*this, copyData);
}

void Image8::setReferencedMemory(std::uint32_t width, std::uint32_t height, unsigned char* memory)
{
  Image::newsize(width, height);
  try
  {
    m_matrix.resize(width, height, memory);
  }
  catch (const std::bad_alloc&)
  {
    Image::newsize(0, 0);
    throw;
  }
}

} // namespace Kyb
