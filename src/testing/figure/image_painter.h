#pragma once

#include "Polygon2d.h"
#include "fig_painter.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

namespace Kyb::Fig2::Testing
{
// A painter that renders figure coordinates (millimetres) onto a QImage at a
// fixed number of pixels per millimetre, for tests that look at the result.
class ImagePainter : public Kyb::Fig2::Painter
{
public:
  ImagePainter(const Kyb::BaVec2d<double>& pageSize, double pixelsPerMillimetre);
  ~ImagePainter() override;

  const QImage& getImage() const { return m_image; }
  // The pixel under a figure point.
  QColor pixelAt(const Kyb::BaVec2d<double>& point) const;

  void drawLine(const Kyb::BaVec2d<double>& from, const Kyb::BaVec2d<double>& to, const LineStyle& line,
                const Rotation& rotation) override;
  void drawPolygon(const Kyb::Polygon2d& polygon, const LineStyle& line, const FillStyle& fill,
                   const Rotation& rotation, bool closed) override;
  void drawEllipse(const Kyb::BaVec2d<double>& centre, const Kyb::BaVec2d<double>& radii, double angle,
                   const LineStyle& line, const FillStyle& fill, const Rotation& rotation) override;
  void drawArc(const Kyb::BaVec2d<double>& centre, const Kyb::BaVec2d<double>& radii, double angle, double startAngle,
               double spanAngle, const LineStyle& line, const FillStyle& fill, const Rotation& rotation) override;
  void drawText(const Kyb::BaVec2d<double>& position, const Kyb::Font& font, const QString& text,
                const Kyb::Color& color, const Rotation& rotation) override;
  void drawRichText(const Kyb::BaVec2d<double>& position, const QString& text, const Kyb::Font& font, double width,
                    const Rotation& rotation, int cacheId) override;
  void drawImage(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size, const Kyb::Image* image,
                 const Kyb::ImageColor* overlay, const Kyb::BaVec2d<double>& innerOrigin, double scaling,
                 const QString& cacheId, const ImageConversion& conversion, const Rotation& rotation) override;
  void drawColors(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size, bool horizontal,
                  const std::vector<Kyb::Color>& colors, const Rotation& rotation) override;
  bool getVisibleArea(Kyb::Polygon2d* area) override;
  using Painter::setClipping;
  void setClipping(const Kyb::Polygon2d& polygon) override;
  void resetClipping() override;
  void setSnapshotMode(bool) override {}
  void setWorldMatrix(const Kyb::BaVec2d<double>& offset, double scaling, const Rotation& rotation) override;
  void resetWorldMatrix() override { m_world = QTransform(); }

private:
  // Scales to pixels, applies the world matrix and turns about the rotation's base.
  void prepare(const Rotation& rotation, const LineStyle& line, const FillStyle& fill);
  QFont toQFont(const Kyb::Font& font) const;

  QImage m_image;
  QPainter m_painter;
  double m_scale;
  Kyb::BaVec2d<double> m_pageSize;
  QTransform m_world;
};

} // namespace Kyb::Fig2::Testing
