#include "fig_image_data_element.h"

#include "MathStream.h"
#include "fig_block_tools.h"
#include "fig_image_data_points.h"
#include "fig_tools.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_translator.h"

#include <cmath>
#include <numbers>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t TYPE_BLOCK_VERSION = 2;
constexpr std::uint32_t TYPE_BLOCK_SIZE = 4;
constexpr double MIN_ARROW_LENGTH = 0.3;
constexpr double ARROW_LENGTH_PER_WIDTH = 5.0;

const BaVec2d<double> FULL_SEGMENT(0.0, 2.0 * std::numbers::pi);
const LineStyle DEFAULT_FIXED_LINE_STYLE(1.0, LineStyle::FULL, Color(0, 0, 0));

QString wrapped(const char* message, const Exception& e)
{
  return translate("Figure_ImageData_err", message).arg(e.getText());
}

// Draws a filled head with its tip at `tip` and returns where the line under
// it ends.
BaVec2d<double> drawArrowHead(Painter* painter, const BaVec2d<double>& tip, const BaVec2d<double>& other, double length,
                              const FillStyle& fill, const Rotation& rotation)
{
  Polygon2d head;
  BaVec2d<double> lineEnd;
  Tools::getArrowHead(tip, other, length, ARROW_HEAD_OPENING, &head, &lineEnd);
  painter->drawPolygon(head, LineStyle::null, fill, rotation, true);
  return lineEnd;
}

void writeVec(IO::OutStream* stream, const BaVec2d<double>& v)
{
  IO::writeVec2d(*stream, v);
}

BaVec2d<double> readVec(IO::InStream* stream)
{
  BaVec2d<double> v;
  IO::readVec2d(*stream, &v);
  return v;
}
} // namespace

double computeOverlayArrowLength(double lineWidth, double lineLength)
{
  const double length = ARROW_LENGTH_PER_WIDTH * lineWidth;
  return length < MIN_ARROW_LENGTH ? MIN_ARROW_LENGTH : std::min(length, lineLength);
}

ImageDataElement::ImageDataElement(Type_t type) : m_type(type) {}

ImageDataElement::~ImageDataElement() = default;

bool ImageDataElement::hasArrows() const
{
  return false;
}

unsigned int ImageDataElement::getNumberOfDrawSteps() const
{
  return 1;
}

void ImageDataElement::load(IO::InStream* stream)
{
  try
  {
    const std::uint32_t version = openBlockUpTo(*stream, TYPE_BLOCK_VERSION);
    if (version >= 2)
    {
      unsigned int type = 0;
      stream->readUInt(&type);
      m_type = static_cast<Type_t>(type);
    }
    else
    {
      Color dropped;
      stream->readColor(&dropped);
    }
    stream->closeBlock();
  }
  catch (const Exception& e)
  {
    throw IO::StreamException(wrapped("cannot load figure image data element: %1", e));
  }
}

void ImageDataElement::save(IO::OutStream* stream) const
{
  stream->beginBlock(TYPE_BLOCK_SIZE, TYPE_BLOCK_VERSION);
  stream->writeUInt(m_type);
  stream->endBlock();
}

void ImageDataElement::loadGuarded(IO::InStream* stream, const char* message, const std::function<void()>& read)
{
  try
  {
    ImageDataElement::load(stream);
    read();
  }
  catch (const Exception& e)
  {
    throw IO::StreamException(wrapped(message, e));
  }
}

ImageDataElement* ImageDataElement::create(std::uint32_t type)
{
  switch (type)
  {
  case POINT_MARKER:
    return new ImageDataPointMarker();
  case LINE:
    return new ImageDataLine();
  case ELLIPSE:
    return new ImageDataEllipse();
  case TEXT:
    return new ImageDataText();
  case POINTS:
    return new ImageDataPoints();
  case POLYGON:
    return new ImageDataPolygon();
  case FIXED_LINE:
    return new ImageDataFixedLine();
  case FIXED_ELLIPSE:
    return new ImageDataFixedEllipse();
  case FIXED_TEXT:
    return new ImageDataFixedText();
  case FIXED_POLYGON:
    return new ImageDataFixedPolygon();
  case FIXED_GRID:
    return new ImageDataFixedGrid();
  default:
    return nullptr;
  }
}

