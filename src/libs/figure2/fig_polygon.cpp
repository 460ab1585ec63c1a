#include "fig_polygon.h"

#include "MathStream.h"
#include "fig_painter.h"
#include "fig_stream_support.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
const ElementRegistration lineRegistration(Element::LINE, []() -> Element* { return new Line; });
const ElementRegistration polygonRegistration(Element::POLYGON, []() -> Element* { return new Polygon; });

void addCorners(Kyb::Polygon2d* polygon, const Kyb::BaVec2d<double>& centre, double e)
{
  polygon->addPoint(centre + Kyb::BaVec2d<double>(-e, -e));
  polygon->addPoint(centre + Kyb::BaVec2d<double>(-e, e));
  polygon->addPoint(centre + Kyb::BaVec2d<double>(e, -e));
  polygon->addPoint(centre + Kyb::BaVec2d<double>(e, e));
}

Kyb::Polygon2d rotatedAbout(const Kyb::Polygon2d& polygon, const Kyb::BaVec2d<double>& centre, double angle)
{
  const Rotation rotation(centre, angle);
  Kyb::Polygon2d result(true);
  for (const auto& point : polygon.getPoints())
    result.addPoint(rotation.applyTo(point));
  return result;
}
} // namespace

// ---- Line ----------------------------------------------------------------------------

const char* const Line::PARAM_POINT1 = "point1";
const char* const Line::PARAM_POINT2 = "point2";
const char* const Line::PARAM_ARROW_1 = "arrow1";
const char* const Line::PARAM_ARROW_2 = "arrow2";
const char* const Line::PARAM_SYMBOL_1 = "symbol1";
const char* const Line::PARAM_SYMBOL_2 = "symbol2";

Line::Line() : Element(LINE) {}

Line::Line(const Line& other) = default;

Line::~Line() = default;

void Line::setPoint1(const Kyb::BaVec2d<double>& point)
{
  m_point1 = point;
  Element::setOrigin(point);
}

void Line::setPoint2(const Kyb::BaVec2d<double>& point)
{
  m_point2 = point;
  invalidate();
}

void Line::setArrowInfo(const std::pair<bool, bool>& arrows)
{
  m_arrows = arrows;
  invalidate();
}

void Line::setSymbolInfo(const std::pair<Symbol, Symbol>& symbols)
{
  m_symbols = symbols;
  invalidate();
}

void Line::setOrigin(const Kyb::BaVec2d<double>& origin)
{
  m_point2 += origin - getOrigin();
  m_point1 = origin;
  Element::setOrigin(origin);
}

unsigned int Line::getEstimatedObjectSize() const
{
  return sizeof(Line);
}

bool Line::showsSymbol(int end) const
{
  const Symbol& symbol = end == 0 ? m_symbols.first : m_symbols.second;
  const bool arrow = end == 0 ? m_arrows.first : m_arrows.second;
  return symbol.getType() != Symbol::NONE && !arrow;
}

Kyb::Polygon2d Line::computeArrow(int end, Kyb::BaVec2d<double>* shaftEnd) const
{
  const Kyb::BaVec2d<double>& tip = end == 0 ? m_point1 : m_point2;
  const Kyb::BaVec2d<double>& base = end == 0 ? m_point2 : m_point1;
  const double wanted = 10 * getBorder().getWidth();
  const double length = wanted < 0.3 ? 0.3 : std::min(wanted, (base - tip).length());
  Kyb::Polygon2d head(true);
  Kyb::BaVec2d<double> stop;
  Tools::getArrowHead(tip, base, length, ARROW_OPENING, &head, &stop);
  if (shaftEnd)
    *shaftEnd = stop;
  return head;
}

