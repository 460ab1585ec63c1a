#include "kyb_tstring.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace Kyb
{
namespace
{
int validBase(int base)
{
  return base < 2 || base > 36 ? 10 : base;
}

// to_chars writes lower-case digits and a '-' before the magnitude in every
// base, the smallest long long included.
template <typename Int>
void formatInteger(std::string& text, Int n, int base)
{
  std::array<char, 72> buffer;
  const auto result = std::to_chars(buffer.begin(), buffer.end(), n, validBase(base));
  text.assign(buffer.begin(), result.ptr);
}

// ---------------------------------------------------------------- markers

// The digits of all markers %0 to %9 in a template, as a bit set.
unsigned int markerDigits(const std::string& text)
{
  unsigned int digits = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
  {
    if (text[i] == '%' && text[i + 1] >= '0' && text[i + 1] <= '9')
      digits |= 1u << (text[i + 1] - '0');
  }
  return digits;
}

int lowestMarker(unsigned int digits)
{
  for (int d = 0; d <= 9; ++d)
  {
    if (digits & (1u << d))
      return d;
  }
  return -1;
}

std::string padded(const std::string& a, int fieldWidth, char fill)
{
  const std::size_t width = fieldWidth < 0 ? -static_cast<long long>(fieldWidth) : fieldWidth;
  if (a.size() >= width)
    return a;
  const std::string filling(width - a.size(), fill);
  return fieldWidth > 0 ? filling + a : a + filling;
}

// ------------------------------------------------------------ integer parsing

// The text behind one parsing procedure for bytes and for UTF-16 strings.
struct ByteText
{
  const std::string& s;

  std::size_t size() const { return s.size(); }
  // Code point at i and the number of units it occupies.
  std::pair<char32_t, std::size_t> at(std::size_t i) const { return {static_cast<unsigned char>(s[i]), 1}; }
  static bool isSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static int decimalDigit(char32_t c) { return c >= '0' && c <= '9' ? int(c - '0') : -1; }
};

struct UnicodeText
{
  const QString& s;

  std::size_t size() const { return s.size(); }
  std::pair<char32_t, std::size_t> at(std::size_t i) const
  {
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < size() && s[i + 1].isLowSurrogate())
      return {QChar::surrogateToUcs4(c, s[i + 1]), 2};
    return {c.unicode(), 1};
  }
  static bool isSpace(char32_t c) { return QChar::isSpace(c); }
  static int decimalDigit(char32_t c)
  {
    if (c < 0x80)
      return ByteText::decimalDigit(c);
    return QChar::isDigit(c) ? QChar::digitValue(c) : -1;
  }
};

template <typename Text>
int digitValue(char32_t c, int base)
{
  int value = Text::decimalDigit(c);
  if (value < 0 && base > 10)
  {
    if (c >= 'a' && c <= 'z')
      value = int(c - 'a') + 10;
    else if (c >= 'A' && c <= 'Z')
      value = int(c - 'A') + 10;
  }
  return value < base ? value : -1;
}

template <typename Text>
std::size_t skipSpace(const Text& text, std::size_t i)
{
  while (i < text.size())
  {
    const auto [c, width] = text.at(i);
    if (!Text::isSpace(c))
      break;
    i += width;
  }
  return i;
}

// The number's magnitude and sign; end is the index behind its last digit.
struct ParsedInteger
{
  bool valid = false;
  bool negative = false;
  unsigned long long magnitude = 0;
  std::size_t end = 0;
};

template <typename Text>
ParsedInteger parseInteger(const Text& text, bool isSigned, int base, bool withPos)
{
  ParsedInteger result;
  base = validBase(base);
  std::size_t i = skipSpace(text, 0);
  if (i < text.size())
  {
    const char32_t c = text.at(i).first;
    if (c == '+' || (c == '-' && isSigned))
    {
      result.negative = c == '-';
      ++i;
    }
  }

  // The largest magnitude: that of the smallest long long after a '-'.
  unsigned long long max = ULLONG_MAX;
  if (isSigned)
    max = result.negative ? 0ULL - static_cast<unsigned long long>(LLONG_MIN) : LLONG_MAX;
  const unsigned long long limit = max / base;
  const unsigned long long lastDigitMax = max % base;
  std::size_t digits = 0;
  while (i < text.size())
  {
    const auto [c, width] = text.at(i);
    const int d = digitValue<Text>(c, base);
    if (d < 0)
      break;
    if (result.magnitude > limit || (result.magnitude == limit && static_cast<unsigned long long>(d) > lastDigitMax))
      return {};
    result.magnitude = result.magnitude * base + d;
    i += width;
    ++digits;
  }
  if (digits == 0)
    return {};
  result.end = i;
  if (!withPos && skipSpace(text, i) != text.size())
    return {};
  result.valid = true;
  return result;
}

template <typename T, typename Text, typename Pos>
T toInteger(const Text& text, bool* ok, int base, Pos* pos)
{
  constexpr bool isSigned = std::numeric_limits<T>::is_signed;
  const ParsedInteger parsed = parseInteger(text, isSigned, base, pos != nullptr);
  bool inRange = parsed.valid;
  T value = 0;
  if (parsed.valid)
  {
    if (pos)
      *pos = static_cast<Pos>(parsed.end);
    if constexpr (isSigned)
    {
      // Two's-complement negation also gives the smallest long long right.
      const long long v =
          parsed.negative ? static_cast<long long>(0ULL - parsed.magnitude) : static_cast<long long>(parsed.magnitude);
      inRange = v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
      value = inRange ? static_cast<T>(v) : 0;
    }
    else
    {
      inRange = parsed.magnitude <= std::numeric_limits<T>::max();
      value = inRange ? static_cast<T>(parsed.magnitude) : 0;
    }
  }
  if (ok)
    *ok = inRange;
  return value;
}

// ------------------------------------------------------------- double parsing

locale_t cLocale()
{
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

template <typename Pos>
double parseDouble(const std::string& bytes, bool* ok, Pos* pos)
{
  const char* begin = bytes.c_str();
  char* end = nullptr;
  const double value = strtod_l(begin, &end, cLocale());
  const std::size_t consumed = end - begin;
  bool valid;
  if (pos)
  {
    valid = consumed > 0;
    if (valid)
      *pos = static_cast<Pos>(consumed);
  }
  else
  {
    // The whole text must be used; an empty text or blanks only give 0.
    const std::size_t rest = bytes.find_first_not_of(" \t", consumed);
    valid = rest == std::string::npos;
  }
  if (ok)
    *ok = valid;
  return valid ? value : 0.0;
}

// ----------------------------------------------------------- set searches

bool inSet(const QString& set, QChar c)
{
  return set.contains(c);
}

int findForward(const QString& s, const QString& set, int start, bool wanted)
{
  for (qsizetype i = start < 0 ? 0 : start; i < s.size(); ++i)
  {
    if (inSet(set, s[i]) == wanted)
      return static_cast<int>(i);
  }
  return -1;
}

int findBackward(const QString& s, const QString& set, int start, bool wanted)
{
  qsizetype i = start < 0 || start >= s.size() ? s.size() - 1 : start;
  for (; i >= 0; --i)
  {
    if (inSet(set, s[i]) == wanted)
      return static_cast<int>(i);
  }
  return -1;
}

} // namespace

// ============================================================ TString

TString TString::leftJustified(unsigned int width, char fill, bool truncate) const
{
  TString result = truncate ? left(width) : *this;
  if (result.size() < width)
    result.append(width - result.size(), fill);
  return result;
}

TString TString::rightJustified(unsigned int width, char fill, bool truncate) const
{
  TString result;
  if (size() < width)
    result.assign(width - size(), fill);
  result += truncate ? left(width) : *this;
  return result;
}

TString TString::arg(const std::string& a, int fieldWidth, char fill) const
{
  const int marker = lowestMarker(markerDigits(*this));
  if (marker < 0)
    return *this;
  const char pattern[] = {'%', static_cast<char>('0' + marker), 0};
  TString result(*this);
  result.replace(find(pattern), 2, padded(a, fieldWidth, fill));
  return result;
}

TString TString::arg(const std::string& a1, const std::string& a2) const
{
  return multiArg(2, a1, a2, std::string(), std::string());
}

TString TString::arg(const std::string& a1, const std::string& a2, const std::string& a3) const
{
  return multiArg(3, a1, a2, a3, std::string());
}

TString TString::arg(const std::string& a1, const std::string& a2, const std::string& a3, const std::string& a4) const
{
  return multiArg(4, a1, a2, a3, a4);
}

TString TString::multiArg(int numArgs, const std::string& a1, const std::string& a2, const std::string& a3,
                          const std::string& a4) const
{
  const std::array<const std::string*, 4> args = {&a1, &a2, &a3, &a4};
  std::array<const std::string*, 10> byDigit = {};
  const unsigned int digits = markerDigits(*this);
  int next = 0;
  for (int d = 0; d <= 9 && next < numArgs; ++d)
  {
    if (digits & (1u << d))
      byDigit[d] = args[next++];
  }

  TString result;
  result.reserve(size());
  for (size_type i = 0; i < size(); ++i)
  {
    const char c = (*this)[i];
    if (c == '%' && i + 1 < size() && (*this)[i + 1] >= '0' && (*this)[i + 1] <= '9')
    {
      if (const std::string* a = byDigit[(*this)[i + 1] - '0'])
      {
        result += *a;
        ++i;
        continue;
      }
    }
    result += c;
  }
  return result;
}

TString& TString::setNum(unsigned long long n, int base)
{
  formatInteger(*this, n, base);
  return *this;
}

TString& TString::setNum(long long n, int base)
{
  formatInteger(*this, n, base);
  return *this;
}

TString& TString::setNum(double x, char format, int precision)
{
  std::chars_format style = std::chars_format::fixed;
  if (format == 'e' || format == 'E')
    style = std::chars_format::scientific;
  else if (format == 'g' || format == 'G')
    style = std::chars_format::general;
  const bool upperCase = format == 'E' || format == 'F' || format == 'G';
  precision = precision < 0 ? 6 : std::min(precision, 99);

  // to_chars formats as printf does in the C locale, exponents with at least
  // two digits. 512 bytes hold the longest fixed text (309 digits, 99 decimals).
  std::array<char, 512> buffer;
  const auto [end, error] = std::to_chars(buffer.begin(), buffer.end(), x, style, precision);
  std::string::assign(buffer.begin(), error == std::errc() ? end : buffer.begin());
  if (upperCase)
  {
    for (char& c : *this)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return *this;
}

short TString::toShort(bool* ok, int base, unsigned int* pos) const
{
  return toInteger<short>(ByteText{*this}, ok, base, pos);
}

unsigned short TString::toUShort(bool* ok, int base, unsigned int* pos) const
{
  return toInteger<unsigned short>(ByteText{*this}, ok, base, pos);
}

int TString::toInt(bool* ok, int base, unsigned int* pos) const
{
  return toInteger<int>(ByteText{*this}, ok, base, pos);
}

unsigned int TString::toUInt(bool* ok, int base, unsigned int* pos) const
{
  return toInteger<unsigned int>(ByteText{*this}, ok, base, pos);
}

long long TString::toInt64(bool* ok, int base, unsigned int* pos) const
{
  return toInteger<long long>(ByteText{*this}, ok, base, pos);
}

unsigned long long TString::toUInt64(bool* ok, int base, unsigned int* pos) const
{
  return toInteger<unsigned long long>(ByteText{*this}, ok, base, pos);
}

double TString::toDouble(bool* ok, unsigned int* pos) const
{
  return parseDouble(*this, ok, pos);
}

float TString::toFloat(bool* ok, unsigned int* pos) const
{
  return static_cast<float>(toDouble(ok, pos));
}

// ============================================================ QString parsing

short qstringToShort(const QString& s, bool* ok, int base, int* pos)
{
  return toInteger<short>(UnicodeText{s}, ok, base, pos);
}

unsigned short qstringToUShort(const QString& s, bool* ok, int base, int* pos)
{
  return toInteger<unsigned short>(UnicodeText{s}, ok, base, pos);
}

int qstringToInt(const QString& s, bool* ok, int base, int* pos)
{
  return toInteger<int>(UnicodeText{s}, ok, base, pos);
}

unsigned int qstringToUInt(const QString& s, bool* ok, int base, int* pos)
{
  return toInteger<unsigned int>(UnicodeText{s}, ok, base, pos);
}

long long qstringToInt64(const QString& s, bool* ok, int base, int* pos)
{
  return toInteger<long long>(UnicodeText{s}, ok, base, pos);
}

unsigned long long qstringToUInt64(const QString& s, bool* ok, int base, int* pos)
{
  return toInteger<unsigned long long>(UnicodeText{s}, ok, base, pos);
}

double qstringToDouble(const QString& s, bool* ok, int* pos)
{
  return parseDouble(s.toLocal8Bit().toStdString(), ok, pos);
}

float qstringToFloat(const QString& s, bool* ok, int* pos)
{
  return static_cast<float>(qstringToDouble(s, ok, pos));
}

int findFirstOf(const QString& s, const QString& set, int start)
{
  return findForward(s, set, start, true);
}

int findFirstNotOf(const QString& s, const QString& set, int start)
{
  return findForward(s, set, start, false);
}

int findLastOf(const QString& s, const QString& set, int start)
{
  return findBackward(s, set, start, true);
}

int findLastNotOf(const QString& s, const QString& set, int start)
{
  return findBackward(s, set, start, false);
}

} // namespace Kyb