// --- point marker ------------------------------------------------------------

ImageDataPointMarker::ImageDataPointMarker() : ImageDataElement(POINT_MARKER) {}

ImageDataPointMarker::ImageDataPointMarker(const BaVec2d<double>& position)
    : ImageDataElement(POINT_MARKER),
      m_position(position)
{}

ImageDataPointMarker::~ImageDataPointMarker() = default;

ImageDataElement* ImageDataPointMarker::copy() const
{
  return new ImageDataPointMarker(*this);
}

void ImageDataPointMarker::scale(double factor)
{
  m_position *= factor;
}

void ImageDataPointMarker::draw(const ImageDrawContext& context) const
{
  const double half = context.scale * context.visualisation->getPointMarkerSize();
  const BaVec2d<double> c = context.map(m_position);
  const LineStyle& style = context.visualisation->getLineStyle();
  context.painter->drawLine({c.x - half, c.y}, {c.x + half, c.y}, style, context.rotation);
  context.painter->drawLine({c.x, c.y - half}, {c.x, c.y + half}, style, context.rotation);
}

void ImageDataPointMarker::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure image data point marker: %1", [&] {
    openBlockUpTo(*stream, 2);
    m_position = readVec(stream);
    stream->closeBlock();
  });
}

void ImageDataPointMarker::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  stream->beginBlock(IO::SIZE_OF_VEC2D, 2);
  writeVec(stream, m_position);
  stream->endBlock();
}

// --- line --------------------------------------------------------------------

ImageDataLine::ImageDataLine() : ImageDataElement(LINE) {}

ImageDataLine::ImageDataLine(const BaVec2d<double>& start, const BaVec2d<double>& vector)
    : ImageDataElement(LINE),
      m_start(start),
      m_vector(vector)
{}

ImageDataLine::~ImageDataLine() = default;

ImageDataElement* ImageDataLine::copy() const
{
  return new ImageDataLine(*this);
}

void ImageDataLine::scale(double factor)
{
  m_start *= factor;
  m_vector *= factor;
}

bool ImageDataLine::hasArrows() const
{
  return true;
}

void ImageDataLine::draw(const ImageDrawContext& context) const
{
  const LineStyle& style = context.visualisation->getLineStyle();
  BaVec2d<double> a = context.map(m_start);
  BaVec2d<double> b = context.map(m_start + m_vector);
  if (context.visualisation->getDrawArrows() != ImageDataVisualisation::ARROWS_NONE)
  {
    const double length = computeOverlayArrowLength(style.getWidth(), (b - a).length());
    const FillStyle fill(style.getColor());
    const BaVec2d<double> start = a;
    const BaVec2d<double> end = b;
    if (m_arrows == ImageDataVisualisation::ARROWS_FIRST || m_arrows == ImageDataVisualisation::ARROWS_BOTH)
      a = drawArrowHead(context.painter, start, end, length, fill, context.rotation);
    if (m_arrows == ImageDataVisualisation::ARROWS_SECOND || m_arrows == ImageDataVisualisation::ARROWS_BOTH)
      b = drawArrowHead(context.painter, end, start, length, fill, context.rotation);
  }
  context.painter->drawLine(a, b, style, context.rotation);
}

void ImageDataLine::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure image data line: %1", [&] {
    const std::uint32_t version = openBlockUpTo(*stream, 3);
    m_start = readVec(stream);
    m_vector = readVec(stream);
    unsigned int arrows = ImageDataVisualisation::ARROWS_BOTH;
    if (version >= 3)
      stream->readUInt(&arrows);
    m_arrows = static_cast<ImageDataVisualisation::ArrowMode_t>(arrows);
    stream->closeBlock();
  });
}