Kyb::Polygon2d Line::computeCoveredPolygon(bool withExtras) const
{
  const double w = withExtras && getBorder().getStyle() != LineStyle::NONE ? getBorder().getWidth() : 0.0;
  const Kyb::BaVec2d<double> d = m_point2 - m_point1;
  const double length = d.length();
  const Kyb::BaVec2d<double> u = length < 1e-50 ? Kyb::BaVec2d<double>() : d / length;
  const Kyb::BaVec2d<double> o(u.y * w / 2, -u.x * w / 2);
  Kyb::Polygon2d outline(true);
  outline.addPoint(m_point1 + o);
  outline.addPoint(m_point1 - o);
  outline.addPoint(m_point2 - o);
  outline.addPoint(m_point2 + o);
  if (withExtras)
  {
    if (showsSymbol(0))
      addCorners(&outline, m_point1, m_symbols.first.getSize());
    if (showsSymbol(1))
      addCorners(&outline, m_point2, m_symbols.second.getSize());
    const double e = 3 * getBorder().getWidth();
    for (int end = 0; end < 2; ++end)
      if (end == 0 ? m_arrows.first : m_arrows.second)
      {
        // Named: a temporary polygon would die before the loop walks its points.
        const Kyb::Polygon2d arrow = computeArrow(end, nullptr);
        for (const auto& vertex : arrow.getPoints())
          addCorners(&outline, vertex, e);
      }
  }
  return rotatedAbout(outline, getOrigin(), getAngle());
}

void Line::computeDynamicData(const Kyb::StageIdentifier&, const FigureTokenInterface*)
{
  m_dragPolygon = computeCoveredPolygon(false);
  m_coveredPolygon = computeCoveredPolygon(true);
  m_updatePolygon = m_coveredPolygon;
}

bool Line::draw(const FigureTokenInterface*, Painter& painter, int step) const
{
  if (step != 0)
    return true;
  LineStyle outline(0.0, LineStyle::NONE, getBorder().getColor());
  const FillStyle fill(getBorder().getColor());
  const Rotation rotation(this);
  if (showsSymbol(0))
    painter.drawSymbol(m_point1, m_symbols.first, outline, fill, rotation);
  if (showsSymbol(1))
    painter.drawSymbol(m_point2, m_symbols.second, outline, fill, rotation);
  Kyb::BaVec2d<double> start = m_point1;
  Kyb::BaVec2d<double> end = m_point2;
  if (m_arrows.first)
    painter.drawPolygon(computeArrow(0, &start), outline, fill, rotation, true);
  if (m_arrows.second)
    painter.drawPolygon(computeArrow(1, &end), outline, fill, rotation, true);
  painter.drawLine(start, end, getBorder(), rotation);
  return true;
}

bool Line::isPointIn(const Kyb::BaVec2d<double>& point) const
{
  const Kyb::BaVec2d<double> d = m_point2 - m_point1;
  const double length = d.length();
  if (length < 0.1)
    return (point - m_point1).length() < 2;
  const Kyb::BaVec2d<double> side = Kyb::BaVec2d<double>(-d.y, d.x) * (2 / length);
  Kyb::Polygon2d band(true);
  band.addPoint(m_point1 + side);
  band.addPoint(m_point2 + side);
  band.addPoint(m_point2 - side);
  band.addPoint(m_point1 - side);
  return rotatedAbout(band, getOrigin(), getAngle()).isInPolygon(point);
}

bool Line::dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position)
{
  if (index > 3)
    return false;
  if (index <= 1)
  {
    const Kyb::BaVec2d<double> end = Rotation(this).applyTo(m_point2);
    m_point1 = position;
    Element::setOrigin(position);
    m_point2 = Rotation(this).removeFrom(end);
  }
  else
    m_point2 = Rotation(this).removeFrom(position);
  invalidate();
  return true;
}

void Line::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  Element::save(stream, arg1, arg2);
  stream.beginBlock(34, 3);
  Kyb::IO::writeVec2d(stream, m_point1);
  Kyb::IO::writeVec2d(stream, m_point2);
  stream.writeBool(m_arrows.first);
  stream.writeBool(m_arrows.second);
  stream.endBlock();
  m_symbols.first.save(stream);
  m_symbols.second.save(stream);
}

