#include "image16.h"

#include "image8.h"

#include <algorithm>

namespace Kyb
{

Image16::Image16() : Image16(0, 0) {}

Image16::Image16(std::uint32_t width, std::uint32_t height, const QString& fileName)
    : DeepImage(width, height, false, fileName)
{}

Image16::Image16(std::uint32_t width, std::uint32_t height, bool mapped, const QString& fileName)
    : DeepImage(width, height, mapped, fileName)
{}

Image16::Image16(const StorageMatrix<unsigned short>& matrix) : DeepImage(matrix) {}

Image16::Image16(const Image16& other, bool copyData) : DeepImage(other, copyData)
{
  other.copyAttributes(this);
}

Image16::Image16(const Image8& source) : DeepImage(source.getWidth(), source.getHeight(), false, source.getFileName())
{
  m_bpp = 8;
  std::copy(source.getMatrix()->begin(), source.getMatrix()->end(), m_matrix.begin());
  setShutter(source.getShutter());
  setTime(source.getTime());
  setMaxValidGray(source.getMaxValidGray());
}

Image16::~Image16() = default;

const char* Image16::getMagicKey() const
{
  return "KYB-IMAGE-16";
}

Image16* Image16::copy(bool copyData) const
{
  return new Image16(*this, copyData);
}

} // namespace Kyb
