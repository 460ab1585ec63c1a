#include "fig_tools.h"

#include "MathStream.h"
#include "Polygon2d.h"
#include "fig_element.h"
#include "fig_figure.h"
#include "fig_group.h"
#include "fig_painter.h"
#include "fig_stream_support.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_font.h"
#include "kyb_param_error.h"
#include "kyb_parse_old_syntax.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"

#include <cmath>

namespace Kyb::Fig2
{
namespace
{
const std::vector<QString>& alignmentWords()
{
  static const std::vector<QString> words{"begin", "center", "end"};
  return words;
}

// The dump of one element and, for groups, its subtree.
void dumpElement(const Element* element, int depth, QString* out)
{
  const QStringList lines = element->getParameterString().split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i)
  {
    if (depth > 0)
      *out += QLatin1Char('|') + QString(4 * depth - 1, i == 0 ? QLatin1Char('-') : QLatin1Char(' '));
    *out += lines[i] + QLatin1Char('\n');
  }
  if (const auto* group = dynamic_cast<const Group*>(element))
    for (auto child = group->getChildBegin(); child != group->getChildEnd(); ++child)
      dumpElement(*child, depth + 1, out);
}
} // namespace

QString Tools::createAlignment(const QString& key, Kyb::Alignment_t alignment)
{
  return Kyb::Parse::createList(key, alignment, alignmentWords());
}

Kyb::Alignment_t Tools::getAlignment(QString& parameters, const QString& key)
{
  return Kyb::Alignment_t(Kyb::Parse::getList(parameters, key, alignmentWords()));
}

Kyb::Alignment_t Tools::getV541Alignment(QString& parameters, const QString& key)
{
  const QString word = Kyb::V541Parser::getString(parameters, key);
  if (word == QLatin1String("begin"))
    return ALIGN_BEGIN;
  if (word == QLatin1String("end"))
    return ALIGN_END;
  if (word == QLatin1String("center"))
    return ALIGN_CENTER;
  throw Kyb::ParamError(Kyb::translate("Figure_Tools_err", "unknown alignment type"), -1);
}

void Tools::save(Kyb::IO::OutStream& stream, const Kyb::Font& font)
{
  stream.beginBlock(Kyb::IO::Stream::sizeOf(font.getFamily()) + 12, 1);
  stream.writeString(font.getFamily());
  stream.writeDouble(font.getSize());
  stream.writeUInt(font.getStyle());
  stream.endBlock();
}

void Tools::load(Kyb::IO::InStream& stream, Kyb::Font* font)
{
  StreamSupport::wrapStreamErrors("Figure_Tools_err", "cannot load figure font: %1", [&] {
    stream.openBlock();
    if (stream.getBlockVersion() > 1)
      StreamSupport::throwWrongBlockVersion();
    QString family;
    double size = 0;
    std::uint32_t style = 0;
    stream.readString(&family);
    stream.readDouble(&size);
    stream.readUInt(&style);
    stream.closeBlock();
    font->setFamily(family);
    font->setSize(size);
    font->setStyle(style);
  });
}

void Tools::save(Kyb::IO::OutStream& stream, const Kyb::Polygon2d& polygon)
{
  const std::uint64_t count = polygon.getNumberOfPoints();
  stream.beginBlock(Kyb::IO::Stream::blockSize(16 * count + 4), 1);
  stream.writeUInt(std::uint32_t(count));
  for (const auto& point : polygon.getPoints())
    Kyb::IO::writeVec2d(stream, point);
  stream.endBlock();
}

void Tools::load(Kyb::IO::InStream& stream, Kyb::Polygon2d* polygon)
{
  polygon->clear();
  stream.openBlock();
  if (stream.getBlockVersion() > 1)
    StreamSupport::throwWrongBlockVersion();
  std::uint32_t count = 0;
  stream.readUInt(&count);
  // The count comes from the file: the block must hold that many points.
  if (std::uint64_t(count) * 16 + 4 > stream.getBlockSize())
    StreamSupport::throwInvalidValue();
  for (std::uint32_t i = 0; i < count; ++i)
  {
    Kyb::BaVec2d<double> point;
    Kyb::IO::readVec2d(stream, &point);
    polygon->addPoint(point);
  }
  stream.closeBlock();
}

void Tools::getArrowHead(const Kyb::BaVec2d<double>& tip, const Kyb::BaVec2d<double>& from, double length, double angle,
                         Kyb::Polygon2d* head, Kyb::BaVec2d<double>* base)
{
  const Kyb::BaVec2d<double> d = from - tip;
  const double a = std::atan2(d.y, d.x);
  const double w = length * std::sin(angle / 2);
  const double c = std::cos(-a);
  const double s = std::sin(-a);
  head->clear();
  head->addPoint(tip);
  head->addPoint({tip.x + s * w + length * c, tip.y + c * w - length * s});
  head->addPoint({tip.x - s * w + length * c, tip.y - c * w - length * s});
  const double distance = d.length();
  const Kyb::BaVec2d<double> direction = distance > ZERO_ANGLE ? d / distance : d;
  *base = tip + direction * (0.95 * length);
}

Kyb::BaVec2d<double> Tools::rotateVector(const Kyb::BaVec2d<double>& vector, double angle)
{
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {vector.x * c + vector.y * s, vector.y * c - vector.x * s};
}

