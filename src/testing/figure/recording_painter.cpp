#include "recording_painter.h"

namespace Kyb::Fig2::Testing
{
RecordingPainter::~RecordingPainter() = default;

RecordingPainter::Call& RecordingPainter::record(const char* name, const Rotation& rotation)
{
  Call call;
  call.name = QString::fromLatin1(name);
  call.rotation = rotation;
  m_calls.push_back(call);
  return m_calls.back();
}

void RecordingPainter::drawLine(const Kyb::BaVec2d<double>& from, const Kyb::BaVec2d<double>& to, const LineStyle& line,
                                const Rotation& rotation)
{
  Call& call = record("drawLine", rotation);
  call.points = {from, to};
  call.line = line;
}

void RecordingPainter::drawPolygon(const Kyb::Polygon2d& polygon, const LineStyle& line, const FillStyle& fill,
                                   const Rotation& rotation, bool closed)
{
  Call& call = record("drawPolygon", rotation);
  call.points = polygon.getPoints();
  call.line = line;
  call.fill = fill;
  call.closed = closed;
}

void RecordingPainter::drawEllipse(const Kyb::BaVec2d<double>& centre, const Kyb::BaVec2d<double>& radii, double angle,
                                   const LineStyle& line, const FillStyle& fill, const Rotation& rotation)
{
  Call& call = record("drawEllipse", rotation);
  call.points = {centre, radii};
  call.value = angle;
  call.line = line;
  call.fill = fill;
}

void RecordingPainter::drawArc(const Kyb::BaVec2d<double>& centre, const Kyb::BaVec2d<double>& radii, double angle,
                               double, double, const LineStyle& line, const FillStyle& fill, const Rotation& rotation)
{
  Call& call = record("drawArc", rotation);
  call.points = {centre, radii};
  call.value = angle;
  call.line = line;
  call.fill = fill;
}

void RecordingPainter::drawText(const Kyb::BaVec2d<double>& position, const Kyb::Font&, const QString& text,
                                const Kyb::Color&, const Rotation& rotation)
{
  Call& call = record("drawText", rotation);
  call.points = {position};
  call.text = text;
}

void RecordingPainter::drawRichText(const Kyb::BaVec2d<double>& position, const QString& text, const Kyb::Font&,
                                    double width, const Rotation& rotation, int)
{
  Call& call = record("drawRichText", rotation);
  call.points = {position};
  call.text = text;
  call.value = width;
}

void RecordingPainter::drawImage(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size,
                                 const Kyb::Image*, const Kyb::ImageColor*, const Kyb::BaVec2d<double>&, double scaling,
                                 const QString& cacheId, const ImageConversion&, const Rotation& rotation)
{
  Call& call = record("drawImage", rotation);
  call.points = {origin, size};
  call.value = scaling;
  call.text = cacheId;
}

void RecordingPainter::drawColors(const Kyb::BaVec2d<double>& origin, const Kyb::BaVec2d<double>& size, bool,
                                  const std::vector<Kyb::Color>&, const Rotation& rotation)
{
  record("drawColors", rotation).points = {origin, size};
}

bool RecordingPainter::getVisibleArea(Kyb::Polygon2d*)
{
  return false;
}

void RecordingPainter::setClipping(const Kyb::Polygon2d& polygon)
{
  record("setClipping").points = polygon.getPoints();
}

void RecordingPainter::resetClipping()
{
  record("resetClipping");
}

void RecordingPainter::setSnapshotMode(bool snapshotMode)
{
  record("setSnapshotMode").value = snapshotMode ? 1 : 0;
}

void RecordingPainter::setWorldMatrix(const Kyb::BaVec2d<double>& offset, double scaling, const Rotation& rotation)
{
  Call& call = record("setWorldMatrix", rotation);
  call.points = {offset};
  call.value = scaling;
}

void RecordingPainter::resetWorldMatrix()
{
  record("resetWorldMatrix");
}

} // namespace Kyb::Fig2::Testing
