#include "image16.h"
#include "image32.h"

#include "kyb_tstring.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace Kyb
{
namespace
{
constexpr std::string_view TAG_LATIN1 = "ATTRIBUTES2:";
constexpr std::string_view TAG_UTF8 = "ATTRIBUTES3:";
constexpr std::string_view TAG_OLD = "ATTRIBUTES:";
constexpr std::string_view TIME_FORM = "Time: ";
constexpr std::string_view EMD_FORM = "EMD ";
constexpr std::size_t EMD_COMMENT_START = 36;

constexpr int FLAG_BIT_DEPTH = 32;
constexpr int FLAG_TIME = 64;
constexpr int FLAGS_NUMBER = 1 | 2 | 4;
constexpr int FLAGS_NUMBER_AND_UNIT = 8 | 16;
// 4094 / 4095: the greatest valid value of a b-bit image, as for 12-bit cameras.
constexpr double VALID_GRAY_FACTOR = 0.9997557997557998;

// The whitespace-separated fields of a description. A failed read leaves the
// reader where it was and says so; the parse then ends.
class DescriptionReader
{
public:
  explicit DescriptionReader(std::string_view text) : m_text(text) {}

  bool atEnd() const { return m_pos >= m_text.size(); }
  std::string_view rest() const { return m_text.substr(std::min(m_pos, m_text.size())); }

  void skipWhitespace()
  {
    while (!atEnd() && std::strchr(" \t\n\r\v\f", m_text[m_pos]))
      ++m_pos;
  }

  void skipBlanks()
  {
    while (!atEnd() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
      ++m_pos;
  }

  template <class Integer>
  bool readInteger(Integer* value)
  {
    skipWhitespace();
    std::size_t start = m_pos;
    if (start < m_text.size() && m_text[start] == '+')
      ++start;
    const auto result = std::from_chars(m_text.data() + start, m_text.data() + m_text.size(), *value);
    if (result.ec != std::errc())
      return false;
    m_pos = result.ptr - m_text.data();
    return true;
  }

  bool skipNumber()
  {
    skipWhitespace();
    double value = 0.0;
    const auto result = std::from_chars(m_text.data() + m_pos, m_text.data() + m_text.size(), value);
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)
      return false;
    m_pos = result.ptr - m_text.data();
    return true;
  }

  // A unit word of at most three characters; a blank ends it early.
  void skipUnitWord()
  {
    skipWhitespace();
    if (atEnd() || m_text[m_pos++] == ' ')
      return;
    for (int i = 0; i < 2 && !atEnd(); ++i)
      if (m_text[m_pos++] == ' ')
        return;
  }

  std::string_view word()
  {
    skipWhitespace();
    const std::size_t start = m_pos;
    while (!atEnd() && !std::strchr(" \t\n\r\v\f", m_text[m_pos]))
      ++m_pos;
    return m_text.substr(start, m_pos - start);
  }

  std::string_view restOfLine()
  {
    const std::size_t start = std::min(m_pos, m_text.size());
    const std::size_t end = std::min(m_text.find('\n', start), m_text.size());
    m_pos = std::min(end + 1, m_text.size());
    return m_text.substr(start, end - start);
  }

  bool readTime(Time* time)
  {
    std::uint32_t seconds = 0, microseconds = 0;
    if (!readInteger(&seconds) || !readInteger(&microseconds))
      return false;
    *time = Time(seconds, microseconds);
    return true;
  }

private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

QString decode(std::string_view text, bool utf8)
{
  const auto size = static_cast<qsizetype>(text.size());
  return utf8 ? QString::fromUtf8(text.data(), size) : QString::fromLatin1(text.data(), size);
}

bool isDeep(const Image& image)
{
  return image.getType() == Image::TYPE_IMAGE16 || image.getType() == Image::TYPE_IMAGE32;
}

// Bit depths outside 1 ... 32 are ignored: they have no largest value.
void applyBitDepth(Image& image, int bpp)
{
  if (bpp < 1 || bpp > 32 || !isDeep(image))
    return;
  if (image.getType() == Image::TYPE_IMAGE16)
    static_cast<Image16&>(image).setBpp(static_cast<std::uint32_t>(bpp));
  else
    static_cast<Image32&>(image).setBpp(static_cast<std::uint32_t>(bpp));
  const double largest = std::ldexp(1.0, bpp) - 1.0;
  image.setMaxValidGray(static_cast<std::uint32_t>(std::floor(largest * VALID_GRAY_FACTOR)));
}

// "ATTRIBUTES2:" and "ATTRIBUTES3:": flags, optional fields, time, comment.
void parseAttributes(Image& image, DescriptionReader& in, bool utf8)
{
  int flags = 0;
  if (!in.readInteger(&flags))
    return;
  for (int bit = 1; bit <= 4; bit <<= 1)
    if ((flags & bit & FLAGS_NUMBER) && !in.skipNumber())
      return;
  for (int bit = 8; bit <= 16; bit <<= 1)
    if (flags & bit & FLAGS_NUMBER_AND_UNIT)
    {
      if (!in.skipNumber())
        return;
      in.skipUnitWord();
    }
  int bpp = 0;
  if (flags & FLAG_BIT_DEPTH)
  {
    if (!in.readInteger(&bpp))
      return;
    applyBitDepth(image, bpp);
  }
  Time time;
  if (flags & FLAG_TIME)
  {
    if (!in.readTime(&time))
      return;
    image.setTime(time);
  }
  in.skipWhitespace();
  image.setComment(decode(in.rest(), utf8));
}

// "ATTRIBUTES:": the older form, with the time always present.
void parseOldAttributes(Image& image, DescriptionReader& in)
{
  int flags = 0;
  if (!in.readInteger(&flags))
    return;
  for (int bit = 1; bit <= 16; bit <<= 1)
  {
    long long skipped = 0;
    if ((flags & bit) && !in.skipNumber())
      return;
    if ((flags & bit & FLAGS_NUMBER_AND_UNIT) && !in.readInteger(&skipped))
      return;
  }
  Time time;
  if (!in.readTime(&time))
    return;
  image.setTime(time);
  in.skipWhitespace();
  image.setComment(decode(in.rest(), false));
}

// The frame grabber's "Time: " form: a fixed sequence of keyword lines.
void parseTimeForm(Image& image, DescriptionReader& in)
{
  Time time;
  if (!in.readTime(&time))
    return;
  image.setTime(time);
  static constexpr std::string_view keywords[] = {
      "Type:", "Comment:", "Gain:", "Offset:", "Sensitivity:", "AD-Channel0:", "AD-Channel1:"};
  for (std::string_view keyword : keywords)
  {
    const std::string_view word = in.word();
    if (word.empty())
      return;
    if (word != keyword)
    {
      // Not our layout: keep the remaining text as the comment, without line breaks.
      std::string comment(word);
      for (char c : in.rest())
        if (c != '\n')
          comment += c;
      image.setComment(decode(comment, false));
      return;
    }
    if (keyword == "Comment:")
    {
      in.skipBlanks();
      image.setComment(decode(in.restOfLine(), false));
    }
    else
      in.restOfLine();
  }
}
} // namespace

TString Image::createTiffComment() const
{
  const QByteArray comment = getComment().toUtf8();
  // Plain ASCII keeps the long-standing tag; other text says it is UTF-8.
  const bool ascii = std::all_of(comment.begin(), comment.end(), [](char c) { return (c & 0x80) == 0; });
  TString text(ascii ? "ATTRIBUTES2: " : "ATTRIBUTES3: ");
  text += TString::number(isDeep(*this) ? FLAG_BIT_DEPTH | FLAG_TIME : FLAG_TIME);
  if (isDeep(*this))
    text += ' ' + TString::number(getBpp());
  text += ' ' + TString::number(getTime().getSec());
  text += ' ' + TString::number(getTime().getUSec());
  text += ' ';
  text.append(comment.constData(), static_cast<std::size_t>(comment.size()));
  return text;
}

void Image::parseTiffComment(const TString& description)
{
  const std::string_view text(description);
  if (text.starts_with(TAG_LATIN1) || text.starts_with(TAG_UTF8))
  {
    DescriptionReader in(text.substr(TAG_LATIN1.size()));
    parseAttributes(*this, in, text.starts_with(TAG_UTF8));
  }
  else if (text.starts_with(TAG_OLD))
  {
    DescriptionReader in(text.substr(TAG_OLD.size()));
    parseOldAttributes(*this, in);
  }
  else if (text.starts_with(TIME_FORM))
  {
    DescriptionReader in(text.substr(TIME_FORM.size()));
    parseTimeForm(*this, in);
  }
  else if (text.starts_with(EMD_FORM))
    setComment(decode(text.size() > EMD_COMMENT_START ? text.substr(EMD_COMMENT_START) : std::string_view(), false));
  else
  {
    std::string comment(text);
    std::replace(comment.begin(), comment.end(), '\r', '\n');
    setComment(decode(comment, false));
  }
}
} // namespace Kyb
