#include "old_figure_writer.h"

#include "MathStream.h"
#include "image.h"
#include "kyb_error.h"
#include "kyb_struct_vector.h"
#include "leg_legend.h"

#include <stdexcept>
#include <string>

namespace Kyb::Fig2::Testing
{
namespace
{
constexpr std::uint32_t CAMERA_SIZE = 10 * 8 + 8 + 2 * 4 + 2 * 4 + 2 * 24;
}

void OldFigureWriter::writeImage(std::uint32_t version, int kind, const Kyb::Image* picture, const Camera* camera,
                                 std::uint32_t cameraVersion)
{
  StructVector<unsigned char> compressed;
  if (version == 3 && picture)
    picture->compressImage(&compressed);
  const std::uint32_t size = 4 + (version >= 2 ? 4 : 0) + (version == 3 ? 4 + compressed.size() : 0);
  m_out.beginBlock(size, version);
  m_out.writeInt(kind);
  if (version >= 2)
    m_out.writeInt(camera ? 1 : 0);
  if (version == 3)
  {
    m_out.writeUInt(compressed.size());
    m_out.writeData(compressed.data(), compressed.size());
  }
  m_out.endBlock();
  if (version < 3 && picture)
  {
    ErrorLog log;
    if (!picture->saveStreamConst(m_out.getStream(), &log, 0, 0))
      throw std::runtime_error(log.getLog().toStdString());
  }
  if (camera)
    writeImageData(*camera, cameraVersion);
}

void OldFigureWriter::writeImageData(const Camera& camera, std::uint32_t cameraVersion)
{
  m_out.beginBlock(12, 1);
  for (int i = 0; i < 3; ++i)
    m_out.writeUInt(1);
  m_out.endBlock();

  m_out.beginBlock(CAMERA_SIZE, cameraVersion);
  for (double value : camera.orientation)
    m_out.writeDouble(value);
  m_out.writeDouble(camera.r0);
  m_out.writeInt(camera.offsetX);
  m_out.writeInt(camera.offsetY);
  m_out.writeUInt(camera.width);
  m_out.writeUInt(camera.height);
  IO::writeVec3d(m_out, camera.translation);
  IO::writeVec3d(m_out, camera.angles);
  m_out.endBlock();

  writeOpaqueBlock(2, 4 + 24 + 24 + 8 + 4 + 24); // one image point of version 2
  writeOpaqueBlock(2, 40);                       // an object whose lines are not read
  writeOpaqueBlock(1, 12);                       // one mask entry
}

void OldFigureWriter::writeLegend(std::uint32_t version)
{
  m_out.beginBlock(0, version);
  m_out.endBlock();
  Legend2::Legend().save(&m_out);
  if (version == 4)
    Legend2::Data().save(&m_out);
}

void OldFigureWriter::writeChart(std::uint32_t version, const QString& name, int datasetCount,
                                 std::uint32_t datasetVersion)
{
  const QString ignored = QStringLiteral("ignored");
  const std::uint32_t size =
      4 + (version >= 2 ? 4 * 4 + IO::Stream::sizeOf(name) + 4 * IO::Stream::sizeOf(ignored) : 0);
  m_out.beginBlock(size, version);
  m_out.writeInt(datasetCount);
  if (version >= 2)
  {
    m_out.writeString(name);
    m_out.writeString(ignored);
    m_out.writeUInt(0);
    m_out.writeString(ignored);
    m_out.writeString(ignored);
    m_out.writeUInt(0);
    m_out.writeString(ignored);
    // Fields a later writer appended.
    m_out.writeUInt(0);
    m_out.writeUInt(0);
  }
  m_out.endBlock();
  for (int i = 0; i < datasetCount; ++i)
    writeOpaqueBlock(datasetVersion, 33);
}

void OldFigureWriter::writeElementHeader(const ElementHeader& header)
{
  m_out.beginBlock(4 + 16 + 8 + 4 + 4 + 4 + 1 + 4 + 4 + (header.version >= 2 ? 1 : 0), header.version);
  m_out.writeInt(header.kind);
  IO::writeVec2d(m_out, header.origin);
  m_out.writeDouble(header.lineWidth);
  m_out.writeColor(header.lineColor);
  m_out.writeUInt(header.lineStyle);
  m_out.writeColor(header.fillColor);
  m_out.writeBool(header.filled);
  m_out.writeUInt(0);
  m_out.writeInt(header.id);
  if (header.version >= 2)
    m_out.writeBool(true);
  m_out.endBlock();
}

void OldFigureWriter::writeGroup(std::uint32_t childCount, std::uint32_t version)
{
  m_out.beginBlock(4, version);
  m_out.writeUInt(childCount);
  m_out.endBlock();
}

void OldFigureWriter::writeLine(const Kyb::BaVec2d<double>& secondPoint, int startFlags, int endFlags)
{
  m_out.beginBlock(24, 1);
  IO::writeVec2d(m_out, secondPoint);
  m_out.writeInt(startFlags);
  m_out.writeInt(endFlags);
  m_out.endBlock();
}

void OldFigureWriter::writeRectangle(double width, double height)
{
  m_out.beginBlock(32, 1);
  m_out.writeDouble(1.0);
  m_out.writeDouble(2.0);
  m_out.writeDouble(width);
  m_out.writeDouble(height);
  m_out.endBlock();
}

void OldFigureWriter::writePolygon(int count, const std::vector<Kyb::BaVec2d<double>>& points)
{
  m_out.beginBlock(4 + 16 * static_cast<std::uint32_t>(points.size()), 1);
  m_out.writeInt(count);
  for (const auto& point : points)
    IO::writeVec2d(m_out, point);
  m_out.endBlock();
}

void OldFigureWriter::writeCircle(double radius, std::uint32_t version)
{
  m_out.beginBlock(8, version);
  m_out.writeDouble(radius);
  m_out.endBlock();
}

void OldFigureWriter::writeText(const Text& text)
{
  constexpr std::uint32_t barSize = 8 * 8 + 6 * 1 + 4 * 4;
  std::uint32_t size = IO::Stream::sizeOf(text.text) + IO::Stream::sizeOf(text.family) + 8 + 8 + 4 + 4 + 1 + 4 + 4;
  if (text.version >= 2 && text.version <= 4)
    size += 4 + 16 + 4 + 8 + 4 + 4 + (text.version >= 3 ? barSize : 0);
  else if (text.version >= 5)
    size += 8 + 4 + barSize + 4 + 4 + 16 + 4 + 4 + IO::Stream::sizeOf(text.connectorPoint);
  m_out.beginBlock(size, text.version);
  m_out.writeString(text.text);
  m_out.writeString(text.family);
  m_out.writeDouble(text.angle);
  m_out.writeDouble(text.fontSize);
  m_out.writeColor(text.fontColor);
  m_out.writeInt(text.fontFlags);
  m_out.writeBool(text.frameVisible);
  m_out.writeInt(text.alignX);
  m_out.writeInt(text.alignY);
  if (text.version >= 2 && text.version <= 4)
  {
    m_out.writeInt(text.connectedId);
    IO::writeVec2d(m_out, {});
    m_out.writeInt(0);
    m_out.writeDouble(text.connectorWidth);
    m_out.writeColor(text.connectorColor);
    m_out.writeInt(0);
    if (text.version >= 3)
      writeColorBar(text);
  }
  else if (text.version >= 5)
  {
    m_out.writeDouble(text.connectorWidth);
    m_out.writeColor(text.connectorColor);
    writeColorBar(text);
    m_out.writeInt(0);
    m_out.writeInt(text.connectedId);
    IO::writeVec2d(m_out, {});
    m_out.writeInt(0);
    m_out.writeInt(0);
    m_out.writeString(text.connectorPoint);
  }
  m_out.endBlock();
}

void OldFigureWriter::writeColorBar(const Text& text)
{
  m_out.writeDouble(text.barMinimum);
  m_out.writeDouble(text.barMaximum);
  m_out.writeDouble(0.0);
  m_out.writeBool(text.barVisible);
  m_out.writeColor(Kyb::Color(1, 2, 3));
  m_out.writeBool(true);
  m_out.writeColor(Kyb::Color(4, 5, 6));
  m_out.writeColor(Kyb::Color());
  m_out.writeDouble(0.0);
  m_out.writeBool(false);
  m_out.writeColor(Kyb::Color());
  m_out.writeDouble(0.2);
  m_out.writeDouble(text.barWidth);
  m_out.writeDouble(2.0);
  m_out.writeBool(text.barFixedLength);
  m_out.writeBool(text.barLeading);
  m_out.writeBool(text.barHorizontal);
  m_out.writeDouble(0.0);
}

void OldFigureWriter::writeChartElement(std::uint32_t version, double width, double height, bool gridVisible,
                                        const QString& token, int axisPositionX, int axisPositionY)
{
  const QString family = QStringLiteral("Sans");
  const QString alternativeName = QStringLiteral("other");
  std::uint32_t size = (version == 1 ? 4 : 0) + 8 + 8 + 1 + 1 + 4 + 8 + 8 + 4 + 4 + IO::Stream::sizeOf(family);
  if (version >= 2)
    size += IO::Stream::sizeOf(token);
  if (version == 2 || version == 3)
    size += IO::Stream::sizeOf(alternativeName);
  if (version >= 3)
    size += 1;
  m_out.beginBlock(size, version);
  if (version == 1)
    m_out.writeInt(0);
  m_out.writeDouble(width);
  m_out.writeDouble(height);
  m_out.writeBool(false);
  m_out.writeBool(gridVisible);
  m_out.writeColor(Kyb::Color(7, 7, 7));
  m_out.writeDouble(0.3);
  m_out.writeDouble(9.0);
  m_out.writeColor(Kyb::Color(1, 1, 1));
  m_out.writeInt(0);
  m_out.writeString(family);
  if (version >= 2)
    m_out.writeString(token);
  if (version == 2 || version == 3)
    m_out.writeString(alternativeName);
  if (version >= 3)
    m_out.writeBool(false);
  m_out.endBlock();
  writeChartAxis(axisPositionX, 2, -1.0, 1.0, true, false);
  writeChartAxis(axisPositionY, 3, 0.0, 5.0, false, true);
}

void OldFigureWriter::writeChartAxis(int position, int digits, double minimum, double maximum, bool autoMinimum,
                                     bool autoMaximum)
{
  m_out.beginBlock(4 + 4 + 8 + 8 + 8 + 1 + 1, 1);
  m_out.writeInt(position);
  m_out.writeInt(digits);
  m_out.writeDouble(minimum);
  m_out.writeDouble(maximum);
  m_out.writeDouble(0.0);
  m_out.writeBool(autoMinimum);
  m_out.writeBool(autoMaximum);
  m_out.endBlock();
}

void OldFigureWriter::writeLegendElement(std::uint32_t version, const QString& name, const Kyb::BaVec2d<double>& size,
                                         bool borderVisible, bool filled, bool tickBoxVisible)
{
  m_out.beginBlock(IO::Stream::sizeOf(name) + 16, 2);
  m_out.writeString(name);
  IO::writeVec2d(m_out, size);
  m_out.endBlock();

  const QString family = QStringLiteral("Serif");
  const QString ignored = QStringLiteral("ignored");
  m_out.beginBlock(3 * 1 + 5 * 4 + 4 * 8 + 2 * 4 + IO::Stream::sizeOf(family) + IO::Stream::sizeOf(ignored) +
                       (version >= 2 ? 8 : 0),
                   version);
  m_out.writeBool(borderVisible);
  m_out.writeColor(Kyb::Color(1, 2, 3));
  m_out.writeDouble(0.4);
  m_out.writeBool(filled);
  m_out.writeColor(Kyb::Color(4, 5, 6));
  m_out.writeBool(tickBoxVisible);
  m_out.writeDouble(0.2);
  m_out.writeColor(Kyb::Color(7, 8, 9));
  m_out.writeString(ignored);
  m_out.writeDouble(0.0);
  m_out.writeInt(0);
  m_out.writeColor(Kyb::Color());
  m_out.writeString(family);
  m_out.writeDouble(11.0);
  m_out.writeInt(1);
  m_out.writeColor(Kyb::Color());
  if (version >= 2)
    m_out.writeDouble(0.8);
  m_out.endBlock();
}

void OldFigureWriter::writeImageElement(const ImageElement& image)
{
  const std::uint32_t version = image.version;
  const std::uint32_t listLength = version >= 4 && version <= 6 ? 4 + 4 * image.ignoredListLength : 0;
  std::uint32_t size = 8 + 8 + 16 + 16 + IO::Stream::sizeOf(image.token);
  size += version >= 2 ? 4 + 4 + 1 + 3 * 4 : 0;
  size += version >= 3 ? 1 : 0;
  size += version >= 4 ? listLength + 8 + 4 * 1 + 8 + (version <= 6 ? 8 : 0) + 8 + 4 : 0;
  size += version >= 5 ? 1 + 24 + 3 * 4 + 2 * 8 + 2 * 1 : 0;
  size += version >= 6 ? IO::Stream::sizeOf(image.legendName) : 0;
  size += version >= 7 ? 8 : 0;
  m_out.beginBlock(size, version);
  m_out.writeDouble(image.scaling);
  m_out.writeDouble(image.angle);
  IO::writeVec2d(m_out, image.innerOrigin);
  IO::writeVec2d(m_out, image.size);
  m_out.writeString(image.token);
  if (version >= 2)
  {
    m_out.writeInt(image.alignX);
    m_out.writeInt(image.alignY);
    m_out.writeBool(false);
    m_out.writeInt(image.conversionKind);
    m_out.writeInt(image.conversionMinimum);
    m_out.writeInt(image.conversionMaximum);
  }
  if (version >= 3)
    m_out.writeBool(image.autoScale);
  if (version >= 4)
  {
    if (version <= 6)
    {
      m_out.writeInt(image.ignoredListLength);
      for (int i = 0; i < image.ignoredListLength; ++i)
        m_out.writeInt(i);
    }
    m_out.writeDouble(image.vectorScaling);
    m_out.writeBool(image.showX);
    m_out.writeBool(image.showY);
    m_out.writeBool(image.showZ);
    m_out.writeBool(false);
    m_out.writeDouble(image.vectorLineWidth);
    if (version <= 6)
      m_out.writeDouble(0.0);
    m_out.writeDouble(image.lineWidth);
    m_out.writeColor(image.lineColor);
  }
  if (version >= 5)
  {
    m_out.writeBool(false);
    IO::writeVec3d(m_out, {});
    for (int i = 0; i < 3; ++i)
      m_out.writeColor(Kyb::Color());
    m_out.writeDouble(0.0);
    m_out.writeDouble(0.0);
    m_out.writeBool(false);
    m_out.writeBool(false);
  }
  if (version >= 6)
    m_out.writeString(image.legendName);
  if (version >= 7)
    m_out.writeDouble(0.0);
  m_out.endBlock();
}

void OldFigureWriter::writeOpaqueBlock(std::uint32_t version, std::uint32_t size)
{
  m_out.beginBlock(size, version);
  m_out.writeData(std::string(size, '\x5a').data(), size);
  m_out.endBlock();
}

} // namespace Kyb::Fig2::Testing
