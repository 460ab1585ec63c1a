#include "KybConfigItem.h"

#include "kyb_dir.h"
#include "kyb_error.h"
#include "kyb_text_tools.h"

#include <array>
#include <limits>
#include <string>

namespace Kyb
{
const char* const CFG_LEVEL_ENTRY = "CfgLevel2";

namespace
{
// The key character set, tested byte by byte on its UTF-8 form.
constexpr const char* KEY_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00c4\u00d6\u00dc"
                                       "abcdefghijklmnopqrstuvwxyz\u00e4\u00f6\u00fc\u00df"
                                       "0123456789_-+*/#$&.,:;!?()\u00b0^~|";

const std::array<bool, 256>& keyByteTable()
{
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> allowed{};
    for (const char* c = KEY_CHARACTERS; *c; ++c)
      allowed[static_cast<unsigned char>(*c)] = true;
    return allowed;
  }();
  return table;
}

bool isValidKey(const TString& key)
{
  const auto& allowed = keyByteTable();
  for (const char c : key)
  {
    if (!allowed[static_cast<unsigned char>(c)])
      return false;
  }
  return true;
}

QString decode(const TString& bytes, unsigned int version)
{
  const auto size = static_cast<qsizetype>(bytes.size());
  return version < 2 ? QString::fromLatin1(bytes.data(), size) : QString::fromUtf8(bytes.data(), size);
}

// Bytes that cannot end or split a token are written as they are.
bool isPlainTokenByte(char c)
{
  return c >= 0x21 && c <= 0x7e;
}

template <typename T>
void writeNumber(std::ostream& out, T value)
{
  out << TString::number(value);
}
template <typename T>
void writeFloat(std::ostream& out, T value)
{
  out << TString::number(double(value), 'g', 6);
}

// Reads a list whose format mark is 1, appending at most count tokens; a
// damaged count ends with the stream, never with memory.
void readStringList(std::istream& in, unsigned int version, std::vector<QString>& list)
{
  unsigned int mark = 0;
  if (!(in >> mark) || mark != 1)
    return;
  unsigned int count = 0;
  in >> count;
  TString token;
  for (unsigned int i = 0; i < count && in >> token; ++i)
    list.push_back(decode(untokenize(token, true), version));
}
} // namespace

CfgItem::CfgItem(const TString& key, const QString& name, Flags flags) : m_key(key), m_name(name), m_flags(flags)
{
  if (!isValidKey(key))
  {
    const TString message = TString("Bad characters in key '%1'").arg(key);
    throw ProgError("Kyb::CfgItem::CfgItem", "KybConfigItem", __LINE__, message.c_str());
  }
}

CfgItem::~CfgItem() = default;

TString CfgItem::getLocalKey() const
{
  const auto slash = m_key.rfind('/');
  return slash == TString::npos ? m_key : m_key.substr(slash + 1);
}

void cfgProgError(const char* className, const char* typeName, const char* operation, const char* source,
                  unsigned int line, const char* message)
{
  const std::string function = std::string("Kyb::") + className + "<" + typeName + ">::" + operation;
  progError(function.c_str(), source, line, message);
}

namespace CfgText
{
void beginLine(std::ostream& out, const CfgItem& item)
{
  out << item.getLocalKey() << " = ";
}

bool endLine(std::ostream& out)
{
  out << '\n';
  return !out.fail();
}

bool discardLine(std::istream& in)
{
  // A value on the file's last line may have no line end after it: the read
  // that took it already met the end, and ignore() would then fail.
  if (!in.fail() && in.eof())
    return true;
  in.ignore(CFG_MAX_LENGTH, '\n');
  return !in.fail();
}

void writeValue(std::ostream& out, char value)
{
  if (isPlainTokenByte(value))
    out << value;
  else
    out << tokenize(TString(1, value));
}

void writeValue(std::ostream& out, short value)
{
  writeNumber(out, value);
}
void writeValue(std::ostream& out, int value)
{
  writeNumber(out, value);
}
void writeValue(std::ostream& out, unsigned int value)
{
  writeNumber(out, value);
}
void writeValue(std::ostream& out, qint64 value)
{
  writeNumber(out, value);
}
void writeValue(std::ostream& out, float value)
{
  writeFloat(out, value);
}
void writeValue(std::ostream& out, double value)
{
  writeFloat(out, value);
}

void writeValue(std::ostream& out, const QString& value)
{
  const QByteArray utf8 = value.toUtf8();
  out << tokenize(TString(utf8.constData(), static_cast<std::size_t>(utf8.size())), true);
}

void readValue(std::istream& in, char& value)
{
  TString token;
  if (!(in >> token))
    return;
  const TString byte = token.size() == 1 ? token : untokenize(token);
  if (byte.size() == 1)
    value = byte[0];
  else
    in.setstate(std::ios::failbit);
}

void readValue(std::istream& in, short& value)
{
  in >> value;
}
void readValue(std::istream& in, int& value)
{
  in >> value;
}

void readValue(std::istream& in, unsigned int& value)
{
  // The stream's own input would take "-1" as 4294967295.
  if ((in >> std::ws).peek() == '-')
    in.setstate(std::ios::failbit);
  else
    in >> value;
}

void readValue(std::istream& in, qint64& value)
{
  in >> value;
}
void readValue(std::istream& in, float& value)
{
  in >> value;
}
void readValue(std::istream& in, double& value)
{
  in >> value;
}
void readValue(std::istream& in, QString& value)
{
  value = readText(in, 2);
}

QString readText(std::istream& in, unsigned int version)
{
  TString token;
  in >> token;
  return decode(untokenize(token, true), version);
}
} // namespace CfgText

