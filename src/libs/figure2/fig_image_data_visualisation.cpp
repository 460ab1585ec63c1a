#include "fig_image_data_visualisation.h"

#include "fig_block_tools.h"
#include "fig_image_data_element.h"
#include "fig_point_mask.h"
#include "fig_stream_support.h"
#include "fig_tools.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"

#include <array>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 8;
constexpr std::uint32_t BLOCK_SIZE = 45;
constexpr int TEXT_VERSION = 1;

const std::array<const char*, 7> MODE_PARAMETER_NAMES = {"x", "y", "z", "xy", "yz", "xz", "xyz"};
const std::array<const char*, 7> MODE_DISPLAY_NAMES = {"x", "y", "z", "x and y", "y and z", "x and z", "x, y and z"};
const std::array<const char*, 4> ARROW_MODE_NAMES = {"none", "first", "second", "both"};

const LineStyle DEFAULT_LINE_STYLE(0.1, LineStyle::FULL, Color(180, 56, 56));
const Color DEFAULT_POINT_ID_COLOR(56, 180, 56);

QString prefixed(const QString& prefix, const QString& key)
{
  return prefix.isEmpty() ? key : prefix + "_" + key;
}
} // namespace

const ImageDataVisualisation ImageDataVisualisation::NONE(true);

const QString ImageDataVisualisation::PARAM_IS_NULL = "is_null";
const QString ImageDataVisualisation::PARAM_MODE = "mode";
const QString ImageDataVisualisation::PARAM_LINE_STYLE = "line_style";
const QString ImageDataVisualisation::PARAM_POINT_MARKER_SIZE = "point_marker_size";
const QString ImageDataVisualisation::PARAM_VECTOR_SCALING = "vector_scaling";
const QString ImageDataVisualisation::PARAM_VECTOR_LINE_WIDTH = "vector_line_width";
const QString ImageDataVisualisation::PARAM_DRAW_ARROWS = "draw_arrows";
const QString ImageDataVisualisation::PARAM_DRAW_COMBINED_VECTORS = "draw_combined_vectors";
const QString ImageDataVisualisation::PARAM_DRAW_HIDDEN_POINTS = "draw_hidden_points";
const QString ImageDataVisualisation::PARAM_DRAW_POINT_IDS = "draw_point_ids";
const QString ImageDataVisualisation::PARAM_USE_FIXED_POINT_ID_COLOR = "use_fixed_point_id_color";
const QString ImageDataVisualisation::PARAM_POINT_ID_FONT = "point_id_font";
const QString ImageDataVisualisation::PARAM_POINT_ID_COLOR = "point_id_color";
const QString ImageDataVisualisation::PARAM_POINT_MASK = "point_mask";

ImageDataVisualisation::ImageDataVisualisation(bool isNull)
    : m_null(isNull),
      m_lineStyle(DEFAULT_LINE_STYLE),
      m_pointMarkerSize(ImageDataPointMarker::DEFAULT_POINT_MARKER_SIZE),
      m_pointIdFont(Font::DEFAULT_FONT_SANS, 12.0),
      m_pointIdColor(DEFAULT_POINT_ID_COLOR),
      m_pointMask(PointMask::NO_MASK)
{}

void ImageDataVisualisation::setVectorScaling(double scaling)
{
  if (scaling < 0.0)
    ProgError("Kyb::Fig2::ImageDataVisualisation::setVectorScaling", "fig_image_data", __LINE__,
              "Invalid scaling value (<0)");
  m_vectorScaling = scaling;
}

void ImageDataVisualisation::setVectorLineWidth(double width)
{
  if (width < 0.0)
    ProgError("Kyb::Fig2::ImageDataVisualisation::setVectorLineWidth", "fig_image_data", __LINE__,
              "Invalid line width value (<0)");
  m_vectorLineWidth = width;
}

bool ImageDataVisualisation::operator==(const ImageDataVisualisation& other) const
{
  if (m_null && other.m_null)
    return true;
  return m_null == other.m_null && m_mode == other.m_mode && m_lineStyle == other.m_lineStyle &&
         m_pointMarkerSize == other.m_pointMarkerSize && m_vectorScaling == other.m_vectorScaling &&
         m_arrows == other.m_arrows && m_drawCombinedVectors == other.m_drawCombinedVectors &&
         m_drawPointIds == other.m_drawPointIds && m_useFixedPointIdColor == other.m_useFixedPointIdColor &&
         m_pointIdFont == other.m_pointIdFont && m_pointIdColor == other.m_pointIdColor &&
         m_pointMask == other.m_pointMask;
}

