#pragma once

// Helpers of the space-separated text records: numbers are written as the
// shortest text that reads back to the same double, independent of the
// stream's locale and precision, and texts as one escaped UTF-8 token.

#include "kyb_text_tools.h"
#include "kyb_tstring.h"

#include <QByteArray>
#include <QString>

#include <charconv>
#include <istream>
#include <ostream>
#include <string>

namespace Kyb::Legend2::TextIO
{
inline void writeDouble(std::ostream& out, double value)
{
  char buffer[32];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.write(buffer, result.ptr - buffer);
}

// Sets the fail state when the next word is not a whole number.
inline std::istream& readDouble(std::istream& in, double* value)
{
  std::string word;
  if (!(in >> word))
    return in;
  double parsed = 0.0;
  const char* end = word.data() + word.size();
  const std::from_chars_result result = std::from_chars(word.data(), end, parsed);
  if (result.ec != std::errc() || result.ptr != end)
    in.setstate(std::ios::failbit);
  else
    *value = parsed;
  return in;
}

inline void writeText(std::ostream& out, const QString& text)
{
  const QByteArray utf8 = text.toUtf8();
  out << Kyb::tokenize(Kyb::TString(utf8.constData(), static_cast<std::size_t>(utf8.size())), true);
}

inline std::istream& readText(std::istream& in, QString* text)
{
  std::string word;
  if (in >> word)
  {
    const Kyb::TString plain = Kyb::untokenize(Kyb::TString(word), true);
    *text = QString::fromUtf8(plain.data(), static_cast<qsizetype>(plain.size()));
  }
  return in;
}

} // namespace Kyb::Legend2::TextIO