std::ostream& operator<<(std::ostream& out, const std::vector<QString>& list)
{
  out << "1 " << TString::number(static_cast<unsigned int>(list.size())) << ' ';
  for (const QString& text : list)
  {
    CfgText::writeValue(out, text);
    out << ' ';
  }
  return out;
}

std::istream& operator>>(std::istream& in, std::vector<QString>& list)
{
  list.clear();
  readStringList(in, 2, list);
  return in;
}

template class CfgSimple<bool>;
template class CfgSimple<Font>;
template class CfgSimple<Color>;
template class CfgSimple<std::vector<QString>>;

CfgBool::CfgBool(const TString& key, const QString& name, bool value, Flags flags)
    : CfgSimple<bool>(key, name, value, flags)
{}

CfgBool::~CfgBool() = default;

CfgFont::CfgFont(const TString& key, const QString& name, const Font& value, Flags flags)
    : CfgSimple<Font>(key, name, value, flags)
{}

CfgFont::~CfgFont() = default;

CfgColor::CfgColor(const TString& key, const QString& name, const Color& value, Flags flags)
    : CfgSimple<Color>(key, name, value, flags)
{}

CfgColor::~CfgColor() = default;

CfgStringVector::CfgStringVector(const TString& key, const QString& name, const std::vector<QString>& value,
                                 Flags flags)
    : CfgSimple<std::vector<QString>>(key, name, value, flags)
{}

CfgStringVector::~CfgStringVector() = default;

bool CfgStringVector::load(std::istream& in, unsigned int version)
{
  std::vector<QString> list;
  readStringList(in, version, list);
  m_value = std::move(list);
  setModified();
  return CfgText::discardLine(in);
}

CfgString::CfgString(const TString& key, const QString& name, const QString& value, unsigned int lines, Flags flags)
    : CfgItem(key, name, flags),
      m_value(value),
      m_default(value),
      m_lines(lines == 0 ? 1 : lines)
{}

CfgString::~CfgString() = default;

bool CfgString::load(std::istream& in, unsigned int version)
{
  const QString text = CfgText::readText(in, version);
  if (!in.fail())
    m_value = text;
  setModified();
  return CfgText::discardLine(in);
}

bool CfgString::save(std::ostream& out) const
{
  CfgText::beginLine(out, *this);
  CfgText::writeValue(out, m_value);
  return CfgText::endLine(out);
}

void CfgString::reset()
{
  m_value = m_default;
  setModified();
}

void CfgString::setValue(const QString& value)
{
  m_value = value;
  setModified();
}

CfgFileName::CfgFileName(const TString& key, const QString& name, const QString& value, KybFileMode_t fileMode,
                         Flags flags)
    : CfgItem(key, name, flags),
      m_value(value),
      m_default(value),
      m_fileMode(fileMode)
{}

CfgFileName::~CfgFileName() = default;

bool CfgFileName::load(std::istream& in, unsigned int version)
{
  QString text = CfgText::readText(in, version);
  if (!in.fail())
  {
    if (text.startsWith(QLatin1Char('~')))
      text.replace(0, 1, Dir::documentsPath());
    m_value = text;
  }
  setModified();
  return CfgText::discardLine(in);
}

bool CfgFileName::save(std::ostream& out) const
{
  const QString documents = Dir::documentsPath();
  QString text = m_value;
  if (!documents.isEmpty() && text.startsWith(documents))
    text.replace(0, documents.size(), QLatin1Char('~'));
  CfgText::beginLine(out, *this);
  CfgText::writeValue(out, text);
  return CfgText::endLine(out);
}

void CfgFileName::reset()
{
  m_value = m_default;
  setModified();
}

void CfgFileName::setValue(const QString& value)
{
  m_value = value;
  setModified();
}

} // namespace Kyb
