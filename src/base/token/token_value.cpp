#include "token_value.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_translator.h"
#include "kyb_unit.h"

namespace Kyb
{
namespace
{
// Asking a value for a payload of another kind is a programming error.
void requireType(Value::Type_t actual, Value::Type_t expected, const char* function, const char* message, unsigned line)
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

Value::Value(const char* utf8) : m_type(VALUE_STRING)
{
  m_payload.string = new QString(QString::fromUtf8(utf8));
}

Value::Value(const QString& text) : m_type(VALUE_STRING)
{
  m_payload.string = new QString(text);
}

Value::Value(const ImageId& imageId) : m_type(VALUE_IMAGE_ID)
{
  m_payload.imageId = new ImageId(imageId);
}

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

Value::Value(const Value& other) : m_type(VALUE_INVALID)
{
  *this = other;
}

Value::Value(Value&& other) noexcept : m_type(other.m_type), m_payload(other.m_payload), m_unit(other.m_unit)
{
  other.m_type = VALUE_INVALID;
  other.m_unit = nullptr;
}

Value::~Value()
{
  destroy();
}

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
  case VALUE_STRING:
    m_payload.string = new QString;
    break;
  case VALUE_IMAGE_ID:
    m_payload.imageId = new ImageId;
    break;
  case VALUE_TRANSLATED_BOOL:
    m_payload.translatedBool = new TranslatedBool(false, QString());
    break;
  case VALUE_TRANSLATED_STRING:
    m_payload.translatedString = new TranslatedString(QString(), QString());
    break;
  case VALUE_FORMATTED_TEXT:
    m_payload.formattedText = new FormattedText;
    break;
  default:
    break;
  }
}

void Value::copyPayload(const Value& other)
{
  switch (other.m_type)
  {
  case VALUE_STRING:
    m_payload.string = new QString(*other.m_payload.string);
    break;
  case VALUE_IMAGE_ID:
    m_payload.imageId = new ImageId(*other.m_payload.imageId);
    break;
  case VALUE_TRANSLATED_BOOL:
    m_payload.translatedBool = new TranslatedBool(*other.m_payload.translatedBool);
    break;
  case VALUE_TRANSLATED_STRING:
    m_payload.translatedString = new TranslatedString(*other.m_payload.translatedString);
    break;
  case VALUE_FORMATTED_TEXT:
    m_payload.formattedText = new FormattedText(*other.m_payload.formattedText);
    break;
  default:
    m_payload = other.m_payload;
    break;
  }
}

