#include "fig_label.h"

#include "LineSegment2d.h"
#include "MathStream.h"
#include "fig_calculator.h"
#include "fig_chart_base.h"
#include "fig_connector.h"
#include "fig_image.h"
#include "fig_image_data.h"
#include "fig_import_hook.h"
#include "fig_painter.h"
#include "fig_rich_text.h"
#include "fig_stream_support.h"
#include "fig_token_interface.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_text_tools.h"
#include "kyb_translator.h"

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
const ElementRegistration labelRegistration(Element::LABEL, []() -> Element* { return new Label; });

// Incremented as unsigned so that the wrap after 2^32 ids is defined.
std::atomic<std::uint32_t> textCacheIdCounter{0};

constexpr std::uint32_t BLOCK_VERSION = 7;
constexpr std::uint32_t TEXT_VERSION = 3;

bool isChart(const Element* element)
{
  return element->getType() == Element::CHART || element->getType() == Element::GENERIC_CHART;
}

bool isImage(const Element* element)
{
  return element->getType() == Element::IMAGE || element->getType() == Element::SNAPSHOT_FRAME;
}

bool isFound(const Kyb::Value& value)
{
  return value.getType() != Kyb::Value::VALUE_INVALID && value.getType() != Kyb::Value::VALUE_UNKNOWN;
}

QString placeholder()
{
  return Kyb::translate("Figure_Label", "???");
}

QString valueText(const Kyb::Value& value, const QString& format)
{
  switch (value.getType())
  {
  case Kyb::Value::VALUE_INVALID:
  case Kyb::Value::VALUE_UNKNOWN:
    return placeholder();
  case Kyb::Value::VALUE_FORMATTED_TEXT:
  {
    QString text;
    return value.getFormattedText().getText(Kyb::Value::FormattedText::Format_t(0), &text) ? text : placeholder();
  }
  case Kyb::Value::VALUE_STRING:
  case Kyb::Value::VALUE_INT:
  case Kyb::Value::VALUE_DOUBLE:
  case Kyb::Value::VALUE_IMAGE_ID:
  case Kyb::Value::VALUE_BOOL:
  case Kyb::Value::VALUE_TRANSLATED_BOOL:
  case Kyb::Value::VALUE_TRANSLATED_STRING:
    return Kyb::tokenizeRT(value.toString(format), true);
  default:
    return QString();
  }
}

// The band a connector line covers, for the repaint area.
void addBand(Kyb::Polygon2d* polygon, const Kyb::BaVec2d<double>& a, const Kyb::BaVec2d<double>& b, double width)
{
  Kyb::BaVec2d<double> normal(-(b.y - a.y), b.x - a.x);
  if ((b - a).length() > 1e-50)
    normal.setLength(width / 2);
  polygon->addPoint(a + normal);
  polygon->addPoint(a - normal);
  polygon->addPoint(b + normal);
  polygon->addPoint(b - normal);
}

double alignmentShare(Kyb::Alignment_t alignment, double room)
{
  return alignment == Kyb::ALIGN_CENTER ? room / 2 : alignment == Kyb::ALIGN_END ? room : 0.0;
}

// The first crossing of the segment with the outline, seen from the segment's start.
bool firstCrossing(const Kyb::Polygon2d& outline, const Kyb::BaVec2d<double>& from, const Kyb::BaVec2d<double>& to,
                   Kyb::BaVec2d<double>* crossing)
{
  std::vector<Kyb::BaVec2d<double>> points;
  if (!outline.intersect(Kyb::LineSegment2d(from, to), &points) || points.empty())
    return false;
  *crossing = *std::min_element(points.begin(), points.end(), [&](const auto& p, const auto& q) {
    return (p - from).lengthSquared() < (q - from).lengthSquared();
  });
  return true;
}
} // namespace