void ImageDataLine::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  stream->beginBlock(2 * IO::SIZE_OF_VEC2D + 4, 3);
  writeVec(stream, m_start);
  writeVec(stream, m_vector);
  stream->writeUInt(m_arrows);
  stream->endBlock();
}

// --- fixed line --------------------------------------------------------------

ImageDataFixedLine::ImageDataFixedLine() : ImageDataElement(FIXED_LINE), m_lineStyle(DEFAULT_FIXED_LINE_STYLE) {}

ImageDataFixedLine::ImageDataFixedLine(const BaVec2d<double>& start, const BaVec2d<double>& vector,
                                       const LineStyle& style)
    : ImageDataElement(FIXED_LINE),
      m_start(start),
      m_vector(vector),
      m_lineStyle(style)
{}

ImageDataFixedLine::~ImageDataFixedLine() = default;

ImageDataElement* ImageDataFixedLine::copy() const
{
  return new ImageDataFixedLine(*this);
}

void ImageDataFixedLine::scale(double factor)
{
  m_start *= factor;
  m_vector *= factor;
}

void ImageDataFixedLine::draw(const ImageDrawContext& context) const
{
  context.painter->drawLine(context.map(m_start), context.map(m_start + m_vector), m_lineStyle, context.rotation);
}

void ImageDataFixedLine::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure image data fixed line: %1", [&] {
    openBlockUpTo(*stream, 2);
    m_start = readVec(stream);
    m_vector = readVec(stream);
    stream->closeBlock();
    m_lineStyle.load(*stream);
  });
}

void ImageDataFixedLine::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  stream->beginBlock(2 * IO::SIZE_OF_VEC2D, 1);
  writeVec(stream, m_start);
  writeVec(stream, m_vector);
  stream->endBlock();
  m_lineStyle.save(*stream);
}

// --- ellipses ------------------------------------------------------------------

bool EllipseShape::isFull() const
{
  return std::fabs(segment.x) < 1e-50 && std::fabs(segment.y - 2.0 * std::numbers::pi) < 1e-50;
}

void EllipseShape::draw(const ImageDrawContext& context, const LineStyle& line, const FillStyle& fill) const
{
  const BaVec2d<double> c = context.map(centre);
  const BaVec2d<double> r = radii * context.scale;
  if (isFull())
    context.painter->drawEllipse(c, r, angle, line, fill, context.rotation);
  else
    context.painter->drawArc(c, r, angle, segment.x, segment.y, line, fill, context.rotation);
}

void EllipseShape::scale(double factor)
{
  centre *= factor;
  radii *= factor;
}

void EllipseShape::write(IO::OutStream* stream) const
{
  writeVec(stream, centre);
  writeVec(stream, radii);
  writeVec(stream, segment);
  stream->writeDouble(angle);
}

ImageDataEllipse::ImageDataEllipse() : ImageDataElement(ELLIPSE)
{
  m_shape.segment = FULL_SEGMENT;
}

ImageDataEllipse::ImageDataEllipse(const BaVec2d<double>& centre, const BaVec2d<double>& radii)
    : ImageDataElement(ELLIPSE)
{
  m_shape.centre = centre;
  m_shape.radii = radii;
  m_shape.segment = FULL_SEGMENT;
}

ImageDataEllipse::~ImageDataEllipse() = default;

ImageDataElement* ImageDataEllipse::copy() const
{
  return new ImageDataEllipse(*this);
}

void ImageDataEllipse::scale(double factor)
{
  m_shape.scale(factor);
}

void ImageDataEllipse::draw(const ImageDrawContext& context) const
{
  m_shape.draw(context, context.visualisation->getLineStyle(), FillStyle::null);
}

void ImageDataEllipse::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure image data ellipse: %1", [&] {
    const std::uint32_t version = openBlockUpTo(*stream, 4);
    m_shape.centre = readVec(stream);
    m_shape.radii = readVec(stream);
    m_shape.segment = version >= 2 ? readVec(stream) : FULL_SEGMENT;
    m_shape.angle = 0.0;
    if (version >= 4)
      stream->readDouble(&m_shape.angle);
    stream->closeBlock();
    if (version == 3)
      Rotation().load(*stream);
  });
}

