#include "token_value.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

using Kyb::Value;

namespace
{
Value::FormattedText html(const char* text)
{
  Value::FormattedText formatted;
  formatted.setText(Value::FormattedText::FORMAT_HTML, QString::fromUtf8(text));
  return formatted;
}

// One value of every kind, each with a payload that differs from the default.
std::vector<Value> oneOfEachKind()
{
  std::vector<Value> values;
  values.push_back(Value());
  values.push_back(Value(QStringLiteral("text")));
  values.push_back(Value(-7));
  values.push_back(Value(2.5, &Kyb::uLength));
  values.push_back(Value::UNKNOWN);
  values.push_back(Value(Value::ImageId(42)));
  values.push_back(Value(true));
  values.push_back(Value(Value::TranslatedBool(true, QStringLiteral("selected"))));
  values.push_back(Value(Value::TranslatedString(QStringLiteral("v"), QStringLiteral("t"))));
  values.push_back(Value(html("<b>x</b>")));
  return values;
}

// A short-header stream of version 1 written by `write`.
std::string streamBytes(const std::function<void(Kyb::IO::OutStream&)>& write)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream out(&bytes, false, QStringLiteral("VALUE-TEST"), 1);
  write(out);
  out.close();
  return bytes.str();
}

constexpr std::size_t MAIN_HEADER = 72;

std::string hexOf(const std::string& bytes)
{
  std::string hex;
  char pair[4];
  for (const char c : bytes)
  {
    std::snprintf(pair, sizeof pair, "%02X ", static_cast<unsigned char>(c));
    hex += pair;
  }
  return hex;
}

// Loads one value after another; the text of a stream exception ends the list.
std::vector<Value> loadValues(const std::string& bytes, std::size_t count, QString* error = nullptr)
{
  std::istringstream stream(bytes);
  Kyb::IO::InStream in(&stream);
  std::vector<Value> values(count);
  try
  {
    for (Value& value : values)
      value.load(&in);
  }
  catch (const Kyb::IO::StreamException& e)
  {
    if (error)
      *error = e.getText();
  }
  return values;
}

// The single block of the old record form.
void writeOldRecord(Kyb::IO::OutStream& out, Value::Type_t kind, const QString& text, double number, int integer,
                    bool hasUnit, const QString& unitId)
{
  using Kyb::IO::Stream;
  out.beginBlock(Stream::sizeOf(text) + Stream::sizeOf(unitId) + 4 + 8 + 4 + 1, 1);
  out.writeUInt(kind);
  out.writeString(text);
  out.writeDouble(number);
  out.writeInt(integer);
  out.writeBool(hasUnit);
  out.writeString(unitId);
  out.endBlock();
}

void writeHeaderRecord(Kyb::IO::OutStream& out, std::uint32_t kind, const QString& unitId)
{
  out.beginBlock(4 + Kyb::IO::Stream::sizeOf(unitId), 2);
  out.writeUInt(kind);
  out.writeString(unitId);
  out.endBlock();
}
} // namespace

TEST(Value, ConstantsAndKinds)
{
  EXPECT_EQ(Value().getType(), Value::VALUE_INVALID);
  EXPECT_EQ(Value::INVALID.getType(), Value::VALUE_INVALID);
  EXPECT_EQ(Value::UNKNOWN.getType(), Value::VALUE_UNKNOWN);
  EXPECT_EQ(Value::INVALID, Value::INVALID);
  EXPECT_EQ(Value::UNKNOWN, Value::UNKNOWN);
  EXPECT_NE(Value::INVALID, Value::UNKNOWN);

  const std::vector<Value> values = oneOfEachKind();
  for (std::size_t kind = 0; kind < values.size(); ++kind)
    EXPECT_EQ(values[kind].getType(), static_cast<Value::Type_t>(kind));

  EXPECT_EQ(Value(3.0, nullptr).getUnit(), nullptr);
  EXPECT_EQ(Value(3.0, &Kyb::uTemp).getUnit(), &Kyb::uTemp);
  EXPECT_EQ(Value("gr\xc3\xbc\xc3\x9f").getString(), QString::fromUtf8("gr\u00fc\u00df"));
}

TEST(Value, UnsignedKeepsItsBits)
{
  const Value big(3000000000u);
  EXPECT_EQ(big.getType(), Value::VALUE_INT);
  EXPECT_EQ(big.getInt(), static_cast<int>(3000000000u));
  EXPECT_LT(big.getInt(), 0);
}

