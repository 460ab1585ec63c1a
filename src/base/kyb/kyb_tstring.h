#pragma once

#include "kyb_global.h"

#include <string>

class QString;

namespace Kyb
{
// The system's 8-bit string: paths for the C library, identifiers, tokens of
// text files. Characters are bytes, no encoding is implied. It adds no data to
// std::string, so it passes wherever a const std::string& is expected.
//
// Number texts always use the C conventions ('.' as decimal separator),
// whatever the process locale. Integer digits run "0-9a-z" (bases 2 to 36);
// an invalid base means 10.
class KYB_EXPORT TString : public std::string
{
public:
  TString() = default;
  TString(const TString&) = default;
  TString(TString&&) noexcept = default;
  TString(const std::string& s) : std::string(s) {}
  TString(std::string&& s) noexcept : std::string(std::move(s)) {}
  TString(const std::string& s, size_type pos, size_type n) : std::string(s, pos, n) {}
  TString(const char* s) : std::string(s) {}
  TString(const char* s, size_type n) : std::string(s, n) {}
  TString(size_type n, char c) : std::string(n, c) {}
  ~TString() = default;

  TString& operator=(const TString& s) = default;
  TString& operator=(TString&& s) noexcept = default;
  TString& operator=(const std::string& s)
  {
    std::string::operator=(s);
    return *this;
  }
  TString& operator=(std::string&& s) noexcept
  {
    std::string::operator=(std::move(s));
    return *this;
  }
  TString& operator=(const char* s)
  {
    std::string::operator=(s);
    return *this;
  }
  TString& operator=(char c)
  {
    std::string::operator=(c);
    return *this;
  }

  TString& operator+=(const std::string& s)
  {
    std::string::operator+=(s);
    return *this;
  }
  TString& operator+=(const char* s)
  {
    std::string::operator+=(s);
    return *this;
  }
  TString& operator+=(char c)
  {
    std::string::operator+=(c);
    return *this;
  }

  // The modifiers of std::string, returning the TString itself. The base
  // overloads not redeclared here (iterators, ranges) stay available.
  using std::string::append;
  TString& append(const std::string& s)
  {
    std::string::append(s);
    return *this;
  }
  TString& append(const std::string& s, size_type pos, size_type n)
  {
    std::string::append(s, pos, n);
    return *this;
  }
  TString& append(const char* s, size_type n)
  {
    std::string::append(s, n);
    return *this;
  }
  TString& append(const char* s)
  {
    std::string::append(s);
    return *this;
  }
  TString& append(size_type n, char c)
  {
    std::string::append(n, c);
    return *this;
  }

  using std::string::assign;
  TString& assign(const std::string& s)
  {
    std::string::assign(s);
    return *this;
  }
  TString& assign(std::string&& s) noexcept
  {
    std::string::assign(std::move(s));
    return *this;
  }
  TString& assign(const std::string& s, size_type pos, size_type n)
  {
    std::string::assign(s, pos, n);
    return *this;
  }
  TString& assign(const char* s, size_type n)
  {
    std::string::assign(s, n);
    return *this;
  }
  TString& assign(const char* s)
  {
    std::string::assign(s);
    return *this;
  }
  TString& assign(size_type n, char c)
  {
    std::string::assign(n, c);
    return *this;
  }

  using std::string::insert;
  TString& insert(size_type pos, const std::string& s)
  {
    std::string::insert(pos, s);
    return *this;
  }
  TString& insert(size_type pos, const std::string& s, size_type pos2, size_type n)
  {
    std::string::insert(pos, s, pos2, n);
    return *this;
  }
  TString& insert(size_type pos, const char* s, size_type n)
  {
    std::string::insert(pos, s, n);
    return *this;
  }
  TString& insert(size_type pos, const char* s)
  {
    std::string::insert(pos, s);
    return *this;
  }
  TString& insert(size_type pos, size_type n, char c)
  {
    std::string::insert(pos, n, c);
    return *this;
  }

  using std::string::erase;
  TString& erase(size_type pos = 0, size_type n = npos)
  {
    std::string::erase(pos, n);
    return *this;
  }

