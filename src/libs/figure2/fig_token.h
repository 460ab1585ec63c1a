#pragma once

#include "fig_global.h"

#include <QString>
#include <cstdint>

namespace Kyb
{
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Fig2
{
// The type of a figure variable, also the type of a token reference.
enum Variable_t : std::uint32_t
{
  VARIABLE_INTEGER = 0,
  VARIABLE_DOUBLE = 1,
  VARIABLE_STRING = 2,
  VARIABLE_IMAGE = 3,
  VARIABLE_CHART = 4,
  VARIABLE_IMAGE_REFERENCE = 5,
  VARIABLE_CHART_REFERENCE = 6,
  VARIABLE_GROUP = 7,
  VARIABLE_SNAPSHOT = 8,
  VARIABLE_SNAPSHOT_REFERENCE = 9,
  VARIABLE_SEPARATOR = 10
};

// A typed reference to a token by name.
class KYBFIGURE2_EXPORT Token_t
{
public:
  Token_t() = default;
  Token_t(const QString& name, Variable_t type) : m_name(name), m_type(type) {}

  const QString& getName() const { return m_name; }
  Variable_t getType() const { return m_type; }
  bool isEmpty() const { return m_name.isEmpty(); }

  // Two empty references are equal whatever their types.
  bool operator==(const Token_t& other) const;
  bool operator!=(const Token_t& other) const { return !(*this == other); }
  bool operator<(const Token_t& other) const;

  void save(Kyb::IO::OutStream& stream) const;
  void load(Kyb::IO::InStream& stream);
  QString getParameterString(const QString& key) const;
  void createFromParameterString(QString& parameters, const QString& key);

  static bool isTokenChar(QChar c);
  static QString getTypeWord(Variable_t type);

private:
  QString m_name;
  Variable_t m_type = VARIABLE_INTEGER;
};

} // namespace Fig2
} // namespace Kyb