const Kyb::BaVec2d<double> LabelBase::INVALID_POINT(-1.0, -1.0);
const char* const LabelBase::PARAM_TEXT = "text";
const char* const LabelBase::PARAM_COLOR_BAR_VISIBLE = "color_bar_visible";
const char* const LabelBase::PARAM_ALIGN_X = "align_x";
const char* const LabelBase::PARAM_ALIGN_Y = "align_y";
const char* const LabelBase::PARAM_EXPAND_WIDTH = "expand_width";
const char* const LabelBase::PARAM_CONNECTOR_POINT = "connector_point";
const char* const LabelBase::PARAM_COLOR_BAR = "color_bar";
const char* const LabelBase::PARAM_CONNECTOR_STYLE = "connector_style";
const char* const LabelBase::PARAM_TEMPLATE_NAME = "template_name";

// ---- construction and settings -------------------------------------------------------

LabelBase::LabelBase(Type_t type) : AreaBase(type), m_textCacheId(nextTextCacheId())
{
  setAutoSize(true);
}

LabelBase::LabelBase(const LabelBase& other)
    : AreaBase(other),
      m_text(other.m_text),
      m_colorBarVisible(other.m_colorBarVisible),
      m_colorBar(other.m_colorBar),
      m_textAlignmentX(other.m_textAlignmentX),
      m_textAlignmentY(other.m_textAlignmentY),
      m_expandWidth(other.m_expandWidth),
      m_connectorPoint(other.m_connectorPoint),
      m_connectorStyle(other.m_connectorStyle),
      m_templateName(other.m_templateName),
      m_resolvedText(other.m_resolvedText),
      m_resolvedTextOffset(other.m_resolvedTextOffset),
      m_resolvedTextSize(other.m_resolvedTextSize),
      m_lastText(other.m_lastText),
      m_lastFont(other.m_lastFont),
      m_lastBorderWidth(other.m_lastBorderWidth),
      m_colorBarSize(other.m_colorBarSize),
      m_textCacheId(other.m_textCacheId)
{}

LabelBase::~LabelBase() = default;

int LabelBase::nextTextCacheId()
{
  return static_cast<int>(textCacheIdCounter.fetch_add(1) + 1);
}

void LabelBase::setText(const QString& text)
{
  m_text = text;
  m_resolvedText.clear();
  m_tokensParsed = false;
  invalidate();
}

void LabelBase::setColorBarVisible(bool visible)
{
  m_colorBarVisible = visible;
  invalidate();
}

void LabelBase::setColorBar(const ColorBar& colorBar)
{
  m_colorBar = colorBar;
  invalidate();
}

void LabelBase::setTextAlignmentX(Kyb::Alignment_t alignment)
{
  m_textAlignmentX = alignment;
  invalidate();
}

void LabelBase::setTextAlignmentY(Kyb::Alignment_t alignment)
{
  m_textAlignmentY = alignment;
  invalidate();
}

void LabelBase::setExpandWidth(bool expand)
{
  m_expandWidth = expand;
  invalidate();
}

void LabelBase::setConnectorPoint(const Kyb::BaVec2d<double>& point)
{
  m_connectorPoint = point;
  invalidate();
}

void LabelBase::setConnectorStyle(const LineStyle& style)
{
  m_connectorStyle = style;
  invalidate();
}

QString LabelBase::getRTFStyleAttribute(const Kyb::Font& font, const Kyb::Color& color)
{
  return RTFTools::getStyleAttribute(font, color);
}

unsigned int LabelBase::getEstimatedObjectSize() const
{
  const std::uint64_t size = std::uint64_t(AreaBase::getEstimatedObjectSize()) + sizeof(LabelBase) +
                             2 * std::uint64_t(m_text.size() + m_resolvedText.size() + m_lastText.size());
  return unsigned(std::min<std::uint64_t>(size, UINT_MAX));
}

bool LabelBase::isConnectorPointSet() const
{
  return m_connectorPoint.x != INVALID_POINT.x && m_connectorPoint.y != INVALID_POINT.y;
}