  using std::string::replace;
  TString& replace(size_type pos, size_type n, const std::string& s)
  {
    std::string::replace(pos, n, s);
    return *this;
  }
  TString& replace(size_type pos, size_type n, const std::string& s, size_type pos2, size_type n2)
  {
    std::string::replace(pos, n, s, pos2, n2);
    return *this;
  }
  TString& replace(size_type pos, size_type n, const char* s, size_type n2)
  {
    std::string::replace(pos, n, s, n2);
    return *this;
  }
  TString& replace(size_type pos, size_type n, const char* s)
  {
    std::string::replace(pos, n, s);
    return *this;
  }
  TString& replace(size_type pos, size_type n, size_type n2, char c)
  {
    std::string::replace(pos, n, n2, c);
    return *this;
  }
  TString& replace(iterator i1, iterator i2, const std::string& s)
  {
    std::string::replace(i1, i2, s);
    return *this;
  }
  TString& replace(iterator i1, iterator i2, const char* s, size_type n)
  {
    std::string::replace(i1, i2, s, n);
    return *this;
  }
  TString& replace(iterator i1, iterator i2, const char* s)
  {
    std::string::replace(i1, i2, s);
    return *this;
  }
  TString& replace(iterator i1, iterator i2, size_type n, char c)
  {
    std::string::replace(i1, i2, n, c);
    return *this;
  }
  TString& replace(iterator i1, iterator i2, const char* k1, const char* k2)
  {
    std::string::replace(i1, i2, k1, k2);
    return *this;
  }
  TString& replace(iterator i1, iterator i2, char* k1, char* k2)
  {
    std::string::replace(i1, i2, k1, k2);
    return *this;
  }

  // Substrings; a position beyond the length throws std::out_of_range.
  TString substr(size_type pos = 0, size_type n = npos) const { return TString(*this, pos, n); }
  TString mid(size_type pos, size_type n = npos) const { return substr(pos, n); }
  TString left(size_type n) const { return substr(0, n); }
  TString right(size_type n) const { return n >= size() ? *this : substr(size() - n); }

  TString leftJustified(unsigned int width, char fill = ' ', bool truncate = false) const;
  TString rightJustified(unsigned int width, char fill = ' ', bool truncate = false) const;

  // Replaces the first occurrence of the lowest marker %0 to %9 by a, padded
  // to |fieldWidth| (in front for a positive width, behind for a negative).
  TString arg(const std::string& a, int fieldWidth = 0, char fill = ' ') const;
  TString arg(const std::string& a1, const std::string& a2) const;
  TString arg(const std::string& a1, const std::string& a2, const std::string& a3) const;
  TString arg(const std::string& a1, const std::string& a2, const std::string& a3, const std::string& a4) const;
  TString arg(long long n, int fieldWidth = 0, int base = 10) const { return arg(number(n, base), fieldWidth); }
  TString arg(unsigned long long n, int fieldWidth = 0, int base = 10) const
  {
    return arg(number(n, base), fieldWidth);
  }
  TString arg(long n, int fieldWidth = 0, int base = 10) const { return arg(number(n, base), fieldWidth); }
  TString arg(unsigned long n, int fieldWidth = 0, int base = 10) const { return arg(number(n, base), fieldWidth); }
  TString arg(int n, int fieldWidth = 0, int base = 10) const { return arg(number(n, base), fieldWidth); }
  TString arg(unsigned int n, int fieldWidth = 0, int base = 10) const { return arg(number(n, base), fieldWidth); }
  TString arg(short n, int fieldWidth = 0, int base = 10) const { return arg(number(n, base), fieldWidth); }
  TString arg(unsigned short n, int fieldWidth = 0, int base = 10) const { return arg(number(n, base), fieldWidth); }
  TString arg(double x, int fieldWidth = 0, char format = 'g', int precision = -1) const
  {
    return arg(number(x, format, precision), fieldWidth);
  }
  TString arg(char c, int fieldWidth = 0) const { return arg(std::string(1, c), fieldWidth); }

