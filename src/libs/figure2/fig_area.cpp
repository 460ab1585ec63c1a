#include "fig_area.h"

#include "MathStream.h"
#include "fig_figure.h"
#include "fig_painter.h"
#include "fig_stream_support.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_parse_parameter.h"

#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
// Corner offsets as factors of half the width and height, in index order.
constexpr double CORNER_FACTORS[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

std::istream& readTextVersion(std::istream& in, std::uint32_t maximum)
{
  std::uint32_t version = 0;
  if (in >> version && version > maximum)
    StreamSupport::throwWrongBlockVersion();
  return in;
}

double pivotOffset(Kyb::Alignment_t alignment, double extent)
{
  return alignment == Kyb::ALIGN_BEGIN ? -extent / 2 : alignment == Kyb::ALIGN_END ? extent / 2 : 0.0;
}
} // namespace

// ---- AreaBase ------------------------------------------------------------------

AreaBase::AreaBase(Type_t type) : Element(type) {}

AreaBase::AreaBase(const AreaBase& other) : Element(other) {}

AreaBase::~AreaBase() = default;

unsigned int AreaBase::getEstimatedObjectSize() const
{
  return sizeof(AreaBase);
}

bool AreaBase::isDataValid(const Kyb::StageIdentifier&, const FigureTokenInterface*) const
{
  return true;
}

Kyb::Polygon2d AreaBase::computeCoveredPolygon(bool withBorder) const
{
  LineStyle border = getBorder();
  if (isHighlighted())
  {
    border.setStyle(LineStyle::FULL);
    border.setWidth(std::max(border.getWidth(), HIGHLIGHTED_BORDER_WIDTH));
  }
  Kyb::BaVec2d<double> extent = getSize();
  if (withBorder && border.getStyle() != LineStyle::NONE)
    extent += {border.getWidth(), border.getWidth()};
  const Rotation rotation(getOrigin(), getAngle());
  Kyb::Polygon2d outline(true);
  for (const auto& factor : CORNER_FACTORS)
    outline.addPoint(
        rotation.applyTo(getOrigin() + Kyb::BaVec2d<double>(factor[0] * extent.x / 2, factor[1] * extent.y / 2)));
  return outline;
}

void AreaBase::computeDynamicData(const Kyb::StageIdentifier&, const FigureTokenInterface*)
{
  if (hasMaximize() && getMaximize() && getFigure())
  {
    setOrigin(getFigure()->getSize() / 2.0);
    setSize(getFigure()->getSize());
  }
  m_dragPolygon = computeCoveredPolygon(false);
  m_coveredPolygon = computeCoveredPolygon(true);
  m_updatePolygon = m_coveredPolygon;
}

bool AreaBase::draw(const FigureTokenInterface*, Painter& painter, int step) const
{
  if (step == 0)
  {
    drawBackground(painter);
    drawBorder(painter);
  }
  return true;
}

Kyb::BaVec2d<double> AreaBase::getDrawingOrigin() const
{
  Kyb::BaVec2d<double> origin = getOrigin() - getSize() / 2.0;
  if (getBorder().getStyle() != LineStyle::NONE)
    origin += {getBorder().getWidth() / 2, getBorder().getWidth() / 2};
  return origin;
}

Kyb::BaVec2d<double> AreaBase::getDrawingSize() const
{
  Kyb::BaVec2d<double> size = getSize();
  if (getBorder().getStyle() != LineStyle::NONE)
    size -= {getBorder().getWidth(), getBorder().getWidth()};
  return size;
}

void AreaBase::drawBackground(Painter& painter) const
{
  painter.drawRect(getOrigin() - getSize() / 2.0, getSize(), LineStyle::null, getBackground(), Rotation(this));
}

void AreaBase::drawBorder(Painter& painter) const
{
  LineStyle border = getBorder();
  if (isHighlighted())
  {
    border.setStyle(LineStyle::FULL);
    border.setColor(getHighlightColor());
    border.setWidth(std::max(border.getWidth(), HIGHLIGHTED_BORDER_WIDTH));
  }
  if (border.getStyle() != LineStyle::NONE)
    painter.drawRect(getOrigin() - getSize() / 2.0, getSize(), border, FillStyle::null, Rotation(this));
}