bool LabelBase::dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position)
{
  const bool moved = AreaBase::dragPointMove(index, position);
  if (moved)
    setAutoSize(false);
  return moved;
}

bool LabelBase::canConnectTo(const Element* target, const QString&) const
{
  return target && (isChart(target) || isImage(target));
}

// ---- tokens -------------------------------------------------------------------------

std::uint32_t LabelBase::getTokenModifiedCounter(const FigureTokenInterface* tokens, const QString& name) const
{
  return tokens->getModifiedCounter(name);
}

void LabelBase::recordTokenSource(const QString& name, const QString& source, std::uint32_t counter)
{
  m_usedSourcesCurrent = false;
  const auto found = std::find_if(m_tokenSources.begin(), m_tokenSources.end(),
                                  [&](const TokenSource& entry) { return entry.token == name; });
  if (found != m_tokenSources.end())
    *found = {name, source, counter};
  else
    m_tokenSources.push_back({name, source, counter});
}

bool LabelBase::resolveToken(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens, const QString& name,
                             Kyb::Value* value)
{
  bool found = false;
  if (tokens)
  {
    *value = tokens->getValue(name, Kyb::IndexIdentifier::NO_INDEX, stage);
    if (isFound(*value))
    {
      recordTokenSource(name, name, getTokenModifiedCounter(tokens, name));
      found = true;
    }
  }
  for (auto it = getConnectorBegin(); it != getConnectorEnd() && !found; ++it)
  {
    const Element* target = (*it)->getTarget();
    if (!target || target == this)
      continue;
    if (isChart(target))
    {
      if (!tokens)
        continue;
      const auto* chart = static_cast<const ChartBase*>(target);
      const QString& chartToken = chart->getToken();
      const ChartData* data = tokens->getChart(chartToken);
      *value = chart->getValue(stage, data, name);
      found = isFound(*value);
      if (data)
        tokens->releaseChart(chartToken);
      if (found)
        recordTokenSource(name, chartToken, tokens->getModifiedCounter(chartToken));
    }
    else if (isImage(target))
    {
      if (!tokens)
        continue;
      const QString& imageToken = static_cast<const ImageBase*>(target)->getToken();
      if (const ImageData* data = tokens->getImage(imageToken))
      {
        const ImageDataObject* object = data->getObject((*it)->getTargetId());
        if (object && object->getTokenInterface())
        {
          *value = object->getTokenInterface()->getValue(name, Kyb::IndexIdentifier::NO_INDEX, stage);
          found = isFound(*value);
        }
        tokens->releaseImage(imageToken);
      }
      // The image's counter is kept even without a value, so that new image data triggers an update.
      recordTokenSource(name, imageToken, tokens->getModifiedCounter(imageToken));
    }
    else
      KYB_PROG_ERROR(QStringLiteral("Illegal connector target: %1").arg(target->getTypeName()).toUtf8().constData());
  }
  return found;
}

QString LabelBase::resolveTokensInText(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens,
                                       const QString& text)
{
  QString result;
  result.reserve(text.size() + 16);
  bool inTag = false;
  qsizetype tokenStart = -1;
  for (qsizetype i = 0; i < text.size(); ++i)
  {
    const QChar c = text[i];
    if (c == QLatin1Char('<'))
    {
      result += c;
      inTag = true;
    }
    else if (c == QLatin1Char('>') && inTag)
    {
      result += c;
      inTag = false;
    }
    else if (c == QLatin1Char('$') && tokenStart < 0)
      tokenStart = i;
    else if (c == QLatin1Char('$'))
    {
      const QString token = text.mid(tokenStart + 1, i - tokenStart - 1);
      tokenStart = -1;
      QString name;
      QString format;
      if (Tools::parseToken(token, &name, &format))
      {
        Kyb::Value value;
        result += resolveToken(stage, tokens, name, &value) ? valueText(value, format) : placeholder();
      }
      else if (token.isEmpty())
        result += QLatin1Char('$');
      else
        result += QLatin1Char('$') + token + QLatin1Char('$');
    }
    else if (tokenStart < 0)
      result += c == QLatin1Char(' ') && !inTag ? QStringLiteral("&nbsp;") : QString(c);
  }
  return result;
}