void Line::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  Element::load(stream, arg1, arg2);
  std::uint32_t version = 0;
  StreamSupport::wrapStreamErrors("Figure_Line_err", "cannot load figure line: %1", [&] {
    stream.openBlock();
    version = stream.getBlockVersion();
    if (version > 3)
      StreamSupport::throwWrongBlockVersion();
    if (version == 0)
      throw Kyb::IO::StreamException(Kyb::translate("Figure_Line_err", "invalid block version"));
    Kyb::BaVec2d<double> point1 = getOrigin();
    Kyb::BaVec2d<double> point2;
    std::pair<bool, bool> arrows = m_arrows;
    if (version >= 2)
      Kyb::IO::readVec2d(stream, &point1);
    Kyb::IO::readVec2d(stream, &point2);
    if (version >= 3)
    {
      stream.readBool(&arrows.first);
      stream.readBool(&arrows.second);
    }
    stream.closeBlock();
    m_point1 = point1;
    m_point2 = point2;
    m_arrows = arrows;
    Element::setOrigin(point1);
  });
  if (version >= 3)
  {
    m_symbols.first.load(stream);
    m_symbols.second.load(stream);
  }
}

std::ostream& Line::saveToStream(std::ostream& out) const
{
  out << 1;
  for (double value : {m_point1.x, m_point1.y, m_point2.x, m_point2.y})
  {
    out << ' ';
    StreamSupport::writeNumber(out, value);
  }
  out << ' ' << (m_arrows.first ? 1 : 0) << ' ' << (m_arrows.second ? 1 : 0) << ' ' << m_symbols.first << ' '
      << m_symbols.second << ' ';
  return Element::saveToStream(out);
}

std::istream& Line::loadFromStream(std::istream& in)
{
  std::uint32_t version = 0;
  if (!(in >> version))
    return in;
  if (version >= 2)
    StreamSupport::throwWrongBlockVersion();
  if (version == 1)
  {
    Kyb::BaVec2d<double> point1;
    Kyb::BaVec2d<double> point2;
    std::pair<bool, bool> arrows;
    std::pair<Symbol, Symbol> symbols = m_symbols;
    if (!(in >> point1.x >> point1.y >> point2.x >> point2.y >> arrows.first >> arrows.second >> symbols.first >>
          symbols.second))
      return in;
    m_point1 = point1;
    m_point2 = point2;
    m_arrows = arrows;
    m_symbols = symbols;
  }
  return Element::loadFromStream(in);
}

QString Line::getParameterString() const
{
  return Element::getParameterString() + Kyb::Parse::createVec2d(PARAM_POINT1, m_point1) +
         Kyb::Parse::createVec2d(PARAM_POINT2, m_point2) + Kyb::Parse::createBool(PARAM_ARROW_1, m_arrows.first) +
         Kyb::Parse::createBool(PARAM_ARROW_2, m_arrows.second) + m_symbols.first.getParameterString(PARAM_SYMBOL_1) +
         m_symbols.second.getParameterString(PARAM_SYMBOL_2);
}

void Line::createFromParameterString(QString& parameters)
{
  using Kyb::Parse;
  if (Parse::parameterExists(parameters, PARAM_POINT1))
    setPoint1(Parse::getVec2d(parameters, PARAM_POINT1));
  if (Parse::parameterExists(parameters, PARAM_POINT2))
    m_point2 = Parse::getVec2d(parameters, PARAM_POINT2);
  if (Parse::parameterExists(parameters, PARAM_ARROW_1))
    m_arrows.first = Parse::getBool(parameters, PARAM_ARROW_1);
  if (Parse::parameterExists(parameters, PARAM_ARROW_2))
    m_arrows.second = Parse::getBool(parameters, PARAM_ARROW_2);
  m_symbols.first.createFromParameterString(parameters, PARAM_SYMBOL_1);
  m_symbols.second.createFromParameterString(parameters, PARAM_SYMBOL_2);
  // The origin key moves the whole line.
  if (Parse::parameterExists(parameters, PARAM_ORIGIN))
    setOrigin(Parse::getVec2d(parameters, PARAM_ORIGIN));
  Element::createFromParameterString(parameters);
}

