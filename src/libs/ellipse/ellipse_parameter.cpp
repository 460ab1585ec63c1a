#include "ellipse_parameter.h"

#include <bit>
#include <cstring>

namespace Kyb
{
const double EllipseParameter::MIN_RADIUS_BARCODE = 2.5;
const double EllipseParameter::MIN_RADIUS_BARCODE_15 = 1.5;

EllipseParameter::EllipseParameter() : EllipseParameter(true, 40, 0.2, 0.2, 1.5, 1.5, Ellipse::BARCODE_10, 42) {}

EllipseParameter::EllipseParameter(bool whiteOnBlack, unsigned int boxSizeMax, double minQuality,
                                   double minQualityBarcode, double minRadius, double minRadiusBarcode,
                                   Ellipse::Barcode_t barcodeType, int binarisationOffset)
    : m_whiteOnBlack(whiteOnBlack),
      m_boxSizeMax(boxSizeMax),
      m_minQuality(minQuality),
      m_minQualityBarcode(minQualityBarcode),
      m_minRadius(minRadius),
      m_minRadiusBarcode(minRadiusBarcode),
      m_barcodeType(barcodeType),
      m_binarisationOffset(binarisationOffset)
{}

bool EllipseParameter::isEllipseGood(const Ellipse& ellipse) const
{
  const double quality = ellipse.getQuality();
  return !(quality < 0.0) && !(quality > m_minQuality) && !(ellipse.getSmallRadius() < m_minRadius);
}

namespace
{
static_assert(std::endian::native == std::endian::little, "the wire record is little-endian");

template <class T>
void put(EllipseParameter::Bytes* bytes, std::size_t offset, T value)
{
  std::memcpy(bytes->data() + offset, &value, sizeof(T));
}

template <class T>
T get(const EllipseParameter::Bytes& bytes, std::size_t offset)
{
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}
} // namespace

EllipseParameter::Bytes EllipseParameter::toBytes() const
{
  Bytes bytes{};
  bytes[0] = m_whiteOnBlack ? 1 : 0;
  put(&bytes, 4, m_boxSizeMax);
  put(&bytes, 8, m_minQuality);
  put(&bytes, 16, m_minQualityBarcode);
  put(&bytes, 24, m_minRadius);
  put(&bytes, 32, m_minRadiusBarcode);
  put(&bytes, 40, std::int32_t(m_barcodeType));
  put(&bytes, 44, m_binarisationOffset);
  return bytes;
}

bool EllipseParameter::fromBytes(const Bytes& bytes)
{
  if (bytes[0] > 1 || bytes[1] || bytes[2] || bytes[3])
    return false;
  m_whiteOnBlack = bytes[0] == 1;
  m_boxSizeMax = get<std::uint32_t>(bytes, 4);
  m_minQuality = get<double>(bytes, 8);
  m_minQualityBarcode = get<double>(bytes, 16);
  m_minRadius = get<double>(bytes, 24);
  m_minRadiusBarcode = get<double>(bytes, 32);
  m_barcodeType = Ellipse::Barcode_t(get<std::int32_t>(bytes, 40));
  m_binarisationOffset = get<std::int32_t>(bytes, 44);
  return true;
}

} // namespace Kyb
static_assert(sizeof(Kyb::EllipseParameter) == Kyb::EllipseParameter::WIRE_SIZE);
