#pragma once

#include "kyb_global.h"

#include <QString>
#include <cstdint>

namespace Kyb
{
class Time;

namespace Filename
{
// A file name split into directory, base name and extension, always with '/'
// as separator. "\" is read as a separator and "x:" as a drive, so names made
// on Windows keep their meaning.
class KYB_EXPORT Name
{
public:
  Name() = default;
  explicit Name(const QString& fileName);
  Name(const Name&) = default;
  Name& operator=(const Name&) = default;
  virtual ~Name();

  virtual void setDirectory(const QString& directory);
  virtual void setBaseName(const QString& baseName);
  virtual void setExtension(const QString& extension);
  virtual QString getDirectory() const;
  virtual QString getBaseName() const;
  virtual QString getExtension() const;

  void setFullName(const QString& fileName) { parseFilename(fileName); }
  // Keeps the directory and replaces base name and extension.
  void setFileName(const QString& fileName);
  QString getFileName() const;
  QString getFullName() const;
  // The directory made absolute, with "." and ".." resolved.
  QString getAbsoluteDirectory() const;

  bool exists() const;
  bool getCreationTime(Time* creationTime) const;

  static QString stripElementName(const QString& text);
  static QString stripElementPath(const QString& text);

protected:
  virtual void parseFilename(const QString& fileName);

private:
  QString m_directory;
  QString m_baseName;
  QString m_extension;
};

// A name whose base name ends in a running number, e.g. scan0007.tif, for
// stepping through a series of files.
class KYB_EXPORT NameWithNumber : public Name
{
public:
  // digits < 0 takes the printed width from the parsed name.
  NameWithNumber(const QString& fileName, int digits);

  // Splits the text into a stem and its trailing number.
  void setBaseName(const QString& baseName) override;
  // The stem followed by the current number, zero-padded to the digits.
  QString getBaseName() const override;

  bool isFilenameCorrect() const { return m_correct; }

  std::uint32_t getNumber() const { return m_number; }
  void setNumber(std::uint32_t number) { m_number = number; }
  std::uint32_t getFirstNumber() const { return m_firstNumber; }
  void setFirstNumber(std::uint32_t number) { m_firstNumber = number; }
  void resetNumber() { m_number = m_firstNumber; }
  void incrementNumber(std::uint32_t n) { m_number += n; }
  // Stops at 0.
  void decrementNumber(std::uint32_t n) { m_number = n > m_number ? 0 : m_number - n; }

  int getDigits() const { return m_digits; }
  void setDigits(int digits) { m_digits = digits; }

  void setBaseNameNoNumber(const QString& stem) { Name::setBaseName(stem); }
  QString getBaseNameNoNumber() const { return Name::getBaseName(); }

private:
  bool m_correct = false;
  std::uint32_t m_number = 0;
  std::uint32_t m_firstNumber = 0;
  int m_digits;
};

} // namespace Filename
} // namespace Kyb
