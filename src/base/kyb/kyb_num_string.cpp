#include "kyb_num_string.h"

#include "kyb_error.h"

#include <climits>

namespace Kyb
{
namespace
{
bool isDigit(QChar c)
{
  return c.isDigit();
}

int partValue(QStringView digits)
{
  bool ok = false;
  const int value = digits.toInt(&ok, 10);
  return ok ? value : INT_MAX;
}

// Adds one to a run of decimal digits in place; the digits of every script
// are contiguous from zero to nine. Returns whether a carry is left over.
bool incrementDigits(QString& text, qsizetype begin, qsizetype end)
{
  for (qsizetype i = end; i-- > begin;)
  {
    const QChar c = text[i];
    if (c.digitValue() < 9)
    {
      text[i] = QChar(c.unicode() + 1);
      return false;
    }
    text[i] = QChar(c.unicode() - 9);
  }
  return true;
}
} // namespace

NumString::NumString() = default;

NumString::NumString(const QString& text) : m_text(text)
{
  parseString();
}

NumString::NumString(const NumString&) = default;
NumString& NumString::operator=(const NumString&) = default;
NumString::~NumString() = default;

void NumString::setString(const QString& text)
{
  m_text = text;
  parseString();
}

void NumString::parseString()
{
  m_partEnds.clear();
  m_numbers.clear();
  m_startsWithNumber = false;
  if (m_text.isEmpty())
    return;
  m_startsWithNumber = isDigit(m_text[0]);
  qsizetype begin = 0;
  bool inDigits = m_startsWithNumber;
  const auto closePart = [&](qsizetype end) {
    m_partEnds.push_back(static_cast<int>(end));
    if (inDigits)
      m_numbers.push_back(partValue(QStringView(m_text).mid(begin, end - begin)));
    begin = end;
    inDigits = !inDigits;
  };
  for (qsizetype i = 1; i < m_text.size(); ++i)
  {
    if (isDigit(m_text[i]) != inDigits)
      closePart(i);
  }
  closePart(m_text.size());
}

bool NumString::isPartNumber(unsigned int part) const
{
  return (part % 2 == 0) == m_startsWithNumber;
}

qsizetype NumString::partBegin(unsigned int part) const
{
  return part == 0 ? 0 : m_partEnds[part - 1];
}

void NumString::checkPart(unsigned int part) const
{
  if (part >= partsCount())
    KYB_PROG_ERROR("part index out of range");
}

bool NumString::getNumberPart(unsigned int part, int* value) const
{
  checkPart(part);
  if (!isPartNumber(part))
    return false;
  *value = m_numbers[part / 2];
  return true;
}

QString NumString::getStringPart(unsigned int part) const
{
  checkPart(part);
  return m_text.mid(partBegin(part), m_partEnds[part] - partBegin(part));
}

int NumString::compare(const NumString& other) const
{
  if (other.m_partEnds.empty())
    return m_partEnds.empty() ? 0 : 1;
  if (m_partEnds.empty())
    return -1;
  if (m_startsWithNumber != other.m_startsWithNumber)
    return m_startsWithNumber ? -1 : 1;

  for (unsigned int i = 0; i < partsCount(); ++i)
  {
    if (i >= other.partsCount())
      return 1;
    if (isPartNumber(i))
    {
      const int value = m_numbers[i / 2];
      const int otherValue = other.m_numbers[i / 2];
      if (value != otherValue)
        return value < otherValue ? -1 : 1;
      const qsizetype length = m_partEnds[i] - partBegin(i);
      const qsizetype otherLength = other.m_partEnds[i] - other.partBegin(i);
      if (length != otherLength)
        return length > otherLength ? -1 : 1;
    }
    else
    {
      const int order =
          QStringView(m_text)
              .mid(partBegin(i), m_partEnds[i] - partBegin(i))
              .compare(QStringView(other.m_text).mid(other.partBegin(i), other.m_partEnds[i] - other.partBegin(i)));
      if (order != 0)
        return order < 0 ? -1 : 1;
    }
  }
  return other.partsCount() > partsCount() ? -1 : 0;
}

void NumString::increment()
{
  if (m_numbers.empty())
    return;
  unsigned int last = partsCount() - 1;
  if (!isPartNumber(last))
    --last;
  const qsizetype begin = partBegin(last);
  if (incrementDigits(m_text, begin, m_partEnds[last]))
    m_text.insert(begin, QChar(m_text[begin].unicode() + 1));
  parseString();
}

} // namespace Kyb