void LabelBase::parseUsedTokens() const
{
  if (m_tokensParsed)
    return;
  std::vector<QString> formats;
  Tools::parseTokens(m_text, QLatin1Char('$'), &m_usedTokens, &formats);
  m_tokensParsed = true;
  m_usedSourcesCurrent = false;
}

bool LabelBase::isTokenUsed(const QString& token) const
{
  parseUsedTokens();
  return std::find(m_usedTokens.begin(), m_usedTokens.end(), token) != m_usedTokens.end();
}

bool LabelBase::isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const
{
  if (!AreaBase::isDataValid(stage, tokens))
    return false;
  parseUsedTokens();
  if (!tokens)
    return true;
  if (!m_usedSourcesCurrent)
  {
    m_usedSources.clear();
    for (const QString& name : m_usedTokens)
    {
      const auto source = std::find_if(m_tokenSources.begin(), m_tokenSources.end(),
                                       [&](const TokenSource& entry) { return entry.token == name; });
      m_usedSources.push_back(source == m_tokenSources.end() ? nullptr : &*source);
    }
    m_usedSourcesCurrent = true;
  }
  for (const TokenSource* source : m_usedSources)
    if (!source || getTokenModifiedCounter(tokens, source->source) != source->counter)
      return false;
  return true;
}

// ---- layout ---------------------------------------------------------------------------

void LabelBase::computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens)
{
  m_tokenSources.clear();
  m_usedSourcesCurrent = false;
  m_resolvedText = resolveTokensInText(stage, tokens, m_text);
  const Kyb::Font& font = getFont();
  const double border = getBorder().getWidth();
  Kyb::BaVec2d<double> minimum(border, border);
  if (m_resolvedText.isEmpty())
  {
    m_resolvedTextOffset = {};
    m_resolvedTextSize = {};
  }
  else
  {
    if (m_resolvedText != m_lastText || font != m_lastFont)
      m_resolvedTextSize = Calculator::getInstance()->getRichTextSize(font, m_resolvedText, &m_resolvedTextOffset);
    minimum += m_resolvedTextSize;
  }
  if (m_resolvedText != m_lastText || font != m_lastFont || border != m_lastBorderWidth)
    m_textCacheId = nextTextCacheId();
  m_lastText = m_resolvedText;
  m_lastFont = font;
  m_lastBorderWidth = border;
  if (m_colorBarVisible)
  {
    m_colorBarSize = m_colorBar.computeMinimumSize();
    const double spacing = getSpacing();
    if (m_colorBar.getSide() == ColorBar::LEFT || m_colorBar.getSide() == ColorBar::RIGHT)
      minimum = {minimum.x + spacing + m_colorBarSize.x, std::max(minimum.y, m_colorBarSize.y)};
    else
      minimum = {std::max(minimum.x, m_colorBarSize.x), minimum.y + spacing + m_colorBarSize.y};
  }
  minimum += Kyb::BaVec2d<double>(2 * getMargin(), 2 * getMargin());
  setMinimumSize(minimum);
  if (getAutoSize())
  {
    const Kyb::BaVec2d<double> pivot = getAlignmentOrigin();
    setSize(minimum);
    setAlignmentOrigin(pivot);
  }
  AreaBase::computeDynamicData(stage, tokens);

  bool widened = false;
  if (isConnectorPointSet())
  {
    addBand(&m_updatePolygon, m_connectorPoint, getOrigin(), m_connectorStyle.getWidth());
    widened = true;
  }
  for (auto it = getConnectorBegin(); it != getConnectorEnd(); ++it)
  {
    Kyb::BaVec2d<double> start;
    Kyb::BaVec2d<double> end;
    if (computeConnectorPoints(*it, tokens, &start, &end))
    {
      addBand(&m_updatePolygon, start, end, m_connectorStyle.getWidth());
      widened = true;
    }
  }
  if (widened && m_updatePolygon.getNumberOfPoints() > 2)
    m_updatePolygon = m_updatePolygon.getConvexHull();
}