// ---- Polygon ----------------------------------------------------------------------------

const char* const Polygon::PARAM_POLYGON = "polygon";

Polygon::Polygon() : Element(POLYGON)
{
  setBorder(LineStyle(0.1, LineStyle::FULL, Kyb::Color(0, 0, 0)));
}

Polygon::Polygon(const Polygon& other) = default;

Polygon::~Polygon() = default;

void Polygon::setPolygon(const Kyb::Polygon2d& polygon)
{
  m_polygon = polygon;
  invalidate();
}

QString Polygon::getCoordinateString(const Kyb::BaVec2d<double>& point)
{
  return QStringLiteral("(%1, %2)").arg(point.x).arg(point.y);
}

unsigned int Polygon::getEstimatedObjectSize() const
{
  const std::uint64_t size = sizeof(Polygon) + std::uint64_t(m_polygon.getNumberOfPoints()) * 16;
  return unsigned(std::min<std::uint64_t>(size, UINT_MAX));
}

std::vector<Kyb::BaVec2d<double>> Polygon::absoluteVertices() const
{
  if (m_polygon.getNumberOfPoints() == 0)
    return std::vector<Kyb::BaVec2d<double>>(3, getOrigin());
  std::vector<Kyb::BaVec2d<double>> points;
  for (const auto& vertex : m_polygon.getPoints())
    points.push_back(vertex + getOrigin());
  return points;
}

Kyb::Polygon2d Polygon::turned(const std::vector<Kyb::BaVec2d<double>>& points) const
{
  const Kyb::Polygon2d polygon(points, true);
  return std::fabs(getAngle()) > ZERO_ANGLE ? rotatedAbout(polygon, getOrigin(), getAngle()) : polygon;
}

Kyb::Polygon2d Polygon::computeCoveredPolygon(bool withBorder) const
{
  std::vector<Kyb::BaVec2d<double>> points = absoluteVertices();
  if (withBorder && getBorder().getStyle() != LineStyle::NONE)
  {
    const double w = getBorder().getWidth();
    Kyb::Polygon2d widened(points, true);
    for (const auto& vertex : points)
    {
      widened.addPoint(vertex + Kyb::BaVec2d<double>(-w, -w));
      widened.addPoint(vertex + Kyb::BaVec2d<double>(-w, w));
      widened.addPoint(vertex + Kyb::BaVec2d<double>(w, w));
      widened.addPoint(vertex + Kyb::BaVec2d<double>(w, -w));
    }
    points = widened.getConvexHull().getPoints();
  }
  return turned(points);
}

void Polygon::computeDynamicData(const Kyb::StageIdentifier&, const FigureTokenInterface*)
{
  m_dragPolygon = turned(absoluteVertices());
  m_coveredPolygon = computeCoveredPolygon(true);
  m_updatePolygon = m_coveredPolygon;
}

bool Polygon::draw(const FigureTokenInterface*, Painter& painter, int step) const
{
  if (step != 0 || m_polygon.getNumberOfPoints() <= 2)
    return true;
  LineStyle border = getBorder();
  border.setCapStyle(LineStyle::ROUND);
  painter.drawPolygon(Kyb::Polygon2d(absoluteVertices(), true), border, getBackground(), Rotation(this), true);
  return true;
}

