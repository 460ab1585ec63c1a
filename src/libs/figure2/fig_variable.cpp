#include "fig_variable.h"

#include "fig_block_tools.h"
#include "fig_chart_data.h"
#include "fig_image_data.h"
#include "fig_stream_support.h"

#include "image.h"
#include "imagecolor.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_struct_vector.h"
#include "kyb_translator.h"
#include "kyb_unit.h"
#include "token_identifier.h"

#include <algorithm>
#include <optional>

namespace Kyb::Fig2
{
namespace
{
// Widths and decimals come from label texts of stored figures: bounded, so
// that a crafted text cannot ask for gigabytes of padding.
constexpr int MAX_WIDTH = 1000;
constexpr int MAX_DECIMALS = 99;
constexpr int DEFAULT_DOUBLE_DECIMALS = 6;

constexpr std::uint32_t HEADER_VERSION = 6;
constexpr std::uint32_t INT_VERSION = 1;
constexpr std::uint32_t DOUBLE_VERSION = 2;
constexpr std::uint32_t STRING_VERSION = 1;
constexpr std::uint32_t IMAGE_VERSION = 2;
// Header versions below this numbered the types from a boolean at 0.
constexpr std::uint32_t CURRENT_NUMBERING_VERSION = 6;

[[noreturn]] void throwImageError(const char* text)
{
  throw Kyb::IO::StreamException(Kyb::translate("Figure_Variable_err", text));
}

Kyb::StructVector<unsigned char> compressed(const Kyb::Image& image)
{
  Kyb::StructVector<unsigned char> bytes;
  image.compressImage(&bytes);
  return bytes;
}

// A length-prefixed compressed image of the open block; the length must fit into the block.
Kyb::StructVector<unsigned char> readCompressed(Kyb::IO::InStream& stream, std::uint64_t* consumed)
{
  unsigned int length = 0;
  stream.readUInt(&length);
  *consumed += 4;
  checkRecordsFit(stream, *consumed, length, 1);
  Kyb::StructVector<unsigned char> bytes(length, 0);
  stream.readData(bytes.data(), length);
  *consumed += length;
  return bytes;
}

// The parts of a token format: sign flag, unit text, field width and decimals.
struct FormatParts
{
  bool sign = false;
  QString unit;
  std::optional<int> width;
  std::optional<int> decimals;
};

void takeSign(QString* format, bool* sign)
{
  if (format->startsWith(u'+') || format->startsWith(u'-'))
  {
    format->remove(0, 1);
    *sign = true;
  }
}

int boundedNumber(const QString& text, int limit)
{
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? std::clamp(value, 0, limit) : 0;
}

FormatParts parseFormat(QString format)
{
  FormatParts parts;
  takeSign(&format, &parts.sign);
  const qsizetype open = format.indexOf(u'[');
  const qsizetype close = open < 0 ? -1 : format.indexOf(u']', open + 1);
  if (close >= 0)
  {
    parts.unit = format.mid(open + 1, close - open - 1);
    format.remove(open, close - open + 1);
  }
  takeSign(&format, &parts.sign);
  const qsizetype dot = format.indexOf(u'.');
  if (dot >= 0)
  {
    parts.width = boundedNumber(format.left(dot), MAX_WIDTH);
    parts.decimals = boundedNumber(format.mid(dot + 1), MAX_DECIMALS);
  }
  else if (!format.isEmpty() && format.front().isDigit())
  {
    parts.width = boundedNumber(format, MAX_WIDTH);
  }
  return parts;
}

QString formatNumber(double value, int decimals, const FormatParts& parts)
{
  const QString number = QString::number(value, 'f', decimals);
  const int width = parts.width.value_or(0);
  if (parts.sign && value > 0)
    return (QLatin1Char('+') + number).rightJustified(width, QLatin1Char(' '));
  return number.rightJustified(width, QLatin1Char(' '));
}

QString unknownValue()
{
  return Kyb::translate("Figure_Variable", "???");
}
} // namespace

Variable::Variable(Variable_t type) : m_type(type) {}

Variable::Variable(const Variable& other)
    : m_type(other.m_type),
      m_typeHint(other.m_typeHint),
      m_modifiedCounter(other.m_modifiedCounter),
      m_displayText(other.m_displayText),
      m_sortIndex(other.m_sortIndex),
      m_groupToken(other.m_groupToken),
      m_defaultFormat(other.m_defaultFormat),
      m_iconId(other.m_iconId),
      m_int(other.m_int),
      m_double(other.m_double),
      m_unitData(other.m_unitData),
      m_string(other.m_string)
{
  if (other.m_image)
    m_image.reset(other.m_image->copy(true));
  if (other.m_overlay)
    m_overlay.reset(other.m_overlay->copy(true));
  if (other.m_imageData)
    m_imageData = std::make_unique<ImageData>(*other.m_imageData);
  if (other.m_chartData)
    m_chartData = std::make_unique<ChartData>(*other.m_chartData);
}

Variable::~Variable() = default;

void Variable::setDouble(double value, const Kyb::UnitData& unitData)
{
  m_double = value;
  m_unitData = unitData;
}

void Variable::setImage(Kyb::Image* image, Kyb::ImageColor* overlay, ImageData* imageData)
{
  m_image.reset(image);
  m_overlay.reset(overlay);
  m_imageData.reset(imageData);
}

void Variable::setChartData(ChartData* chartData)
{
  m_chartData.reset(chartData);
}

QString Variable::toString(const QString& format) const
{
  const FormatParts parts = parseFormat(format);
  switch (m_type)
  {
  case VARIABLE_INTEGER:
    if (!parts.unit.isEmpty())
      return Kyb::translate("Figure_Variable", "illegal unit");
    return formatNumber(m_int, parts.decimals.value_or(0), parts);
  case VARIABLE_DOUBLE:
  {
    if (m_double == Kyb::TokenValue::NO_VALUE)
      return unknownValue();
    double shown = m_double;
    if (const Kyb::Unit* unit = m_unitData.getUnit())
    {
      Kyb::Unit::Units_t displayUnit = m_unitData.getCurrentUnit();
      if (!parts.unit.isEmpty() && !unit->getUnitByName(parts.unit, &displayUnit))
        return Kyb::translate("Figure_Variable_err", "unknown unit '%1'").arg(parts.unit);
      shown = unit->to(m_double, displayUnit);
    }
    return formatNumber(shown, parts.decimals.value_or(DEFAULT_DOUBLE_DECIMALS), parts);
  }
  case VARIABLE_STRING:
    return m_string;
  default:
    return unknownValue();
  }
}

void Variable::save(Kyb::IO::OutStream& stream) const
{
  using Kyb::IO::Stream;
  const std::uint64_t headerSize = std::uint64_t(Stream::sizeOf(m_typeHint)) + Stream::sizeOf(m_displayText) +
                                   Stream::sizeOf(m_groupToken) + Stream::sizeOf(m_defaultFormat) +
                                   Stream::sizeOf(m_iconId) + 8;
  stream.beginBlock(Stream::blockSize(headerSize), HEADER_VERSION);
  stream.writeUInt(m_type);
  stream.writeString(m_typeHint);
  stream.writeString(m_displayText);
  stream.writeInt(m_sortIndex);
  stream.writeString(m_groupToken);
  stream.writeString(m_defaultFormat);
  stream.writeString(m_iconId);
  stream.endBlock();
  switch (m_type)
  {
  case VARIABLE_INTEGER:
    stream.beginBlock(4, INT_VERSION);
    stream.writeInt(m_int);
    stream.endBlock();
    break;
  case VARIABLE_DOUBLE:
    stream.beginBlock(8, DOUBLE_VERSION);
    stream.writeDouble(m_double);
    stream.endBlock();
    m_unitData.save(&stream);
    break;
  case VARIABLE_STRING:
    stream.beginBlock(Stream::sizeOf(m_string), STRING_VERSION);
    stream.writeString(m_string);
    stream.endBlock();
    break;
  case VARIABLE_IMAGE:
    saveImage(stream);
    break;
  case VARIABLE_CHART:
    if (m_chartData)
      m_chartData->save(stream);
    else
      ChartData().save(stream);
    break;
  default:
    break;
  }
}

void Variable::saveImage(Kyb::IO::OutStream& stream) const
{
  Kyb::StructVector<unsigned char> imageBytes;
  Kyb::StructVector<unsigned char> overlayBytes;
  std::uint64_t size = 7;
  if (m_image)
  {
    imageBytes = compressed(*m_image);
    size += 4 + std::uint64_t(imageBytes.size());
  }
  if (m_overlay)
  {
    overlayBytes = compressed(*m_overlay);
    size += 4 + std::uint64_t(overlayBytes.size());
  }
  stream.beginBlock(Kyb::IO::Stream::blockSize(size), IMAGE_VERSION);
  stream.writeUInt(m_image ? std::uint32_t(m_image->getType()) : std::uint32_t(Kyb::Image::TYPE_IMAGE8));
  stream.writeBool(m_image != nullptr);
  stream.writeBool(m_overlay != nullptr);
  stream.writeBool(m_imageData != nullptr);
  for (const Kyb::StructVector<unsigned char>* bytes : {&imageBytes, &overlayBytes})
    if (!bytes->empty())
    {
      stream.writeUInt(static_cast<unsigned int>(bytes->size()));
      stream.writeData(bytes->data(), static_cast<std::uint32_t>(bytes->size()));
    }
  stream.endBlock();
  if (m_imageData)
    m_imageData->save(&stream);
}

void Variable::load(Kyb::IO::InStream& stream)
{
  setImage(nullptr, nullptr, nullptr);
  m_chartData.reset();
  if (loadHeader(stream))
    return;
  switch (m_type)
  {
  case VARIABLE_INTEGER:
    openBlockUpTo(stream, INT_VERSION);
    stream.readInt(&m_int);
    stream.closeBlock();
    break;
  case VARIABLE_DOUBLE:
    loadDouble(stream);
    break;
  case VARIABLE_STRING:
    openBlockUpTo(stream, STRING_VERSION);
    stream.readString(&m_string);
    stream.closeBlock();
    break;
  case VARIABLE_IMAGE:
    loadImage(stream);
    break;
  case VARIABLE_CHART:
  {
    auto chartData = std::make_unique<ChartData>();
    chartData->load(stream);
    m_chartData = std::move(chartData);
    break;
  }
  default:
    break;
  }
}

bool Variable::loadHeader(Kyb::IO::InStream& stream)
{
  const std::uint32_t version = openBlockUpTo(stream, HEADER_VERSION);
  std::uint32_t type = 0;
  stream.readUInt(&type);
  stream.readString(&m_typeHint);
  stream.readString(&m_displayText);
  m_sortIndex = -1;
  if (version >= 2)
    stream.readInt(&m_sortIndex);
  m_groupToken.clear();
  m_defaultFormat.clear();
  m_iconId.clear();
  if (version >= 3)
    stream.readString(&m_groupToken);
  if (version >= 4)
    stream.readString(&m_defaultFormat);
  if (version >= 5)
    stream.readString(&m_iconId);
  stream.closeBlock();
  if (version >= CURRENT_NUMBERING_VERSION)
  {
    m_type = Variable_t(type);
    return false;
  }
  if (type > 0)
  {
    m_type = Variable_t(type - 1);
    return false;
  }
  // The older boolean: a flag block, kept as the translated text.
  stream.openBlock();
  bool flag = false;
  stream.readBool(&flag);
  stream.closeBlock();
  m_type = VARIABLE_STRING;
  m_string = Kyb::translate("Figure_Variable", flag ? "true" : "false");
  return true;
}

void Variable::loadDouble(Kyb::IO::InStream& stream)
{
  const std::uint32_t version = openBlockUpTo(stream, DOUBLE_VERSION);
  stream.readDouble(&m_double);
  m_unitData = Kyb::UnitData();
  if (version == 1)
  {
    QString unitName;
    stream.readString(&unitName);
    m_unitData = Kyb::UnitData(Kyb::Unit::getUnit(unitName));
  }
  stream.closeBlock();
  if (version >= 2)
    m_unitData.load(&stream);
}

void Variable::loadImage(Kyb::IO::InStream& stream)
{
  const std::uint32_t version = openBlockUpTo(stream, IMAGE_VERSION);
  std::uint32_t imageType = 0;
  stream.readUInt(&imageType);
  bool hasImage = true;
  bool hasOverlay = false;
  bool hasImageData = false;
  std::uint64_t consumed = 4;
  if (version >= 2)
  {
    stream.readBool(&hasImage);
    stream.readBool(&hasOverlay);
    consumed += 2;
  }
  stream.readBool(&hasImageData);
  consumed += 1;
  std::unique_ptr<Kyb::Image> image;
  if (hasImage)
  {
    image = StreamSupport::makeImage(imageType);
    if (!image || !image->uncompressImage(readCompressed(stream, &consumed)))
      throwImageError("loading image from figure stream failed");
  }
  std::unique_ptr<Kyb::ImageColor> overlay;
  if (hasOverlay)
  {
    overlay = std::make_unique<Kyb::ImageColor>();
    if (!overlay->uncompressImage(readCompressed(stream, &consumed)))
      throwImageError("loading overlay image from figure stream failed");
  }
  stream.closeBlock();
  std::unique_ptr<ImageData> imageData;
  if (hasImageData)
  {
    imageData = std::make_unique<ImageData>();
    imageData->load(&stream);
  }
  m_image = std::move(image);
  m_overlay = std::move(overlay);
  m_imageData = std::move(imageData);
}

} // namespace Kyb::Fig2
