#include "kyb_font.h"

#include "kyb_text_tools.h"
#include "kyb_tstring.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb
{
namespace
{
const QChar SEPARATOR = QLatin1Char('-');

// Cuts the next '-'-terminated field off the front of `rest`; false when the
// rest holds no further '-'.
bool takeField(QString& rest, QString& field)
{
  const qsizetype end = rest.indexOf(SEPARATOR);
  if (end < 0)
    return false;
  field = rest.left(end);
  rest = rest.mid(end + 1);
  return true;
}

// What a parameter string gives; fields it does not reach stay as they were.
struct FontFields
{
  QString family;
  double size;
  std::uint32_t mask;
  std::uint32_t style;
};

// Reads the next field as an unsigned number; false when there is no further
// field (the target stays) or it does not parse (the target becomes 0).
bool takeUnsigned(QString& rest, std::uint32_t* target)
{
  QString field;
  if (!takeField(rest, field))
    return false;
  bool ok = false;
  *target = field.toUInt(&ok, 10);
  return ok;
}

// Parses "size-[mask-]style-family". Each field is read only when the one
// before it parsed; a field that does not parse reads as 0 and ends parsing.
void parseFields(QString rest, bool withMask, FontFields& fields)
{
  QString field;
  if (!takeField(rest, field))
    return;
  bool ok = false;
  fields.size = field.toDouble(&ok);
  if (!ok || (withMask && !takeUnsigned(rest, &fields.mask)) || !takeUnsigned(rest, &fields.style))
    return;
  fields.family = rest;
}
} // namespace

Font::Font(const QString& family, double size, std::uint32_t style) : m_family(family), m_size(size), m_style(style) {}

Font::~Font() = default;

bool Font::operator==(const Font& other) const
{
  const bool sameSize = other.m_size == 0.0 ? std::fabs(m_size) <= 1e-50
                                            : std::fabs(m_size - other.m_size) <= 1e-12 * std::fabs(other.m_size);
  return m_family == other.m_family && sameSize && m_style == other.m_style;
}

Font& Font::getSystemLabelFont()
{
  // Built on first use, so other libraries' static objects may use it too.
  static Font systemLabelFont(DEFAULT_FONT_SANS, 8.0, NORMAL);
  return systemLabelFont;
}

void Font::setSystemLabelFont(const Font& font)
{
  getSystemLabelFont() = font;
}

QString Font::createParameterString(bool withFamily, const QString& family, bool withSize, double size,
                                    std::uint32_t mask, std::uint32_t style)
{
  return QStringLiteral("3-%1-%2-%3-%4")
      .arg(QString::number(withSize ? size : 0.0, 'f', 4))
      .arg(mask)
      .arg(style)
      .arg(withFamily ? family : QString());
}

QString Font::getParameterString() const
{
  return createParameterString(true, m_family, true, m_size, 127, m_style);
}

bool Font::createFromParameterString(const QString& text)
{
  QString rest = text;
  QString versionText;
  if (!takeField(rest, versionText))
    return false;
  bool ok = false;
  const unsigned version = versionText.toUInt(&ok, 10);
  if (!ok || version == 0 || version > 3)
    return false;

  FontFields fields{m_family, m_size, 127, m_style};
  parseFields(rest, version == 3, fields);

  if (fields.family.size() > 1)
    m_family = fields.family;
  if (fields.size > 0.0)
    m_size = fields.size;
  m_style = (m_style & (~fields.mask & 0xFFFFu)) | (fields.style & fields.mask);
  return true;
}

std::ostream& operator<<(std::ostream& out, const Font& font)
{
  const QByteArray utf8 = font.getParameterString().toUtf8();
  return out << tokenize(TString(utf8.constData(), static_cast<TString::size_type>(utf8.size())), true);
}

std::istream& operator>>(std::istream& in, Font& font)
{
  TString word;
  if (!(in >> word))
    return in;
  const TString text = untokenize(word, true);
  const auto length = static_cast<qsizetype>(text.size());
  // Version 1 strings were written in Latin-1.
  const bool latin1 = text.size() > 2 && text.compare(0, 2, "1-") == 0;
  font.createFromParameterString(latin1 ? QString::fromLatin1(text.data(), length)
                                        : QString::fromUtf8(text.data(), length));
  return in;
}

} // namespace Kyb
