#include "image_pixels.h"

#include <algorithm>
#include <memory>
#include <new>

namespace Kyb
{
namespace ImageNS
{

template <class T>
PixelImage<T>::PixelImage(std::uint32_t width, std::uint32_t height, bool mapped, const QString& fileName)
    : Image(width, height, fileName, QString()),
      m_matrix(width, height, mapped)
{
  setMaxValidGray(PixelTraits<T>::maxValidGray);
}

template <class T>
PixelImage<T>::PixelImage(const StorageMatrix<T>& matrix)
    : Image(matrix.getWidth(), matrix.getHeight(), QString(), QString()),
      m_matrix(matrix, true)
{
  setMaxValidGray(PixelTraits<T>::maxValidGray);
}

template <class T>
PixelImage<T>::PixelImage(bool referenced) : Image(0, 0, QString(), QString()),
                                             m_matrix(referenced)
{
  setMaxValidGray(PixelTraits<T>::maxValidGray);
}

template <class T>
PixelImage<T>::PixelImage(const PixelImage& other, bool copyData)
    : Image(other.getWidth(), other.getHeight(), QString(), QString()),
      m_matrix(other.m_matrix, copyData)
{
  setMaxValidGray(PixelTraits<T>::maxValidGray);
}

template <class T>
bool PixelImage<T>::isPixelValid(const T& value) const
{
  if constexpr (std::is_same_v<T, Color>)
    return value.r <= getMaxValidGray() && value.g <= getMaxValidGray() && value.b <= getMaxValidGray();
  else
    return value <= getMaxValidGray();
}

template <class T>
void PixelImage<T>::newsize(std::uint32_t width, std::uint32_t height)
{
  Image::newsize(width, height);
  try
  {
    m_matrix.resize(width, height);
  }
  catch (const std::bad_alloc&)
  {
    Image::newsize(0, 0);
    throw;
  }
}

template <class T>
void PixelImage<T>::resize(std::uint32_t width, std::uint32_t height)
{
  if (width == m_width && height == m_height)
    return;
  const std::uint32_t keptRows = std::min(m_height, height);
  const std::uint32_t keptColumns = std::min(m_width, width);
  const std::unique_ptr<StorageMatrix<T>> old(m_matrix.copy(true));
  newsize(width, height);
  for (std::uint32_t y = 0; y < keptRows; ++y)
    std::copy_n((*old)[y], keptColumns, m_matrix[y]);
}

template <class T>
void PixelImage<T>::resize(std::uint32_t width, std::uint32_t height, const T& fill)
{
  std::uint32_t oldWidth = m_width;
  const std::uint32_t oldHeight = m_height;
  resize(width, height);
  if (oldWidth < width)
  {
    for (std::uint32_t y = 0; y < height; ++y)
      std::fill(m_matrix[y] + oldWidth, m_matrix[y] + width, fill);
  }
  else
  {
    oldWidth = width;
  }
  for (std::uint32_t y = oldHeight; y < height; ++y)
    std::fill_n(m_matrix[y], oldWidth, fill);
}

template <class T>
void PixelImage<T>::setMatrix(const StorageMatrix<T>& matrix)
{
  if (m_matrix.hasReferenceRawData())
    m_matrix.setMatrix(matrix, true); // refused by the matrix
  newsize(matrix.getWidth(), matrix.getHeight());
  m_matrix.setMatrix(matrix, true);
}

template <class T>
DeepImage<T>::DeepImage(const DeepImage& other, bool copyData) : PixelImage<T>(other, copyData),
                                                                 m_bpp(other.m_bpp)
{}

template <class T>
void DeepImage<T>::copyAttributes(Image* destination) const
{
  Image::copyAttributes(destination);
  if (auto* same = dynamic_cast<DeepImage*>(destination))
    same->m_bpp = m_bpp;
}

template class PixelImage<unsigned char>;
template class PixelImage<unsigned short>;
template class PixelImage<unsigned int>;
template class PixelImage<Color>;
template class DeepImage<unsigned short>;
template class DeepImage<unsigned int>;

} // namespace ImageNS
} // namespace Kyb
