#include "kyb_variant.h"

#include "kyb_error.h"
#include "kyb_text_tools.h"

#include <utility>

namespace Kyb
{
constinit const Variant Variant::NONE{Variant::STATE_NONE};
constinit const Variant Variant::INVALID{Variant::STATE_INVALID};

namespace
{
QString quoted(const QString& text)
{
  return QLatin1Char('\'') + quotePythonString(text) + QLatin1Char('\'');
}

template <class Range, class Entry>
QString joined(const Range& range, Entry entryText)
{
  QString text;
  for (const auto& entry : range)
  {
    if (!text.isEmpty())
      text += QLatin1String(", ");
    text += entryText(entry);
  }
  return text;
}
} // namespace

Variant::Variant(const char* text) : Variant(QString::fromUtf8(text)) {}

Variant::Variant(const QString& text) : m_type(TYPE_STRING), m_string(new QString(text)) {}

Variant::Variant(const Vector& values) : m_type(TYPE_VECTOR), m_vector(new Vector(values)) {}

Variant::Variant(const Map& values) : m_type(TYPE_MAP), m_map(new Map(values)) {}

Variant::Variant(const Variant& other) : m_type(TYPE_NONE), m_int(0)
{
  *this = other;
}

Variant::Variant(Variant&& other) noexcept : m_type(TYPE_NONE), m_int(0)
{
  *this = std::move(other);
}

Variant& Variant::operator=(const Variant& other)
{
  if (this == &other)
    return *this;
  destroy();
  switch (other.m_type)
  {
  case TYPE_BOOL:
    m_bool = other.m_bool;
    break;
  case TYPE_INT:
    m_int = other.m_int;
    break;
  case TYPE_DOUBLE:
    m_double = other.m_double;
    break;
  case TYPE_STRING:
    m_string = new QString(*other.m_string);
    break;
  case TYPE_VECTOR:
    m_vector = new Vector(*other.m_vector);
    break;
  case TYPE_MAP:
    m_map = new Map(*other.m_map);
    break;
  case TYPE_NONE:
  case TYPE_INVALID:
    break;
  }
  // Set last: a failed allocation leaves the variant TYPE_INVALID.
  m_type = other.m_type;
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
  if (this == &other)
    return *this;
  destroy();
  m_type = other.m_type;
  m_double = 0.0;
  switch (m_type)
  {
  case TYPE_BOOL:
    m_bool = other.m_bool;
    break;
  case TYPE_INT:
    m_int = other.m_int;
    break;
  case TYPE_DOUBLE:
    m_double = other.m_double;
    break;
  case TYPE_STRING:
    m_string = other.m_string;
    break;
  case TYPE_VECTOR:
    m_vector = other.m_vector;
    break;
  case TYPE_MAP:
    m_map = other.m_map;
    break;
  case TYPE_NONE:
  case TYPE_INVALID:
    break;
  }
  // The source gives up its storage without a second owner.
  other.m_type = TYPE_INVALID;
  return *this;
}

void Variant::destroy() noexcept
{
  switch (m_type)
  {
  case TYPE_STRING:
    delete m_string;
    break;
  case TYPE_VECTOR:
    delete m_vector;
    break;
  case TYPE_MAP:
    delete m_map;
    break;
  default:
    break;
  }
  m_type = TYPE_INVALID;
}

bool Variant::getBool() const
{
  if (m_type != TYPE_BOOL)
    throw ProgError("Kyb::Variant::getBool", "kyb_variant", __LINE__, "Value is not a boolean");
  return m_bool;
}

std::int32_t Variant::getInt() const
{
  if (m_type != TYPE_INT)
    throw ProgError("Kyb::Variant::getInt", "kyb_variant", __LINE__, "Value is not an integer");
  return m_int;
}

double Variant::getDouble() const
{
  if (m_type != TYPE_DOUBLE)
    throw ProgError("Kyb::Variant::getDouble", "kyb_variant", __LINE__, "Value is not a double");
  return m_double;
}

const QString& Variant::getString() const
{
  if (m_type != TYPE_STRING)
    throw ProgError("Kyb::Variant::getString", "kyb_variant", __LINE__, "Value is not a string");
  return *m_string;
}

const Variant::Vector& Variant::getVector() const
{
  if (m_type != TYPE_VECTOR)
    throw ProgError("Kyb::Variant::getVector", "kyb_variant", __LINE__, "Value is not a vector");
  return *m_vector;
}

const Variant::Map& Variant::getMap() const
{
  if (m_type != TYPE_MAP)
    throw ProgError("Kyb::Variant::getMap", "kyb_variant", __LINE__, "Value is not a map");
  return *m_map;
}

QString Variant::toString() const
{
  switch (m_type)
  {
  case TYPE_NONE:
    return QStringLiteral("None");
  case TYPE_INVALID:
    return QStringLiteral("<invalid>");
  case TYPE_BOOL:
    return m_bool ? QStringLiteral("True") : QStringLiteral("False");
  case TYPE_INT:
    return QString::number(m_int);
  case TYPE_DOUBLE:
    return QString::number(m_double, 'e', 8);
  case TYPE_STRING:
    return quoted(*m_string);
  case TYPE_VECTOR:
    return QLatin1Char('[') + joined(*m_vector, [](const Variant& value) { return value.toString(); }) +
           QLatin1Char(']');
  case TYPE_MAP:
    return QLatin1Char('{') +
           joined(
               *m_map,
               [](const auto& entry) { return quoted(entry.first) + QLatin1String(": ") + entry.second.toString(); }) +
           QLatin1Char('}');
  }
  return QString();
}

bool Variant::operator==(const Variant& other) const
{
  if (m_type != other.m_type)
    return false;
  switch (m_type)
  {
  case TYPE_BOOL:
    return m_bool == other.m_bool;
  case TYPE_INT:
    return m_int == other.m_int;
  case TYPE_DOUBLE:
    return m_double == other.m_double;
  case TYPE_STRING:
    return *m_string == *other.m_string;
  case TYPE_VECTOR:
    return *m_vector == *other.m_vector;
  case TYPE_MAP:
    return *m_map == *other.m_map;
  case TYPE_NONE:
  case TYPE_INVALID:
    return true;
  }
  return false;
}

} // namespace Kyb