void ImageDataEllipse::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  stream->beginBlock(3 * IO::SIZE_OF_VEC2D + 8, 4);
  m_shape.write(stream);
  stream->endBlock();
}

ImageDataFixedEllipse::ImageDataFixedEllipse() : ImageDataElement(FIXED_ELLIPSE), m_lineStyle(DEFAULT_FIXED_LINE_STYLE)
{
  m_shape.segment = FULL_SEGMENT;
}

ImageDataFixedEllipse::ImageDataFixedEllipse(const BaVec2d<double>& centre, const BaVec2d<double>& radii,
                                             const BaVec2d<double>& segment, const LineStyle& line,
                                             const FillStyle& fill)
    : ImageDataElement(FIXED_ELLIPSE),
      m_lineStyle(line),
      m_fillStyle(fill)
{
  m_shape.centre = centre;
  m_shape.radii = radii;
  m_shape.segment = segment;
}

ImageDataFixedEllipse::~ImageDataFixedEllipse() = default;

ImageDataElement* ImageDataFixedEllipse::copy() const
{
  return new ImageDataFixedEllipse(*this);
}

void ImageDataFixedEllipse::scale(double factor)
{
  m_shape.scale(factor);
}

void ImageDataFixedEllipse::draw(const ImageDrawContext& context) const
{
  m_shape.draw(context, m_lineStyle, m_fillStyle);
}

void ImageDataFixedEllipse::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure image data fixed ellipse: %1", [&] {
    const std::uint32_t version = openBlockUpTo(*stream, 3);
    m_shape.centre = readVec(stream);
    m_shape.radii = readVec(stream);
    m_shape.segment = readVec(stream);
    stream->readDouble(&m_shape.angle);
    stream->closeBlock();
    m_lineStyle.load(*stream);
    m_fillStyle.load(*stream);
    if (version == 2)
      Rotation().load(*stream);
  });
}

void ImageDataFixedEllipse::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  stream->beginBlock(3 * IO::SIZE_OF_VEC2D + 8, 3);
  m_shape.write(stream);
  stream->endBlock();
  m_lineStyle.save(*stream);
  m_fillStyle.save(*stream);
}

// --- texts ---------------------------------------------------------------------

ImageDataText::ImageDataText() : ImageDataElement(TEXT), m_font(Font::DEFAULT_FONT_SANS, 12.0) {}

ImageDataText::ImageDataText(const BaVec2d<double>& position, const Font& font, const QString& text)
    : ImageDataElement(TEXT),
      m_position(position),
      m_font(font),
      m_text(text)
{}

ImageDataText::~ImageDataText() = default;

ImageDataElement* ImageDataText::copy() const
{
  return new ImageDataText(*this);
}

void ImageDataText::scale(double factor)
{
  m_position *= factor;
}

void ImageDataText::draw(const ImageDrawContext& context) const
{
  Font font = m_font;
  font.setSize(font.getSize() * context.scale);
  context.painter->drawText(context.map(m_position), font, m_text, context.visualisation->getLineStyle().getColor(),
                            context.rotation);
}

void ImageDataText::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure image data text: %1", [&] {
    openBlockUpTo(*stream, 1);
    m_position = readVec(stream);
    stream->readString(&m_text);
    stream->closeBlock();
    Tools::load(*stream, &m_font);
  });
}

void ImageDataText::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  stream->beginBlock(IO::Stream::blockSize(std::uint64_t(IO::SIZE_OF_VEC2D) + IO::Stream::sizeOf(m_text)), 1);
  writeVec(stream, m_position);
  stream->writeString(m_text);
  stream->endBlock();
  Tools::save(*stream, m_font);
}

ImageDataFixedText::ImageDataFixedText()
    : ImageDataElement(FIXED_TEXT),
      m_font(Font::DEFAULT_FONT_SANS, 12.0),
      m_color(0, 0, 0)
{}

