#include "image_painter.h"

#include "image.h"
#include "imagecolor.h"
#include "kyb_font.h"

#include <QPainterPath>
#include <QTextDocument>
#include <cmath>

namespace Kyb::Fig2::Testing
{
namespace
{
QColor toQColor(const Kyb::Color& color)
{
  return QColor(color.r, color.g, color.b, color.a);
}

Qt::PenStyle toPenStyle(LineStyle::Style style)
{
  switch (style)
  {
  case LineStyle::FULL:
    return Qt::SolidLine;
  case LineStyle::DOTTED:
    return Qt::DotLine;
  case LineStyle::DASHED:
    return Qt::DashLine;
  case LineStyle::DASH_DOTTED:
    return Qt::DashDotLine;
  default:
    return Qt::NoPen;
  }
}

QPointF toPoint(const Kyb::BaVec2d<double>& point)
{
  return QPointF(point.x, point.y);
}
} // namespace

ImagePainter::ImagePainter(const Kyb::BaVec2d<double>& pageSize, double pixelsPerMillimetre)
    : m_image(int(std::ceil(pageSize.x * pixelsPerMillimetre)), int(std::ceil(pageSize.y * pixelsPerMillimetre)),
              QImage::Format_ARGB32),
      m_scale(pixelsPerMillimetre),
      m_pageSize(pageSize)
{
  m_image.fill(Qt::transparent);
  m_painter.begin(&m_image);
  m_painter.setRenderHint(QPainter::Antialiasing, false);
}

ImagePainter::~ImagePainter()
{
  m_painter.end();
}

QColor ImagePainter::pixelAt(const Kyb::BaVec2d<double>& point) const
{
  return m_image.pixelColor(int(point.x * m_scale), int(point.y * m_scale));
}

void ImagePainter::prepare(const Rotation& rotation, const LineStyle& line, const FillStyle& fill)
{
  QTransform transform = QTransform::fromScale(m_scale, m_scale);
  transform = m_world * transform;
  const auto& base = rotation.getBase();
  // The figure turns (x, y) to (cos a x + sin a y, -sin a x + cos a y): Qt's rotation by -a.
  QTransform turn;
  turn.translate(base.x, base.y);
  turn.rotateRadians(-rotation.getAngle());
  turn.translate(-base.x, -base.y);
  m_painter.setTransform(turn * transform);
  QPen pen(toQColor(line.getColor()));
  pen.setStyle(toPenStyle(line.getStyle()));
  pen.setWidthF(line.getWidth());
  pen.setCapStyle(line.getCapStyle() == LineStyle::ROUND ? Qt::RoundCap : Qt::FlatCap);
  m_painter.setPen(pen);
  m_painter.setBrush(fill.getFilled() ? QBrush(toQColor(fill.getColor())) : QBrush(Qt::NoBrush));
}

QFont ImagePainter::toQFont(const Kyb::Font& font) const
{
  // One user unit is a millimetre; a point size P renders P * 96 / 72 units high.
  QFont result(font.getFamily());
  result.setPointSizeF(font.getSize() * 25.4 / 96);
  result.setItalic(font.getStyle() & Kyb::Font::ITALIC);
  result.setBold(font.getStyle() & Kyb::Font::BOLD);
  result.setUnderline(font.getUnderline());
  return result;
}

void ImagePainter::drawLine(const Kyb::BaVec2d<double>& from, const Kyb::BaVec2d<double>& to, const LineStyle& line,
                            const Rotation& rotation)
{
  prepare(rotation, line, FillStyle::null);
  m_painter.drawLine(toPoint(from), toPoint(to));
}

void ImagePainter::drawPolygon(const Kyb::Polygon2d& polygon, const LineStyle& line, const FillStyle& fill,
                               const Rotation& rotation, bool closed)
{
  prepare(rotation, line, fill);
  QPolygonF points;
  for (const auto& point : polygon.getPoints())
    points << toPoint(point);
  if (closed)
    m_painter.drawPolygon(points);
  else
    m_painter.drawPolyline(points);
}

void ImagePainter::drawEllipse(const Kyb::BaVec2d<double>& centre, const Kyb::BaVec2d<double>& radii, double,
                               const LineStyle& line, const FillStyle& fill, const Rotation& rotation)
{
  prepare(rotation, line, fill);
  m_painter.drawEllipse(toPoint(centre), radii.x, radii.y);
}

void ImagePainter::drawArc(const Kyb::BaVec2d<double>& centre, const Kyb::BaVec2d<double>& radii, double,
                           double startAngle, double spanAngle, const LineStyle& line, const FillStyle& fill,
                           const Rotation& rotation)
{
  prepare(rotation, line, fill);
  const QRectF box(centre.x - radii.x, centre.y - radii.y, 2 * radii.x, 2 * radii.y);
  m_painter.drawArc(box, int(startAngle * 16 * 180 / M_PI), int(spanAngle * 16 * 180 / M_PI));
}

void ImagePainter::drawText(const Kyb::BaVec2d<double>& position, const Kyb::Font& font, const QString& text,
                            const Kyb::Color& color, const Rotation& rotation)
{
  prepare(rotation, LineStyle(0.1, LineStyle::FULL, color), FillStyle::null);
  m_painter.setFont(toQFont(font));
  m_painter.drawText(QRectF(position.x, position.y, m_pageSize.x, m_pageSize.y), Qt::AlignLeft | Qt::AlignTop, text);
}

void ImagePainter::drawRichText(const Kyb::BaVec2d<double>& position, const QString& text, const Kyb::Font& font,
                                double width, const Rotation& rotation, int)
{
  prepare(rotation, LineStyle::null, FillStyle::null);
  QTextDocument document;
  document.setDefaultFont(toQFont(font));
  document.setDocumentMargin(0);
  document.setHtml(text);
  if (width > 0)
    document.setTextWidth(width);
  m_painter.translate(position.x, position.y);
  document.drawContents(&m_painter);
}

void ImagePainter::drawImage(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size,
                             const Kyb::Image* image, const Kyb::ImageColor*, const Kyb::BaVec2d<double>& innerOrigin,
                             double scaling, const QString&, const ImageConversion&, const Rotation& rotation)
{
  const auto* colour = dynamic_cast<const Kyb::ImageColor*>(image);
  if (!colour)
    return;
  QImage picture(int(colour->getWidth()), int(colour->getHeight()), QImage::Format_ARGB32);
  for (std::uint32_t y = 0; y < colour->getHeight(); ++y)
    for (std::uint32_t x = 0; x < colour->getWidth(); ++x)
      picture.setPixelColor(int(x), int(y), toQColor(colour->getPixel(x, y)));
  prepare(rotation, LineStyle::null, FillStyle::null);
  const QRectF source(innerOrigin.x, innerOrigin.y, size.x / scaling, size.y / scaling);
  m_painter.drawImage(QRectF(origin.x, origin.y, size.x, size.y), picture, source);
}

void ImagePainter::drawColors(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size, bool horizontal,
                              const std::vector<Kyb::Color>& colors, const Rotation& rotation)
{
  prepare(rotation, LineStyle::null, FillStyle::null);
  const double count = double(colors.size());
  for (std::size_t i = 0; i < colors.size(); ++i)
  {
    const QRectF box = horizontal ? QRectF(origin.x + size.x * i / count, origin.y, size.x / count, size.y)
                                  : QRectF(origin.x, origin.y + size.y * i / count, size.x, size.y / count);
    m_painter.fillRect(box, toQColor(colors[i]));
  }
}

bool ImagePainter::getVisibleArea(Kyb::Polygon2d* area)
{
  area->clear();
  area->addPoint({0, 0});
  area->addPoint({m_pageSize.x, 0});
  area->addPoint(m_pageSize);
  area->addPoint({0, m_pageSize.y});
  return true;
}

void ImagePainter::setClipping(const Kyb::Polygon2d& polygon)
{
  m_painter.setTransform(m_world * QTransform::fromScale(m_scale, m_scale));
  QPolygonF points;
  for (const auto& point : polygon.getPoints())
    points << toPoint(point);
  QPainterPath path;
  path.addPolygon(points);
  path.closeSubpath();
  m_painter.setClipPath(path);
}

void ImagePainter::resetClipping()
{
  m_painter.setClipping(false);
}

void ImagePainter::setWorldMatrix(const Kyb::BaVec2d<double>& offset, double scaling, const Rotation& rotation)
{
  QTransform turn;
  turn.translate(rotation.getBase().x, rotation.getBase().y);
  turn.rotateRadians(-rotation.getAngle());
  turn.translate(-rotation.getBase().x, -rotation.getBase().y);
  m_world = QTransform::fromScale(scaling, scaling) * QTransform::fromTranslate(offset.x, offset.y) * turn;
}

} // namespace Kyb::Fig2::Testing