void LabelBase::computeTextOffsetAndSize(Kyb::BaVec2d<double>* offset, Kyb::BaVec2d<double>* size) const
{
  const double margin = getMargin();
  *offset = getDrawingOrigin() + Kyb::BaVec2d<double>(margin, margin);
  *size = getDrawingSize() - Kyb::BaVec2d<double>(2 * margin, 2 * margin);
  if (m_colorBarVisible)
  {
    const double s = getSpacing();
    switch (m_colorBar.getSide())
    {
    case ColorBar::LEFT:
      offset->x += s + m_colorBarSize.x;
      size->x -= s + m_colorBarSize.x;
      break;
    case ColorBar::RIGHT:
      size->x -= s + m_colorBarSize.x;
      break;
    case ColorBar::TOP:
      offset->y += s + m_colorBarSize.y;
      size->y -= s + m_colorBarSize.y;
      break;
    default:
      size->y -= s + m_colorBarSize.y;
      break;
    }
  }
  if (!m_expandWidth)
  {
    size->x -= m_resolvedTextSize.x;
    offset->x += alignmentShare(m_textAlignmentX, size->x);
  }
  size->y -= m_resolvedTextSize.y;
  offset->y += alignmentShare(m_textAlignmentY, size->y);
}

// ---- connectors ----------------------------------------------------------------------

Kyb::BaVec2d<double> LabelBase::anchor() const
{
  return Rotation(this).applyTo(getOrigin());
}

bool LabelBase::computeConnectorPoints(const Connector* connector, const FigureTokenInterface* tokens,
                                       Kyb::BaVec2d<double>* start, Kyb::BaVec2d<double>* end) const
{
  if (connector->getSource() != this)
    return false;
  const Element* target = connector->getTarget();
  if (!target)
    return false;
  if (!isChart(target) && !isImage(target))
    KYB_PROG_ERROR("Unhandled connector target type");
  Kyb::BaVec2d<double> point = target->getOrigin();
  if (isImage(target) && tokens)
  {
    const auto* image = static_cast<const ImageBase*>(target);
    if (const ImageData* data = tokens->getImage(image->getToken()))
    {
      const ImageDataObject* object = data->getObject(connector->getTargetId());
      if (object)
        point = image->getFigurePoint(object->getConnectorPoint());
      tokens->releaseImage(image->getToken());
      if (!object)
        return false;
    }
  }
  if (target->hasAngle() && std::fabs(target->getAngle()) > ZERO_ANGLE)
    point = Rotation(target).applyTo(point);
  *end = point;
  return firstCrossing(getDragPolygon(), anchor(), point, start);
}

bool LabelBase::isConnectorVisible(const FigureTokenInterface* tokens) const
{
  for (auto it = getConnectorBegin(); it != getConnectorEnd(); ++it)
  {
    Kyb::BaVec2d<double> start(DBL_MAX, DBL_MAX);
    Kyb::BaVec2d<double> end(DBL_MAX, DBL_MAX);
    const bool computed = computeConnectorPoints(*it, tokens, &start, &end);
    const Element* target = (*it)->getTarget();
    if ((computed || (end.x != DBL_MAX && end.y != DBL_MAX)) && target && target->getDragPolygon().isInPolygon(end))
      return true;
  }
  return false;
}