TEST(Value, KindConstructorGivesUsablePayloads)
{
  EXPECT_EQ(Value(Value::VALUE_STRING).getString(), QString());
  EXPECT_EQ(Value(Value::VALUE_IMAGE_ID).getImageId().getId(), 0);
  EXPECT_FALSE(Value(Value::VALUE_TRANSLATED_BOOL).getTranslatedBool().getValue());
  EXPECT_TRUE(Value(Value::VALUE_TRANSLATED_STRING).getTranslatedString().getTranslation().isEmpty());
  QString text = QStringLiteral("stale");
  EXPECT_FALSE(Value(Value::VALUE_FORMATTED_TEXT).getFormattedText().getText(Value::FormattedText::FORMAT_HTML, &text));
  EXPECT_TRUE(text.isEmpty());

  const Value copy = Value(Value::VALUE_STRING);
  EXPECT_EQ(copy, Value(QString()));
}

TEST(Value, EqualityComparesKindUnitAndPayload)
{
  const std::vector<Value> values = oneOfEachKind();
  const std::vector<Value> copies = oneOfEachKind();
  for (std::size_t i = 0; i < values.size(); ++i)
    for (std::size_t j = 0; j < values.size(); ++j)
      EXPECT_EQ(values[i] == copies[j], i == j) << i << " " << j;

  EXPECT_NE(Value(2.0, &Kyb::uLength), Value(2.0, nullptr));
  EXPECT_NE(Value(2.0, &Kyb::uLength), Value(2.0, &Kyb::uFigure));
  EXPECT_EQ(Value(2.0, &Kyb::uLength), Value(2.0, &Kyb::uLength));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Value notANumber(nan, nullptr);
  EXPECT_NE(notANumber, notANumber);

  EXPECT_NE(Value(QStringLiteral("a")), Value(QStringLiteral("A")));
  EXPECT_NE(Value(Value::TranslatedBool(true, QStringLiteral("on"))),
            Value(Value::TranslatedBool(true, QStringLiteral("yes"))));
  EXPECT_NE(Value(html("a")), Value(Value::FormattedText()));
  EXPECT_NE(Value(Value::ImageId(1)), Value(1));
}

TEST(Value, MatchingPairsPlainAndTranslatedKinds)
{
  const Value yes(true);
  const Value selected(Value::TranslatedBool(true, QStringLiteral("selected")));
  EXPECT_TRUE(yes.matches(selected));
  EXPECT_TRUE(selected.matches(yes));
  EXPECT_FALSE(yes == selected);
  EXPECT_FALSE(Value(false).matches(selected));

  const Value abc(QStringLiteral("abc"));
  EXPECT_TRUE(abc.matches(Value(Value::TranslatedString(QStringLiteral("abc"), QStringLiteral("xyz")))));
  EXPECT_TRUE(Value(Value::TranslatedString(QStringLiteral("abc"), QStringLiteral("xyz"))).matches(abc));
  EXPECT_FALSE(abc.matches(Value(Value::TranslatedString(QStringLiteral("xyz"), QStringLiteral("abc")))));

  EXPECT_TRUE(Value(5).matches(Value(5)));
  EXPECT_FALSE(Value(1).matches(Value(true)));
}

TEST(Value, AssignmentCopiesDeeply)
{
  Value value(html("<i>a</i>"));
  const Value& self = value;
  value = self;
  EXPECT_EQ(value, Value(html("<i>a</i>")));

  {
    const Value text(QStringLiteral("abc"));
    value = text;
  }
  EXPECT_EQ(value.getType(), Value::VALUE_STRING);
  EXPECT_EQ(value.getString(), QStringLiteral("abc"));

  Value number(1.5, &Kyb::uTemp);
  number = Value(Value::TranslatedBool(false, QStringLiteral("off")));
  EXPECT_EQ(number.getTranslatedBool().getTranslation(), QStringLiteral("off"));
  number = Value(1.5, &Kyb::uTemp);
  EXPECT_EQ(number.getUnit(), &Kyb::uTemp);

  Value moved(std::move(number));
  EXPECT_EQ(moved, Value(1.5, &Kyb::uTemp));
  Value target(QStringLiteral("old"));
  target = std::move(moved);
  EXPECT_EQ(target.getDouble(), 1.5);
}

