#pragma once

#include "ellipse_global.h"

#include "Ellipse.h"

#include <array>
#include <cstdint>

namespace Kyb
{
// The settings of a marker search. The record also travels byte for byte to
// the frame-grabber server: 48 bytes, little-endian, padding zero (toBytes).
class KYBELLIPSE_EXPORT EllipseParameter
{
public:
  static constexpr std::size_t WIRE_SIZE = 48;
  using Bytes = std::array<std::uint8_t, WIRE_SIZE>;

  // Part of the interface; no operation reads them.
  static const double MIN_RADIUS_BARCODE;
  static const double MIN_RADIUS_BARCODE_15;

  EllipseParameter();
  EllipseParameter(bool whiteOnBlack, unsigned int boxSizeMax, double minQuality, double minQualityBarcode,
                   double minRadius, double minRadiusBarcode, Ellipse::Barcode_t barcodeType, int binarisationOffset);

  void setWhiteOnBlack(bool value) { m_whiteOnBlack = value; }
  bool getWhiteOnBlack() const { return m_whiteOnBlack; }
  // How far the single-mark fit searches and the largest big radius it accepts, in pixels.
  void setBoxSizeMax(unsigned int value) { m_boxSizeMax = value; }
  unsigned int getBoxSizeMax() const { return m_boxSizeMax; }
  // Largest accepted fit error.
  void setMinQuality(double value) { m_minQuality = value; }
  double getMinQuality() const { return m_minQuality; }
  // Largest fit error at which a decoded code is kept.
  void setMinQualityBarcode(double value) { m_minQualityBarcode = value; }
  double getMinQualityBarcode() const { return m_minQualityBarcode; }
  // Smallest accepted small radius, in pixels.
  void setMinRadius(double value) { m_minRadius = value; }
  double getMinRadius() const { return m_minRadius; }
  // Smallest small radius at which the code ring is read.
  void setMinRadiusBarcode(double value) { m_minRadiusBarcode = value; }
  double getMinRadiusBarcode() const { return m_minRadiusBarcode; }
  void setBarcodeType(Ellipse::Barcode_t value) { m_barcodeType = value; }
  Ellipse::Barcode_t getBarcodeType() const { return m_barcodeType; }
  // Handed to the local binarisation; turned for dark marks.
  void setBinarisationOffset(int value) { m_binarisationOffset = value; }
  int getBinarisationOffset() const { return m_binarisationOffset; }

  // Quality in [0, minimal quality] and small radius at least the minimal radius.
  bool isEllipseGood(const Ellipse& ellipse) const;

  // The wire record.
  Bytes toBytes() const;
  // Reads a wire record; false (and this unchanged) for a white-on-black byte
  // other than 0 or 1 or non-zero padding.
  bool fromBytes(const Bytes& bytes);

private:
  bool m_whiteOnBlack;
  std::uint32_t m_boxSizeMax;
  double m_minQuality;
  double m_minQualityBarcode;
  double m_minRadius;
  double m_minRadiusBarcode;
  Ellipse::Barcode_t m_barcodeType;
  std::int32_t m_binarisationOffset;
};

} // namespace Kyb
