#pragma once

#include "kyb_error.h"
#include "kyb_global.h"
#include "kyb_text_tools.h"

#include <QString>

#include <cstdio>

namespace Kyb::FileParse
{
// Thrown by the parser without text; callers add file name and line number.
class KYB_EXPORT Error : public Exception
{
public:
  Error();
  explicit Error(const QString& text);
  Error(const Error&) = default;
  Error& operator=(const Error&) = default;
  ~Error() override;
};

// No further data line (or a line without the expected key).
class KYB_EXPORT EndOfFile : public Error
{
public:
  EndOfFile();
  explicit EndOfFile(const QString& text);
  EndOfFile(const EndOfFile&) = default;
  EndOfFile& operator=(const EndOfFile&) = default;
  ~EndOfFile() override;
};

// Reads line-oriented text data files: keyed lines of white-space separated
// values, '#' comment lines, empty lines, and a trailing '\' that continues a
// line. The caller opens and closes the stream; a codec marker line at its
// start chooses the encoding. Lines may be of any length.
class KYB_EXPORT File
{
public:
  explicit File(FILE* file, TextCodec_t codec = Latin1);
  File(const File&) = default;
  File& operator=(const File&) = default;
  ~File();

  // Each fetches the next data line, which must begin with key (an empty key
  // accepts any line), and reads one value from it. EndOfFile without a
  // (matching) line, Error without a valid value.
  void getLine(const char* key);
  // For the targets of nextInt: int, unsigned int, bool, char, unsigned char.
  template <typename Int>
  void getInt(const char* key, Int& value)
  {
    fetchDataLine(key);
    nextInt(value);
  }
  void getDouble(const char* key, double& value);
  void getString(const char* key, QString& value);
  // The whole rest of the next data line, possibly empty.
  void getStringLine(const char* key, QString& value);

  // Values from the front of the current line; Error when it is empty or
  // holds no valid value. Integers are 32-bit signed whatever the target.
  void nextInt(int& value);
  void nextInt(unsigned int& value);
  void nextInt(bool& value);
  void nextInt(char& value);
  void nextInt(unsigned char& value);
  void nextDouble(double& value);
  void nextString(QString& value);
  // Reads name="value" (no blanks around '=', no escapes in the value).
  void nextStringValue(const char* name, QString& value);
  void skipChars(unsigned int count);

  // The next physical line as it stands, without its line feed; does not
  // count lines.
  QString getStringFromBlankLine();
  // Line feeds of the whole file; the stream position is kept.
  int getNumberOfLines() const;
  // Physical lines read for data lines so far, the codec marker line not counted.
  int getLineNumber() const { return m_lineNumber; }
  QString getCurrentLine() const { return m_currentLine; }
  QString getNextChar() const { return m_currentLine; }

private:
  bool nextDataLine(const char* key);
  void fetchDataLine(const char* key);
  int nextDataInt();
  double nextDataDouble();
  QString nextDataString();
  QString decodeString(const char* text, qsizetype size) const;
  // One physical line without line ends, or false at the end of the file.
  bool readPhysicalLine(QString& line) const;
  void requireCurrentLine() const;
  void consume(qsizetype count);

  FILE* m_file;
  QString m_currentLine;
  TextCodec_t m_codec;
  int m_lineNumber = 0;
};

} // namespace Kyb::FileParse