void Value::destroy()
{
  switch (m_type)
  {
  case VALUE_STRING:
    delete m_payload.string;
    break;
  case VALUE_IMAGE_ID:
    delete m_payload.imageId;
    break;
  case VALUE_TRANSLATED_BOOL:
    delete m_payload.translatedBool;
    break;
  case VALUE_TRANSLATED_STRING:
    delete m_payload.translatedString;
    break;
  case VALUE_FORMATTED_TEXT:
    delete m_payload.formattedText;
    break;
  default:
    break;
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
  requireType(m_type, VALUE_FORMATTED_TEXT, "Kyb::Value::getFormattedText", "Wrong value type, FormattedText expected",
              __LINE__);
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
  case VALUE_UNKNOWN:
    return true;
  case VALUE_STRING:
    return *m_payload.string == *other.m_payload.string;
  case VALUE_INT:
    return m_payload.integer == other.m_payload.integer;
  case VALUE_DOUBLE:
    return m_payload.number == other.m_payload.number;
  case VALUE_BOOL:
    return m_payload.flag == other.m_payload.flag;
  case VALUE_IMAGE_ID:
    return *m_payload.imageId == *other.m_payload.imageId;
  case VALUE_TRANSLATED_BOOL:
    return *m_payload.translatedBool == *other.m_payload.translatedBool;
  case VALUE_TRANSLATED_STRING:
    return *m_payload.translatedString == *other.m_payload.translatedString;
  case VALUE_FORMATTED_TEXT:
    return *m_payload.formattedText == *other.m_payload.formattedText;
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

// --- Value records --------------------------------------------------------------------------------------------------

namespace
{
constexpr std::uint32_t HEADER_VERSION = 2;
constexpr std::uint32_t PAYLOAD_VERSION = 1;

// Unit identifiers come from files: an unknown one is damaged or newer data.
const Unit* unitOfIdentifier(const QString& id)
{
  bool known = false;
  const Unit* unit = Unit::getUnit(id, &known);
  if (!known)
    throw IO::StreamException(translate("KybToken_err", "unknown unit identifier"));
  return unit;
}

// The payload blocks of plain kinds hold their one field.
template <typename T>
T readOneValueBlock(IO::InStream* in, void (IO::InStream::*read)(T*))
{
  T value{};
  in->openBlock();
  (in->*read)(&value);
  in->closeBlock();
  return value;
}
template <typename T>
void writeOneValueBlock(IO::OutStream* out, std::uint32_t size, void (IO::OutStream::*write)(T), T value)
{
  out->beginBlock(size, PAYLOAD_VERSION);
  (out->*write)(value);
  out->endBlock();
}
} // namespace

void Value::ImageId::save(IO::OutStream* out) const
{
  writeOneValueBlock(out, 4, &IO::OutStream::writeInt, m_id);
}

void Value::ImageId::load(IO::InStream* in)
{
  m_id = readOneValueBlock<int>(in, &IO::InStream::readInt);
}

void Value::TranslatedBool::save(IO::OutStream* out) const
{
  out->beginBlock(IO::Stream::blockSize(1ull + IO::Stream::sizeOf(m_translation)), PAYLOAD_VERSION);
  out->writeBool(m_value);
  out->writeString(m_translation);
  out->endBlock();
}

void Value::TranslatedBool::load(IO::InStream* in)
{
  bool value = false;
  QString translation;
  in->openBlock();
  in->readBool(&value);
  in->readString(&translation);
  in->closeBlock();
  m_value = value;
  m_translation = translation;
}

void Value::TranslatedString::save(IO::OutStream* out) const
{
  out->beginBlock(IO::Stream::blockSize(std::uint64_t(IO::Stream::sizeOf(m_value)) + IO::Stream::sizeOf(m_translation)),
                  PAYLOAD_VERSION);
  out->writeString(m_value);
  out->writeString(m_translation);
  out->endBlock();
}

void Value::TranslatedString::load(IO::InStream* in)
{
  QString value;
  QString translation;
  in->openBlock();
  in->readString(&value);
  in->readString(&translation);
  in->closeBlock();
  m_value = value;
  m_translation = translation;
}

void Value::FormattedText::save(IO::OutStream* out) const
{
  std::uint64_t size = 4;
  for (const auto& entry : m_texts)
    size += 4 + IO::Stream::sizeOf(entry.second);
  out->beginBlock(IO::Stream::blockSize(size), PAYLOAD_VERSION);
  out->writeUInt(static_cast<std::uint32_t>(m_texts.size()));
  for (const auto& [format, text] : m_texts)
  {
    out->writeUInt(format);
    out->writeString(text);
  }
  out->endBlock();
}

void Value::FormattedText::load(IO::InStream* in)
{
  std::map<Format_t, QString> texts;
  in->openBlock();
  unsigned count = 0;
  in->readUInt(&count);
  // Every entry needs at least 8 bytes, so a damaged count runs out of block data.
  for (unsigned i = 0; i < count; ++i)
  {
    unsigned format = 0;
    QString text;
    in->readUInt(&format);
    in->readString(&text);
    texts.try_emplace(static_cast<Format_t>(format), text); // the first text of a format stays
  }
  in->closeBlock();
  m_texts = std::move(texts);
}

void Value::save(IO::OutStream* out) const
{
  const QString unitId = m_unit ? Unit::getID(m_unit) : QString();
  out->beginBlock(IO::Stream::blockSize(4ull + IO::Stream::sizeOf(unitId)), HEADER_VERSION);
  out->writeUInt(m_type);
  out->writeString(unitId);
  out->endBlock();

  switch (m_type)
  {
  case VALUE_STRING:
    writeOneValueBlock<const QString&>(out, IO::Stream::sizeOf(*m_payload.string), &IO::OutStream::writeString,
                                       *m_payload.string);
    break;
  case VALUE_INT:
    writeOneValueBlock(out, 4, &IO::OutStream::writeInt, int(m_payload.integer));
    break;
  case VALUE_DOUBLE:
    writeOneValueBlock(out, 8, &IO::OutStream::writeDouble, m_payload.number);
    break;
  case VALUE_BOOL:
    writeOneValueBlock(out, 1, &IO::OutStream::writeBool, m_payload.flag);
    break;
  case VALUE_IMAGE_ID:
    m_payload.imageId->save(out);
    break;
  case VALUE_TRANSLATED_BOOL:
    m_payload.translatedBool->save(out);
    break;
  case VALUE_TRANSLATED_STRING:
    m_payload.translatedString->save(out);
    break;
  case VALUE_FORMATTED_TEXT:
    m_payload.formattedText->save(out);
    break;
  default:
    break;
  }
}

void Value::load(IO::InStream* in)
{
  destroy();
  in->openBlock();
  Value loaded = in->getBlockVersion() >= HEADER_VERSION ? loadCurrentForm(in) : loadOldForm(in);
  *this = std::move(loaded);
}

// Header block (kind, unit identifier), then the payload record of the kind.
Value Value::loadCurrentForm(IO::InStream* in)
{
  unsigned kind = 0;
  QString unitId;
  in->readUInt(&kind);
  in->readString(&unitId);
  in->closeBlock();
  const Unit* unit = unitId.isEmpty() ? nullptr : unitOfIdentifier(unitId);

  Value value(static_cast<Type_t>(kind));
  switch (value.m_type)
  {
  case VALUE_STRING:
    value = Value(readOneValueBlock<QString>(in, &IO::InStream::readString));
    break;
  case VALUE_INT:
    value = Value(readOneValueBlock<int>(in, &IO::InStream::readInt));
    break;
  case VALUE_DOUBLE:
    value = Value(readOneValueBlock<double>(in, &IO::InStream::readDouble), nullptr);
    break;
  case VALUE_BOOL:
    value = Value(readOneValueBlock<bool>(in, &IO::InStream::readBool));
    break;
  case VALUE_IMAGE_ID:
    value.m_payload.imageId->load(in);
    break;
  case VALUE_TRANSLATED_BOOL:
    value.m_payload.translatedBool->load(in);
    break;
  case VALUE_TRANSLATED_STRING:
    value.m_payload.translatedString->load(in);
    break;
  case VALUE_FORMATTED_TEXT:
    value.m_payload.formattedText->load(in);
    break;
  default:
    break;
  }
  value.m_unit = unit;
  return value;
}

// One block with the same six fields whatever the kind.
Value Value::loadOldForm(IO::InStream* in)
{
  unsigned kind = 0;
  QString text;
  double number = 0.0;
  int integer = 0;
  bool hasUnit = false;
  QString unitId;
  in->readUInt(&kind);
  in->readString(&text);
  in->readDouble(&number);
  in->readInt(&integer);
  in->readBool(&hasUnit);
  in->readString(&unitId);
  in->closeBlock();
  const Unit* unit = hasUnit ? unitOfIdentifier(unitId) : nullptr;

  Value value(static_cast<Type_t>(kind));
  switch (value.m_type)
  {
  case VALUE_STRING:
    value = Value(text);
    break;
  case VALUE_INT:
    value = Value(integer);
    break;
  case VALUE_DOUBLE:
    value = Value(number, nullptr);
    break;
  case VALUE_IMAGE_ID:
    value = Value(ImageId(integer));
    break;
  case VALUE_BOOL:
    value = Value(false);
    break;
  case VALUE_TRANSLATED_STRING:
    value = Value(TranslatedString(text, text));
    break;
  default:
    break; // the translated bool and formatted text stay empty
  }
  value.m_unit = unit;
  return value;
}

} // namespace Kyb
