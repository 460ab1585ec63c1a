#include "image.h"

namespace Kyb
{

Image::Image(std::uint32_t width, std::uint32_t height, const QString& fileName, const QString& comment)
    : Object(fileName),
      m_width(width),
      m_height(height),
      m_comment(comment)
{}

Image::Image(const Image& other) = default;

Image& Image::operator=(const Image& other) = default;

Image::~Image() = default;

QString Image::getFileNameExtension() const
{
  return QStringLiteral(".tif");
}

void Image::newsize(std::uint32_t width, std::uint32_t height)
{
  m_width = width;
  m_height = height;
}

void Image::resize(std::uint32_t width, std::uint32_t height)
{
  newsize(width, height);
}

void Image::copyAttributes(Image* destination) const
{
  destination->setFileName(getFileName());
  destination->m_comment = m_comment;
  destination->m_time = m_time;
  destination->m_compressed = m_compressed;
  destination->m_shutter = m_shutter;
  destination->m_maxValidGray = m_maxValidGray;
  destination->m_corruptedData = m_corruptedData;
}

} // namespace Kyb