void LabelBase::drawConnectorLine(Painter& painter) const
{
  if (!isConnectorPointSet())
    return;
  LineStyle style = m_connectorStyle;
  if (isHighlighted())
    style.setColor(getHighlightColor());
  Kyb::BaVec2d<double> p;
  if (!firstCrossing(getDragPolygon(), anchor(), m_connectorPoint, &p))
    return;
  Kyb::BaVec2d<double> v = m_connectorPoint - p;
  v.setLength(v.length() - CONNECTOR_POINT_RADIUS);
  painter.drawLine(p, p + v, style, Rotation::null);
  painter.drawEllipse(m_connectorPoint, {1, 1}, 0.0, style, FillStyle::null, Rotation::null);
}

// ---- drawing -----------------------------------------------------------------------------

bool LabelBase::draw(const FigureTokenInterface* tokens, Painter& painter, int step) const
{
  if (step != 0)
    return true;
  if (!getDrawUnconnected() && getConnectorBegin() != getConnectorEnd() && !isConnectorVisible(tokens))
    return true;
  for (auto it = getConnectorBegin(); it != getConnectorEnd(); ++it)
  {
    Kyb::BaVec2d<double> start(DBL_MAX, DBL_MAX);
    Kyb::BaVec2d<double> end(DBL_MAX, DBL_MAX);
    const Element* target = (*it)->getTarget();
    if (computeConnectorPoints(*it, tokens, &start, &end) && target && target->getDragPolygon().isInPolygon(end))
      painter.drawLine(start, end, m_connectorStyle, Rotation::null);
  }
  drawBackground(painter);
  Kyb::BaVec2d<double> offset;
  Kyb::BaVec2d<double> free;
  computeTextOffsetAndSize(&offset, &free);
  const Kyb::BaVec2d<double> minimum = getMinimumSize();
  const bool clip = minimum.x > getDrawingSize().x || minimum.y > getDrawingSize().y;
  const Rotation rotation(this);
  if (clip)
    painter.setClipping(getDrawingOrigin(), getDrawingSize(), rotation);
  painter.drawRichText(offset + m_resolvedTextOffset, m_resolvedText, getFont(), m_expandWidth ? free.x : -1.0,
                       rotation, m_textCacheId);
  if (clip)
    painter.resetClipping();
  if (m_colorBarVisible)
    drawColorBar(painter);
  drawBorder(painter);
  return true;
}

void LabelBase::drawColorBar(Painter& painter) const
{
  const Kyb::BaVec2d<double> c = getOrigin();
  const Kyb::BaVec2d<double> size = getDrawingSize();
  const double m = getMargin();
  const Kyb::BaVec2d<double> bar = m_colorBarSize;
  const Kyb::BaVec2d<double> topLeft(c.x - size.x / 2 + m, c.y - size.y / 2 + m);
  switch (m_colorBar.getSide())
  {
  case ColorBar::LEFT:
    m_colorBar.draw(painter, topLeft, {bar.x, size.y - 2 * m}, Rotation(this));
    break;
  case ColorBar::RIGHT:
    m_colorBar.draw(painter, {c.x + size.x / 2 - m - bar.x, topLeft.y}, {bar.x, size.y - 2 * m}, Rotation(this));
    break;
  case ColorBar::TOP:
    m_colorBar.draw(painter, topLeft, {size.x - 2 * m, bar.y}, Rotation(this));
    break;
  default:
    m_colorBar.draw(painter, {topLeft.x, c.y + size.y / 2 - m - bar.y}, {size.x - 2 * m, bar.y}, Rotation(this));
    break;
  }
}

// ---- persistence -----------------------------------------------------------------------------

void LabelBase::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  AreaBase::save(stream, arg1, arg2);
  stream.beginBlock(Kyb::IO::Stream::blockSize(std::uint64_t(Kyb::IO::Stream::sizeOf(m_text)) +
                                               Kyb::IO::Stream::sizeOf(m_templateName) + 26),
                    BLOCK_VERSION);
  stream.writeString(m_text);
  stream.writeBool(m_colorBarVisible);
  stream.writeUInt(m_textAlignmentX);
  stream.writeUInt(m_textAlignmentY);
  stream.writeBool(m_expandWidth);
  Kyb::IO::writeVec2d(stream, m_connectorPoint);
  stream.writeString(m_templateName);
  stream.endBlock();
  m_colorBar.save(stream);
  m_connectorStyle.save(stream);
}

