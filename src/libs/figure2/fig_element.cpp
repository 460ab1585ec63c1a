#include "fig_element.h"

#include "MathStream.h"
#include "fig_area.h"
#include "fig_connector.h"
#include "fig_figure.h"
#include "fig_group.h"
#include "fig_image_label.h"
#include "fig_import_hook.h"
#include "fig_stream_support.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_param_error.h"
#include "kyb_parse_old_syntax.h"
#include "kyb_parse_parameter.h"
#include "kyb_script_object_kinds.h"
#include "kyb_translator.h"
#include "token_info.h"
#include "token_value.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <istream>
#include <memory>
#include <ostream>
#include <type_traits>

namespace Kyb::Fig2
{
namespace
{
struct TypeNames
{
  const char* parameter;
  const char* display;
  const char* scriptBase;
};

constexpr std::array<TypeNames, Element::TYPE_COUNT> TYPE_NAMES{
    {{"line", "line", "line"},
     {"rectangle", "rectangle", "rectangle"},
     {"ellipse", "ellipse", "ellipse"},
     {"polygon", "polygon", "polygon"},
     {"label", "label", "label"},
     {"chart", "chart", "chart"},
     {"generic_chart", "generic chart", "generic_chart"},
     {"legend", "legend", "legend"},
     {"chart_legend", "chart_legend", "chart_legend"},
     {"image", "image", "image"},
     {"logo", "logo", "logo"},
     {"group", "group", "group"},
     {"snapshot", "snapshot", "snapshot"},
     {"image label", "image label", "image_label"},
     {"snapshot_frame", "snapshot frame", "snapshot_frame"}}};

std::array<Element::Creator, Element::TYPE_COUNT>& creators()
{
  static std::array<Element::Creator, Element::TYPE_COUNT> table{};
  return table;
}

// Incremented as unsigned so that the wrap after 2^32 ids is defined.
std::uint32_t idCounter = 0;

constexpr std::uint32_t BASE_BLOCK_VERSION = 10;
constexpr std::uint32_t TEXT_VERSION = 5;

Kyb::Alignment_t readAlignment(Kyb::IO::InStream& stream)
{
  std::uint32_t value = 0;
  stream.readUInt(&value);
  if (!Tools::isAlignment(value))
    StreamSupport::throwInvalidValue();
  return Kyb::Alignment_t(value);
}
} // namespace

const char* const ElementAttributes::ALIGNMENT = "alignment";
const char* const ElementAttributes::ANGLE = "angle";
const char* const ElementAttributes::BACKGROUND = "background";
const char* const ElementAttributes::BORDER = "border";
const char* const ElementAttributes::CONNECTOR = "connector";
const char* const ElementAttributes::FONT = "font";
const char* const ElementAttributes::FONT_COLOR = "font_color";
const char* const ElementAttributes::GEOMETRY = "geometry";
const char* const ElementAttributes::MARGIN = "margin";
const char* const ElementAttributes::SPACING = "spacing";

ElementAttributes::ElementAttributes(bool filtered) : m_filtered(filtered)
{
  if (!filtered)
    for (const char* name :
         {ALIGNMENT, ANGLE, BACKGROUND, BORDER, CONNECTOR, FONT, FONT_COLOR, GEOMETRY, MARGIN, SPACING})
      m_names.insert(QString::fromLatin1(name));
}

bool ElementAttributes::hasCommonAttributes(const ElementAttributes& other) const
{
  for (const QString& name : m_names)
    if (other.isUsed(name))
      return true;
  return false;
}

ElementTokenInterface::~ElementTokenInterface() = default;

void ElementTokenInterface::getTokens(std::vector<Kyb::TokenInfo>* tokens) const
{
  tokens->push_back(Kyb::TokenInfo::getSelectedInfo());
}

Kyb::Value ElementTokenInterface::getValue(QString name, const Kyb::IndexIdentifier& index,
                                           const Kyb::StageIdentifier&) const
{
  if (name != QLatin1String(Kyb::TokenInfo::TOKEN_SELECTED))
    return Kyb::Value::UNKNOWN;
  if (index != Kyb::IndexIdentifier::NO_INDEX)
    return Kyb::Value::INVALID;
  return Kyb::TokenInfo::getSelectedValue(m_element->isSelected());
}

const Kyb::Color Element::DEFAULT_TEXT_COLOR(0, 0, 0);
const Kyb::Color Element::ERROR_BACKGROUND_COLOR(200, 200, 199, 127);

const char* const Element::PARAM_TYPE = "type";
const char* const Element::PARAM_ORIGIN = "origin";
const char* const Element::PARAM_SIZE = "size";
const char* const Element::PARAM_VISIBLE = "visible";
const char* const Element::PARAM_LINK_TO_3D = "link_to_3d";
const char* const Element::PARAM_AUTO_SIZE = "auto_size";
const char* const Element::PARAM_MAXIMIZE = "maximize";
const char* const Element::PARAM_ANGLE = "angle";
const char* const Element::PARAM_BORDER = "border";
const char* const Element::PARAM_BACKGROUND = "background";
const char* const Element::PARAM_FONT = "font";
const char* const Element::PARAM_FONT_COLOR = "font_color";
const char* const Element::PARAM_USE_SYSTEM_FONT = "use_system_font";
const char* const Element::PARAM_HIGHLIGHT_COLOR = "highlight_color";
const char* const Element::PARAM_PIVOT_ALIGNMENT_X = "pivot_align_x";
const char* const Element::PARAM_PIVOT_ALIGNMENT_Y = "pivot_align_y";
const char* const Element::PARAM_MARGIN = "margin";
const char* const Element::PARAM_SPACING = "spacing";

// ---- construction ------------------------------------------------------------

Element::Element(Type_t type) : m_type(type), m_id(nextId())
{
  m_currentFont = getFont();
  bindScriptObject();
}

Element::Element(const Element& other)
    : Kyb::TObject(other),
      m_type(other.m_type),
      m_id(nextId()),
      m_origin(other.m_origin),
      m_size(other.m_size),
      m_visible(other.m_visible),
      m_linkTo3D(other.m_linkTo3D),
      m_autoSize(other.m_autoSize),
      m_maximize(other.m_maximize),
      m_angle(other.m_angle),
      m_border(other.m_border),
      m_background(other.m_background),
      m_userFont(other.m_userFont),
      m_currentFont(other.m_currentFont),
      m_useSystemFont(other.m_useSystemFont),
      m_fontColor(other.m_fontColor),
      m_highlighted(other.m_highlighted),
      m_highlightColor(other.m_highlightColor),
      m_pivotAlignmentX(other.m_pivotAlignmentX),
      m_pivotAlignmentY(other.m_pivotAlignmentY),
      m_margin(other.m_margin),
      m_spacing(other.m_spacing),
      m_blockVersion(other.m_blockVersion),
      m_temporarilyInvisible(other.m_temporarilyInvisible),
      m_importInfo(other.m_importInfo ? other.m_importInfo->copy() : nullptr)
{
  bindScriptObject();
}

Element::~Element()
{
  // The other end of each link forgets it. A link read from a file whose
  // target was never resolved has no other end.
  for (Connector* connector : m_connectors)
  {
    Element* other = connector->getSource() == this ? connector->getTarget() : connector->getSource();
    if (other && other != this)
      other->removeConnector(connector);
    delete connector;
  }
  m_connectors.clear();
  delete m_importInfo;
}

void Element::bindScriptObject()
{
  auto* scriptObject = new Kyb::TokenInterfaceScriptObject(new ElementTokenInterface(this));
  scriptObject->setTObject(this);
  setScriptObject(scriptObject);
}

int Element::nextId()
{
  return static_cast<int>(idCounter++);
}

Element* Element::create(std::uint32_t type)
{
  if (type == IMAGE_LABEL)
    KYB_PROG_ERROR("Image labels cannot be created this way");
  if (type >= TYPE_COUNT || !creators()[type])
    return nullptr;
  return creators()[type]();
}

void Element::registerCreator(Type_t type, Creator creator)
{
  if (type >= TYPE_COUNT || type == IMAGE_LABEL || creators()[type])
    KYB_PROG_ERROR("Element type registered twice or out of range");
  creators()[type] = creator;
}

QString Element::getTypeName() const
{
  return getTypeName(m_type);
}

QString Element::getTypeName(std::uint32_t type)
{
  return type < TYPE_COUNT ? Kyb::translate("Figure_Element", TYPE_NAMES[type].display) : QString();
}

QString Element::getTypeParameterName(std::uint32_t type)
{
  return type < TYPE_COUNT ? QString::fromLatin1(TYPE_NAMES[type].parameter) : QString();
}

QString Element::getScriptNameBase(std::uint32_t type)
{
  return type < TYPE_COUNT ? QString::fromLatin1(TYPE_NAMES[type].scriptBase) : QStringLiteral("E");
}

QString Element::getScriptName() const
{
  return getScriptObject() ? getScriptObject()->getName() : QString();
}

// ---- base behaviour ------------------------------------------------------------

void Element::requireAbility(bool ability, const char* message) const
{
  if (!ability)
    KYB_PROG_ERROR(message);
}

void Element::moveBy(const Kyb::BaVec2d<double>& offset)
{
  setOrigin(getOrigin() + offset);
}

bool Element::dragPointMove(unsigned int, const Kyb::BaVec2d<double>&)
{
  return false;
}

bool Element::hasHandle(Kyb::BaVec2d<double>*) const
{
  return false;
}

void Element::handleDragStart()
{
  requireAbility(hasHandle(nullptr), "Element does not have a handle");
}

void Element::handleMove(const Kyb::BaVec2d<double>&)
{
  requireAbility(hasHandle(nullptr), "Element does not have a handle");
}

void Element::handleDragEnd()
{
  requireAbility(hasHandle(nullptr), "Element does not have a handle");
}

bool Element::canConnectTo(const Element*, const QString&) const
{
  return false;
}

bool Element::computeConnectorPoints(const Connector*, const FigureTokenInterface*, Kyb::BaVec2d<double>*,
                                     Kyb::BaVec2d<double>*) const
{
  return false;
}

bool Element::update(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens, Kyb::Polygon2d* dirty)
{
  if (hasFont() && m_useSystemFont && Kyb::Font::getSystemLabelFont() != m_currentFont)
  {
    m_currentFont = getFont();
    m_valid = false;
  }
  if (m_valid && isDataValid(stage, tokens))
    return false;
  if (dirty)
    for (const auto& point : m_updatePolygon.getPoints())
      dirty->addPoint(point);
  computeDynamicData(stage, tokens);
  m_valid = true;
  if (m_updatePolygon.getNumberOfPoints() == 0)
    return false;
  if (dirty)
    for (const auto& point : m_updatePolygon.getPoints())
      dirty->addPoint(point);
  return true;
}

Kyb::BaVec2d<double> Element::getStoredOrigin() const
{
  // An empty group has no master to take its origin from.
  if (m_type == GROUP && !static_cast<const Group*>(this)->hasChildren())
    return m_origin;
  return getOrigin();
}

bool Element::isPointIn(const Kyb::BaVec2d<double>& point) const
{
  if (hasSize() && m_size.length() < 0.1)
    return (point - m_origin).length() < 2;
  return m_coveredPolygon.isInPolygon(point);
}

void Element::setOrigin(const Kyb::BaVec2d<double>& origin)
{
  m_origin = origin;
  m_valid = false;
}

Kyb::BaVec2d<double> Element::getMinimumSize() const
{
  KYB_PROG_ERROR("Element does not support a minimum size");
}

void Element::setAngle(double angle)
{
  requireAbility(hasAngle(), "Element does not suport angles");
  m_angle = angle;
  m_valid = false;
}

void Element::setBackground(const FillStyle& background)
{
  requireAbility(hasBackground(), "Element does not support backgrounds");
  m_background = background;
  m_valid = false;
}

void Element::setBorder(const LineStyle& border)
{
  requireAbility(hasBorder(), "Element does not support borders");
  m_border = border;
  m_valid = false;
}

void Element::setFont(const Kyb::Font& font)
{
  requireAbility(hasFont(), "Element does not support fonts");
  m_userFont = font;
  m_valid = false;
}

void Element::setFontColor(const Kyb::Color& color)
{
  requireAbility(hasFontColor(), "Element does not support font colors");
  m_fontColor = color;
  m_valid = false;
}

void Element::setPivotAlignmentX(Kyb::Alignment_t alignment)
{
  requireAbility(hasPivotAlignment(), "Element does not support alignment");
  m_pivotAlignmentX = alignment;
  m_valid = false;
}

void Element::setPivotAlignmentY(Kyb::Alignment_t alignment)
{
  requireAbility(hasPivotAlignment(), "Element does not support alignment");
  m_pivotAlignmentY = alignment;
  m_valid = false;
}

void Element::setMargin(double margin)
{
  requireAbility(hasMargin(), "Element does not have a margin");
  m_margin = margin;
  m_valid = false;
}

void Element::setSpacing(double spacing)
{
  requireAbility(hasSpacing(), "Element does not have a spacing");
  m_spacing = spacing;
  m_valid = false;
}

bool Element::getLegendData(const FigureTokenInterface*, Kyb::Legend2::Legend*, Kyb::Legend2::Data*, bool*,
                            Kyb::Legend2::ToleranceParams*, Kyb::Legend2::HistogramData*, bool*) const
{
  KYB_PROG_ERROR("Element does not have any legend data");
}

void Element::setSelected(bool selected)
{
  if (m_selected == selected)
    return;
  m_selected = selected;
  if (m_figure)
    m_figure->updateElementSelection(this);
  m_valid = false;
}

void Element::setVisible(bool visible)
{
  if (m_visible == visible)
    return;
  m_visible = visible;
  if (m_figure)
    m_figure->updateElementSelection(this);
  m_valid = false;
}

void Element::setSize(const Kyb::BaVec2d<double>& size)
{
  requireAbility(hasSize(), "Element does not support sizes");
  m_size = size;
  m_valid = false;
}

void Element::setLinkTo3D(bool link)
{
  m_linkTo3D = link;
  m_valid = false;
}

void Element::setAutoSize(bool autoSize)
{
  m_autoSize = autoSize;
  m_valid = false;
}

void Element::setMaximize(bool maximize)
{
  m_maximize = maximize;
  m_valid = false;
}

const Kyb::Font& Element::getFont() const
{
  return m_useSystemFont ? Kyb::Font::getSystemLabelFont() : m_userFont;
}

void Element::setUseSystemFont(bool useSystemFont)
{
  requireAbility(hasFont(), "Element does not support system fonts");
  m_useSystemFont = useSystemFont;
  m_valid = false;
}

void Element::setHighlighted(bool highlighted)
{
  m_highlighted = highlighted;
  m_valid = false;
}

void Element::setHighlightColor(const Kyb::Color& color)
{
  m_highlightColor = color;
  m_valid = false;
}

void Element::setFigure(Figure* figure)
{
  Kyb::ScriptObject* scriptObject = getScriptObject();
  if (figure && figure != m_figure)
  {
    Kyb::ScriptObject* elements = figure->getElementsScriptObject();
    const QString name = scriptObject->getName();
    if (name.isEmpty() || elements->getChild(name))
    {
      const QString base = getScriptNameBase(m_type);
      qsizetype n = elements->getChildren().size();
      QString candidate = QStringLiteral("%2_%1").arg(n).arg(base);
      while (elements->getChild(candidate))
        candidate = QStringLiteral("%2_%1").arg(++n).arg(base);
      scriptObject->setName(candidate);
    }
  }
  m_figure = figure;
  scriptObject->setParent(figure ? figure->getElementsScriptObject() : nullptr);
}

void Element::setImportInfo(ImageImportInfo* info)
{
  delete m_importInfo;
  m_importInfo = info;
}

bool Element::isInBounds(const Kyb::BaVec2d<double>& min, const Kyb::BaVec2d<double>& max) const
{
  const Kyb::Polygon2d outline = computeCoveredPolygon(false);
  for (const auto& p : outline.getPoints())
    if (p.x < min.x - 1e-50 || p.x > max.x + 1e-50 || p.y < min.y - 1e-50 || p.y > max.y + 1e-50)
      return false;
  return true;
}

bool Element::intersects(const Kyb::BaVec2d<double>& min, const Kyb::BaVec2d<double>& max) const
{
  const auto& points = m_updatePolygon.getPoints();
  if (points.empty())
    return false;
  Kyb::BaVec2d<double> low = points.front();
  Kyb::BaVec2d<double> high = points.front();
  for (const auto& p : points)
  {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  // Rectangles that only touch do not intersect.
  return min.x < high.x && low.x < max.x && min.y < high.y && low.y < max.y;
}

bool Element::hasAttributes(const ElementAttributes& attributes) const
{
  if (!attributes.isFiltered())
    return true;
  return (attributes.isUsed(ElementAttributes::ALIGNMENT) && hasPivotAlignment()) ||
         (attributes.isUsed(ElementAttributes::ANGLE) && hasAngle()) ||
         (attributes.isUsed(ElementAttributes::BACKGROUND) && hasBackground()) ||
         (attributes.isUsed(ElementAttributes::BORDER) && hasBorder()) ||
         (attributes.isUsed(ElementAttributes::FONT) && hasFont()) ||
         (attributes.isUsed(ElementAttributes::FONT_COLOR) && hasFontColor()) ||
         (attributes.isUsed(ElementAttributes::MARGIN) && hasMargin()) ||
         (attributes.isUsed(ElementAttributes::SPACING) && hasSpacing()) ||
         attributes.isUsed(ElementAttributes::GEOMETRY) ||
         (attributes.isUsed(ElementAttributes::CONNECTOR) && m_type == IMAGE_LABEL);
}

// ---- connectors ----------------------------------------------------------------

Connector* Element::connect(Element* target, const QString& targetId)
{
  if (!canConnectTo(target, targetId))
  {
    const QString message =
        QStringLiteral("Illegal element connection: target_address=0x%1, target_type='%2', target_id='%3'")
            .arg(quintptr(target), 0, 16)
            .arg(target ? target->getTypeName() : QString())
            .arg(targetId);
    KYB_PROG_ERROR(message.toUtf8().constData());
  }
  auto* connector = new Connector(Connector::Mode_t(0), this, QString(), target, targetId);
  addConnector(connector);
  target->addConnector(connector);
  return connector;
}

void Element::disconnect(Element* target, const QString& targetId)
{
  for (Connector* connector : m_connectors)
    if (connector->getTarget() == target && connector->getTargetId() == targetId)
    {
      removeConnector(connector);
      if (target && target != this)
        target->removeConnector(connector);
      delete connector;
      return;
    }
  KYB_PROG_ERROR("Connector does not exist");
}

Element* Element::getConnectorTarget(QString* targetId) const
{
  for (const Connector* connector : m_connectors)
  {
    if (connector->getSource() != this)
      continue;
    if (targetId)
      *targetId = connector->getTargetId();
    if (connector->getTarget())
      return connector->getTarget();
  }
  return nullptr;
}

void Element::addConnector(Connector* connector)
{
  if (std::find(m_connectors.begin(), m_connectors.end(), connector) != m_connectors.end())
    KYB_PROG_ERROR("Connector already existing");
  m_connectors.push_back(connector);
  m_valid = false;
}

void Element::removeConnector(Connector* connector)
{
  const auto found = std::find(m_connectors.begin(), m_connectors.end(), connector);
  if (found == m_connectors.end())
    KYB_PROG_ERROR("Not connected to this element");
  m_connectors.erase(found);
  m_valid = false;
}

// ---- parameter texts ------------------------------------------------------------

QString Element::getParameterString() const
{
  using Kyb::Parse;
  QString text = Parse::createString(PARAM_TYPE, getTypeParameterName(m_type)) +
                 Parse::createVec2d(PARAM_ORIGIN, getStoredOrigin()) + Parse::createBool(PARAM_VISIBLE, m_visible);
  if (hasSize())
    text += Parse::createVec2d(PARAM_SIZE, m_size);
  if (canLinkTo3D())
    text += Parse::createBool(PARAM_LINK_TO_3D, m_linkTo3D);
  if (hasAutoSize())
    text += Parse::createBool(PARAM_AUTO_SIZE, m_autoSize);
  if (hasMaximize())
    text += Parse::createBool(PARAM_MAXIMIZE, m_maximize);
  if (hasAngle())
    text += Parse::createDouble(PARAM_ANGLE, m_angle);
  if (hasBorder())
    text += m_border.getParameterString(PARAM_BORDER);
  if (hasBackground())
    text += m_background.getParameterString(PARAM_BACKGROUND);
  if (hasFont())
    text += Parse::getParameterString(PARAM_FONT, m_userFont) + Parse::createColor(PARAM_FONT_COLOR, m_fontColor) +
            Parse::createBool(PARAM_USE_SYSTEM_FONT, m_useSystemFont);
  text += Parse::createColor(PARAM_HIGHLIGHT_COLOR, m_highlightColor);
  if (hasPivotAlignment())
    text += Tools::createAlignment(PARAM_PIVOT_ALIGNMENT_X, m_pivotAlignmentX) +
            Tools::createAlignment(PARAM_PIVOT_ALIGNMENT_Y, m_pivotAlignmentY) +
            Parse::createDouble(PARAM_MARGIN, m_margin) + Parse::createDouble(PARAM_SPACING, m_spacing);
  return text;
}

namespace
{
// The type word must name the element's own class: a code written into a
// file later decides which class is made.
void checkTypeWord(const QString& word, Element::Type_t own)
{
  for (std::uint32_t code = 0; code < Element::TYPE_COUNT; ++code)
    if (word == Element::getTypeParameterName(code))
    {
      if (code != own)
        throw Kyb::ParamError(Kyb::translate("Figure_Element_err", "element type '%1' does not match").arg(word), -1);
      return;
    }
  throw Kyb::ParamError(Kyb::translate("Figure_Element_err", "unknown element type '%1'").arg(word), -1);
}
} // namespace

// Reads the common keys with the current parser or the V541 one; the two
// syntaxes differ in maximize (current only), alignments and fonts.
template <typename Parser>
void Element::readCommonParameters(QString& parameters)
{
  constexpr bool current = std::is_same_v<Parser, Kyb::Parse>;
  if (Parser::parameterExists(parameters, PARAM_TYPE))
    checkTypeWord(Parser::getString(parameters, PARAM_TYPE), m_type);
  if (Parser::parameterExists(parameters, PARAM_ORIGIN))
    m_origin = Parser::getVec2d(parameters, PARAM_ORIGIN);
  if (Parser::parameterExists(parameters, PARAM_ANGLE))
    m_angle = Parser::getDouble(parameters, PARAM_ANGLE, -DBL_MAX, DBL_MAX);
  if (Parser::parameterExists(parameters, PARAM_SIZE))
  {
    if (!hasSize())
      throw Kyb::ParamError(Kyb::translate("Figure_err", "element does not have a size"), -1);
    m_size = Parser::getVec2d(parameters, PARAM_SIZE);
  }
  for (auto [key, member] : {std::pair{PARAM_VISIBLE, &m_visible}, std::pair{PARAM_LINK_TO_3D, &m_linkTo3D},
                             std::pair{PARAM_AUTO_SIZE, &m_autoSize}, std::pair{PARAM_MAXIMIZE, &m_maximize}})
    if ((current || member != &m_maximize) && Parser::parameterExists(parameters, key))
      *member = Parser::getBool(parameters, key);
  if (Parser::parameterExists(parameters, PARAM_FONT_COLOR))
    m_fontColor = Parser::getColor(parameters, PARAM_FONT_COLOR);
  if (Parser::parameterExists(parameters, PARAM_HIGHLIGHT_COLOR))
    m_highlightColor = Parser::getColor(parameters, PARAM_HIGHLIGHT_COLOR);
  for (auto [key, member] :
       {std::pair{PARAM_PIVOT_ALIGNMENT_X, &m_pivotAlignmentX}, std::pair{PARAM_PIVOT_ALIGNMENT_Y, &m_pivotAlignmentY}})
    if (Parser::parameterExists(parameters, key))
    {
      if (!hasPivotAlignment())
        throw Kyb::ParamError(Kyb::translate("Figure_err", "element does not have a pivot alignment point"), -1);
      *member = current ? Tools::getAlignment(parameters, key) : Tools::getV541Alignment(parameters, key);
    }
  if (Parser::parameterExists(parameters, PARAM_MARGIN))
    m_margin = Parser::getDouble(parameters, PARAM_MARGIN, 0.0, DBL_MAX);
  if (Parser::parameterExists(parameters, PARAM_SPACING))
    m_spacing = Parser::getDouble(parameters, PARAM_SPACING, 0.0, DBL_MAX);
  m_border.createFromParameterString(parameters, PARAM_BORDER);
  m_background.createFromParameterString(parameters, PARAM_BACKGROUND);
  if constexpr (current)
    Kyb::Parse::createFromParameterString(parameters, PARAM_FONT, &m_userFont);
  else if (Parser::parameterExists(parameters, PARAM_FONT))
    m_userFont.createFromParameterString(Parser::getString(parameters, PARAM_FONT));
  if (Parser::parameterExists(parameters, PARAM_USE_SYSTEM_FONT))
    m_useSystemFont = Parser::getBool(parameters, PARAM_USE_SYSTEM_FONT);
  m_valid = false;
}

void Element::createFromParameterString(QString& parameters)
{
  readCommonParameters<Kyb::Parse>(parameters);
}

void Element::createFromV541ParameterString(QString& parameters)
{
  readCommonParameters<Kyb::V541Parser>(parameters);
}

// ---- block stream --------------------------------------------------------------

void Element::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  std::uint32_t outgoing = 0;
  for (const Connector* connector : m_connectors)
    outgoing += connector->getSource() == this ? 1 : 0;
  const QString name = getScriptName();
  stream.beginBlock(Kyb::IO::Stream::blockSize(85 + std::uint64_t(Kyb::IO::Stream::sizeOf(name))), BASE_BLOCK_VERSION);
  stream.writeInt(m_id);
  Kyb::IO::writeVec2d(stream, getStoredOrigin());
  Kyb::IO::writeVec2d(stream, m_size);
  stream.writeBool(m_visible);
  stream.writeBool(m_linkTo3D);
  stream.writeBool(m_autoSize);
  stream.writeBool(m_maximize);
  stream.writeDouble(m_angle);
  stream.writeColor(m_fontColor);
  stream.writeColor(m_highlightColor);
  stream.writeUInt(m_pivotAlignmentX);
  stream.writeUInt(m_pivotAlignmentY);
  stream.writeDouble(m_margin);
  stream.writeDouble(m_spacing);
  stream.writeUInt(outgoing);
  stream.writeBool(m_useSystemFont);
  stream.writeString(name);
  stream.endBlock();
  m_border.save(stream);
  m_background.save(stream);
  Tools::save(stream, m_userFont);
  for (const Connector* connector : m_connectors)
    if (connector->getSource() == this)
      connector->save(stream, arg1, arg2);
}

void Element::readBaseBlock(Kyb::IO::InStream& stream, std::uint32_t* connectorCount)
{
  stream.openBlock();
  const std::uint32_t version = stream.getBlockVersion();
  if (version > BASE_BLOCK_VERSION)
    StreamSupport::throwWrongBlockVersion();
  StoredBase stored;
  stream.readInt(&stored.id);
  Kyb::IO::readVec2d(stream, &stored.origin);
  Kyb::IO::readVec2d(stream, &stored.size);
  if (version >= 5)
    stream.readBool(&stored.visible);
  if (version >= 4)
    stream.readBool(&stored.linkTo3D);
  stream.readBool(&stored.autoSize);
  if (version >= 7)
    stream.readBool(&stored.maximize);
  stream.readDouble(&stored.angle);
  stream.readColor(&stored.fontColor);
  if (version == 1)
  {
    bool unused = false;
    stream.readBool(&unused);
  }
  stream.readColor(&stored.highlightColor);
  stored.pivotX = readAlignment(stream);
  stored.pivotY = readAlignment(stream);
  stream.readDouble(&stored.margin);
  stream.readDouble(&stored.spacing);
  stream.readUInt(connectorCount);
  stored.useSystemFont = m_useSystemFont;
  if (version >= 10)
    stream.readBool(&stored.useSystemFont);
  stored.name = getScriptName();
  if (version >= 9)
    stream.readString(&stored.name);
  stream.closeBlock();

  m_blockVersion = int(version);
  takeStoredBase(stored);
}

void Element::takeStoredBase(const StoredBase& stored)
{
  m_id = stored.id;
  m_origin = stored.origin;
  m_size = stored.size;
  m_visible = stored.visible;
  m_linkTo3D = stored.linkTo3D;
  m_autoSize = stored.autoSize;
  m_maximize = stored.maximize;
  m_angle = stored.angle;
  m_fontColor = stored.fontColor;
  m_highlightColor = stored.highlightColor;
  m_pivotAlignmentX = stored.pivotX;
  m_pivotAlignmentY = stored.pivotY;
  m_margin = stored.margin;
  m_spacing = stored.spacing;
  m_useSystemFont = stored.useSystemFont;
  getScriptObject()->setName(stored.name);
}

void Element::applyOldAngleRule()
{
  // Before version 6 the stored origin belonged to the unturned area.
  auto* area = dynamic_cast<AreaBase*>(this);
  if (m_blockVersion >= 6 || !area || std::fabs(m_angle) <= ZERO_ANGLE)
    return;
  const double angle = m_angle;
  m_angle = 0;
  const Kyb::BaVec2d<double> pivot = getAlignmentOrigin();
  m_origin = Rotation(pivot, angle).applyTo(m_origin);
  m_angle = angle;
}

void Element::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  std::uint32_t connectorCount = 0;
  StreamSupport::wrapStreamErrors("Figure_Element_err", "cannot load figure element data: %1",
                                  [&] { readBaseBlock(stream, &connectorCount); });
  m_border.load(stream);
  m_background.load(stream);
  Tools::load(stream, &m_userFont);
  applyOldAngleRule();
  for (std::uint32_t i = 0; i < connectorCount; ++i)
  {
    auto connector = std::make_unique<Connector>(Connector::Mode_t(0), this, nullptr);
    connector->load(stream, arg1, arg2);
    m_connectors.push_back(connector.release());
  }
  m_valid = false;
}