QString ImageDataVisualisation::getModeName(std::uint32_t mode)
{
  return mode < MODE_DISPLAY_NAMES.size() ? translate("Figure_ImageDataVisualisation", MODE_DISPLAY_NAMES[mode])
                                          : QString();
}

QString ImageDataVisualisation::getParameterModeName(std::uint32_t mode)
{
  return mode < MODE_PARAMETER_NAMES.size() ? QString(MODE_PARAMETER_NAMES[mode]) : QString();
}

QString ImageDataVisualisation::getArrowModeName(std::uint32_t arrows)
{
  return arrows < ARROW_MODE_NAMES.size() ? QString(ARROW_MODE_NAMES[arrows]) : QString();
}

ImageDataVisualisation::ArrowMode_t ImageDataVisualisation::getArrowModeByName(const QString& name)
{
  for (std::uint32_t arrows = 0; arrows < ARROW_MODE_NAMES.size(); ++arrows)
    if (name == ARROW_MODE_NAMES[arrows])
      return static_cast<ArrowMode_t>(arrows);
  throw ParamError(translate("Figure_ImageData_err", "unknown arrow mode"), -1);
}

std::vector<ImageDataVisualisation::Mode_t> ImageDataVisualisation::getAllModes()
{
  return {MODE_XYZ, MODE_X, MODE_Y, MODE_Z, MODE_XY, MODE_XZ, MODE_YZ};
}

QString ImageDataVisualisation::getParameterString(const QString& prefix) const
{
  const auto key = [&](const QString& name) { return prefixed(prefix, name); };
  return Parse::createBool(key(PARAM_IS_NULL), m_null) +
         Parse::createString(key(PARAM_MODE), getParameterModeName(m_mode)) +
         m_lineStyle.getParameterString(key(PARAM_LINE_STYLE)) +
         Parse::createDouble(key(PARAM_POINT_MARKER_SIZE), m_pointMarkerSize) +
         Parse::createDouble(key(PARAM_VECTOR_SCALING), m_vectorScaling) +
         Parse::createDouble(key(PARAM_VECTOR_LINE_WIDTH), m_vectorLineWidth) +
         Parse::createString(key(PARAM_DRAW_ARROWS), getArrowModeName(m_arrows)) +
         Parse::createBool(key(PARAM_DRAW_COMBINED_VECTORS), m_drawCombinedVectors) +
         Parse::createBool(key(PARAM_DRAW_HIDDEN_POINTS), m_drawHiddenPoints) +
         Parse::createBool(key(PARAM_DRAW_POINT_IDS), m_drawPointIds) +
         Parse::createBool(key(PARAM_USE_FIXED_POINT_ID_COLOR), m_useFixedPointIdColor) +
         Parse::createColor(key(PARAM_POINT_ID_COLOR), m_pointIdColor) +
         Parse::createInt(key(PARAM_POINT_MASK), m_pointMask) +
         Parse::createString(key(PARAM_POINT_ID_FONT), m_pointIdFont.getParameterString());
}

