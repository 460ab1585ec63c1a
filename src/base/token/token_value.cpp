#include "token_value.h"

#include "kyb_error.h"

namespace Kyb
{
namespace
{
// Asking a value for a payload of another kind is a programming error.
void requireType(Value::Type_t actual, Value::Type_t expected, const char* function, const char* message,
                 unsigned line)
{
  if (actual != expected)
    progError(function, "KybTokenValue", line, message);
}
} // namespace

constinit const Value Value::INVALID(Value::VALUE_INVALID);
constinit const Value Value::UNKNOWN(Value::VALUE_UNKNOWN);

bool Value::FormattedText::getText(Format_t format, QString* text) const
{
  text->clear();
  const auto found = m_texts.find(format);
  if (found == m_texts.end())
    return false;
  *text = found->second;
  return true;
}

Value::Value(const char* utf8) : m_type(VALUE_STRING) { m_payload.string = new QString(QString::fromUtf8(utf8)); }

Value::Value(const QString& text) : m_type(VALUE_STRING) { m_payload.string = new QString(text); }

Value::Value(const ImageId& imageId) : m_type(VALUE_IMAGE_ID) { m_payload.imageId = new ImageId(imageId); }

Value::Value(const TranslatedBool& translatedBool) : m_type(VALUE_TRANSLATED_BOOL)
{
  m_payload.translatedBool = new TranslatedBool(translatedBool);
}

Value::Value(const TranslatedString& translatedString) : m_type(VALUE_TRANSLATED_STRING)
{
  m_payload.translatedString = new TranslatedString(translatedString);
}

Value::Value(const FormattedText& formattedText) : m_type(VALUE_FORMATTED_TEXT)
{
  m_payload.formattedText = new FormattedText(formattedText);
}

Value::Value(const Value& other) : m_type(VALUE_INVALID) { *this = other; }

Value::Value(Value&& other) noexcept : m_type(other.m_type), m_payload(other.m_payload), m_unit(other.m_unit)
{
  other.m_type = VALUE_INVALID;
  other.m_unit = nullptr;
}

Value::~Value() { destroy(); }

const Value& Value::operator=(const Value& other)
{
  if (this == &other)
    return *this;
  destroy();
  copyPayload(other);
  m_type = other.m_type;
  m_unit = other.m_unit;
  return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
  if (this == &other)
    return *this;
  destroy();
  m_type = std::exchange(other.m_type, VALUE_INVALID);
  m_payload = other.m_payload;
  m_unit = std::exchange(other.m_unit, nullptr);
  return *this;
}

void Value::createEmptyPayload()
{
  switch (m_type)
  {
  case VALUE_STRING: m_payload.string = new QString; break;
  case VALUE_IMAGE_ID: m_payload.imageId = new ImageId; break;
  case VALUE_TRANSLATED_BOOL: m_payload.translatedBool = new TranslatedBool(false, QString()); break;
  case VALUE_TRANSLATED_STRING: m_payload.translatedString = new TranslatedString(QString(), QString()); break;
  case VALUE_FORMATTED_TEXT: m_payload.formattedText = new FormattedText; break;
  default: break;
  }
}

void Value::copyPayload(const Value& other)
{
  switch (other.m_type)
  {
  case VALUE_STRING: m_payload.string = new QString(*other.m_payload.string); break;
  case VALUE_IMAGE_ID: m_payload.imageId = new ImageId(*other.m_payload.imageId); break;
  case VALUE_TRANSLATED_BOOL: m_payload.translatedBool = new TranslatedBool(*other.m_payload.translatedBool); break;
  case VALUE_TRANSLATED_STRING:
    m_payload.translatedString = new TranslatedString(*other.m_payload.translatedString);
    break;
  case VALUE_FORMATTED_TEXT: m_payload.formattedText = new FormattedText(*other.m_payload.formattedText); break;
  default: m_payload = other.m_payload; break;
  }
}

void Value::destroy()
{
  switch (m_type)
  {
  case VALUE_STRING: delete m_payload.string; break;
  case VALUE_IMAGE_ID: delete m_payload.imageId; break;
  case VALUE_TRANSLATED_BOOL: delete m_payload.translatedBool; break;
  case VALUE_TRANSLATED_STRING: delete m_payload.translatedString; break;
  case VALUE_FORMATTED_TEXT: delete m_payload.formattedText; break;
  default: break;
  }
  m_type = VALUE_INVALID;
  m_payload.number = 0.0;
  m_unit = nullptr;
}

bool Value::getBool() const
{
  requireType(m_type, VALUE_BOOL, "Kyb::Value::getBool", "Wrong value type, boolean expected", __LINE__);
  return m_payload.flag;
}

int Value::getInt() const
{
  requireType(m_type, VALUE_INT, "Kyb::Value::getInt", "Wrong value type, integer expected", __LINE__);
  return m_payload.integer;
}

double Value::getDouble() const
{
  requireType(m_type, VALUE_DOUBLE, "Kyb::Value::getDouble", "Wrong value type, double expected", __LINE__);
  return m_payload.number;
}

const QString& Value::getString() const
{
  requireType(m_type, VALUE_STRING, "Kyb::Value::getString", "Wrong value type, string expected", __LINE__);
  return *m_payload.string;
}

const Value::ImageId& Value::getImageId() const
{
  requireType(m_type, VALUE_IMAGE_ID, "Kyb::Value::getImageId", "Wrong value type, ImageId expected", __LINE__);
  return *m_payload.imageId;
}

const Value::TranslatedBool& Value::getTranslatedBool() const
{
  requireType(m_type, VALUE_TRANSLATED_BOOL, "Kyb::Value::getTranslatedBool",
              "Wrong value type, TranslatedBool expected", __LINE__);
  return *m_payload.translatedBool;
}

const Value::TranslatedString& Value::getTranslatedString() const
{
  requireType(m_type, VALUE_TRANSLATED_STRING, "Kyb::Value::getTranslatedString",
              "Wrong value type, TranslatedString expected", __LINE__);
  return *m_payload.translatedString;
}

const Value::FormattedText& Value::getFormattedText() const
{
  requireType(m_type, VALUE_FORMATTED_TEXT, "Kyb::Value::getFormattedText",
              "Wrong value type, FormattedText expected", __LINE__);
  return *m_payload.formattedText;
}

const Unit* Value::getUnit() const
{
  requireType(m_type, VALUE_DOUBLE, "Kyb::Value::getUnit", "Wrong value type, double expected", __LINE__);
  return m_unit;
}

bool Value::operator==(const Value& other) const
{
  if (m_type != other.m_type || m_unit != other.m_unit)
    return false;
  switch (m_type)
  {
  case VALUE_INVALID:
  case VALUE_UNKNOWN: return true;
  case VALUE_STRING: return *m_payload.string == *other.m_payload.string;
  case VALUE_INT: return m_payload.integer == other.m_payload.integer;
  case VALUE_DOUBLE: return m_payload.number == other.m_payload.number;
  case VALUE_BOOL: return m_payload.flag == other.m_payload.flag;
  case VALUE_IMAGE_ID: return *m_payload.imageId == *other.m_payload.imageId;
  case VALUE_TRANSLATED_BOOL: return *m_payload.translatedBool == *other.m_payload.translatedBool;
  case VALUE_TRANSLATED_STRING: return *m_payload.translatedString == *other.m_payload.translatedString;
  case VALUE_FORMATTED_TEXT: return *m_payload.formattedText == *other.m_payload.formattedText;
  }
  return false;
}

bool Value::matches(const Value& other) const
{
  if (m_type == VALUE_BOOL && other.m_type == VALUE_TRANSLATED_BOOL)
    return m_payload.flag == other.m_payload.translatedBool->getValue();
  if (m_type == VALUE_TRANSLATED_BOOL && other.m_type == VALUE_BOOL)
    return other.matches(*this);
  if (m_type == VALUE_STRING && other.m_type == VALUE_TRANSLATED_STRING)
    return *m_payload.string == other.m_payload.translatedString->getValue();
  if (m_type == VALUE_TRANSLATED_STRING && other.m_type == VALUE_STRING)
    return other.matches(*this);
  return *this == other;
}

} // namespace Kyb