TEST(Value, FormattedTextHoldsOneTextPerFormat)
{
  Value::FormattedText formatted;
  QString text = QStringLiteral("stale");
  EXPECT_FALSE(formatted.getText(Value::FormattedText::FORMAT_HTML, &text));
  EXPECT_TRUE(text.isEmpty());

  formatted.setText(Value::FormattedText::FORMAT_HTML, QStringLiteral("a"));
  formatted.setText(Value::FormattedText::FORMAT_HTML, QStringLiteral("b"));
  EXPECT_TRUE(formatted.getText(Value::FormattedText::FORMAT_HTML, &text));
  EXPECT_EQ(text, QStringLiteral("b"));
  EXPECT_EQ(formatted, html("b"));
}

TEST(ValueDeathTest, WrongKindAccessIsAProgrammingError)
{
  const Value number(1);
  EXPECT_DEATH(number.getBool(),
               "Wrong value type, boolean expected\nin function Kyb::Value::getBool\nin file KybTokenValue");
  EXPECT_DEATH(number.getDouble(), "Wrong value type, double expected\nin function Kyb::Value::getDouble");
  EXPECT_DEATH(number.getUnit(), "Wrong value type, double expected\nin function Kyb::Value::getUnit");
  EXPECT_DEATH(number.getString(), "Wrong value type, string expected");
  EXPECT_DEATH(Value(true).getInt(), "Wrong value type, integer expected");
  EXPECT_DEATH(number.getImageId(), "Wrong value type, ImageId expected");
  EXPECT_DEATH(number.getTranslatedBool(), "Wrong value type, TranslatedBool expected");
  EXPECT_DEATH(number.getTranslatedString(), "Wrong value type, TranslatedString expected");
  EXPECT_DEATH(number.getFormattedText(), "Wrong value type, FormattedText expected");
}

TEST(ValueRecord, IntegerRecordLayout)
{
  const std::string bytes = streamBytes([](Kyb::IO::OutStream& out) { Value(5).save(&out); });
  ASSERT_EQ(bytes.size(), MAIN_HEADER + 18 + 14);
  // Header block version 2: kind 2 and the empty unit identifier; then the int in a version-1 block.
  EXPECT_EQ(hexOf(bytes.substr(MAIN_HEADER, 16)), "CE AB 02 00 08 00 00 00 02 00 00 00 00 00 00 80 ");
  EXPECT_EQ(hexOf(bytes.substr(MAIN_HEADER + 18, 12)), "CE AB 01 00 04 00 00 00 05 00 00 00 ");
}