ImageDataFixedText::ImageDataFixedText(const BaVec2d<double>& position, const Font& font, const Color& color,
                                       const QString& text)
    : ImageDataElement(FIXED_TEXT),
      m_position(position),
      m_font(font),
      m_color(color),
      m_text(text)
{}

ImageDataFixedText::~ImageDataFixedText() = default;

ImageDataElement* ImageDataFixedText::copy() const
{
  return new ImageDataFixedText(*this);
}

void ImageDataFixedText::scale(double factor)
{
  m_position *= factor;
}

void ImageDataFixedText::draw(const ImageDrawContext& context) const
{
  context.painter->drawText(context.map(m_position), m_font, m_text, m_color, context.rotation);
}

void ImageDataFixedText::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure image data text: %1", [&] {
    const std::uint32_t version = openBlockUpTo(*stream, 2);
    m_position = readVec(stream);
    stream->readString(&m_text);
    m_color = Color(0, 0, 0);
    if (version >= 2)
      stream->readColor(&m_color);
    stream->closeBlock();
    Tools::load(*stream, &m_font);
  });
}

void ImageDataFixedText::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  stream->beginBlock(IO::Stream::blockSize(std::uint64_t(IO::SIZE_OF_VEC2D) + IO::Stream::sizeOf(m_text) + 4), 2);
  writeVec(stream, m_position);
  stream->writeString(m_text);
  stream->writeColor(m_color);
  stream->endBlock();
  Tools::save(*stream, m_font);
}

// --- polygons ------------------------------------------------------------------

void PolygonShape::draw(const ImageDrawContext& context, const LineStyle& line, const FillStyle& fill) const
{
  if (polygon.getNumberOfPoints() < 3)
    return;
  Polygon2d mapped(closed);
  for (const BaVec2d<double>& point : polygon.getPoints())
    mapped.addPoint(context.map(position + point));
  context.painter->drawPolygon(mapped, line, fill, context.rotation, closed);
}

void PolygonShape::scale(double factor)
{
  position *= factor;
  Polygon2d scaled(polygon.isClosed());
  for (const BaVec2d<double>& point : polygon.getPoints())
    scaled.addPoint(point * factor);
  polygon = scaled;
}

void PolygonShape::write(IO::OutStream* stream) const
{
  const std::uint64_t size = 21 + std::uint64_t(IO::SIZE_OF_VEC2D) * polygon.getNumberOfPoints();
  stream->beginBlock(IO::Stream::blockSize(size), 2);
  writeVec(stream, position);
  stream->writeUInt(polygon.getNumberOfPoints());
  for (const BaVec2d<double>& point : polygon.getPoints())
    writeVec(stream, point);
  stream->writeBool(closed);
  stream->endBlock();
}

void PolygonShape::read(IO::InStream* stream, std::uint32_t version)
{
  position = readVec(stream);
  unsigned int count = 0;
  stream->readUInt(&count);
  checkRecordsFit(*stream, IO::SIZE_OF_VEC2D + 4, count, IO::SIZE_OF_VEC2D);
  polygon.clear();
  for (unsigned int i = 0; i < count; ++i)
    polygon.addPoint(readVec(stream));
  closed = true;
  if (version >= 2)
    stream->readBool(&closed);
}

ImageDataPolygon::ImageDataPolygon() : ImageDataElement(POLYGON) {}

ImageDataPolygon::ImageDataPolygon(const BaVec2d<double>& position, const Polygon2d& polygon)
    : ImageDataElement(POLYGON)
{
  m_shape.position = position;
  m_shape.polygon = polygon;
}

ImageDataPolygon::~ImageDataPolygon() = default;

ImageDataElement* ImageDataPolygon::copy() const
{
  return new ImageDataPolygon(*this);
}

void ImageDataPolygon::scale(double factor)
{
  m_shape.scale(factor);
}

void ImageDataPolygon::draw(const ImageDrawContext& context) const
{
  m_shape.draw(context, context.visualisation->getLineStyle(), FillStyle::null);
}