bool Polygon::dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position)
{
  // The editor shows three handles for an empty polygon: a drag of one of
  // them changes nothing instead of ending the process.
  if (index >= m_polygon.getNumberOfPoints())
    return false;
  Kyb::BaVec2d<double> d = position - turned(absoluteVertices()).getPoint(index);
  if (std::fabs(getAngle()) > ZERO_ANGLE)
    d = Tools::rotateVector(d, -getAngle());
  const Kyb::BaVec2d<double> keptOrigin = getOrigin();
  const Kyb::Polygon2d keptPolygon = m_polygon;
  std::vector<Kyb::BaVec2d<double>> vertices = m_polygon.getPoints();
  if (index > 0)
    vertices[index] += d;
  else
  {
    setOrigin(getOrigin() + d);
    for (std::size_t i = 1; i < vertices.size(); ++i)
      vertices[i] -= d;
  }
  m_polygon = Kyb::Polygon2d(vertices, true);
  double minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
  for (const auto& p : vertices)
  {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  if (maxX - minX <= 0.01 || maxY - minY <= 0.01)
  {
    setOrigin(keptOrigin);
    m_polygon = keptPolygon;
  }
  invalidate();
  return true;
}

void Polygon::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  Element::save(stream, arg1, arg2);
  Tools::save(stream, m_polygon);
}

void Polygon::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  Element::load(stream, arg1, arg2);
  Tools::load(stream, &m_polygon);
}

std::ostream& Polygon::saveToStream(std::ostream& out) const
{
  out << 1 << ' ' << m_polygon.getNumberOfPoints() << ' ';
  for (const auto& vertex : m_polygon.getPoints())
  {
    StreamSupport::writeNumber(out, vertex.x);
    out << ' ';
    StreamSupport::writeNumber(out, vertex.y);
    out << ' ';
  }
  return Element::saveToStream(out);
}

std::istream& Polygon::loadFromStream(std::istream& in)
{
  m_polygon.clear();
  std::uint32_t version = 0;
  if (!(in >> version))
    return in;
  if (version >= 2)
    StreamSupport::throwWrongBlockVersion();
  if (version == 1)
  {
    // The count comes from the text: vertices grow as they are read.
    std::uint32_t count = 0;
    in >> count;
    for (std::uint32_t i = 0; i < count && in; ++i)
    {
      Kyb::BaVec2d<double> vertex;
      if (in >> vertex.x >> vertex.y)
        m_polygon.addPoint(vertex);
    }
    if (!in)
      return in;
  }
  return Element::loadFromStream(in);
}

QString Polygon::getParameterString() const
{
  return Element::getParameterString() + Kyb::Parse::createVec2dVector(PARAM_POLYGON, m_polygon.getPoints());
}

namespace
{
std::vector<Kyb::BaVec2d<double>> parseCoordinateStrings(const std::vector<QString>& entries)
{
  const auto illegal = [] {
    throw Kyb::ParamError(Kyb::translate("Figure_Polygon_err", "illegal polygon coordinate format"), -1);
  };
  std::vector<Kyb::BaVec2d<double>> points;
  for (const QString& entry : entries)
  {
    const QString text = entry.trimmed();
    if (text.size() < 3 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
      illegal();
    const std::vector<QString> parts = Tools::tokenize(text.mid(1, text.size() - 2).trimmed(), QStringLiteral(","));
    if (parts.size() != 2)
      illegal();
    bool xOk = false;
    bool yOk = false;
    const Kyb::BaVec2d<double> point(parts[0].trimmed().toDouble(&xOk), parts[1].trimmed().toDouble(&yOk));
    if (!xOk || !yOk)
      illegal();
    points.push_back(point);
  }
  return points;
}
} // namespace

void Polygon::createFromParameterString(QString& parameters)
{
  Element::createFromParameterString(parameters);
  if (!Kyb::Parse::parameterExists(parameters, PARAM_POLYGON))
    return;
  std::vector<Kyb::BaVec2d<double>> points;
  QString copy = parameters;
  bool asStrings = true;
  std::vector<QString> entries;
  try
  {
    entries = Kyb::Parse::getStringVector(copy, PARAM_POLYGON, 3, UINT_MAX);
  }
  catch (const Kyb::ParamError&)
  {
    asStrings = false;
  }
  if (asStrings)
  {
    points = parseCoordinateStrings(entries);
    parameters = copy;
  }
  else
    points = Kyb::Parse::getVec2dVector(parameters, PARAM_POLYGON, 3, UINT_MAX);
  m_polygon = Kyb::Polygon2d(points, true);
  invalidate();
}

} // namespace Kyb::Fig2
