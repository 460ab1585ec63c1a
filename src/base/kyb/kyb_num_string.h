#pragma once

#include "kyb_global.h"

#include <QString>

#include <vector>

namespace Kyb
{
// A name seen as alternating runs of decimal digits and other text, for
// natural ordering (Point 2 < Point 10) and for counting numbered names up
// (scan_009 -> scan_010).
class KYB_EXPORT NumString
{
public:
  NumString();
  explicit NumString(const QString& text);
  NumString(const NumString&);
  NumString& operator=(const NumString&);
  ~NumString();

  void setString(const QString& text);
  QString getString() const { return m_text; }

  unsigned int partsCount() const { return static_cast<unsigned int>(m_partEnds.size()); }
  // For a digit part: stores its value (2147483647 when it does not fit an
  // int or is not made of ASCII digits) and returns true.
  bool getNumberPart(unsigned int part, int* value) const;
  QString getStringPart(unsigned int part) const;

  // -1, 0 or 1. Names starting with a digit come first; digit parts compare by
  // value, then the longer run (more leading zeros) first; text parts by UTF-16.
  int compare(const NumString& other) const;
  bool operator<(const NumString& other) const { return compare(other) == -1; }
  bool operator<=(const NumString& other) const { return compare(other) != 1; }
  bool operator>(const NumString& other) const { return compare(other) == 1; }
  bool operator>=(const NumString& other) const { return compare(other) != -1; }
  bool operator==(const NumString& other) const { return compare(other) == 0; }
  bool operator!=(const NumString& other) const { return compare(other) != 0; }

  // Counts the last digit part up by one, keeping its width (009 -> 010,
  // 99 -> 100). Without digits nothing changes.
  void increment();

private:
  void parseString();
  bool isPartNumber(unsigned int part) const;
  qsizetype partBegin(unsigned int part) const;
  void checkPart(unsigned int part) const;

  QString m_text;
  std::vector<int> m_partEnds; // index behind each part's last character
  std::vector<int> m_numbers;  // value of each digit part, in order
  bool m_startsWithNumber = false;
};

} // namespace Kyb
