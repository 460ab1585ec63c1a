#pragma once

// Writes records of the previous figure generation, so that tests and fuzz
// seeds build their input in code instead of keeping binary files.

#include "io_ostream.h"

#include "BaVec2d.h"
#include "BaVec3d.h"
#include "kyb_color.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace Kyb
{
class Image;
}

namespace Kyb::Fig2::Testing
{
class OldFigureWriter
{
public:
  // The camera block of old image data.
  struct Camera
  {
    std::array<double, 10> orientation{};
    double r0 = 0.0;
    int offsetX = 0;
    int offsetY = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Kyb::BaVec3d<double> translation;
    Kyb::BaVec3d<double> angles;
  };

  // The header block that starts every old element record.
  struct ElementHeader
  {
    std::uint32_t version = 3;
    int kind = 0;
    Kyb::BaVec2d<double> origin;
    double lineWidth = 0.5;
    Kyb::Color lineColor;
    std::uint32_t lineStyle = 1;
    Kyb::Color fillColor;
    bool filled = false;
    int id = -1;
  };

  // The record after a text header, block versions 1 to 6.
  struct Text
  {
    std::uint32_t version = 6;
    QString text;
    QString family = QStringLiteral("Sans");
    double angle = 0.0;
    double fontSize = 10.0;
    Kyb::Color fontColor;
    int fontFlags = 0;
    bool frameVisible = true;
    int alignX = 1;
    int alignY = 1;
    int connectedId = -1;
    double connectorWidth = 0.0;
    Kyb::Color connectorColor;
    QString connectorPoint;
    bool barVisible = false;
    double barMinimum = 0.0;
    double barMaximum = 0.0;
    double barWidth = 0.1;
    bool barFixedLength = false;
    bool barLeading = false;
    bool barHorizontal = false;
  };

  // The record after an image header, block versions 1 to 8.
  struct ImageElement
  {
    std::uint32_t version = 8;
    double scaling = 2.0;
    double angle = 0.5;
    Kyb::BaVec2d<double> innerOrigin{1.0, 2.0};
    Kyb::BaVec2d<double> size{40.0, 30.0};
    QString token = QStringLiteral("IMAGE.camera");
    int alignX = 0;
    int alignY = 2;
    int conversionKind = 3;
    int conversionMinimum = 10;
    int conversionMaximum = 200;
    bool autoScale = false;
    int ignoredListLength = 2;
    double vectorScaling = 5.0;
    bool showX = true;
    bool showY = false;
    bool showZ = true;
    double vectorLineWidth = 0.3;
    double lineWidth = 0.6;
    Kyb::Color lineColor{9, 9, 9};
    QString legendName = QStringLiteral("deviation");
  };

  explicit OldFigureWriter(Kyb::IO::OutStream& out) : m_out(out) {}

  void writeElementHeader(const ElementHeader& header);
  // The record after a group header; the children follow it.
  void writeGroup(std::uint32_t childCount, std::uint32_t version = 1);
  void writeLine(const Kyb::BaVec2d<double>& secondPoint, int startFlags, int endFlags);
  void writeRectangle(double width, double height);
  // `count` is stored as given, the points as they are.
  void writePolygon(int count, const std::vector<Kyb::BaVec2d<double>>& points);
  void writeCircle(double radius, std::uint32_t version = 1);
  void writeText(const Text& text);
  // A chart element record of version 1 to 5 of the given size, then its two axis records.
  void writeChartElement(std::uint32_t version, double width, double height, bool gridVisible, const QString& token,
                         int axisPositionX, int axisPositionY);
  // A legend element record: header block and display parameter block of `version`.
  void writeLegendElement(std::uint32_t version, const QString& name, const Kyb::BaVec2d<double>& size,
                          bool borderVisible, bool filled, bool tickBoxVisible);
  void writeImageElement(const ImageElement& image);
  void writeChartAxis(int position, int digits, double minimum, double maximum, bool autoMinimum, bool autoMaximum);

  // An image record of block version 1 to 3 in `kind`; versions 1 and 2 write
  // the picture in its own stream form after the block, version 3 its
  // compressed bytes inside. With a camera the image data record follows
  // (version 2 and up) with its camera block in `cameraVersion`.
  void writeImage(std::uint32_t version, int kind, const Kyb::Image* picture, const Camera* camera,
                  std::uint32_t cameraVersion = 1);
  // The image data record: counts, camera and one dropped record in each of
  // the point, object and mask blocks.
  void writeImageData(const Camera& camera, std::uint32_t cameraVersion = 1);
  void writeLegend(std::uint32_t version);
  // A chart record of version 1 to 3 with `datasetCount` data set blocks of `datasetVersion`.
  void writeChart(std::uint32_t version, const QString& name, int datasetCount, std::uint32_t datasetVersion = 5);

private:
  void writeColorBar(const Text& text);
  // A block holding `size` bytes that a reader is expected to pass over.
  void writeOpaqueBlock(std::uint32_t version, std::uint32_t size);

  Kyb::IO::OutStream& m_out;
};

} // namespace Kyb::Fig2::Testing
