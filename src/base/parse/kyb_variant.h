#pragma once

#include "parse_global.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace Kyb
{
// A command result or script value: nothing, an invalid marker, a boolean, an
// integer, a double, a text, a list or a text-keyed dictionary of values.
// Copies are deep. Texts, lists and dictionaries live behind one owning
// pointer, so every variant has the same small size.
class KYBPARSE_EXPORT Variant
{
public:
  enum Type_t : std::int32_t
  {
    TYPE_NONE = 0,
    TYPE_INVALID = 1,
    TYPE_BOOL = 2,
    TYPE_INT = 3,
    TYPE_DOUBLE = 4,
    TYPE_STRING = 5,
    TYPE_VECTOR = 6,
    TYPE_MAP = 7
  };
  enum State_t : std::int32_t
  {
    STATE_NONE = 0,
    STATE_INVALID = 1
  };
  using Vector = std::vector<Variant>;
  using Map = std::map<QString, Variant>;

  static const Variant NONE;
  static const Variant INVALID;

  constexpr Variant() noexcept : m_type(TYPE_INVALID), m_int(0) {}
  constexpr explicit Variant(State_t state) noexcept : m_type(state == STATE_NONE ? TYPE_NONE : TYPE_INVALID), m_int(0)
  {}
  Variant(bool value) : m_type(TYPE_BOOL), m_bool(value) {}
  Variant(std::int32_t value) : m_type(TYPE_INT), m_int(value) {}
  Variant(double value) : m_type(TYPE_DOUBLE), m_double(value) {}
  // UTF-8 bytes.
  Variant(const char* text);
  Variant(const QString& text);
  Variant(const Vector& values);
  Variant(const Map& values);
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  ~Variant() { destroy(); }

  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;

  Type_t getType() const { return m_type; }
  // Each getter may only be called on a variant of its kind (test getType first);
  // anything else is a programming error.
  bool getBool() const;
  std::int32_t getInt() const;
  double getDouble() const;
  const QString& getString() const;
  const Vector& getVector() const;
  const Map& getMap() const;

  // The value as a literal of the script language: None, True, -12,
  // 1.50000000e+00, 'it\'s', [1, 'a'], {'k': 2}; "<invalid>" for the invalid marker.
  QString toString() const;

  // Same kind and same value; no tolerance for doubles, 1 and 1.0 differ.
  bool operator==(const Variant& other) const;
  bool operator!=(const Variant& other) const { return !(*this == other); }

private:
  // Frees the owned text, list or dictionary; the variant is then TYPE_INVALID.
  void destroy() noexcept;

  Type_t m_type;
  union
  {
    bool m_bool;
    std::int32_t m_int;
    double m_double;
    QString* m_string;
    Vector* m_vector;
    Map* m_map;
  };
};

} // namespace Kyb