Kyb::BaVec2d<double> AreaBase::getAlignmentOrigin() const
{
  const Kyb::BaVec2d<double> pivot = getOrigin() + Kyb::BaVec2d<double>(pivotOffset(getPivotAlignmentX(), getSize().x),
                                                                        pivotOffset(getPivotAlignmentY(), getSize().y));
  return Rotation(getOrigin(), getAngle()).applyTo(pivot);
}

void AreaBase::setAlignmentOrigin(const Kyb::BaVec2d<double>& point)
{
  Kyb::BaVec2d<double> offset(-pivotOffset(getPivotAlignmentX(), getSize().x),
                              -pivotOffset(getPivotAlignmentY(), getSize().y));
  if (std::fabs(getAngle()) > ZERO_ANGLE)
    offset = Tools::rotateVector(offset, getAngle());
  setOrigin(point + offset);
}

bool AreaBase::dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position)
{
  const Kyb::Polygon2d outline = computeCoveredPolygon(false);
  const Kyb::BaVec2d<double> corner = index < outline.getNumberOfPoints() ? outline.getPoint(index) : getOrigin();
  const Kyb::BaVec2d<double> d = position - corner;
  if (std::fabs(d.x) <= ZERO_ANGLE && std::fabs(d.y) <= ZERO_ANGLE)
    return true;
  const double fx = index < 4 ? CORNER_FACTORS[index][0] : 0.0;
  const double fy = index < 4 ? CORNER_FACTORS[index][1] : 0.0;
  const Kyb::BaVec2d<double> local = Tools::rotateVector(d, -getAngle());
  const Kyb::BaVec2d<double> size = getSize();
  const Kyb::BaVec2d<double> newSize(size.x + local.x * fx, size.y + local.y * fy);
  const Kyb::BaVec2d<double> minimum = hasMinimumSize() ? getMinimumSize() : Kyb::BaVec2d<double>();
  const bool widthOk = newSize.x > minimum.x || newSize.x > size.x;
  const bool heightOk = newSize.y > minimum.y || newSize.y > size.y;
  if (!widthOk || !heightOk)
    return false;
  setOrigin(getOrigin() + d / 2.0);
  setSize(newSize);
  return true;
}

std::ostream& AreaBase::saveToStream(std::ostream& out) const
{
  out << 1 << ' ';
  return Element::saveToStream(out);
}

std::istream& AreaBase::loadFromStream(std::istream& in)
{
  if (!readTextVersion(in, 1))
    return in;
  return Element::loadFromStream(in);
}

// ---- Rectangle and Ellipse -------------------------------------------------------

namespace
{
const LineStyle PLAIN_AREA_BORDER(0.1, LineStyle::FULL, Kyb::Color(0, 0, 0));
const ElementRegistration rectangleRegistration(Element::RECTANGLE, []() -> Element* { return new Rectangle; });
const ElementRegistration ellipseRegistration(Element::ELLIPSE, []() -> Element* { return new Ellipse; });
} // namespace

Rectangle::Rectangle() : AreaBase(RECTANGLE)
{
  setBorder(PLAIN_AREA_BORDER);
}

Rectangle::Rectangle(const Rectangle& other) = default;

Rectangle::~Rectangle() = default;

std::ostream& Rectangle::saveToStream(std::ostream& out) const
{
  out << 0 << ' ';
  return AreaBase::saveToStream(out);
}

std::istream& Rectangle::loadFromStream(std::istream& in)
{
  if (!readTextVersion(in, 0))
    return in;
  return AreaBase::loadFromStream(in);
}

Ellipse::Ellipse() : AreaBase(ELLIPSE)
{
  setBorder(PLAIN_AREA_BORDER);
}

Ellipse::Ellipse(const Ellipse& other) = default;

Ellipse::~Ellipse() = default;

std::ostream& Ellipse::saveToStream(std::ostream& out) const
{
  out << 0 << ' ';
  return AreaBase::saveToStream(out);
}

std::istream& Ellipse::loadFromStream(std::istream& in)
{
  if (!readTextVersion(in, 0))
    return in;
  return AreaBase::loadFromStream(in);
}

bool Ellipse::draw(const FigureTokenInterface*, Painter& painter, int step) const
{
  if (step == 0)
    painter.drawEllipse(getOrigin(), getSize() / 2.0, 0.0, getBorder(), getBackground(), Rotation(this));
  return true;
}

// ---- AlignedElement ---------------------------------------------------------------