// ---- text stream -----------------------------------------------------------------

std::ostream& Element::saveToStream(std::ostream& out) const
{
  using StreamSupport::writeNumber;
  out << TEXT_VERSION << ' ' << m_id << ' ';
  for (double value : {getStoredOrigin().x, getStoredOrigin().y, m_size.x, m_size.y})
  {
    writeNumber(out, value);
    out << ' ';
  }
  for (bool flag : {m_visible, m_linkTo3D, m_autoSize, m_maximize})
    out << (flag ? 1 : 0) << ' ';
  writeNumber(out, m_angle);
  out << ' ' << m_fontColor << ' ' << m_highlightColor << ' ' << int(m_pivotAlignmentX) << ' ' << int(m_pivotAlignmentY)
      << ' ';
  writeNumber(out, m_margin);
  out << ' ';
  writeNumber(out, m_spacing);
  out << ' ' << m_border << ' ' << m_background << ' ' << m_userFont << ' ' << (m_useSystemFont ? 1 : 0) << ' ';
  StreamSupport::writeToken(out, getScriptName());
  out << ' ';
  return out;
}

std::istream& Element::loadFromStream(std::istream& in)
{
  std::uint32_t version = 0;
  if (!(in >> version))
    return in;
  if (version > TEXT_VERSION)
  {
    in.setstate(std::ios::badbit);
    return in;
  }
  StoredBase stored;
  in >> stored.id >> stored.origin.x >> stored.origin.y >> stored.size.x >> stored.size.y >> stored.visible >>
      stored.linkTo3D >> stored.autoSize;
  if (version >= 2)
    in >> stored.maximize;
  stored.fontColor = m_fontColor;
  stored.highlightColor = m_highlightColor;
  std::uint32_t pivotX = 0;
  std::uint32_t pivotY = 0;
  LineStyle border = m_border;
  FillStyle background = m_background;
  Kyb::Font font = m_userFont;
  in >> stored.angle >> stored.fontColor >> stored.highlightColor >> pivotX >> pivotY >> stored.margin >>
      stored.spacing >> border >> background >> font;
  stored.useSystemFont = m_useSystemFont;
  if (version >= 5)
    in >> stored.useSystemFont;
  if (version <= 2)
  {
    // Connectors of old texts are read and dropped; the count comes from the
    // text, so reading stops at the first failure.
    std::uint32_t count = 0;
    in >> count;
    for (std::uint32_t i = 0; i < count && in; ++i)
    {
      Connector scratch(Connector::Mode_t(1), this, nullptr);
      scratch.loadFromStream(in);
    }
  }
  stored.name = getScriptName();
  if (version >= 4 && !StreamSupport::readToken(in, &stored.name))
    return in;
  if (!in || !Tools::isAlignment(pivotX) || !Tools::isAlignment(pivotY))
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  stored.pivotX = Kyb::Alignment_t(pivotX);
  stored.pivotY = Kyb::Alignment_t(pivotY);
  takeStoredBase(stored);
  m_border = border;
  m_background = background;
  m_userFont = font;
  m_valid = false;
  return in;
}

// ---- library start ----------------------------------------------------------------

void InitLibrary()
{
  Kyb::installTranslator("KybFigure2");
  new ImageDataObjectLabelCreator;
}

void CloseLibrary()
{
  ImageLabelCreator::destroyCreators();
}

} // namespace Kyb::Fig2