void LabelBase::convertLoadedText(std::uint32_t version)
{
  if (version < 4)
  {
    if (RTFTools::isRichText(m_text))
      m_text = RTFTools::stripTags(RTFTools::stripTags(m_text, QStringLiteral("html")), QStringLiteral("body"));
    else
      m_text = RTFTools::convertText(m_text);
  }
  m_text = ImportHook::callConvertLabelText(this, m_text);
  if (version < 6)
    m_text = RTFTools::convertToQt4(m_text);
}

void LabelBase::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  AreaBase::load(stream, arg1, arg2);
  std::uint32_t version = 0;
  StreamSupport::wrapStreamErrors("Figure_Label_err", "cannot load figure label base: %1", [&] {
    stream.openBlock();
    version = stream.getBlockVersion();
    if (version > BLOCK_VERSION)
      StreamSupport::throwWrongBlockVersion();
    QString text;
    bool colorBarVisible = false;
    std::uint32_t alignX = 0;
    std::uint32_t alignY = 0;
    bool expandWidth = false;
    Kyb::BaVec2d<double> connectorPoint = INVALID_POINT;
    QString templateName;
    stream.readString(&text);
    stream.readBool(&colorBarVisible);
    stream.readUInt(&alignX);
    stream.readUInt(&alignY);
    if (version >= 3)
      stream.readBool(&expandWidth);
    if (version >= 5)
      Kyb::IO::readVec2d(stream, &connectorPoint);
    if (version >= 7)
      stream.readString(&templateName);
    stream.closeBlock();
    if (!Tools::isAlignment(alignX) || !Tools::isAlignment(alignY))
      StreamSupport::throwInvalidValue();
    m_text = text;
    m_colorBarVisible = colorBarVisible;
    m_textAlignmentX = Kyb::Alignment_t(alignX);
    m_textAlignmentY = Kyb::Alignment_t(alignY);
    m_expandWidth = expandWidth;
    m_connectorPoint = connectorPoint;
    m_templateName = templateName;
  });
  m_colorBar.load(stream);
  if (version >= 2)
    m_connectorStyle.load(stream);
  convertLoadedText(version);
  m_resolvedText.clear();
  m_tokensParsed = false;
}

std::ostream& LabelBase::saveToStream(std::ostream& out) const
{
  out << TEXT_VERSION << ' ';
  StreamSupport::writeToken(out, m_text);
  out << ' ' << (m_colorBarVisible ? 1 : 0) << ' ' << int(m_textAlignmentX) << ' ' << int(m_textAlignmentY) << ' '
      << (m_expandWidth ? 1 : 0) << ' ';
  StreamSupport::writeNumber(out, m_connectorPoint.x);
  out << ' ';
  StreamSupport::writeNumber(out, m_connectorPoint.y);
  out << ' ' << m_colorBar << ' ' << m_connectorStyle << ' ';
  StreamSupport::writeToken(out, m_templateName);
  out << ' ';
  return AreaBase::saveToStream(out);
}

