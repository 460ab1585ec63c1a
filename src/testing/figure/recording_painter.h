#pragma once

#include "Polygon2d.h"
#include "fig_painter.h"

#include <QString>
#include <vector>

namespace Kyb::Fig2::Testing
{
// A painter that records every primitive call with its arguments.
class RecordingPainter : public Kyb::Fig2::Painter
{
public:
  struct Call
  {
    QString name;
    std::vector<Kyb::BaVec2d<double>> points;
    LineStyle line;
    FillStyle fill;
    Rotation rotation;
    QString text;
    double value = 0.0;
    bool closed = false;
  };

  ~RecordingPainter() override;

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
  void setSnapshotMode(bool snapshotMode) override;
  void setWorldMatrix(const Kyb::BaVec2d<double>& offset, double scaling, const Rotation& rotation) override;
  void resetWorldMatrix() override;

  const std::vector<Call>& getCalls() const { return m_calls; }
  void clear() { m_calls.clear(); }

private:
  Call& record(const char* name, const Rotation& rotation = Rotation::null);

  std::vector<Call> m_calls;
};

} // namespace Kyb::Fig2::Testing
