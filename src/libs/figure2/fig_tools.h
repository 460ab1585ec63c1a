#pragma once

#include "BaVec2d.h"
#include "fig_global.h"
#include "fig_style.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace Kyb
{
class Font;
class Polygon2d;

// Where content sits along one axis of its box.
enum Alignment_t : std::uint32_t
{
  ALIGN_BEGIN = 0,
  ALIGN_CENTER = 1,
  ALIGN_END = 2
};

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
class Element;
class Figure;
class Painter;

// Static helpers shared by the figure elements.
class KYBFIGURE2_EXPORT Tools
{
public:
  Tools() = delete;

  // Alignments as the words "begin", "center" and "end".
  static QString createAlignment(const QString& key, Kyb::Alignment_t alignment);
  static Kyb::Alignment_t getAlignment(QString& parameters, const QString& key);
  static Kyb::Alignment_t getV541Alignment(QString& parameters, const QString& key);
  // The alignment word for a value read from a file; false outside 0..2.
  static bool isAlignment(std::uint32_t value) { return value <= ALIGN_END; }

  static void save(Kyb::IO::OutStream& stream, const Kyb::Font& font);
  static void load(Kyb::IO::InStream& stream, Kyb::Font* font);
  static void save(Kyb::IO::OutStream& stream, const Kyb::Polygon2d& polygon);
  static void load(Kyb::IO::InStream& stream, Kyb::Polygon2d* polygon);

  // The triangle of an arrow head at `tip` pointing away from `from`, and the
  // point where the shaft should end so that it does not show through the tip.
  static void getArrowHead(const Kyb::BaVec2d<double>& tip, const Kyb::BaVec2d<double>& from, double length,
                           double angle, Kyb::Polygon2d* head, Kyb::BaVec2d<double>* base);
  // Turns a vector by the angle in the figure's rotation sense.
  static Kyb::BaVec2d<double> rotateVector(const Kyb::BaVec2d<double>& vector, double angle);

  static QString replaceString(const QString& text, const QString& search, const QString& replacement);
  static QString insertString(const QString& text, const QString& insertion, int position);
  static QString stripCRLF(const QString& text);
  static QString stripRTFTags(const QString& text);
  static bool parseRTFAttribute(const QString& style, const QString& attribute, QString* value);

  static void getAllLineStyles(std::vector<LineStyle::Style>* styles);
  // The marker that figure editors draw at a point.
  static void drawCross(Painter& painter, const Kyb::BaVec2d<double>& point);

  // Token texts: an optional format prefix ("8.2[mm]") and the name.
  static bool parseToken(const QString& text, QString* name, QString* format);
  // The tokens between pairs of delimiters; names is emptied first, formats appended to.
  static void parseTokens(const QString& text, QChar delimiter, std::vector<QString>* names,
                          std::vector<QString>* formats);
  // Splits at every separator character; a trailing empty piece is dropped.
  static std::vector<QString> tokenize(const QString& text, const QString& separators);
  static QString getToken(QString& parameters, const QString& key);
  static void saveToken(Kyb::IO::OutStream& stream, const QString& name);
  static QString loadToken(Kyb::IO::InStream& stream, std::uint32_t* type);

  // Debug dumps of an element subtree and a figure.
  static QString printElement(const Element* element, int indent);
  static QString printFigure(const Figure* figure);
};

} // namespace Fig2
} // namespace Kyb
