#include "kyb_file_parse.h"

#include "kyb_tstring.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/types.h>

namespace Kyb::FileParse
{
namespace
{
bool isBlankOrTab(QChar c)
{
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

qsizetype skipBlanksAndTabs(const QString& text, qsizetype i)
{
  while (i < text.size() && isBlankOrTab(text[i]))
    ++i;
  return i;
}

// One physical line with its line feed, of any length; false at the end of
// the file or on a stream error.
bool readRawLine(FILE* file, std::string& bytes)
{
  char* buffer = nullptr;
  size_t capacity = 0;
  const ssize_t length = ::getline(&buffer, &capacity, file);
  const std::unique_ptr<char, decltype(&std::free)> owner(buffer, &std::free);
  if (length < 0)
    return false;
  bytes.assign(buffer, static_cast<std::size_t>(length));
  return true;
}

} // namespace

Error::Error() = default;
Error::Error(const QString& text) : Exception(text) {}
Error::~Error() = default;

EndOfFile::EndOfFile() = default;
EndOfFile::EndOfFile(const QString& text) : Error(text) {}
EndOfFile::~EndOfFile() = default;

File::File(FILE* file, TextCodec_t codec) : m_file(file), m_codec(codec)
{
  if (!m_file)
    KYB_PROG_ERROR("no file to parse");
  std::string first;
  if (!readRawLine(m_file, first) || !getCodecInLine(first.c_str(), &m_codec))
    std::fseek(m_file, 0, SEEK_SET);
}

File::~File() = default;

QString File::decodeString(const char* text, qsizetype size) const
{
  return m_codec == Utf8 ? QString::fromUtf8(text, size) : QString::fromLatin1(text, size);
}

bool File::readPhysicalLine(QString& line) const
{
  std::string bytes;
  if (!readRawLine(m_file, bytes))
    return false;
  std::size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r'))
    --end;
  line = decodeString(bytes.data(), static_cast<qsizetype>(end));
  return true;
}

bool File::nextDataLine(const char* key)
{
  QString logical;
  bool assembled = false;
  for (;;)
  {
    ++m_lineNumber;
    QString physical;
    const bool read = readPhysicalLine(physical);
    if (!read && !assembled)
      return false;
    if (read)
    {
      assembled = true;
      const bool continued = physical.endsWith(QLatin1Char('\\'));
      if (continued)
        physical.chop(1);
      logical += physical;
      if (continued)
        continue;
    }
    if (!logical.isEmpty() && logical[0] != QLatin1Char('#'))
      break;
    logical.clear();
    assembled = false;
  }

  const QString keyText = QString::fromUtf8(key);
  if (!logical.startsWith(keyText))
    return false;
  logical.replace(QLatin1Char('\t'), QLatin1Char(' '));
  m_currentLine = logical.mid(skipBlanksAndTabs(logical, keyText.size()));
  return true;
}

void File::fetchDataLine(const char* key)
{
  if (!nextDataLine(key))
    throw EndOfFile();
}

void File::requireCurrentLine() const
{
  if (m_currentLine.isEmpty())
    throw Error();
}

void File::consume(qsizetype count)
{
  m_currentLine.remove(0, skipBlanksAndTabs(m_currentLine, count));
}

int File::nextDataInt()
{
  requireCurrentLine();
  bool ok = false;
  int end = 0;
  const long long value = qstringToInt64(m_currentLine, &ok, 10, &end);
  if (!ok || value < INT_MIN || value > INT_MAX)
    throw Error();
  consume(end);
  return static_cast<int>(value);
}

double File::nextDataDouble()
{
  requireCurrentLine();
  bool ok = false;
  int end = 0;
  // strtod takes only ASCII, so its byte count is also a count of characters.
  const double value = qstringToDouble(m_currentLine, &ok, &end);
  if (!ok)
    throw Error();
  consume(end);
  return value;
}

QString File::nextDataString()
{
  requireCurrentLine();
  qsizetype end = 0;
  while (end < m_currentLine.size() && !isBlankOrTab(m_currentLine[end]))
    ++end;
  const QString word = m_currentLine.left(end);
  consume(end);
  return word;
}

void File::getLine(const char* key)
{
  fetchDataLine(key);
}

void File::nextInt(int& value)
{
  value = nextDataInt();
}

void File::nextInt(unsigned int& value)
{
  value = static_cast<unsigned int>(nextDataInt());
}

void File::nextInt(bool& value)
{
  value = nextDataInt() != 0;
}

void File::nextInt(char& value)
{
  value = static_cast<char>(nextDataInt());
}

void File::nextInt(unsigned char& value)
{
  value = static_cast<unsigned char>(nextDataInt());
}

void File::getDouble(const char* key, double& value)
{
  fetchDataLine(key);
  value = nextDataDouble();
}

void File::getString(const char* key, QString& value)
{
  fetchDataLine(key);
  value = nextDataString();
}

void File::getStringLine(const char* key, QString& value)
{
  fetchDataLine(key);
  value = m_currentLine;
  m_currentLine.clear();
}

void File::nextDouble(double& value)
{
  value = nextDataDouble();
}

void File::nextString(QString& value)
{
  value = nextDataString();
}

void File::nextStringValue(const char* name, QString& value)
{
  requireCurrentLine();
  qsizetype begin = 0;
  while (begin < m_currentLine.size() && m_currentLine[begin].isSpace())
    ++begin;
  const qsizetype equals = m_currentLine.indexOf(QLatin1Char('='), begin);
  if (equals < 0 || QStringView(m_currentLine).mid(begin, equals - begin) != QString::fromUtf8(name))
    throw Error();
  const qsizetype open = equals + 1;
  if (open >= m_currentLine.size() || m_currentLine[open] != QLatin1Char('"'))
    throw Error();
  const qsizetype close = m_currentLine.indexOf(QLatin1Char('"'), open + 1);
  if (close < 0)
    throw Error();
  value = m_currentLine.mid(open + 1, close - open - 1);
  m_currentLine.remove(0, close + 1);
}

void File::skipChars(unsigned int count)
{
  requireCurrentLine();
  if (static_cast<qsizetype>(count) > m_currentLine.size())
    throw Error();
  m_currentLine.remove(0, count);
}

QString File::getStringFromBlankLine()
{
  std::string bytes;
  if (!readRawLine(m_file, bytes))
    throw EndOfFile();
  if (!bytes.empty() && bytes.back() == '\n')
    bytes.pop_back();
  return decodeString(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

int File::getNumberOfLines() const
{
  fpos_t position;
  if (std::fgetpos(m_file, &position) != 0 || std::fseek(m_file, 0, SEEK_SET) != 0)
    return 0;
  int lines = 0;
  char buffer[65536];
  std::size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
  {
    for (std::size_t i = 0; i < read; ++i)
      lines += buffer[i] == '\n';
  }
  std::clearerr(m_file);
  std::fsetpos(m_file, &position);
  return lines;
}

} // namespace Kyb::FileParse