const char* const AlignedElement::PARAM_AUTO_SCALE = "auto_scale";
const char* const AlignedElement::PARAM_SCALING = "scaling";
const char* const AlignedElement::PARAM_ALIGN_X = "align_x";
const char* const AlignedElement::PARAM_ALIGN_Y = "align_y";
const char* const AlignedElement::PARAM_INNER_ORIGIN = "image_origin";

AlignedElement::AlignedElement(Type_t type) : AreaBase(type) {}

AlignedElement::AlignedElement(const AlignedElement& other) = default;

AlignedElement::~AlignedElement() = default;

void AlignedElement::setAutoScale(bool autoScale)
{
  m_autoScale = autoScale;
  invalidate();
}

void AlignedElement::setScaling(double scaling)
{
  m_scaling = scaling;
  invalidate();
}

void AlignedElement::setAlignmentX(Kyb::Alignment_t alignment)
{
  m_alignmentX = alignment;
  invalidate();
}

void AlignedElement::setAlignmentY(Kyb::Alignment_t alignment)
{
  m_alignmentY = alignment;
  invalidate();
}

void AlignedElement::setInnerOrigin(const Kyb::BaVec2d<double>& origin)
{
  m_innerOrigin = origin;
  invalidate();
}

unsigned int AlignedElement::getEstimatedObjectSize() const
{
  return sizeof(AlignedElement);
}

Kyb::BaVec2d<double> AlignedElement::computeInnerDrawingSize(const Kyb::BaVec2d<double>& contentSize) const
{
  const Kyb::BaVec2d<double> drawing = getDrawingSize();
  return {std::min(contentSize.x, drawing.x), std::min(contentSize.y, drawing.y)};
}

Kyb::BaVec2d<double> AlignedElement::computeInnerDrawingOrigin(const Kyb::BaVec2d<double>& contentSize) const
{
  const Kyb::BaVec2d<double> free = getDrawingSize() - computeInnerDrawingSize(contentSize);
  const auto shift = [](Kyb::Alignment_t alignment, double room) {
    return alignment == Kyb::ALIGN_CENTER ? room / 2 : alignment == Kyb::ALIGN_END ? room : 0.0;
  };
  return getDrawingOrigin() + Kyb::BaVec2d<double>(shift(m_alignmentX, free.x), shift(m_alignmentY, free.y));
}

bool AlignedElement::hasHandle(Kyb::BaVec2d<double>* position) const
{
  if (position)
    *position = Rotation(getOrigin(), getAngle()).applyTo(getOrigin() + m_dragOffset);
  const Kyb::BaVec2d<double> inner = getInnerElementSize();
  const Kyb::BaVec2d<double> drawing = getDrawingSize();
  return std::trunc(inner.x) > std::trunc(drawing.x) || std::trunc(inner.y) > std::trunc(drawing.y);
}

void AlignedElement::handleDragStart()
{
  m_dragOffset = {};
}

void AlignedElement::handleDragEnd()
{
  m_dragOffset = {};
}

void AlignedElement::handleMove(const Kyb::BaVec2d<double>& movement)
{
  Kyb::BaVec2d<double> d = -movement;
  if (std::fabs(getAngle()) > ZERO_ANGLE)
    d = Tools::rotateVector(d, -getAngle());
  const Kyb::BaVec2d<double> content = getInnerElementSize();
  const Kyb::BaVec2d<double> drawing = getDrawingSize();
  const auto clamp = [](double origin, double step, double content, double drawing) {
    if (origin + step > content - drawing)
      step = content - drawing - origin;
    if (origin + step < 0)
      step = -origin;
    return step;
  };
  d = {clamp(m_innerOrigin.x, d.x, content.x, drawing.x), clamp(m_innerOrigin.y, d.y, content.y, drawing.y)};
  m_dragOffset -= d;
  m_innerOrigin += d;
  invalidate();
}

QString AlignedElement::getParameterString() const
{
  return AreaBase::getParameterString() + Kyb::Parse::createBool(PARAM_AUTO_SCALE, m_autoScale) +
         Kyb::Parse::createDouble(PARAM_SCALING, m_scaling) + Tools::createAlignment(PARAM_ALIGN_X, m_alignmentX) +
         Tools::createAlignment(PARAM_ALIGN_Y, m_alignmentY) +
         Kyb::Parse::createVec2d(PARAM_INNER_ORIGIN, m_innerOrigin);
}

