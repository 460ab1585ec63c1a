#pragma once

#include "token_global.h"

#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>

namespace Kyb
{
class Unit;
class TokenFormat;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// The one typed value through which data objects hand out their properties.
// Numbers and flags live inline; texts and the composite kinds on the heap,
// owned by the value.
class KYBTOKEN_EXPORT Value
{
public:
  // Stored as 32-bit numbers; a number read from a newer file may lie outside.
  enum Type_t : std::uint32_t
  {
    VALUE_INVALID = 0,
    VALUE_STRING = 1,
    VALUE_INT = 2,
    VALUE_DOUBLE = 3,
    VALUE_UNKNOWN = 4,
    VALUE_IMAGE_ID = 5,
    VALUE_BOOL = 6,
    VALUE_TRANSLATED_BOOL = 7,
    VALUE_TRANSLATED_STRING = 8,
    VALUE_FORMATTED_TEXT = 9
  };

  // Why toString could not show the value.
  enum ConversionErrorCode_t
  {
    CONVERSION_OK = 0,
    CONVERSION_UNKNOWN_TOKEN = 1,
    CONVERSION_WRONG_UNIT = 2,
    CONVERSION_WRONG_FORMAT = 3,
    CONVERSION_INVALID_VALUE = 4
  };
  // The code and whether an "iv" or "ut" option supplied the text.
  using ConversionResult = std::pair<ConversionErrorCode_t, bool>;

  // Format options with a meaning for values.
  static constexpr QLatin1String OPTION_VALID{"vv"};
  static constexpr QLatin1String OPTION_INVALID{"iv"};
  static constexpr QLatin1String OPTION_UNKNOWN{"ut"};

  class KYBTOKEN_EXPORT ImageId
  {
  public:
    explicit ImageId(int id = 0) : m_id(id) {}
    int getId() const { return m_id; }
    bool operator==(const ImageId& other) const { return m_id == other.m_id; }
    void load(IO::InStream* in);
    void save(IO::OutStream* out) const;

  private:
    int m_id;
  };

  // A flag together with the text that shows it, such as "selected".
  class KYBTOKEN_EXPORT TranslatedBool
  {
  public:
    TranslatedBool(bool value, const QString& translation) : m_value(value), m_translation(translation) {}
    bool getValue() const { return m_value; }
    const QString& getTranslation() const { return m_translation; }
    bool operator==(const TranslatedBool& other) const = default;
    void load(IO::InStream* in);
    void save(IO::OutStream* out) const;

  private:
    bool m_value;
    QString m_translation;
  };

  // A text as stored and compared, and the text shown to the user.
  class KYBTOKEN_EXPORT TranslatedString
  {
  public:
    TranslatedString(const QString& value, const QString& translation) : m_value(value), m_translation(translation) {}
    const QString& getValue() const { return m_value; }
    const QString& getTranslation() const { return m_translation; }
    bool operator==(const TranslatedString& other) const = default;
    void load(IO::InStream* in);
    void save(IO::OutStream* out) const;

  private:
    QString m_value;
    QString m_translation;
  };

  // One text per format, such as HTML for table cells.
  class KYBTOKEN_EXPORT FormattedText
  {
  public:
    enum Format_t : std::uint32_t
    {
      FORMAT_HTML = 0
    };

    void setText(Format_t format, const QString& text) { m_texts[format] = text; }
    // Clears *text; false when the format is not present.
    bool getText(Format_t format, QString* text) const;
    bool operator==(const FormattedText& other) const { return m_texts == other.m_texts; }
    void load(IO::InStream* in);
    void save(IO::OutStream* out) const;

  private:
    std::map<Format_t, QString> m_texts;
  };

  static const Value INVALID;
  static const Value UNKNOWN;

  // Kinds that carry a payload start with an empty one.
  constexpr explicit Value(Type_t type = VALUE_INVALID) : m_type(type)
  {
    if (hasHeapPayload(type))
      createEmptyPayload();
  }
  explicit Value(bool flag) : m_type(VALUE_BOOL) { m_payload.flag = flag; }
  explicit Value(int number) : m_type(VALUE_INT) { m_payload.integer = number; }
  // The same 32 bits: values above 2^31 - 1 read back negative.
  explicit Value(unsigned int number) : m_type(VALUE_INT) { m_payload.integer = static_cast<std::int32_t>(number); }
  Value(double number, const Unit* unit) : m_type(VALUE_DOUBLE), m_unit(unit) { m_payload.number = number; }
  explicit Value(const char* utf8);
  explicit Value(const QString& text);
  explicit Value(const ImageId& imageId);
  explicit Value(const TranslatedBool& translatedBool);
  explicit Value(const TranslatedString& translatedString);
  explicit Value(const FormattedText& formattedText);
  Value(const Value& other);
  Value(Value&& other) noexcept;
  ~Value();

  const Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;

  Type_t getType() const { return m_type; }
  bool getBool() const;
  int getInt() const;
  double getDouble() const;
  const QString& getString() const;
  const ImageId& getImageId() const;
  const TranslatedBool& getTranslatedBool() const;
  const TranslatedString& getTranslatedString() const;
  const FormattedText& getFormattedText() const;
  const Unit* getUnit() const;

  // Exact: the same kind, the same unit object and equal payloads.
  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }
  // Also pairs a flag or text with its translated kind, ignoring the translation.
  bool matches(const Value& other) const;

  QString toString(const TokenFormat& format, ConversionResult* result = nullptr) const;
  QString toString(const QString& format, ConversionResult* result = nullptr) const;

  void save(IO::OutStream* out) const;
  // Reads the current and the old record form. Either the whole value is
  // read or an exception leaves it INVALID.
  void load(IO::InStream* in);

  // Replaces the status texts of toString with their translations.
  static void initializeStatics();

private:
  static constexpr bool hasHeapPayload(Type_t type)
  {
    return type == VALUE_STRING || type == VALUE_IMAGE_ID || type == VALUE_TRANSLATED_BOOL ||
           type == VALUE_TRANSLATED_STRING || type == VALUE_FORMATTED_TEXT;
  }
  static Value loadCurrentForm(IO::InStream* in);
  static Value loadOldForm(IO::InStream* in);
  void createEmptyPayload();
  void copyPayload(const Value& other);
  void destroy();

  QString formatString(const QString& text, const TokenFormat& format) const;
  QString formatInteger(int number, const TokenFormat& format, ConversionResult* result) const;
  QString formatDouble(double number, const Unit* unit, const TokenFormat& format, ConversionResult* result) const;
  static bool formatOptionString(const TokenFormat& format, QLatin1String key, QString* text);

  // Shown for values that cannot be formatted; "???" until translated.
  static QString _invalid_value_str;
  static QString _unknown_token_str;
  static QString _wrong_unit_str;
  static QString _wrong_format_str;

  Type_t m_type;
  union Payload
  {
    bool flag;
    std::int32_t integer;
    double number;
    QString* string;
    ImageId* imageId;
    TranslatedBool* translatedBool;
    TranslatedString* translatedString;
    FormattedText* formattedText;
  } m_payload{.number = 0.0};
  const Unit* m_unit = nullptr;
};

} // namespace Kyb