std::istream& LabelBase::loadFromStream(std::istream& in)
{
  m_templateName.clear();
  std::uint32_t version = 0;
  if (!(in >> version))
    return in;
  if (version > TEXT_VERSION)
    StreamSupport::throwWrongBlockVersion();
  QString text;
  bool colorBarVisible = false;
  std::uint32_t alignX = 0;
  std::uint32_t alignY = 0;
  bool expandWidth = false;
  Kyb::BaVec2d<double> connectorPoint;
  ColorBar colorBar = m_colorBar;
  LineStyle connectorStyle = m_connectorStyle;
  QString templateName;
  if (!StreamSupport::readToken(in, &text))
    return in;
  in >> colorBarVisible >> alignX >> alignY >> expandWidth >> connectorPoint.x >> connectorPoint.y >> colorBar >>
      connectorStyle;
  if (version >= 3 && in)
    StreamSupport::readToken(in, &templateName);
  if (!in || !Tools::isAlignment(alignX) || !Tools::isAlignment(alignY))
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  m_text = ImportHook::callConvertLabelText(this, text);
  if (version < 2)
    m_text = RTFTools::convertToQt4(m_text);
  m_colorBarVisible = colorBarVisible;
  m_textAlignmentX = Kyb::Alignment_t(alignX);
  m_textAlignmentY = Kyb::Alignment_t(alignY);
  m_expandWidth = expandWidth;
  m_connectorPoint = connectorPoint;
  m_colorBar = colorBar;
  m_connectorStyle = connectorStyle;
  m_templateName = templateName;
  m_tokensParsed = false;
  m_resolvedText.clear();
  return AreaBase::loadFromStream(in);
}

QString LabelBase::getParameterString() const
{
  using Kyb::Parse;
  return AreaBase::getParameterString() + Parse::createString(PARAM_TEXT, m_text) +
         Parse::createBool(PARAM_COLOR_BAR_VISIBLE, m_colorBarVisible) +
         Tools::createAlignment(PARAM_ALIGN_X, m_textAlignmentX) +
         Tools::createAlignment(PARAM_ALIGN_Y, m_textAlignmentY) +
         Parse::createBool(PARAM_EXPAND_WIDTH, m_expandWidth) +
         Parse::createVec2d(PARAM_CONNECTOR_POINT, m_connectorPoint) + m_colorBar.getParameterString(PARAM_COLOR_BAR) +
         m_connectorStyle.getParameterString(PARAM_CONNECTOR_STYLE) +
         Parse::createString(PARAM_TEMPLATE_NAME, m_templateName);
}

void LabelBase::createFromParameterString(QString& parameters)
{
  using Kyb::Parse;
  AreaBase::createFromParameterString(parameters);
  if (Parse::parameterExists(parameters, PARAM_TEXT))
  {
    m_text = Parse::getString(parameters, PARAM_TEXT);
    m_tokensParsed = false;
  }
  if (Parse::parameterExists(parameters, PARAM_COLOR_BAR_VISIBLE))
    m_colorBarVisible = Parse::getBool(parameters, PARAM_COLOR_BAR_VISIBLE);
  if (Parse::parameterExists(parameters, PARAM_ALIGN_X))
    m_textAlignmentX = Tools::getAlignment(parameters, PARAM_ALIGN_X);
  if (Parse::parameterExists(parameters, PARAM_ALIGN_Y))
    m_textAlignmentY = Tools::getAlignment(parameters, PARAM_ALIGN_Y);
  if (Parse::parameterExists(parameters, PARAM_EXPAND_WIDTH))
    m_expandWidth = Parse::getBool(parameters, PARAM_EXPAND_WIDTH);
  if (Parse::parameterExists(parameters, PARAM_CONNECTOR_POINT))
    m_connectorPoint = Parse::getVec2d(parameters, PARAM_CONNECTOR_POINT);
  m_colorBar.createFromParameterString(parameters, PARAM_COLOR_BAR);
  m_connectorStyle.createFromParameterString(parameters, PARAM_CONNECTOR_STYLE);
  if (Parse::parameterExists(parameters, PARAM_TEMPLATE_NAME))
    m_templateName = Parse::getString(parameters, PARAM_TEMPLATE_NAME);
  invalidate();
}

// ---- Label --------------------------------------------------------------------------------------

Label::Label() : LabelBase(LABEL) {}

Label::Label(const Label& other) = default;

Label::~Label() = default;

unsigned int Label::getEstimatedObjectSize() const
{
  return LabelBase::getEstimatedObjectSize();
}

} // namespace Kyb::Fig2
