#pragma once

#include "config_global.h"

#include "kyb_color.h"
#include "kyb_font.h"
#include "kyb_tstring.h"

#include <QString>

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace Kyb
{
// Key of the integer item (0 or 1) holding the user's editing level.
KYBCONFIG_EXPORT extern const char* const CFG_LEVEL_ENTRY;
// Count passed to ignore() when an item discards the rest of its line.
inline constexpr std::streamsize CFG_MAX_LENGTH = 2147483647;

// What a file-name item asks the file dialog for; the numbers are stored.
enum KybFileMode_t : std::int32_t
{
  FILE_ANY = 0,
  FILE_NEW = 1,
  FILE_OPEN = 2,
  FILE_OPEN_MULTI = 3,
  FILE_SAVE = 4,
  DIR_READ = 5,
  DIR_WRITE = 6,
  FILE_PROGRAM = 7,
  DIR_NEW = 8,
  DIR_OR_FILE_WRITE = 9,
};

// An entry of the typed configuration tree. Each entry writes and reads one
// line "<local key> = <value text>" of a configuration file; the node reads
// the local key and "=" before it calls load.
class KYBCONFIG_EXPORT CfgItem
{
public:
  // The flag word: bits 0-1 are the level, NotSaved keeps the node from
  // writing the item; other bits are kept for the caller.
  enum Flag : std::uint32_t
  {
    LevelMask = 3,
    NotSaved = 8,
  };
  using Flags = std::uint32_t;

  // The key may only hold the bytes of the configuration key character set.
  CfgItem(const TString& key, const QString& name, Flags flags);
  CfgItem(const CfgItem& other) = default;
  CfgItem& operator=(const CfgItem& other) = default;
  virtual ~CfgItem();

  // Reads the value text of a file of the given format version (1 or 2) and
  // the rest of its line; false stops the node reading the file.
  virtual bool load(std::istream& in, unsigned int version) = 0;
  // Writes the item's whole line; false when the stream failed.
  virtual bool save(std::ostream& out) const = 0;
  virtual void reset() = 0;

  const TString& getKey() const { return m_key; }
  TString getLocalKey() const;
  const QString& getName() const { return m_name; }
  Flags getFlags() const { return m_flags; }
  int getLevel() const { return static_cast<int>(m_flags & LevelMask); }
  bool getModified() const { return m_modified; }

protected:
  void setModified() { m_modified = true; }

private:
  bool m_modified = false;
  TString m_key;
  QString m_name;
  Flags m_flags;
};

// Ends the program with the report of a broken item invariant, the function
// text naming the class with its value type, e.g. "Kyb::CfgNum<int>::save".
[[noreturn]] KYBCONFIG_EXPORT void cfgProgError(const char* className, const char* typeName, const char* operation,
                                                const char* source, unsigned int line, const char* message);

// How the value types are spelt in the function texts of those reports.
template <typename T>
struct CfgTypeName;
template <>
struct CfgTypeName<char>
{
  static constexpr const char* name = "char";
};
template <>
struct CfgTypeName<short>
{
  static constexpr const char* name = "short";
};
template <>
struct CfgTypeName<int>
{
  static constexpr const char* name = "int";
};
template <>
struct CfgTypeName<unsigned int>
{
  static constexpr const char* name = "unsigned int";
};
template <>
struct CfgTypeName<qint64>
{
  static constexpr const char* name = "__int64";
};
template <>
struct CfgTypeName<float>
{
  static constexpr const char* name = "float";
};
template <>
struct CfgTypeName<double>
{
  static constexpr const char* name = "double";
};
template <>
struct CfgTypeName<QString>
{
  static constexpr const char* name = "class QString";
};

// The pieces of an item line. Numbers are written in the C conventions
// whatever the locale, floating-point numbers with six significant digits;
// texts are single tokens of their UTF-8 form.
namespace CfgText
{
// Writes "<local key> = ".
KYBCONFIG_EXPORT void beginLine(std::ostream& out, const CfgItem& item);
// Ends the line; true unless the stream failed.
KYBCONFIG_EXPORT bool endLine(std::ostream& out);
// Drops everything up to and including the next line feed; true unless the
// stream failed.
KYBCONFIG_EXPORT bool discardLine(std::istream& in);

KYBCONFIG_EXPORT void writeValue(std::ostream& out, char value);
KYBCONFIG_EXPORT void writeValue(std::ostream& out, short value);
KYBCONFIG_EXPORT void writeValue(std::ostream& out, int value);
KYBCONFIG_EXPORT void writeValue(std::ostream& out, unsigned int value);
KYBCONFIG_EXPORT void writeValue(std::ostream& out, qint64 value);
KYBCONFIG_EXPORT void writeValue(std::ostream& out, float value);
KYBCONFIG_EXPORT void writeValue(std::ostream& out, double value);
KYBCONFIG_EXPORT void writeValue(std::ostream& out, const QString& value);

// A failed read leaves the stream failed and the value unspecified. An
// unsigned number never takes a minus sign; a char is one byte or one escape.
KYBCONFIG_EXPORT void readValue(std::istream& in, char& value);
KYBCONFIG_EXPORT void readValue(std::istream& in, short& value);
KYBCONFIG_EXPORT void readValue(std::istream& in, int& value);
KYBCONFIG_EXPORT void readValue(std::istream& in, unsigned int& value);
KYBCONFIG_EXPORT void readValue(std::istream& in, qint64& value);
KYBCONFIG_EXPORT void readValue(std::istream& in, float& value);
KYBCONFIG_EXPORT void readValue(std::istream& in, double& value);
// One token, decoded as UTF-8.
KYBCONFIG_EXPORT void readValue(std::istream& in, QString& value);

// One token decoded from Latin-1 for version 1 files, from UTF-8 otherwise;
// the empty text when the stream gives no token.
KYBCONFIG_EXPORT QString readText(std::istream& in, unsigned int version);

// Value types of other subsystems bring their own text operators.
template <typename T>
void writeValue(std::ostream& out, const T& value)
{
  out << value;
}
template <typename T>
void readValue(std::istream& in, T& value)
{
  in >> value;
}

// The read of a tolerant load: true when a value was read and the stream is
// still good; a failed read clears the stream's error state.
template <typename T>
bool readTolerant(std::istream& in, T& value)
{
  readValue(in, value);
  // A number on a last line without line end leaves the stream at its end:
  // it was read all the same and is kept.
  if (!in.fail())
    return true;
  in.clear();
  return false;
}
} // namespace CfgText

// The text form of a string list: "1 <count> " and each element as a token
// followed by a blank. Reading empties the list first and decodes UTF-8.
KYBCONFIG_EXPORT std::ostream& operator<<(std::ostream& out, const std::vector<QString>& list);
KYBCONFIG_EXPORT std::istream& operator>>(std::istream& in, std::vector<QString>& list);

// An item with a value of any type T whose text operators write a text
// without line end that reads back to an equal value. Its load is plain.
template <typename T>
class KYBCONFIG_EXPORT CfgSimple : public CfgItem
{
public:
  CfgSimple(const TString& key, const QString& name, const T& value, Flags flags)
      : CfgItem(key, name, flags),
        m_value(value),
        m_default(value)
  {}

  bool load(std::istream& in, unsigned int /*version*/) override
  {
    // A failed parse must not leave half a value behind.
    T value = m_value;
    in >> value;
    if (!in.fail())
      m_value = value;
    setModified();
    return CfgText::discardLine(in);
  }

  bool save(std::ostream& out) const override
  {
    CfgText::beginLine(out, *this);
    out << m_value;
    return CfgText::endLine(out);
  }

  void reset() override
  {
    m_value = m_default;
    setModified();
  }

  virtual void setValue(const T& value)
  {
    m_value = value;
    setModified();
  }

  void setDefault(const T& value) { m_default = value; }
  T getValue() const { return m_value; }
  T getDefault() const { return m_default; }

protected:
  T m_value;
  T m_default;
};

extern template class CfgSimple<bool>;
extern template class CfgSimple<Font>;
extern template class CfgSimple<Color>;
extern template class CfgSimple<std::vector<QString>>;

class KYBCONFIG_EXPORT CfgBool : public CfgSimple<bool>
{
public:
  CfgBool(const TString& key, const QString& name, bool value, Flags flags);
  ~CfgBool() override;
};

class KYBCONFIG_EXPORT CfgFont : public CfgSimple<Font>
{
public:
  CfgFont(const TString& key, const QString& name, const Font& value, Flags flags);
  ~CfgFont() override;
};

class KYBCONFIG_EXPORT CfgColor : public CfgSimple<Color>
{
public:
  CfgColor(const TString& key, const QString& name, const Color& value, Flags flags);
  ~CfgColor() override;
};

// A list of texts; version 1 files hold its elements in Latin-1.
class KYBCONFIG_EXPORT CfgStringVector : public CfgSimple<std::vector<QString>>
{
public:
  CfgStringVector(const TString& key, const QString& name, const std::vector<QString>& value, Flags flags);
  ~CfgStringVector() override;

  bool load(std::istream& in, unsigned int version) override;
};

// A text; lines is the number of text lines its editor offers.
class KYBCONFIG_EXPORT CfgString : public CfgItem
{
public:
  CfgString(const TString& key, const QString& name, const QString& value, unsigned int lines, Flags flags);
  ~CfgString() override;

  bool load(std::istream& in, unsigned int version) override;
  bool save(std::ostream& out) const override;
  void reset() override;
  virtual void setValue(const QString& value);

  QString getValue() const { return m_value; }
  QString getDefault() const { return m_default; }
  unsigned int getLines() const { return m_lines; }

private:
  QString m_value;
  QString m_default;
  unsigned int m_lines;
};

// A file or directory name; a name inside the user's documents folder is
// stored relative to it, as "~/...".
class KYBCONFIG_EXPORT CfgFileName : public CfgItem
{
public:
  CfgFileName(const TString& key, const QString& name, const QString& value, KybFileMode_t fileMode, Flags flags);
  ~CfgFileName() override;

  bool load(std::istream& in, unsigned int version) override;
  bool save(std::ostream& out) const override;
  void reset() override;
  void setValue(const QString& value);

  QString getValue() const { return m_value; }
  QString getDefault() const { return m_default; }
  KybFileMode_t getFileMode() const { return m_fileMode; }

private:
  QString m_value;
  QString m_default;
  KybFileMode_t m_fileMode;
};

} // namespace Kyb
