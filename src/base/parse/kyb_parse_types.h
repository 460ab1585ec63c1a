#pragma once

#include "kyb_parse_parameter.h"
#include "parse_global.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace Kyb
{
// A calendar date of the parameter syntax; not validated here (the grammar
// checks the ranges of what it reads).
class KYBPARSE_EXPORT Parse::Date
{
public:
  Date(unsigned int day, unsigned int month, unsigned int year) : m_day(day), m_month(month), m_year(year) {}

  unsigned int getDay() const { return m_day; }
  unsigned int getMonth() const { return m_month; }
  unsigned int getYear() const { return m_year; }
  void setDay(unsigned int day) { m_day = day; }
  void setMonth(unsigned int month) { m_month = month; }
  void setYear(unsigned int year) { m_year = year; }

  bool operator==(const Date&) const = default;

private:
  unsigned int m_day;
  unsigned int m_month;
  unsigned int m_year;
};

// A file name with the file types of a file dialog that go with it.
class KYBPARSE_EXPORT Parse::File
{
public:
  // A file type: description and pattern, such as ("Text files", "*.txt").
  using Type = std::pair<QString, QString>;

  File() = default;
  File(const QString& name, const std::vector<Type>& types) : m_name(name), m_types(types) {}

  const QString& getName() const { return m_name; }
  void setName(const QString& name) { m_name = name; }
  const std::vector<Type>& getTypes() const { return m_types; }
  void setTypes(const std::vector<Type>& types) { m_types = types; }

  // Types compare in order: the same types in another order are another value.
  bool operator==(const File&) const = default;

private:
  QString m_name;
  std::vector<Type> m_types;
};

// The application's answer to "what is selected?" for the selection writer.
// The application frame registers its one instance at start-up and deletes it
// when its main window goes; a second live instance is a programming error.
class KYBPARSE_EXPORT GetSelectionInterface
{
public:
  GetSelectionInterface();
  GetSelectionInterface(const GetSelectionInterface&) = delete;
  GetSelectionInterface& operator=(const GetSelectionInterface&) = delete;
  virtual ~GetSelectionInterface();

  // The names of the selected items for a key (null or empty: the default key).
  virtual std::vector<QString> getSelectedData(const char* key) = 0;

  // Null when no instance is registered.
  static GetSelectionInterface* getInterface() { return instanceSlot(); }
  // Whether the writer asks the instance (true from the start).
  static bool getEnabled() { return enabledFlag(); }
  static void setEnabled(bool enabled) { enabledFlag() = enabled; }

private:
  static GetSelectionInterface*& instanceSlot();
  static bool& enabledFlag();
};

// A fixed number of bytes, bound-checked on every access.
class KYBPARSE_EXPORT ParseBuffer
{
public:
  explicit ParseBuffer(int size);
  ParseBuffer(const ParseBuffer&) = delete;
  ParseBuffer& operator=(const ParseBuffer&) = delete;
  ~ParseBuffer();

  // An index outside 0 to size-1 is a programming error.
  char& operator[](int index);
  char* data() { return m_bytes.get(); }
  int size() const { return m_size; }

private:
  std::unique_ptr<char[]> m_bytes;
  int m_size;
};

// The items of a list given one by one: the first two always, each of the
// others only when it is not empty (used by the list writer and reader).
std::vector<QString> compactListItems(const QString& item1, const QString& item2, const QString& item3,
                                      const QString& item4, const QString& item5, const QString& item6,
                                      const QString& item7, const QString& item8);

// The translated name of a value kind of the parameter syntax ("boolean",
// "integer", ..., "selection" for the codes 0 to 35); empty for other codes.
KYBPARSE_EXPORT QString getParseKindName(int kind);

} // namespace Kyb