void ImageDataPolygon::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure image data polygon: %1", [&] {
    const std::uint32_t version = openBlockUpTo(*stream, 2);
    m_shape.read(stream, version);
    stream->closeBlock();
  });
}

void ImageDataPolygon::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  m_shape.write(stream);
}

ImageDataFixedPolygon::ImageDataFixedPolygon() : ImageDataElement(FIXED_POLYGON), m_lineStyle(DEFAULT_FIXED_LINE_STYLE)
{}

ImageDataFixedPolygon::ImageDataFixedPolygon(const BaVec2d<double>& position, const Polygon2d& polygon,
                                             const LineStyle& line, const FillStyle& fill)
    : ImageDataElement(FIXED_POLYGON),
      m_lineStyle(line),
      m_fillStyle(fill)
{
  m_shape.position = position;
  m_shape.polygon = polygon;
}

ImageDataFixedPolygon::~ImageDataFixedPolygon() = default;

ImageDataElement* ImageDataFixedPolygon::copy() const
{
  return new ImageDataFixedPolygon(*this);
}

void ImageDataFixedPolygon::scale(double factor)
{
  m_shape.scale(factor);
}

void ImageDataFixedPolygon::draw(const ImageDrawContext& context) const
{
  m_shape.draw(context, m_lineStyle, m_fillStyle);
}

void ImageDataFixedPolygon::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure image data polygon: %1", [&] {
    const std::uint32_t version = openBlockUpTo(*stream, 2);
    m_shape.read(stream, version);
    stream->closeBlock();
    m_lineStyle.load(*stream);
    m_fillStyle.load(*stream);
  });
}

void ImageDataFixedPolygon::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  m_shape.write(stream);
  m_lineStyle.save(*stream);
  m_fillStyle.save(*stream);
}

// --- grid ----------------------------------------------------------------------

ImageDataFixedGrid::ImageDataFixedGrid() : ImageDataElement(FIXED_GRID), m_lineStyle(DEFAULT_FIXED_LINE_STYLE) {}

ImageDataFixedGrid::ImageDataFixedGrid(const std::vector<GridLine>& lines, const LineStyle& style)
    : ImageDataElement(FIXED_GRID),
      m_lines(lines),
      m_lineStyle(style)
{}

ImageDataFixedGrid::~ImageDataFixedGrid() = default;

ImageDataElement* ImageDataFixedGrid::copy() const
{
  return new ImageDataFixedGrid(*this);
}

void ImageDataFixedGrid::scale(double factor)
{
  for (GridLine& line : m_lines)
  {
    line.first *= factor;
    line.second *= factor;
  }
}

void ImageDataFixedGrid::draw(const ImageDrawContext& context) const
{
  for (const GridLine& line : m_lines)
    context.painter->drawLine(context.map(line.first), context.map(line.second), m_lineStyle, context.rotation);
}

void ImageDataFixedGrid::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure image data grid: %1", [&] {
    openBlockUpTo(*stream, 1);
    unsigned int count = 0;
    stream->readUInt(&count);
    checkRecordsFit(*stream, 4, count, 2 * IO::SIZE_OF_VEC2D);
    m_lines.clear();
    for (unsigned int i = 0; i < count; ++i)
    {
      const BaVec2d<double> start = readVec(stream);
      m_lines.emplace_back(start, readVec(stream));
    }
    stream->closeBlock();
    m_lineStyle.load(*stream);
  });
}

void ImageDataFixedGrid::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  const std::uint64_t size = 4 + std::uint64_t(2 * IO::SIZE_OF_VEC2D) * m_lines.size();
  stream->beginBlock(IO::Stream::blockSize(size), 1);
  stream->writeUInt(static_cast<unsigned int>(m_lines.size()));
  for (const GridLine& line : m_lines)
  {
    writeVec(stream, line.first);
    writeVec(stream, line.second);
  }
  stream->endBlock();
  m_lineStyle.save(*stream);
}

} // namespace Kyb::Fig2