  // Number formatting replaces the contents. Double formats are printf's
  // f F e E g G (others mean f); a negative precision means 6, at most 99.
  TString& setNum(long long n, int base = 10);
  TString& setNum(unsigned long long n, int base = 10);
  TString& setNum(long n, int base = 10) { return setNum(static_cast<long long>(n), base); }
  TString& setNum(unsigned long n, int base = 10) { return setNum(static_cast<unsigned long long>(n), base); }
  TString& setNum(int n, int base = 10) { return setNum(static_cast<long long>(n), base); }
  TString& setNum(unsigned int n, int base = 10) { return setNum(static_cast<unsigned long long>(n), base); }
  TString& setNum(short n, int base = 10) { return setNum(static_cast<long long>(n), base); }
  TString& setNum(unsigned short n, int base = 10) { return setNum(static_cast<unsigned long long>(n), base); }
  TString& setNum(double x, char format = 'g', int precision = 6);
  TString& setNum(float x, char format = 'g', int precision = 6) { return setNum(double(x), format, precision); }

  static TString number(long long n, int base = 10) { return TString().setNum(n, base); }
  static TString number(unsigned long long n, int base = 10) { return TString().setNum(n, base); }
  static TString number(long n, int base = 10) { return TString().setNum(n, base); }
  static TString number(unsigned long n, int base = 10) { return TString().setNum(n, base); }
  static TString number(int n, int base = 10) { return TString().setNum(n, base); }
  static TString number(unsigned int n, int base = 10) { return TString().setNum(n, base); }
  static TString number(double x, char format = 'g', int precision = 6)
  {
    return TString().setNum(x, format, precision);
  }

  // Number parsing. Leading white space is skipped; without pos only white
  // space may follow the number, with pos anything may and pos receives the
  // index behind it. Invalid text or a value out of range gives 0, *ok false.
  short toShort(bool* ok = nullptr, int base = 10, unsigned int* pos = nullptr) const;
  unsigned short toUShort(bool* ok = nullptr, int base = 10, unsigned int* pos = nullptr) const;
  int toInt(bool* ok = nullptr, int base = 10, unsigned int* pos = nullptr) const;
  unsigned int toUInt(bool* ok = nullptr, int base = 10, unsigned int* pos = nullptr) const;
  long long toInt64(bool* ok = nullptr, int base = 10, unsigned int* pos = nullptr) const;
  unsigned long long toUInt64(bool* ok = nullptr, int base = 10, unsigned int* pos = nullptr) const;
  // strtod in the C locale; without pos only blanks and tabs may follow.
  double toDouble(bool* ok = nullptr, unsigned int* pos = nullptr) const;
  float toFloat(bool* ok = nullptr, unsigned int* pos = nullptr) const;

private:
  TString multiArg(int numArgs, const std::string& a1, const std::string& a2, const std::string& a3,
                   const std::string& a4) const;
};

// The same parsing rules on QString: white space and decimal digits are those
// of Unicode, pos counts UTF-16 code units. qstringToDouble parses the local
// 8-bit form; its pos counts those bytes.
KYB_EXPORT short qstringToShort(const QString& s, bool* ok = nullptr, int base = 10, int* pos = nullptr);
KYB_EXPORT unsigned short qstringToUShort(const QString& s, bool* ok = nullptr, int base = 10, int* pos = nullptr);
KYB_EXPORT int qstringToInt(const QString& s, bool* ok = nullptr, int base = 10, int* pos = nullptr);
KYB_EXPORT unsigned int qstringToUInt(const QString& s, bool* ok = nullptr, int base = 10, int* pos = nullptr);
KYB_EXPORT long long qstringToInt64(const QString& s, bool* ok = nullptr, int base = 10, int* pos = nullptr);
KYB_EXPORT unsigned long long qstringToUInt64(const QString& s, bool* ok = nullptr, int base = 10, int* pos = nullptr);
KYB_EXPORT double qstringToDouble(const QString& s, bool* ok = nullptr, int* pos = nullptr);
KYB_EXPORT float qstringToFloat(const QString& s, bool* ok = nullptr, int* pos = nullptr);

// Character-set searches by UTF-16 code unit; -1 when nothing is found. For
// the backward searches a start outside the string means its last character.
KYB_EXPORT int findFirstOf(const QString& s, const QString& set, int start = 0);
KYB_EXPORT int findFirstNotOf(const QString& s, const QString& set, int start = 0);
KYB_EXPORT int findLastOf(const QString& s, const QString& set, int start = -1);
KYB_EXPORT int findLastNotOf(const QString& s, const QString& set, int start = -1);

} // namespace Kyb