void ImageDataVisualisation::createFromParameterString(QString text, const QString& prefix)
{
  const auto key = [&](const QString& name) { return prefixed(prefix, name); };
  const auto has = [&](const QString& name) { return Parse::parameterExists(text, key(name)); };
  constexpr double MAX_SIZE = std::numeric_limits<double>::max();
  if (has(PARAM_IS_NULL))
    m_null = Parse::getBool(text, key(PARAM_IS_NULL));
  if (has(PARAM_MODE))
  {
    const QString name = Parse::getString(text, key(PARAM_MODE));
    std::uint32_t mode = 0;
    while (mode < MODE_PARAMETER_NAMES.size() && name != MODE_PARAMETER_NAMES[mode])
      ++mode;
    if (mode == MODE_PARAMETER_NAMES.size())
      throw ParamError(translate("Figure_ImageData_err", "unknown image data mode: %1").arg(name), -1);
    m_mode = static_cast<Mode_t>(mode);
  }
  if (has(PARAM_POINT_MARKER_SIZE))
    m_pointMarkerSize = Parse::getDouble(text, key(PARAM_POINT_MARKER_SIZE), 0.0, MAX_SIZE);
  if (has(PARAM_VECTOR_SCALING))
    m_vectorScaling = Parse::getDouble(text, key(PARAM_VECTOR_SCALING), 0.0, MAX_SIZE);
  if (has(PARAM_VECTOR_LINE_WIDTH))
    m_vectorLineWidth = Parse::getDouble(text, key(PARAM_VECTOR_LINE_WIDTH), 0.0, MAX_SIZE);
  if (has(PARAM_DRAW_ARROWS))
    m_arrows = getArrowModeByName(Parse::getString(text, key(PARAM_DRAW_ARROWS)));
  if (has(PARAM_DRAW_COMBINED_VECTORS))
    m_drawCombinedVectors = Parse::getBool(text, key(PARAM_DRAW_COMBINED_VECTORS));
  if (has(PARAM_DRAW_HIDDEN_POINTS))
    m_drawHiddenPoints = Parse::getBool(text, key(PARAM_DRAW_HIDDEN_POINTS));
  if (has(PARAM_DRAW_POINT_IDS))
    m_drawPointIds = Parse::getBool(text, key(PARAM_DRAW_POINT_IDS));
  if (has(PARAM_USE_FIXED_POINT_ID_COLOR))
    m_useFixedPointIdColor = Parse::getBool(text, key(PARAM_USE_FIXED_POINT_ID_COLOR));
  if (has(PARAM_POINT_ID_COLOR))
    m_pointIdColor = Parse::getColor(text, key(PARAM_POINT_ID_COLOR));
  if (has(PARAM_POINT_MASK))
    m_pointMask =
        Parse::getInt(text, key(PARAM_POINT_MASK), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  m_lineStyle.createFromParameterString(text, key(PARAM_LINE_STYLE));
  if (has(PARAM_POINT_ID_FONT))
    m_pointIdFont.createFromParameterString(Parse::getString(text, key(PARAM_POINT_ID_FONT)));
}

bool ImageDataVisualisation::parameterExists(const QString& text, const QString& prefix)
{
  for (const QString* name :
       {&PARAM_IS_NULL, &PARAM_MODE, &PARAM_POINT_MARKER_SIZE, &PARAM_VECTOR_SCALING, &PARAM_VECTOR_LINE_WIDTH,
        &PARAM_DRAW_ARROWS, &PARAM_DRAW_COMBINED_VECTORS, &PARAM_DRAW_HIDDEN_POINTS, &PARAM_DRAW_POINT_IDS,
        &PARAM_USE_FIXED_POINT_ID_COLOR, &PARAM_POINT_ID_FONT, &PARAM_POINT_ID_COLOR, &PARAM_POINT_MASK})
    if (Parse::parameterExists(text, prefixed(prefix, *name)))
      return true;
  return LineStyle::parameterExists(text, prefixed(prefix, PARAM_LINE_STYLE));
}

void ImageDataVisualisation::save(IO::OutStream* stream) const
{
  stream->beginBlock(BLOCK_SIZE, BLOCK_VERSION);
  stream->writeBool(m_null);
  stream->writeUInt(m_mode);
  stream->writeDouble(m_pointMarkerSize);
  stream->writeDouble(m_vectorScaling);
  stream->writeDouble(m_vectorLineWidth);
  stream->writeUInt(m_arrows);
  stream->writeBool(m_drawCombinedVectors);
  stream->writeBool(m_drawHiddenPoints);
  stream->writeBool(m_drawPointIds);
  stream->writeBool(m_useFixedPointIdColor);
  stream->writeColor(m_pointIdColor);
  stream->writeInt(m_pointMask);
  stream->endBlock();
  m_lineStyle.save(*stream);
  Tools::save(*stream, m_pointIdFont);
}

void ImageDataVisualisation::load(IO::InStream* stream)
{
  try
  {
    loadBlock(stream);
  }
  catch (const Exception& e)
  {
    throw IO::StreamException(
        translate("Figure_ImageData_err", "cannot load figure data interface: %1").arg(e.getText()));
  }
}

void ImageDataVisualisation::loadBlock(IO::InStream* stream)
{
  const std::uint32_t version = openBlockUpTo(*stream, BLOCK_VERSION);
  bool isNull = false;
  if (version >= 8)
    stream->readBool(&isNull);
  unsigned int mode = 0;
  stream->readUInt(&mode);
  double markerSize = ImageDataPointMarker::DEFAULT_POINT_MARKER_SIZE;
  if (version >= 6)
    stream->readDouble(&markerSize);
  double scaling = 1.0;
  double lineWidth = 1.0;
  stream->readDouble(&scaling);
  stream->readDouble(&lineWidth);
  unsigned int arrows = ARROWS_BOTH;
  if (version >= 2)
    stream->readUInt(&arrows);
  else
  {
    bool withArrows = false;
    stream->readBool(&withArrows);
    arrows = withArrows ? ARROWS_BOTH : ARROWS_NONE;
  }
  bool combined = true;
  bool hidden = true;
  bool ids = false;
  bool fixedIdColor = false;
  Color idColor = DEFAULT_POINT_ID_COLOR;
  int mask = PointMask::NO_MASK;
  if (version >= 3)
    stream->readBool(&combined);
  if (version >= 4)
    stream->readBool(&hidden);
  if (version >= 6)
    stream->readBool(&ids);
  if (version >= 7)
  {
    stream->readBool(&fixedIdColor);
    stream->readColor(&idColor);
  }
  if (version >= 5)
    stream->readInt(&mask);
  stream->closeBlock();

  m_null = isNull;
  m_mode = static_cast<Mode_t>(mode);
  m_pointMarkerSize = markerSize < 0.0 ? ImageDataPointMarker::DEFAULT_POINT_MARKER_SIZE : markerSize;
  m_vectorScaling = scaling < 0.0 ? 1.0 : scaling;
  m_vectorLineWidth = lineWidth < 0.0 ? 1.0 : lineWidth;
  m_arrows = static_cast<ArrowMode_t>(arrows);
  m_drawCombinedVectors = combined;
  m_drawHiddenPoints = hidden;
  m_drawPointIds = ids;
  m_useFixedPointIdColor = fixedIdColor;
  m_pointIdColor = idColor;
  m_pointMask = mask;
  m_lineStyle.load(*stream);
  if (version >= 6)
    Tools::load(*stream, &m_pointIdFont);
  else
    m_pointIdFont = Font(Font::DEFAULT_FONT_SANS, 12.0);
}

std::ostream& operator<<(std::ostream& out, const ImageDataVisualisation& v)
{
  const auto number = [&](double value) {
    out << ' ';
    StreamSupport::writeNumber(out, value);
  };
  out << TEXT_VERSION << ' ' << v.m_null << ' ' << v.m_mode;
  number(v.m_pointMarkerSize);
  number(v.m_vectorScaling);
  number(v.m_vectorLineWidth);
  out << ' ' << v.m_arrows << ' ' << v.m_drawCombinedVectors << ' ' << v.m_drawHiddenPoints << ' ' << v.m_drawPointIds
      << ' ' << v.m_useFixedPointIdColor << ' ' << v.m_pointIdColor << ' ' << v.m_pointMask << ' ' << v.m_lineStyle
      << ' ' << v.m_pointIdFont;
  return out;
}

std::istream& operator>>(std::istream& in, ImageDataVisualisation& v)
{
  int version = 0;
  in >> version;
  if (in.fail() || version != TEXT_VERSION)
    return in;
  ImageDataVisualisation read(v);
  std::uint32_t mode = 0;
  std::uint32_t arrows = 0;
  double scaling = 1.0;
  double lineWidth = 1.0;
  in >> read.m_null >> mode >> read.m_pointMarkerSize >> scaling >> lineWidth >> arrows >> read.m_drawCombinedVectors >>
      read.m_drawHiddenPoints >> read.m_drawPointIds >> read.m_useFixedPointIdColor >> read.m_pointIdColor >>
      read.m_pointMask >> read.m_lineStyle >> read.m_pointIdFont;
  if (in.fail())
    return in;
  // Negative sizes from a text are corrected as the block reader does.
  read.m_mode = static_cast<ImageDataVisualisation::Mode_t>(mode);
  read.m_arrows = static_cast<ImageDataVisualisation::ArrowMode_t>(arrows);
  read.m_vectorScaling = scaling < 0.0 ? 1.0 : scaling;
  read.m_vectorLineWidth = lineWidth < 0.0 ? 1.0 : lineWidth;
  v = read;
  return in;
}

} // namespace Kyb::Fig2