void AlignedElement::createFromParameterString(QString& parameters)
{
  AreaBase::createFromParameterString(parameters);
  if (Kyb::Parse::parameterExists(parameters, PARAM_AUTO_SCALE))
    m_autoScale = Kyb::Parse::getBool(parameters, PARAM_AUTO_SCALE);
  if (Kyb::Parse::parameterExists(parameters, PARAM_INNER_ORIGIN))
    m_innerOrigin = Kyb::Parse::getVec2d(parameters, PARAM_INNER_ORIGIN);
  if (Kyb::Parse::parameterExists(parameters, PARAM_ALIGN_X))
    m_alignmentX = Tools::getAlignment(parameters, PARAM_ALIGN_X);
  if (Kyb::Parse::parameterExists(parameters, PARAM_ALIGN_Y))
    m_alignmentY = Tools::getAlignment(parameters, PARAM_ALIGN_Y);
  if (Kyb::Parse::parameterExists(parameters, PARAM_SCALING))
    m_scaling = Kyb::Parse::getDouble(parameters, PARAM_SCALING, -DBL_MAX, DBL_MAX);
  invalidate();
}

void AlignedElement::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  AreaBase::save(stream, arg1, arg2);
  stream.beginBlock(33, 1);
  stream.writeBool(m_autoScale);
  stream.writeDouble(m_scaling);
  stream.writeUInt(m_alignmentX);
  stream.writeUInt(m_alignmentY);
  Kyb::IO::writeVec2d(stream, m_innerOrigin);
  stream.endBlock();
}

void AlignedElement::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  AreaBase::load(stream, arg1, arg2);
  if (getBlockVersion() < 8)
    return;
  StreamSupport::wrapStreamErrors("Figure_AlignedElement_err", "cannot load aligned element: %1", [&] {
    stream.openBlock();
    if (stream.getBlockVersion() >= 2)
      StreamSupport::throwWrongBlockVersion();
    bool autoScale = true;
    double scaling = 1.0;
    std::uint32_t alignX = 0;
    std::uint32_t alignY = 0;
    Kyb::BaVec2d<double> innerOrigin;
    stream.readBool(&autoScale);
    stream.readDouble(&scaling);
    stream.readUInt(&alignX);
    stream.readUInt(&alignY);
    Kyb::IO::readVec2d(stream, &innerOrigin);
    stream.closeBlock();
    if (!Tools::isAlignment(alignX) || !Tools::isAlignment(alignY))
      StreamSupport::throwInvalidValue();
    m_autoScale = autoScale;
    m_scaling = scaling;
    m_alignmentX = Kyb::Alignment_t(alignX);
    m_alignmentY = Kyb::Alignment_t(alignY);
    m_innerOrigin = innerOrigin;
  });
}

std::ostream& AlignedElement::saveToStream(std::ostream& out) const
{
  out << 1 << ' ' << (m_autoScale ? 1 : 0) << ' ';
  StreamSupport::writeNumber(out, m_scaling);
  out << ' ' << int(m_alignmentX) << ' ' << int(m_alignmentY) << ' ';
  StreamSupport::writeNumber(out, m_innerOrigin.x);
  out << ' ';
  StreamSupport::writeNumber(out, m_innerOrigin.y);
  out << ' ';
  return AreaBase::saveToStream(out);
}

std::istream& AlignedElement::loadFromStream(std::istream& in)
{
  std::uint32_t version = 0;
  if (!(in >> version))
    return in;
  if (version > 1)
    StreamSupport::throwWrongBlockVersion();
  if (version == 1)
  {
    bool autoScale = true;
    double scaling = 1.0;
    std::uint32_t alignX = 0;
    std::uint32_t alignY = 0;
    Kyb::BaVec2d<double> innerOrigin;
    if (!(in >> autoScale >> scaling >> alignX >> alignY >> innerOrigin.x >> innerOrigin.y))
      return in;
    if (!Tools::isAlignment(alignX) || !Tools::isAlignment(alignY))
    {
      in.setstate(std::ios::failbit);
      return in;
    }
    m_autoScale = autoScale;
    m_scaling = scaling;
    m_alignmentX = Kyb::Alignment_t(alignX);
    m_alignmentY = Kyb::Alignment_t(alignY);
    m_innerOrigin = innerOrigin;
  }
  return AreaBase::loadFromStream(in);
}

} // namespace Kyb::Fig2
