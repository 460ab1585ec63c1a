#include "fig_import.h"

#include "fig_axis.h"
#include "fig_chart.h"
#include "fig_color_bar.h"
#include "fig_grid.h"
#include "fig_group.h"
#include "fig_image.h"
#include "fig_image_data.h"
#include "fig_image_data_visualisation.h"
#include "fig_import_hook.h"
#include "fig_label.h"
#include "fig_legend.h"
#include "fig_polygon.h"
#include "fig_rich_text.h"
#include "fig_stream_support.h"
#include "fig_style.h"

#include "KybCALCamera.h"
#include "MathStream.h"
#include "Polygon2d.h"
#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"
#include "io_istream.h"
#include "kyb_error.h"
#include "kyb_struct_vector.h"
#include "kyb_translator.h"
#include "math_transformation.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace Kyb::Fig2
{
namespace
{
[[noreturn]] void throwImportError(const char* text, std::uint32_t number)
{
  throw IO::StreamException(translate("Figure_Import_err", text).arg(number));
}

// Opens a block and refuses versions outside [first, last] with `text`.
std::uint32_t openVersionedBlock(IO::InStream& stream, std::uint32_t first, std::uint32_t last, const char* text)
{
  stream.openBlock();
  const std::uint32_t version = stream.getBlockVersion();
  if (version < first || version > last)
    throwImportError(text, version);
  return version;
}

// Blocks whose content the current figures no longer keep are checked and passed over.
void skipVersionedBlock(IO::InStream& stream, std::uint32_t first, std::uint32_t last, const char* text)
{
  openVersionedBlock(stream, first, last, text);
  stream.closeBlock();
}

std::unique_ptr<Kyb::Image> createImage(int kind)
{
  switch (kind)
  {
  case Kyb::Image::TYPE_IMAGE8:
    return std::make_unique<Image8>();
  case Kyb::Image::TYPE_IMAGE16:
    return std::make_unique<Image16>();
  case Kyb::Image::TYPE_IMAGE32:
    return std::make_unique<Image32>();
  case Kyb::Image::TYPE_IMAGE_COLOR:
    return std::make_unique<ImageColor>();
  default:
    return nullptr;
  }
}
// Old records draw every line with sharp caps.
LineStyle sharpLine(double width, LineStyle::Style style, const Color& color)
{
  LineStyle line(width, style, color);
  line.setCapStyle(LineStyle::SHARP);
  return line;
}

// Old line style codes are the current ones; unknown codes draw no line.
LineStyle::Style convertLineStyle(std::uint32_t oldStyle)
{
  return oldStyle <= LineStyle::DASH_DOTTED ? static_cast<LineStyle::Style>(oldStyle) : LineStyle::NONE;
}

Element* createElement(int kind)
{
  switch (kind)
  {
  case Import::OLD_LINE:
    return Element::create(Element::LINE);
  case Import::OLD_POLYGON:
    return Element::create(Element::POLYGON);
  case Import::OLD_GROUP:
    return Element::create(Element::GROUP);
  case Import::OLD_CIRCLE:
    return Element::create(Element::ELLIPSE);
  case Import::OLD_RECTANGLE:
    return Element::create(Element::RECTANGLE);
  case Import::OLD_TEXT:
    return Element::create(Element::LABEL);
  case Import::OLD_CHART:
    return Element::create(Element::CHART);
  case Import::OLD_LEGEND:
    return Element::create(Element::LEGEND);
  case Import::OLD_IMAGE:
    return Element::create(Element::IMAGE);
  default:
    throwImportError("invalid element type: %1", static_cast<std::uint32_t>(kind));
  }
}

// The symbols of one line end: an arrow head wins over a symbol.
void applyLineEnd(int flags, bool* arrow, Symbol* symbol)
{
  *arrow = (flags & Import::LINE_ARROW) != 0;
  const int kind = flags & Import::LINE_SYMBOL_MASK;
  // The mask leaves two codes that name no symbol: those ends stay plain.
  if (!*arrow && (flags & Import::LINE_SYMBOL) != 0 && kind <= int(Symbol::SPOT))
    symbol->setType(static_cast<Symbol::Type>(kind));
}
} // namespace

Element* Import::importElement(IO::InStream* stream)
{
  ElementTables tables;
  return importElement(*stream, tables).release();
}

std::unique_ptr<Element> Import::importElement(IO::InStream& stream, ElementTables& tables)
{
  const std::uint32_t version = openVersionedBlock(stream, 1, 3, "invalid element type header version: %1");
  int kind = 0;
  stream.readInt(&kind);
  std::unique_ptr<Element> element(createElement(kind));
  BaVec2d<double> origin;
  IO::readVec2d(stream, &origin);
  double lineWidth = 0.0;
  stream.readDouble(&lineWidth);
  Color lineColor;
  stream.readColor(&lineColor);
  unsigned int lineStyle = 0;
  stream.readUInt(&lineStyle);
  Color fillColor;
  stream.readColor(&fillColor);
  bool filled = false;
  stream.readBool(&filled);
  unsigned int ignored = 0;
  stream.readUInt(&ignored);
  int id = -1;
  stream.readInt(&id);
  if (version >= 2)
  {
    bool ignoredFlag = false;
    stream.readBool(&ignoredFlag);
  }
  stream.closeBlock();

  if (kind != OLD_GROUP)
  {
    element->setOrigin(origin);
    if (element->hasBorder())
      element->setBorder(sharpLine(lineWidth, convertLineStyle(lineStyle), lineColor));
    if (element->hasBackground())
      element->setBackground(filled ? FillStyle(fillColor) : FillStyle());
  }
  switch (kind)
  {
  case OLD_GROUP:
    importGroup(stream, static_cast<Group&>(*element), tables);
    break;
  case OLD_LINE:
    importLine(stream, static_cast<Line&>(*element));
    break;
  case OLD_POLYGON:
    importPolygon(stream, static_cast<Polygon&>(*element));
    break;
  case OLD_CIRCLE:
    importCircle(stream, *element);
    break;
  case OLD_CHART:
    importChart(stream, static_cast<Chart&>(*element), tables);
    break;
  case OLD_LEGEND:
    importLegend(stream, static_cast<Legend&>(*element), tables);
    break;
  case OLD_IMAGE:
    importImage(stream, static_cast<ImageBase&>(*element), tables);
    break;
  case OLD_TEXT:
  {
    auto connection = importLabel(stream, static_cast<Label&>(*element));
    if (connection.first != -1)
      tables.connections[id] = std::move(connection);
    break;
  }
  default:
    importRectangle(stream, *element);
    break;
  }
  tables.elementsById[id] = element.get();
  return element;
}

void Import::importGroup(IO::InStream& stream, Group& group, ElementTables& tables)
{
  openVersionedBlock(stream, 1, 1, "invalid group block header version: %1");
  unsigned int childCount = 0;
  stream.readUInt(&childCount);
  stream.closeBlock();
  // Every child is a record of its own: a damaged count runs into the end of the stream.
  for (unsigned int i = 0; i < childCount; ++i)
    group.addChild(importElement(stream, tables).release());
}

void Import::importLine(IO::InStream& stream, Line& line)
{
  openVersionedBlock(stream, 1, 1, "invalid line header version: %1");
  BaVec2d<double> secondPoint;
  IO::readVec2d(stream, &secondPoint);
  int startFlags = 0;
  int endFlags = 0;
  stream.readInt(&startFlags);
  stream.readInt(&endFlags);
  stream.closeBlock();

  const double symbolSize = 4.0 * line.getBorder().getWidth();
  std::pair<Symbol, Symbol> symbols{Symbol(Symbol::NONE, symbolSize, false), Symbol(Symbol::NONE, symbolSize, false)};
  std::pair<bool, bool> arrows;
  applyLineEnd(startFlags, &arrows.first, &symbols.first);
  applyLineEnd(endFlags, &arrows.second, &symbols.second);
  line.setPoint2(secondPoint);
  line.setArrowInfo(arrows);
  line.setSymbolInfo(symbols);
}

void Import::importRectangle(IO::InStream& stream, Element& rectangle)
{
  openVersionedBlock(stream, 1, 1, "invalid rectangle header version: %1");
  double ignored = 0.0;
  stream.readDouble(&ignored);
  stream.readDouble(&ignored);
  BaVec2d<double> size;
  stream.readDouble(&size.x);
  stream.readDouble(&size.y);
  stream.closeBlock();
  rectangle.setSize(size);
}

void Import::importPolygon(IO::InStream& stream, Polygon& polygon)
{
  openVersionedBlock(stream, 1, 1, "invalid polygon header version: %1");
  int count = 0;
  stream.readInt(&count);
  // Points are read one by one from the block: a count beyond its bytes fails there.
  Kyb::Polygon2d points(true);
  const BaVec2d<double> origin = polygon.getOrigin();
  for (int i = 0; i < count; ++i)
  {
    BaVec2d<double> point;
    IO::readVec2d(stream, &point);
    points.addPoint(point - origin);
  }
  stream.closeBlock();
  polygon.setPolygon(points);
}

void Import::importCircle(IO::InStream& stream, Element& circle)
{
  openVersionedBlock(stream, 1, 1, "invalid circle header version: %1");
  double radius = 0.0;
  stream.readDouble(&radius);
  stream.closeBlock();
  circle.setSize({2.0 * radius, 2.0 * radius});
}

namespace
{
// The colour bar group of an old text record; the defaults stand for records without one.
struct OldColorBar
{
  double minimum = 0.0;
  double maximum = 0.0;
  bool visible = false;
  Color backgroundColor;
  bool backgroundFilled = false;
  Color barColor;
  bool borderVisible = false;
  Color borderColor{0, 0, 0};
  double borderWidth = 0.1;
  double width = 0.1;
  double minimumLength = 1.0;
  bool fixedLength = false;
  bool leading = false;
  bool horizontal = false;

  void read(IO::InStream& stream)
  {
    double ignoredNumber = 0.0;
    Color ignoredColor;
    stream.readDouble(&minimum);
    stream.readDouble(&maximum);
    stream.readDouble(&ignoredNumber);
    stream.readBool(&visible);
    stream.readColor(&backgroundColor);
    stream.readBool(&backgroundFilled);
    stream.readColor(&barColor);
    stream.readColor(&ignoredColor);
    stream.readDouble(&ignoredNumber);
    stream.readBool(&borderVisible);
    stream.readColor(&borderColor);
    stream.readDouble(&borderWidth);
    stream.readDouble(&width);
    stream.readDouble(&minimumLength);
    stream.readBool(&fixedLength);
    stream.readBool(&leading);
    stream.readBool(&horizontal);
    stream.readDouble(&ignoredNumber);
  }

  ColorBar toColorBar() const
  {
    ColorBar bar;
    bar.setRange({minimum, maximum});
    bar.setWidth(width);
    bar.setMinimumLength(minimumLength);
    bar.setColor(barColor);
    bar.setUseVariableLength(!fixedLength);
    if (horizontal)
      bar.setSide(leading ? ColorBar::TOP : ColorBar::BOTTOM);
    else
      bar.setSide(leading ? ColorBar::LEFT : ColorBar::RIGHT);
    bar.setBackground(backgroundFilled ? FillStyle(backgroundColor) : FillStyle::null);
    bar.setBorder(borderVisible ? sharpLine(borderWidth, LineStyle::FULL, borderColor) : LineStyle::null);
    return bar;
  }
};

Alignment_t convertAlignment(int oldAlignment)
{
  return oldAlignment >= 0 && oldAlignment <= 2 ? static_cast<Alignment_t>(oldAlignment) : ALIGN_CENTER;
}

// The old font flags carry the values of the current font styles.
Font convertFont(const QString& family, double size, int oldFlags)
{
  return Font(family, size, static_cast<std::uint32_t>(oldFlags) & 127u);
}

// Half the extent toward the side an alignment keeps fixed.
double alignmentShift(Alignment_t alignment, double extent)
{
  if (alignment == ALIGN_BEGIN)
    return extent / 2.0;
  if (alignment == ALIGN_END)
    return -extent / 2.0;
  return 0.0;
}
} // namespace

void Import::importChart(IO::InStream& stream, Chart& chart, ElementTables& tables)
{
  const std::uint32_t version = openVersionedBlock(stream, 1, 5, "invalid chart header version: %1");
  int ignoredInt = 0;
  bool ignoredFlag = false;
  if (version == 1)
    stream.readInt(&ignoredInt);
  BaVec2d<double> size;
  stream.readDouble(&size.x);
  stream.readDouble(&size.y);
  stream.readBool(&ignoredFlag);
  bool gridVisible = false;
  Color gridColor;
  double gridWidth = 1.0;
  stream.readBool(&gridVisible);
  stream.readColor(&gridColor);
  stream.readDouble(&gridWidth);
  double fontSize = 12.0;
  Color fontColor;
  int fontFlags = 0;
  QString family;
  stream.readDouble(&fontSize);
  stream.readColor(&fontColor);
  stream.readInt(&fontFlags);
  stream.readString(&family);
  QString token;
  QString alternativeName;
  if (version >= 2)
    stream.readString(&token);
  if (version == 2 || version == 3)
    stream.readString(&alternativeName);
  if (version >= 3)
    stream.readBool(&ignoredFlag);
  stream.closeBlock();

  Grid grid;
  grid.setLineStyle(gridVisible ? sharpLine(gridWidth, LineStyle::DOTTED, gridColor) : LineStyle::null);
  chart.setSize(size);
  chart.setOrigin(chart.getOrigin() + size / 2.0);
  chart.setToken(token);
  chart.setGrid(grid);
  chart.setFont(convertFont(family, fontSize, fontFlags));
  chart.setFontColor(fontColor);
  chart.setBorder(LineStyle::null);
  Axis axisX(Axis::HORIZONTAL_BOTTOM);
  importChartAxis(stream, axisX, false);
  axisX.setVisible(true);
  chart.setAxisX(axisX);
  Axis axisY(Axis::VERTICAL_RIGHT);
  importChartAxis(stream, axisY, true);
  axisY.setVisible(true);
  chart.setAxisY(axisY);
  const QString& name = token.isEmpty() ? alternativeName : token;
  if (!name.isEmpty())
    tables.elementTexts[&chart] = name;
}

void Import::importChartAxis(IO::InStream& stream, Axis& axis, bool vertical)
{
  openVersionedBlock(stream, 1, 1, "invalid chart axis header version: %1");
  int position = 0;
  int digits = 0;
  BaVec2d<double> range;
  double ignored = 0.0;
  bool autoMinimum = false;
  bool autoMaximum = false;
  stream.readInt(&position);
  stream.readInt(&digits);
  stream.readDouble(&range.x);
  stream.readDouble(&range.y);
  stream.readDouble(&ignored);
  stream.readBool(&autoMinimum);
  stream.readBool(&autoMaximum);
  stream.closeBlock();

  if (position == OLD_AXIS_CENTER)
    throwImportError("unsupported axis type: %1", static_cast<std::uint32_t>(position));
  if (position == OLD_AXIS_TOP)
    axis.setType(vertical ? Axis::VERTICAL_LEFT : Axis::HORIZONTAL_TOP);
  else
    axis.setType(vertical ? Axis::VERTICAL_RIGHT : Axis::HORIZONTAL_BOTTOM);
  axis.setRange(range);
  axis.setDigits(digits);
  axis.setRangeModeMin(autoMinimum ? Axis::RANGE_AUTO : Axis::RANGE_MANUAL);
  axis.setRangeModeMax(autoMaximum ? Axis::RANGE_AUTO : Axis::RANGE_MANUAL);
}

void Import::importLegend(IO::InStream& stream, Legend& legend, ElementTables& tables)
{
  openVersionedBlock(stream, 1, 2, "invalid legend header version: %1");
  QString name;
  BaVec2d<double> size;
  stream.readString(&name);
  IO::readVec2d(stream, &size);
  stream.closeBlock();

  const std::uint32_t version = openVersionedBlock(stream, 1, 3, "invalid legend display parameter version: %1");
  bool borderVisible = false;
  Color borderColor;
  double borderWidth = 0.0;
  bool filled = false;
  Color fillColor;
  bool tickBoxVisible = false;
  double tickWidth = 0.0;
  Color tickColor;
  QString ignoredText;
  double ignoredNumber = 0.0;
  int ignoredInt = 0;
  Color ignoredColor;
  QString family;
  double fontSize = 0.0;
  int fontFlags = 0;
  double barWidth = 0.5;
  stream.readBool(&borderVisible);
  stream.readColor(&borderColor);
  stream.readDouble(&borderWidth);
  stream.readBool(&filled);
  stream.readColor(&fillColor);
  stream.readBool(&tickBoxVisible);
  stream.readDouble(&tickWidth);
  stream.readColor(&tickColor);
  stream.readString(&ignoredText);
  stream.readDouble(&ignoredNumber);
  stream.readInt(&ignoredInt);
  stream.readColor(&ignoredColor);
  stream.readString(&family);
  stream.readDouble(&fontSize);
  stream.readInt(&fontFlags);
  stream.readColor(&ignoredColor);
  if (version >= 2)
    stream.readDouble(&barWidth);
  stream.closeBlock();

  legend.setOrigin(legend.getOrigin() + size / 2.0);
  legend.setSize(size);
  const auto fullWhen = [](bool visible) { return visible ? LineStyle::FULL : LineStyle::NONE; };
  legend.setBorder(sharpLine(borderWidth, fullWhen(borderVisible), borderColor));
  legend.setBackground(filled ? FillStyle(fillColor) : FillStyle::null);
  legend.setTickBoxStyle(sharpLine(tickWidth, fullWhen(tickBoxVisible), tickColor));
  legend.setTickStyle(sharpLine(tickWidth, LineStyle::FULL, tickColor));
  legend.setBarWidth(barWidth);
  legend.setFont(convertFont(family, fontSize, fontFlags));
  legend.setLegendDataMode(0);
  if (!name.isEmpty())
    tables.elementTexts[&legend] = name;
}

namespace
{
// The vector components an old image showed, as a visualisation mode.
ImageDataVisualisation::Mode_t componentMode(bool x, bool y, bool z)
{
  if (x && !y && !z)
    return ImageDataVisualisation::MODE_X;
  if (!x && y && !z)
    return ImageDataVisualisation::MODE_Y;
  if (!x && !y && z)
    return ImageDataVisualisation::MODE_Z;
  if (x && y && !z)
    return ImageDataVisualisation::MODE_XY;
  if (!x && y && z)
    return ImageDataVisualisation::MODE_YZ;
  if (x && !y && z)
    return ImageDataVisualisation::MODE_XZ;
  return ImageDataVisualisation::MODE_XYZ;
}
} // namespace

void Import::importImage(IO::InStream& stream, ImageBase& image, ElementTables& tables)
{
  const std::uint32_t version = openVersionedBlock(stream, 1, 8, "invalid image header version: %1");
  double scaling = 1.0;
  double angle = 0.0;
  BaVec2d<double> innerOrigin;
  BaVec2d<double> size;
  QString token;
  stream.readDouble(&scaling);
  stream.readDouble(&angle);
  IO::readVec2d(stream, &innerOrigin);
  IO::readVec2d(stream, &size);
  stream.readString(&token);
  int alignX = 0;
  int alignY = 0;
  int conversionKind = 0;
  int conversionMinimum = 0;
  int conversionMaximum = 255;
  bool ignoredFlag = false;
  int ignoredInt = 0;
  double ignoredNumber = 0.0;
  if (version >= 2)
  {
    stream.readInt(&alignX);
    stream.readInt(&alignY);
    stream.readBool(&ignoredFlag);
    stream.readInt(&conversionKind);
    stream.readInt(&conversionMinimum);
    stream.readInt(&conversionMaximum);
  }
  bool autoScale = true;
  if (version >= 3)
    stream.readBool(&autoScale);
  double vectorScaling = 0.0;
  bool showX = true;
  bool showY = true;
  bool showZ = true;
  double vectorLineWidth = 1.0;
  double lineWidth = 1.0;
  Color lineColor(0, 0, 0);
  if (version >= 4)
  {
    if (version <= 6)
    {
      int count = 0;
      stream.readInt(&count);
      // Read one by one: a count beyond the block fails at its end.
      for (int i = 0; i < count; ++i)
        stream.readInt(&ignoredInt);
    }
    stream.readDouble(&vectorScaling);
    stream.readBool(&showX);
    stream.readBool(&showY);
    stream.readBool(&showZ);
    stream.readBool(&ignoredFlag);
    stream.readDouble(&vectorLineWidth);
    if (version <= 6)
      stream.readDouble(&ignoredNumber);
    stream.readDouble(&lineWidth);
    stream.readColor(&lineColor);
  }
  if (version >= 5)
  {
    BaVec3d<double> ignoredVector;
    Color ignoredColor;
    stream.readBool(&ignoredFlag);
    IO::readVec3d(stream, &ignoredVector);
    for (int i = 0; i < 3; ++i)
      stream.readColor(&ignoredColor);
    stream.readDouble(&ignoredNumber);
    stream.readDouble(&ignoredNumber);
    stream.readBool(&ignoredFlag);
    stream.readBool(&ignoredFlag);
  }
  QString legendName;
  if (version >= 6)
    stream.readString(&legendName);
  if (version >= 7)
    stream.readDouble(&ignoredNumber);
  stream.closeBlock();
  if (conversionKind < int(ImageConversion::NORMAL) || conversionKind > int(ImageConversion::PSEUDO))
    StreamSupport::throwInvalidValue();

  BaVec2d<double> origin = image.getOrigin();
  origin.x += alignmentShift(convertAlignment(alignX), size.x);
  origin.y += alignmentShift(convertAlignment(alignY), size.y);
  image.setOrigin(origin);
  image.setToken(token);
  image.setSize(size);
  image.setBorder(LineStyle::null);
  image.setBackground(FillStyle::null);
  image.setAngle(angle);
  image.setAutoScale(autoScale);
  image.setInnerOrigin(innerOrigin * scaling);
  image.setAlignmentX(ALIGN_BEGIN);
  image.setAlignmentY(ALIGN_BEGIN);
  image.setScaling(scaling);
  image.setImageConversion(
      ImageConversion(static_cast<ImageConversion::Type>(conversionKind), conversionMinimum, conversionMaximum));
  ImageDataVisualisation visualisation(false);
  visualisation.setMode(componentMode(showX, showY, showZ));
  visualisation.setLineStyle(sharpLine(std::max(lineWidth, 0.0), LineStyle::FULL, lineColor));
  visualisation.setVectorScaling(vectorScaling < 0.0 ? 1.0 : vectorScaling);
  visualisation.setVectorLineWidth(std::max(vectorLineWidth, 0.0));
  image.setVisualisation(QString(), visualisation);
  if (!legendName.isEmpty())
    tables.elementTexts[&image] = legendName;
}

std::pair<int, QString> Import::importLabel(IO::InStream& stream, Label& label)
{
  const std::uint32_t version = openVersionedBlock(stream, 1, 6, "invalid text header version: %1");
  QString text;
  QString family;
  double angle = 0.0;
  double fontSize = 10.0;
  Color fontColor;
  int fontFlags = 0;
  bool frameVisible = false;
  int alignX = 1;
  int alignY = 1;
  stream.readString(&text);
  stream.readString(&family);
  stream.readDouble(&angle);
  stream.readDouble(&fontSize);
  stream.readColor(&fontColor);
  stream.readInt(&fontFlags);
  stream.readBool(&frameVisible);
  stream.readInt(&alignX);
  stream.readInt(&alignY);

  int connectedId = -1;
  QString connectorPoint;
  double connectorWidth = 0.0;
  Color connectorColor(0, 0, 0);
  OldColorBar bar;
  BaVec2d<double> ignoredPoint;
  int ignoredInt = 0;
  if (version >= 2 && version <= 4)
  {
    stream.readInt(&connectedId);
    IO::readVec2d(stream, &ignoredPoint);
    stream.readInt(&ignoredInt);
    stream.readDouble(&connectorWidth);
    stream.readColor(&connectorColor);
    stream.readInt(&ignoredInt);
    if (version >= 3)
      bar.read(stream);
  }
  else if (version >= 5)
  {
    stream.readDouble(&connectorWidth);
    stream.readColor(&connectorColor);
    bar.read(stream);
    stream.readInt(&ignoredInt);
    stream.readInt(&connectedId);
    IO::readVec2d(stream, &ignoredPoint);
    stream.readInt(&ignoredInt);
    stream.readInt(&ignoredInt);
    stream.readString(&connectorPoint);
  }
  stream.closeBlock();

  const Alignment_t alignmentX = convertAlignment(alignX);
  const Alignment_t alignmentY = convertAlignment(alignY);
  label.setText(ImportHook::callConvertLabelText(&label, RTFTools::convertText(text, fontColor)));
  label.setFont(convertFont(family, fontSize, fontFlags));
  label.setAutoSize(true);
  label.setColorBarVisible(bar.visible);
  label.setColorBar(bar.toColorBar());
  label.setTextAlignmentX(alignmentX);
  label.setTextAlignmentY(alignmentY);
  label.setPivotAlignmentX(alignmentX);
  label.setPivotAlignmentY(alignmentY);
  label.setAngle(angle);
  label.setConnectorStyle(sharpLine(connectorWidth, LineStyle::FULL, connectorColor));

  const BaVec2d<double> size = label.getSize();
  const double margin = label.getMargin();
  BaVec2d<double> origin = label.getOrigin();
  origin.x += alignmentShift(alignmentX, size.x) + margin / 2.0;
  origin.y += alignmentShift(alignmentY, size.y) + margin / 2.0;
  label.setOrigin(origin);
  if (!frameVisible)
    label.setBorder(LineStyle::null);
  return {connectedId, connectorPoint};
}

bool Import::canImportFile(const IO::InStream* stream)
{
  return stream->isOfType(QString::fromLatin1(FILE_TYPE));
}

bool Import::canImportFile(const std::vector<char>& bytes)
{
  return std::string_view(bytes.data(), bytes.size()).find(FILE_TYPE) != std::string_view::npos;
}

Import::OldImage Import::importImageVariable(IO::InStream& stream)
{
  const std::uint32_t version = openVersionedBlock(stream, 1, 3, "unknown image version: %1");
  int kind = 0;
  stream.readInt(&kind);
  int dataPresent = 0;
  if (version >= 2)
    stream.readInt(&dataPresent);
  StructVector<unsigned char> compressed;
  if (version == 3)
  {
    unsigned int byteCount = 0;
    stream.readUInt(&byteCount);
    if (byteCount > stream.getBytesLeft())
      throw IO::StreamException(translate("Figure_Import_err", "uncompressing image failed"));
    compressed.resize(byteCount);
    stream.readData(compressed.data(), byteCount);
  }
  stream.closeBlock();

  OldImage result;
  result.picture = createImage(kind);
  if (version == 3)
  {
    if (result.picture && !result.picture->uncompressImage(compressed))
      throw IO::StreamException(translate("Figure_Import_err", "uncompressing image failed"));
  }
  else
  {
    // The picture follows in the image's own stream form; without a known
    // kind there is nothing that could read it.
    if (!result.picture)
      throwImportError("unknown image kind: %1", static_cast<std::uint32_t>(kind));
    ErrorLog log;
    if (!result.picture->loadStream(stream.getStream(), &log, 0, 0))
      throw IO::StreamException(log.getLog());
  }
  if (dataPresent != 0)
    result.imageData = importImageData(stream);
  return result;
}

std::unique_ptr<ImageData> Import::importImageData(IO::InStream& stream)
{
  skipVersionedBlock(stream, 1, 2, "unhandled image data version: %1");

  openVersionedBlock(stream, 1, 1, "unhandled camera version: %1");
  Cal::Camera camera(nullptr);
  Cal::InternalOrientation orientation;
  orientation.load(&stream);
  camera.setOrientation(orientation);
  double r0 = 0.0;
  stream.readDouble(&r0);
  camera.setR0(r0);
  int offsetX = 0;
  int offsetY = 0;
  stream.readInt(&offsetX);
  stream.readInt(&offsetY);
  camera.setHPOffset(offsetX, offsetY);
  unsigned int width = 0;
  unsigned int height = 0;
  stream.readUInt(&width);
  stream.readUInt(&height);
  camera.setImageSize(width, height);
  BaVec3d<double> translation;
  BaVec3d<double> angles;
  IO::readVec3d(stream, &translation);
  IO::readVec3d(stream, &angles);
  stream.closeBlock();

  skipVersionedBlock(stream, 1, 2, "unhandled image point version: %1");
  skipVersionedBlock(stream, 1, 2, "unhandled image object version: %1");
  skipVersionedBlock(stream, 1, 2, "unhandled image mask version: %1");
  return std::make_unique<ImageData>(camera, Kyb::Transformation(translation, angles, 1.0));
}

std::pair<Legend2::Legend, Legend2::Data> Import::importLegendVariable(IO::InStream& stream)
{
  const std::uint32_t version = openVersionedBlock(stream, 3, 4, "unhandled legend data version: %1");
  stream.closeBlock();
  std::pair<Legend2::Legend, Legend2::Data> legend;
  legend.first.load(&stream);
  if (version == 4)
    legend.second.load(&stream);
  return legend;
}

QString Import::importChartVariable(IO::InStream& stream)
{
  const std::uint32_t version = openVersionedBlock(stream, 1, 3, "unhandled chart version: %1");
  int datasetCount = 0;
  stream.readInt(&datasetCount);
  QString name;
  if (version >= 2)
    stream.readString(&name);
  stream.closeBlock();
  // Each data set is a block of its own: a damaged count runs into the end
  // of the stream instead of into memory.
  for (int i = 0; i < datasetCount; ++i)
    skipChartDataset(stream);
  return name;
}

void Import::skipChartDataset(IO::InStream& stream)
{
  skipVersionedBlock(stream, 1, 5, "unhandled chart dataset version: %1");
}

QString Import::convertUnformattedLabelText(const QString& text)
{
  for (const char* markup : {"<html>", "<br>", "<p>", "<table>", "<ul>", "<ol>"})
    if (text.contains(QLatin1String(markup)))
      return text;
  QString result = text;
  return result.replace(QLatin1Char('\n'), QLatin1String("<br>\n"));
}

} // namespace Kyb::Fig2
