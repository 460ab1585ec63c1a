// Payload of compressed image files: a header, then every row difference
// coded (each element is its left neighbour minus itself, in the element's own
// width) so that smooth camera images deflate well at zlib's fastest level.

#include "image_pixels.h"

#include "kyb_compress.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace Kyb
{
namespace ImageNS
{
namespace
{
constexpr std::uint32_t HEADER_MARKER = 4;
constexpr std::uint32_t HEADER_REVISION = 1;
constexpr std::uint32_t BATCH_ROWS = 64;
// Deflate shrinks by at most about 1:1032; a payload promising more is damaged.
constexpr std::uint64_t MAX_INFLATE_RATIO = 1100;
constexpr std::size_t CHUNK = std::size_t(1) << 30;

template <class T>
T difference(const T& left, const T& right)
{
  if constexpr (std::is_same_v<T, Color>)
    return Color(std::uint8_t(left.r - right.r), std::uint8_t(left.g - right.g), std::uint8_t(left.b - right.b),
                 std::uint8_t(left.a - right.a));
  else
    return T(left - right);
}

template <class T>
void encodeRow(const T* row, T* coded, std::uint32_t width)
{
  if (width == 0)
    return;
  coded[0] = row[0];
  for (std::uint32_t x = 1; x < width; ++x)
    coded[x] = difference(row[x - 1], row[x]);
}

// In place, left to right: each element's left neighbour is decoded already.
template <class T>
void decodeRow(T* row, std::uint32_t width)
{
  for (std::uint32_t x = 1; x < width; ++x)
    row[x] = difference(row[x - 1], row[x]);
}

void compressBytes(Compress& compress, const void* data, std::size_t count)
{
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t done = 0; done < count; done += CHUNK)
    compress.write(bytes + done, unsigned(std::min(CHUNK, count - done)));
}

bool decompressBytes(Decompress& decompress, void* data, std::size_t count)
{
  auto* bytes = static_cast<unsigned char*>(data);
  for (std::size_t done = 0; done < count; done += CHUNK)
    if (!decompress.read(bytes + done, unsigned(std::min(CHUNK, count - done))))
      return false;
  return true;
}

template <class V>
void put(Compress& compress, V value)
{
  compress.write(&value, sizeof value);
}

template <class V>
bool get(Decompress& decompress, V* value)
{
  return decompress.read(value, sizeof *value);
}

} // namespace

template <class T>
void PixelImage<T>::compressImage(StructVector<unsigned char>* out) const
{
  Compress compress(out);
  const QByteArray comment = getComment().toUtf8();
  put(compress, HEADER_MARKER);
  put(compress, HEADER_REVISION);
  put(compress, std::int32_t(getType()));
  put(compress, m_width);
  put(compress, m_height);
  put(compress, getBpp());
  put(compress, getTime().getSec());
  put(compress, getTime().getUSec());
  put(compress, getShutter());
  put(compress, getMaxValidGray());
  put(compress, std::uint32_t(comment.size()));
  compressBytes(compress, comment.constData(), std::size_t(comment.size()));

  std::vector<T> batch(std::size_t(std::min(m_height, BATCH_ROWS)) * m_width);
  for (std::uint32_t first = 0; first < m_height; first += BATCH_ROWS)
  {
    const std::uint32_t rows = std::min(BATCH_ROWS, m_height - first);
    for (std::uint32_t y = 0; y < rows; ++y)
      encodeRow(m_matrix[first + y], batch.data() + std::size_t(y) * m_width, m_width);
    compressBytes(compress, batch.data(), std::size_t(rows) * m_width * sizeof(T));
  }
  compress.flush();
}

template <class T>
bool PixelImage<T>::uncompressImage(const StructVector<unsigned char>& in)
{
  Decompress decompress(in);
  std::uint32_t first = 0, revision = 0, width = 0, height = 0, bpp = 0, seconds = 0, microseconds = 0;
  std::uint32_t maxValidGray = 0, commentLength = 0;
  std::int32_t type = 0;
  double shutter = 0.0;
  if (!get(decompress, &first))
    return false;
  if (first == HEADER_MARKER)
  {
    if (!get(decompress, &revision) || !get(decompress, &type))
      return false;
  }
  else
  {
    type = std::int32_t(first);
  }
  if (!get(decompress, &width) || !get(decompress, &height) || !get(decompress, &bpp) || !get(decompress, &seconds) ||
      !get(decompress, &microseconds) || !get(decompress, &shutter))
    return false;
  if (revision >= 1 && !get(decompress, &maxValidGray))
    return false;
  if (!get(decompress, &commentLength) || type != getType())
    return false;

  // Sizes are checked against what the payload can inflate to before anything is allocated.
  const std::uint64_t inflatable = std::uint64_t(in.size()) * MAX_INFLATE_RATIO + 1024;
  if (!sizeFits(width, height, sizeof(T), inflatable) || commentLength > inflatable)
    return false;
  if constexpr (std::is_same_v<T, unsigned short> || std::is_same_v<T, unsigned int>)
  {
    if (bpp < 1 || bpp > 8 * sizeof(T))
      return false;
    static_cast<DeepImage<T>*>(this)->setBpp(bpp);
  }
  setShutter(shutter);
  setTime(Time(seconds, microseconds));
  resize(width, height);
  if (revision >= 1)
    setMaxValidGray(maxValidGray);
  if (commentLength > 0)
  {
    QByteArray comment(qsizetype(commentLength), '\0');
    if (!decompressBytes(decompress, comment.data(), commentLength))
      return false;
    setComment(QString::fromUtf8(comment.constData(), qsizetype(qstrnlen(comment.constData(), commentLength))));
  }
  if (!decompressBytes(decompress, getRawData(), getRawSize()))
    return false;
  for (std::uint32_t y = 0; y < m_height; ++y)
    decodeRow(m_matrix[y], m_width);
  return true;
}

#define KYB_PIXEL_IMAGE_COMPRESSION(T)                                                                                 \
  template void PixelImage<T>::compressImage(StructVector<unsigned char>*) const;                                      \
  template bool PixelImage<T>::uncompressImage(const StructVector<unsigned char>&);
KYB_PIXEL_IMAGE_COMPRESSION(unsigned char)
KYB_PIXEL_IMAGE_COMPRESSION(unsigned short)
KYB_PIXEL_IMAGE_COMPRESSION(unsigned int)
KYB_PIXEL_IMAGE_COMPRESSION(Color)
#undef KYB_PIXEL_IMAGE_COMPRESSION

} // namespace ImageNS
} // namespace Kyb