QString Tools::replaceString(const QString& text, const QString& search, const QString& replacement)
{
  if (search.isEmpty())
    return text;
  QString result = text;
  return result.replace(search, replacement, Qt::CaseSensitive);
}

QString Tools::insertString(const QString& text, const QString& insertion, int position)
{
  return text.left(position) + insertion + text.mid(position);
}

QString Tools::stripCRLF(const QString& text)
{
  qsizetype end = text.size();
  while (end > 0 && (text[end - 1] == QLatin1Char('\n') || text[end - 1] == QLatin1Char('\r')))
    --end;
  return text.left(end);
}

QString Tools::stripRTFTags(const QString& text)
{
  QString result;
  result.reserve(text.size());
  bool inTag = false;
  for (const QChar c : text)
  {
    if (inTag)
      inTag = c != QLatin1Char('>');
    else if (c == QLatin1Char('<'))
      inTag = true;
    else
      result += c;
  }
  return result;
}

bool Tools::parseRTFAttribute(const QString& style, const QString& attribute, QString* value)
{
  const qsizetype colon = style.indexOf(attribute + QLatin1Char(':'));
  if (colon < 0)
    return false;
  const qsizetype valueStart = colon + attribute.size() + 1;
  const qsizetype semicolon = style.indexOf(QLatin1Char(';'), valueStart + 1);
  if (semicolon < 0)
    return false;
  *value = style.mid(valueStart, semicolon - valueStart);
  return true;
}

void Tools::getAllLineStyles(std::vector<LineStyle::Style>* styles)
{
  *styles = LineStyle::getAllStyles();
}

void Tools::drawCross(Painter& painter, const Kyb::BaVec2d<double>& point)
{
  const LineStyle style(0.5, LineStyle::FULL, Kyb::Color(132, 8, 8));
  painter.drawEllipse(point, {2.5, 2.5}, 0.0, style, FillStyle::null, Rotation::null);
  painter.drawLine({point.x - 2.5, point.y - 2.5}, {point.x + 2.5, point.y + 2.5}, style, Rotation::null);
  painter.drawLine({point.x - 2.5, point.y + 2.5}, {point.x + 2.5, point.y - 2.5}, style, Rotation::null);
}

bool Tools::parseToken(const QString& text, QString* name, QString* format)
{
  name->clear();
  format->clear();
  if (text.isEmpty())
    return false;
  qsizetype end = -1;
  bool inBrackets = false;
  for (qsizetype i = 0; i < text.size() && end < 0; ++i)
  {
    const QChar c = text[i];
    if (c == QLatin1Char('['))
      inBrackets = true;
    else if (c == QLatin1Char(']'))
      inBrackets = false;
    else if (!inBrackets && !c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('+') && c != QLatin1Char('-'))
      end = i;
  }
  if (end > 0)
  {
    *format = text.left(end);
    *name = text.mid(end);
  }
  else
    *name = text;
  return !name->isEmpty();
}

void Tools::parseTokens(const QString& text, QChar delimiter, std::vector<QString>* names,
                        std::vector<QString>* formats)
{
  names->clear();
  qsizetype open = -1;
  for (qsizetype i = 0; i < text.size(); ++i)
  {
    if (text[i] != delimiter)
      continue;
    if (open < 0)
    {
      open = i;
      continue;
    }
    const QString token = text.mid(open + 1, i - open - 1);
    open = -1;
    QString name;
    QString format;
    if (!token.isEmpty() && parseToken(token, &name, &format))
    {
      names->push_back(name);
      formats->push_back(format);
    }
  }
}

std::vector<QString> Tools::tokenize(const QString& text, const QString& separators)
{
  std::vector<QString> pieces;
  QString current;
  for (const QChar c : text)
  {
    if (separators.contains(c))
    {
      pieces.push_back(current);
      current.clear();
    }
    else
      current += c;
  }
  if (!current.isEmpty())
    pieces.push_back(current);
  return pieces;
}

QString Tools::getToken(QString& parameters, const QString& key)
{
  try
  {
    return Kyb::Parse::getString(parameters, key);
  }
  catch (const Kyb::ParamError& first)
  {
    std::vector<QString> entries;
    try
    {
      entries = Kyb::Parse::getStringVector(parameters, key, 0, 0xFFFFFFFFu);
    }
    catch (const Kyb::ParamError&)
    {
      throw first;
    }
    if (entries.size() != 2)
      throw first;
    return entries[0];
  }
}

void Tools::saveToken(Kyb::IO::OutStream& stream, const QString& name)
{
  stream.beginBlock(Kyb::IO::Stream::sizeOf(name), 3);
  stream.writeString(name);
  stream.endBlock();
}

QString Tools::loadToken(Kyb::IO::InStream& stream, std::uint32_t* type)
{
  stream.openBlock();
  QString name;
  stream.readString(&name);
  if (stream.getBlockVersion() < 3)
  {
    std::uint32_t stored = 0;
    stream.readUInt(&stored);
    if (type)
      *type = stored;
  }
  stream.closeBlock();
  return name;
}

QString Tools::printElement(const Element* element, int indent)
{
  QString out;
  dumpElement(element, indent, &out);
  return out;
}

QString Tools::printFigure(const Figure* figure)
{
  QString out = QStringLiteral("ELEMENTS:\n=========\n\n");
  if (figure->getRoot())
    dumpElement(figure->getRoot(), 0, &out);
  return out;
}

} // namespace Kyb::Fig2
