#pragma once

// Readers of the data that figures of the previous generation stored.

#include "fig_global.h"

#include "leg_legend.h"

#include <QString>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Kyb
{
class Image;
namespace IO
{
class InStream;
}
} // namespace Kyb

namespace Kyb::Fig2
{
class Axis;
class Chart;
class Element;
class Group;
class ImageBase;
class ImageData;
class Label;
class Legend;
class Line;
class Polygon;

class KYBFIGURE2_EXPORT Import
{
public:
  // The file type of figure files of the previous generation.
  static constexpr const char* FILE_TYPE = "FIGURE-GRAPHICS";

  // Element kinds of the previous generation.
  static constexpr int OLD_LINE = 0;
  static constexpr int OLD_POLYGON = 2;
  static constexpr int OLD_TEXT = 3;
  static constexpr int OLD_CHART = 5;
  static constexpr int OLD_LEGEND = 6;
  static constexpr int OLD_GROUP = 7;
  static constexpr int OLD_CIRCLE = 9;
  static constexpr int OLD_IMAGE = 10;
  static constexpr int OLD_RECTANGLE = 11;

  // Axis positions of old charts.
  static constexpr int OLD_NO_AXIS = 0;
  static constexpr int OLD_AXIS_TOP = 1;
  static constexpr int OLD_AXIS_LEFT = 1;
  static constexpr int OLD_AXIS_CENTER = 2;
  static constexpr int OLD_AXIS_BOTTOM = 3;
  static constexpr int OLD_AXIS_RIGHT = 3;

  // Flags of a line end: an arrow head, or a symbol whose kind is in the low bits.
  static constexpr int LINE_SYMBOL_MASK = 15;
  static constexpr int LINE_SYMBOL = 16;
  static constexpr int LINE_ARROW = 32;

  // True for a stream of the previous figure file type.
  static bool canImportFile(const Kyb::IO::InStream* stream);
  // True when the file type text occurs anywhere in the bytes, zero bytes included.
  static bool canImportFile(const std::vector<char>& bytes);

  // The picture of an old image variable and the image data that came with it;
  // either may be missing (an unknown image kind gives no picture).
  struct OldImage
  {
    std::unique_ptr<Kyb::Image> picture;
    std::unique_ptr<ImageData> imageData;
  };

  // An old image record: the image block, the picture and the optional image data.
  static OldImage importImageVariable(Kyb::IO::InStream& stream);
  // An old legend record: the legend parameters and, from block version 4, the legend data.
  static std::pair<Legend2::Legend, Legend2::Data> importLegendVariable(Kyb::IO::InStream& stream);
  // An old chart record with its data sets, which are dropped; gives the chart's name.
  static QString importChartVariable(Kyb::IO::InStream& stream);

  // One old element record with its children; the caller owns the element.
  // Labels read this way stay unconnected.
  static Element* importElement(Kyb::IO::InStream* stream);

  // A plain label text as rich text: line feeds become line breaks. Texts
  // that already carry markup are kept.
  static QString convertUnformattedLabelText(const QString& text);

private:
  Import() = delete;

  // What the element records of one import leave for the passes after them.
  struct ElementTables
  {
    std::map<int, Element*> elementsById;
    // label id -> (target element id, connector point)
    std::map<int, std::pair<int, QString>> connections;
    // The names by which charts, legends and images find each other.
    std::map<Element*, QString> elementTexts;
  };

  static std::unique_ptr<Element> importElement(Kyb::IO::InStream& stream, ElementTables& tables);
  static void importGroup(Kyb::IO::InStream& stream, Group& group, ElementTables& tables);
  static void importLine(Kyb::IO::InStream& stream, Line& line);
  static void importRectangle(Kyb::IO::InStream& stream, Element& rectangle);
  static void importPolygon(Kyb::IO::InStream& stream, Polygon& polygon);
  static void importCircle(Kyb::IO::InStream& stream, Element& circle);
  static void importChart(Kyb::IO::InStream& stream, Chart& chart, ElementTables& tables);
  static void importChartAxis(Kyb::IO::InStream& stream, Axis& axis, bool vertical);
  static void importLegend(Kyb::IO::InStream& stream, Legend& legend, ElementTables& tables);
  static void importImage(Kyb::IO::InStream& stream, ImageBase& image, ElementTables& tables);
  // Gives the connected element id (-1 for none) and the connector point.
  static std::pair<int, QString> importLabel(Kyb::IO::InStream& stream, Label& label);

  static std::unique_ptr<ImageData> importImageData(Kyb::IO::InStream& stream);
  static void skipChartDataset(Kyb::IO::InStream& stream);
};

} // namespace Kyb::Fig2