TEST(ValueRecord, EveryKindRoundTripsWithItsUnit)
{
  std::vector<Value> values = oneOfEachKind();
  values.push_back(Value(-1.0, Kyb::Unit::getUnit(QStringLiteral("DIFF_LENGTH_K"))));
  values.push_back(Value(QString()));
  Value::FormattedText two = html("<b>x</b>");
  two.setText(static_cast<Value::FormattedText::Format_t>(7), QStringLiteral("seven"));
  values.push_back(Value(two));

  const std::string bytes = streamBytes([&](Kyb::IO::OutStream& out) {
    for (const Value& value : values)
      value.save(&out);
  });
  QString error;
  const std::vector<Value> loaded = loadValues(bytes, values.size(), &error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(loaded[i], values[i]) << i;
  Kyb::UnitDiff::clearUnits();
}

TEST(ValueRecord, OldFormFillsThePayloadFromItsFields)
{
  const std::string bytes = streamBytes([](Kyb::IO::OutStream& out) {
    writeOldRecord(out, Value::VALUE_BOOL, QStringLiteral("ignored"), 1.0, 1, false, QString());
    writeOldRecord(out, Value::VALUE_TRANSLATED_STRING, QStringLiteral("abc"), 0.0, 0, false, QString());
    writeOldRecord(out, Value::VALUE_DOUBLE, QString(), 2.5, 0, true, QStringLiteral("LENGTH"));
    writeOldRecord(out, Value::VALUE_IMAGE_ID, QString(), 0.0, 17, false, QStringLiteral("LENGTH"));
    writeOldRecord(out, Value::VALUE_TRANSLATED_BOOL, QStringLiteral("on"), 0.0, 1, false, QString());
    writeOldRecord(out, Value::VALUE_STRING, QStringLiteral("s"), 0.0, 0, true, QStringLiteral("NO_UNIT"));
  });
  const std::vector<Value> loaded = loadValues(bytes, 6);
  EXPECT_EQ(loaded[0], Value(false));
  EXPECT_EQ(loaded[1], Value(Value::TranslatedString(QStringLiteral("abc"), QStringLiteral("abc"))));
  EXPECT_EQ(loaded[2], Value(2.5, &Kyb::uLength));
  EXPECT_EQ(loaded[3], Value(Value::ImageId(17)));
  EXPECT_EQ(loaded[4], Value(Value::TranslatedBool(false, QString())));
  EXPECT_EQ(loaded[5], Value(QStringLiteral("s")));
}

TEST(ValueRecord, UnknownUnitIdentifierIsAStreamError)
{
  const std::string current = streamBytes([](Kyb::IO::OutStream& out) {
    writeHeaderRecord(out, Value::VALUE_DOUBLE, QStringLiteral("FORCE"));
    out.beginBlock(8, 1);
    out.writeDouble(1.0);
    out.endBlock();
  });
  const std::string old = streamBytes([](Kyb::IO::OutStream& out) {
    writeOldRecord(out, Value::VALUE_DOUBLE, QString(), 1.0, 0, true, QStringLiteral("FORCE"));
  });
  for (const std::string& bytes : {current, old})
  {
    std::istringstream stream(bytes);
    Kyb::IO::InStream in(&stream);
    Value value(QStringLiteral("previous"));
    try
    {
      value.load(&in);
      ADD_FAILURE() << "no exception";
    }
    catch (const Kyb::IO::StreamException& e)
    {
      EXPECT_EQ(e.getText(), QStringLiteral("unknown unit identifier"));
    }
    EXPECT_EQ(value, Value::INVALID);
  }
}

TEST(ValueRecord, TruncatedRecordLeavesAnInvalidValue)
{
  const std::string full = streamBytes([](Kyb::IO::OutStream& out) {
    Value(Value::TranslatedString(QStringLiteral("value"), QStringLiteral("translation"))).save(&out);
  });
  // Cut inside the payload block and right after the header block.
  for (const std::size_t length : {full.size() - 5, MAIN_HEADER + 18})
  {
    std::istringstream stream(full.substr(0, length));
    Kyb::IO::InStream in(&stream);
    Value value(html("old"));
    EXPECT_THROW(value.load(&in), Kyb::IO::StreamException) << length;
    EXPECT_EQ(value.getType(), Value::VALUE_INVALID);
    Value copy = value;
    EXPECT_EQ(copy, Value::INVALID);
  }
}

TEST(ValueRecord, UnknownKindsKeepTheirNumberAndReadNoPayload)
{
  const std::string bytes = streamBytes([](Kyb::IO::OutStream& out) {
    writeHeaderRecord(out, 77, QString());
    Value(3).save(&out);
  });
  const std::vector<Value> loaded = loadValues(bytes, 2);
  EXPECT_EQ(static_cast<unsigned>(loaded[0].getType()), 77u);
  EXPECT_NE(loaded[0], loaded[0]);
  EXPECT_EQ(loaded[0].toString(QString()), QString());
  EXPECT_EQ(loaded[1], Value(3));
}

TEST(ValueRecord, RepeatedFormatKeepsTheFirstText)
{
  const std::string bytes = streamBytes([](Kyb::IO::OutStream& out) {
    writeHeaderRecord(out, Value::VALUE_FORMATTED_TEXT, QString());
    out.beginBlock(4 + 2 * (4 + Kyb::IO::Stream::sizeOf(QStringLiteral("a"))), 1);
    out.writeUInt(2);
    out.writeUInt(0);
    out.writeString(QStringLiteral("a"));
    out.writeUInt(0);
    out.writeString(QStringLiteral("b"));
    out.endBlock();
  });
  const std::vector<Value> loaded = loadValues(bytes, 1);
  EXPECT_EQ(loaded[0], Value(html("a")));
}

TEST(ValueRecord, DamagedEntryCountRunsOutOfBlockData)
{
  const std::string bytes = streamBytes([](Kyb::IO::OutStream& out) {
    writeHeaderRecord(out, Value::VALUE_FORMATTED_TEXT, QString());
    out.beginBlock(4, 1);
    out.writeUInt(0xFFFFFFFFu);
    out.endBlock();
  });
  QString error;
  const std::vector<Value> loaded = loadValues(bytes, 1, &error);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(loaded[0], Value::INVALID);
}
