#include "kyb_parse_getters.h"
#include "kyb_parse_parameter.h"
#include "kyb_parse_types.h"
#include "kyb_parser_cache.h"

#include "param_error_text.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "BaVec2d.h"
#include "BaVec3d.h"
#include "kyb_base64.h"
#include "kyb_color.h"
#include "kyb_font.h"
#include "kyb_struct_vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace Kyb;

namespace
{
using Bytes = StructVector<unsigned char>;

Bytes sequence(uint32_t size)
{
  Bytes data;
  for (uint32_t i = 0; i < size; ++i)
    data.push_back(static_cast<unsigned char>(i * 7 % 13));
  return data;
}

std::vector<unsigned char> plain(const Bytes& data)
{
  return std::vector<unsigned char>(data.begin(), data.end());
}

// A binary value written around the block: payload, flag, CRC-16 low byte first.
QString binaryValue(const QString& name, Bytes block, bool fixCrc = true)
{
  if (fixCrc)
  {
    const std::uint16_t crc = CRC16::compute(block);
    block.push_back(static_cast<unsigned char>(crc & 0xff));
    block.push_back(static_cast<unsigned char>(crc >> 8));
  }
  Bytes base64;
  Base64::encode(block, &base64);
  return QStringLiteral(", %1=zuv.Binary ('%2')")
      .arg(name, QString::fromLatin1(reinterpret_cast<const char*>(base64.data()), base64.size()));
}

Bytes withFlag(Bytes payload, unsigned char flag)
{
  payload.push_back(flag);
  return payload;
}
} // namespace

TEST(ParseGetters, SingleValuesAreReadAndCutOut)
{
  QString text = Parse::createInt("n", -7) + Parse::createDouble("d", 0.25) + Parse::createBool("b", true) +
                 Parse::createString("s", "it's\na") + Parse::createFile("f", "/x/a'b.txt") +
                 Parse::createDirectory("dir", "/tmp") + Parse::createDate("date", Parse::Date(31, 12, 2009)) +
                 Parse::createColor("c", Color(255, 0, 10, 128)) + Parse::createVec2d("v2", {1, -0.5}) +
                 Parse::createVec3d("v3", {1, 2.5, -3}) + Parse::createTuple("t2", {1, -2}) +
                 Parse::createTriple("t3", {1, 2, 3}) + Parse::createPoint2d("p2", {1, 2, 7}) +
                 Parse::createPoint3d("p3", {1, 2, 3, -1}) +
                 Parse::createFont("font", Font("Joe's", 10, Font::BOLD | Font::UNDERLINE)) +
                 Parse::createUInt("u", 2147483647u);
  text.remove(0, 2);

  EXPECT_EQ(Parse::getUInt(text, "u", 0, UINT_MAX), 2147483647u);
  EXPECT_EQ(Parse::getInt(text, "n", -10, 10), -7);
  EXPECT_EQ(Parse::getDouble(text, "d", 0, 1), 0.25);
  EXPECT_TRUE(Parse::getBool(text, "b"));
  EXPECT_EQ(Parse::getString(text, "s"), "it's\na");
  EXPECT_EQ(Parse::getFile(text, "f"), "/x/a'b.txt");
  EXPECT_EQ(Parse::getDirectory(text, "dir"), "/tmp");
  EXPECT_EQ(Parse::getDate(text, "date"), Parse::Date(31, 12, 2009));
  EXPECT_EQ(Parse::getColor(text, "c"), Color(255, 0, 10, 128));
  EXPECT_EQ(Parse::getVec2d(text, "v2"), BaVec2d<double>(1, -0.5));
  EXPECT_EQ(Parse::getVec3dFromString(text, "v3"), BaVec3d<double>(1, 2.5, -3));
  EXPECT_EQ(Parse::getTuple(text, "t2"), BaVec2d<int>(1, -2));
  EXPECT_EQ(Parse::getTriple(text, "t3"), BaVec3d<int>(1, 2, 3));
  EXPECT_EQ(Parse::getPoint2d(text, "p2"), BaPoint2d<double>(1, 2, 7));
  EXPECT_EQ(Parse::getPoint3d(text, "p3"), BaPoint3d<double>(1, 2, 3, -1));
  EXPECT_EQ(Parse::getFont(text, "font"), Font("Joe's", 10, Font::BOLD | Font::UNDERLINE));
  EXPECT_EQ(text.trimmed(), QString());
  EXPECT_EQ(paramErrorText([&] { Parse::checkEmptyParameters(text); }), "no error");
}

TEST(ParseGetters, FileWithTypes)
{
  QString text = "f=zuv.File ('a\\'b', [('Text %1', '*.txt'), ('All', '*')])";
  Parse::File file;
  Parse::getFile(text, "f", &file);
  EXPECT_EQ(file, Parse::File("a'b", {{"Text %1", "*.txt"}, {"All", "*"}}));
}

TEST(ParseGetters, KindAcceptance)
{
  QString text = "i=3, r=2.5, f=zuv.File ('x'), iv=[1, 2], one=2.5, single='a'";
  EXPECT_EQ(Parse::getDouble(text, "i", 0, 10), 3.0);
  EXPECT_EQ(Parse::getString(text, "f"), "x");
  EXPECT_EQ(Parse::getDoubleVector(text, "iv", 0, 10, 0, 10), (std::vector<double>{1, 2}));
  EXPECT_EQ(Parse::getDoubleVector(text, "one", 0, 10, 0, 10), (std::vector<double>{2.5}));
  EXPECT_EQ(Parse::getStringVector(text, "single", 0, 10), (std::vector<QString>{"a"}));

  const QString before = text;
  const QString mismatch = paramErrorText([&] { Parse::getInt(text, "r", 0, 10); });
  EXPECT_TRUE(mismatch.contains("'integer'") && mismatch.contains("'float'")) << mismatch.toStdString();
  EXPECT_EQ(text, before); // a failed pass leaves the text as it was

  QString intOnly = "n=3";
  EXPECT_NE(paramErrorText([&] { Parse::getDoubleVector(intOnly, "n", 0, 10, 0, 10); }), "no error");
  EXPECT_EQ(paramErrorText([&] { Parse::getInt(intOnly, "missing", 0, 10); }), "parameter not found: missing");
}

TEST(ParseGetters, RangeChecks)
{
  const struct
  {
    std::function<void(QString&)> read;
    const char* text;
    const char* error;
  } cases[] = {
      {[](QString& t) { Parse::getInt(t, "v", 0, 10); }, "v=11", "value too large for parameter v (11 > 10)"},
      {[](QString& t) { Parse::getInt(t, "v", 0, 10); }, "v=-1", "value too small for parameter v (-1 < 0)"},
      // A negative integer is never taken as a huge unsigned one.
      {[](QString& t) { Parse::getUInt(t, "v", 0, 100); }, "v=-1", "value too small for parameter v (-1 < 0)"},
      {[](QString& t) { Parse::getUInt(t, "v", 0, UINT_MAX); }, "v=-1", "value too small for parameter v (-1 < 0)"},
      {[](QString& t) { Parse::getUInt(t, "v", 5, 100); }, "v=101", "value too large for parameter v (101 > 100)"},
      {[](QString& t) { Parse::getDouble(t, "v", 0, 1); }, "v=1.001", "value too large for parameter v (1.001 > 1)"},
      {[](QString& t) { Parse::getDoubleVector(t, "v", 0, 1, 0, 5); }, "v=[0.5, 1.001]",
       "value too large for parameter v (1.001 > 1)"},
      {[](QString& t) { Parse::getIntVector(t, "v", 0, 1, 0, 5); }, "v=[0, -3]",
       "value too small for parameter v (-3 < 0)"},
      {[](QString& t) { Parse::getUIntVector(t, "v", 0, UINT_MAX, 0, 5); }, "v=[1, -1]",
       "value too small for parameter v (-1 < 0)"},
      {[](QString& t) { Parse::getIntVector(t, "v", 0, 1, 0, 1); }, "v=[0, 1]",
       "vector size too large for parameter v (2 > 1)"},
  };
  for (const auto& c : cases)
  {
    QString text = c.text;
    EXPECT_EQ(paramErrorText([&] { c.read(text); }), c.error) << c.text;
    // The check runs after the pass: the parameter is gone already.
    EXPECT_EQ(text.trimmed(), QString()) << c.text;
  }
}

TEST(ParseGetters, ToleranceAtTheBounds)
{
  QString text = "a=1.0000000000001, b=[1.0000000000001, 0.5]";
  EXPECT_EQ(Parse::getDouble(text, "a", 0, 1), 1.0000000000001);
  EXPECT_EQ(Parse::getDoubleVector(text, "b", 0, 1, 0, 2), (std::vector<double>{1.0, 0.5}));
}

TEST(ParseGetters, EveryVectorGetterTakesTheEmptyVector)
{
  const std::vector<std::pair<const char*, std::function<size_t(QString&, unsigned)>>> getters = {
      {"bool", [](QString& t, unsigned m) { return Parse::getBoolVector(t, "v", m, 9).size(); }},
      {"int", [](QString& t, unsigned m) { return Parse::getIntVector(t, "v", 0, 1, m, 9).size(); }},
      {"uint", [](QString& t, unsigned m) { return Parse::getUIntVector(t, "v", 0, 1, m, 9).size(); }},
      {"double", [](QString& t, unsigned m) { return Parse::getDoubleVector(t, "v", 0, 1, m, 9).size(); }},
      {"string", [](QString& t, unsigned m) { return Parse::getStringVector(t, "v", m, 9).size(); }},
      {"file", [](QString& t, unsigned m) { return Parse::getFileVector(t, "v", m, 9).size(); }},
      {"directory", [](QString& t, unsigned m) { return Parse::getDirectoryVector(t, "v", m, 9).size(); }},
      {"date", [](QString& t, unsigned m) { return Parse::getDateVector(t, "v", m, 9).size(); }},
      {"color", [](QString& t, unsigned m) { return Parse::getColorVector(t, "v", m, 9).size(); }},
      {"vec2d", [](QString& t, unsigned m) { return Parse::getVec2dVector(t, "v", m, 9).size(); }},
      {"vec3d", [](QString& t, unsigned m) { return Parse::getVec3dVector(t, "v", m, 9).size(); }},
      {"tuple", [](QString& t, unsigned m) { return Parse::getTupleVector(t, "v", m, 9).size(); }},
      {"triple", [](QString& t, unsigned m) { return Parse::getTripleVector(t, "v", m, 9).size(); }},
      {"point2d", [](QString& t, unsigned m) { return Parse::getPoint2dVector(t, "v", m, 9).size(); }},
      {"point3d", [](QString& t, unsigned m) { return Parse::getPoint3dVector(t, "v", m, 9).size(); }},
      {"binary",
       [](QString& t, unsigned m) {
         std::vector<std::vector<unsigned char>> blocks;
         Parse::getBinaryVector(t, "v", &blocks, m, 9);
         return blocks.size();
       }},
  };
  for (const auto& [kind, read] : getters)
  {
    QString text = "v=[]";
    EXPECT_EQ(read(text, 0), 0u) << kind;
    text = "v=[]";
    EXPECT_EQ(paramErrorText([&] { read(text, 1); }), "vector size too small for parameter v (0 < 1)") << kind;
  }
}

TEST(ParseGetters, VectorsOfEveryKind)
{
  QString text = Parse::createBoolVector("b", {true, false}) + Parse::createStringVector("s", {"a", "b'c"}) +
                 Parse::createFileVector("f", {"x"}) + Parse::createDirectoryVector("d", {"x", "y"}) +
                 Parse::createDateVector("dt", {Parse::Date(1, 2, 3)}) +
                 Parse::createColorVector("c", {Color(1, 2, 3, 4)}) + Parse::createVec2dVector("v2", {{0, 1}}) +
                 Parse::createVec3dVector("v3", {{0, 1, 2}}) + Parse::createTupleVector("t2", {{1, 2}, {3, 4}}) +
                 Parse::createTripleVector("t3", {{1, 2, 3}}) + Parse::createPoint2dVector("p2", {{1, 2, 7}}) +
                 Parse::createPoint3dVector("p3", {{1, 2, 3, 4}});
  text.remove(0, 2);
  EXPECT_EQ(Parse::getBoolVector(text, "b", 0, 9), (std::vector<bool>{true, false}));
  EXPECT_EQ(Parse::getStringVector(text, "s", 0, 9), (std::vector<QString>{"a", "b'c"}));
  EXPECT_EQ(Parse::getFileVector(text, "f", 0, 9), (std::vector<QString>{"x"}));
  EXPECT_EQ(Parse::getDirectoryVector(text, "d", 0, 9), (std::vector<QString>{"x", "y"}));
  EXPECT_EQ(Parse::getDateVector(text, "dt", 0, 9), (std::vector<Parse::Date>{Parse::Date(1, 2, 3)}));
  EXPECT_EQ(Parse::getColorVector(text, "c", 0, 9), (std::vector<Color>{Color(1, 2, 3, 4)}));
  EXPECT_EQ(Parse::getVec2dVector(text, "v2", 0, 9), (std::vector<BaVec2d<double>>{{0, 1}}));
  EXPECT_EQ(Parse::getVec3dVector(text, "v3", 0, 9), (std::vector<BaVec3d<double>>{{0, 1, 2}}));
  EXPECT_EQ(Parse::getTupleVector(text, "t2", 0, 9), (std::vector<BaVec2d<int>>{{1, 2}, {3, 4}}));
  EXPECT_EQ(Parse::getTripleVector(text, "t3", 0, 9), (std::vector<BaVec3d<int>>{{1, 2, 3}}));
  EXPECT_EQ(Parse::getPoint2dVector(text, "p2", 0, 9), (std::vector<BaPoint2d<double>>{{1, 2, 7}}));
  EXPECT_EQ(Parse::getPoint3dVector(text, "p3", 0, 9), (std::vector<BaPoint3d<double>>{{1, 2, 3, 4}}));
  EXPECT_EQ(text.trimmed(), QString());
}

TEST(ParseGetters, BinaryBlocks)
{
  for (uint32_t size : {0u, 1u, 128u, 129u, 5000u})
  {
    QString text = Parse::createBinary("b", sequence(size));
    Bytes data = sequence(3); // replaced, not appended to
    Parse::getBinary(text, "b", &data);
    EXPECT_EQ(plain(data), plain(sequence(size))) << size;
  }

  Bytes tampered = withFlag(sequence(10), 0);
  const std::uint16_t crc = CRC16::compute(tampered);
  tampered[4] ^= 1;
  tampered.push_back(static_cast<unsigned char>(crc & 0xff));
  tampered.push_back(static_cast<unsigned char>(crc >> 8));

  const struct
  {
    QString text;
    const char* error;
  } cases[] = {
      {binaryValue("b", withFlag(Bytes(), 0)), "no error"},
      {binaryValue("b", tampered, false), "binary block checksum does not match, block is corrupted"},
      {binaryValue("b", sequence(2), false), "binary block too small, block is corrupted"},
      {", b=zuv.Binary ('')", "binary block too small, block is corrupted"},
      {binaryValue("b", withFlag(sequence(10), 1)), "decompressing binary block failed, block is corrupted"},
      {binaryValue("b", withFlag(sequence(10), 7)), "decompressing binary block failed, block is corrupted"},
  };
  for (const auto& c : cases)
  {
    QString text = c.text.mid(2);
    Bytes data;
    EXPECT_EQ(paramErrorText([&] { Parse::getBinary(text, "b", &data); }), c.error) << c.text.toStdString();
  }
}

TEST(ParseGetters, BinaryVectorAppendsUntilTheFirstBadBlock)
{
  std::vector<std::vector<unsigned char>> blocks{{9}};
  QString text = Parse::createBinaryVector("v", {sequence(2), sequence(300)}).mid(2);
  Parse::getBinaryVector(text, "v", &blocks, 0, 9);
  EXPECT_EQ(blocks, (std::vector<std::vector<unsigned char>>{{9}, plain(sequence(2)), plain(sequence(300))}));

  QString bad = Parse::createBinaryVector("v", {sequence(4)}).mid(2);
  bad.insert(bad.indexOf(']'), binaryValue("x", sequence(2), false).mid(4).prepend(", "));
  blocks.clear();
  EXPECT_EQ(paramErrorText([&] { Parse::getBinaryVector(bad, "v", &blocks, 0, 9); }),
            "binary block too small, block is corrupted");
  EXPECT_EQ(blocks, (std::vector<std::vector<unsigned char>>{plain(sequence(4))}));

  QString three = Parse::createBinaryVector("v", {sequence(1), sequence(1), sequence(1)}).mid(2);
  EXPECT_EQ(paramErrorText([&] { Parse::getBinaryVector(three, "v", &blocks, 0, 2); }),
            "vector size too large for parameter v (3 > 2)");
}

TEST(ParseGetters, Lists)
{
  const std::vector<QString> abc{"a", "b", "c"};
  const struct
  {
    QString text;
    std::vector<QString> items;
    const char* result;
  } cases[] = {
      {Parse::createList("l", 1, {"a", "b"}), abc, "1"},
      {Parse::createList("l", 1, {"a", "b"}), {"a", "c"}, "invalid list value for parameter: b"},
      {Parse::createList("l", 0, {"x"}), {" x ", "y"}, "0"},
      {"l=zuv.List ('b', ['a'])", abc, "invalid list value for parameter: b"},
  };
  for (const auto& c : cases)
  {
    QString text = c.text.startsWith(',') ? c.text.mid(2) : c.text;
    QString result;
    const QString error = paramErrorText([&] { result = QString::number(Parse::getList(text, "l", c.items)); });
    EXPECT_EQ(error == "no error" ? result : error, c.result) << c.text.toStdString();
  }

  QString eight = Parse::createList("l", 2, "a", "", "", "d").mid(2);
  EXPECT_EQ(Parse::getList(eight, "l", "a", "", "", "d"), 2u); // the second entry keeps its place even when empty

  QString unchecked = "l=zuv.List ('q', ['a', 'b'])";
  std::vector<QString> items;
  EXPECT_EQ(Parse::getList(unchecked, "l", &items), "q");
  EXPECT_EQ(items, (std::vector<QString>{"a", "b"}));
}

TEST(ParseGetters, ListVectors)
{
  const std::vector<QString> abc{"a", "b", "c"};
  QString text = Parse::createListVector("l", std::vector<unsigned>{1, 0}, {"a", "b"}).mid(2);
  EXPECT_EQ(Parse::getListVector(text, "l", abc, 0, 9), (std::vector<unsigned>{1, 0}));

  text = Parse::createListVector("l", std::vector<unsigned>{1, 0}, {"a", "b"}).mid(2);
  EXPECT_EQ(paramErrorText([&] { Parse::getListVector(text, "l", {"a"}, 0, 9); }),
            "invalid list value for parameter: b");

  text = "l=zuv.ListVector ([], ['a'])";
  EXPECT_EQ(Parse::getListVector(text, "l", abc, 0, 9), std::vector<unsigned>{});
  text = "l=zuv.ListVector ([], ['a'])";
  EXPECT_EQ(paramErrorText([&] { Parse::getListVector(text, "l", abc, 1, 9); }),
            "vector size too small for parameter l (0 < 1)");
  text = "l=zuv.ListVector (['a', 'q'], ['a', 'b'])";
  EXPECT_EQ(paramErrorText([&] { Parse::getListVector(text, "l", abc, 0, 9); }), "invalid list value for parameter: q");

  text = "l=zuv.ListVector (['z', 'a'], ['a'])";
  std::vector<QString> items;
  EXPECT_EQ(Parse::getListVector(text, "l", &items), (std::vector<QString>{"z", "a"}));
  EXPECT_EQ(items, (std::vector<QString>{"a"}));
}

TEST(ParseGetters, Selections)
{
  const QString text = "data=['p1', 'p2'], data_k='one', data_e=[]";
  EXPECT_TRUE(Parse::selectionExists(text, nullptr));
  EXPECT_TRUE(Parse::selectionExists(text, "k"));
  EXPECT_FALSE(Parse::selectionExists(text, "x"));

  QString t = text;
  EXPECT_EQ(Parse::getSelectionVector(t, "", false), (std::vector<QString>{"p1", "p2"}));
  EXPECT_EQ(Parse::getSelection(t, "k", false), "one");
  EXPECT_EQ(paramErrorText([&] { Parse::getSelection(t, "e", false); }), "selection expected, but nothing selected");
  QString two = "data=['p1', 'p2']";
  EXPECT_EQ(paramErrorText([&] { Parse::getSelection(two, nullptr, false); }), "single selected item expected");

  QString placeholder = "data=app.selection";
  EXPECT_NE(paramErrorText([&] { Parse::getSelectionVector(placeholder, nullptr, false); }), "no error");
}

TEST(ParseGetters, DecomposeVector)
{
  EXPECT_EQ(Parse::decomposeVector("['a', 'b\\'c']"), (std::vector<QString>{"a", "b'c"}));
  EXPECT_EQ(Parse::decomposeVector("'single'"), (std::vector<QString>{"single"}));
  EXPECT_EQ(Parse::decomposeVector("[]"), std::vector<QString>{});
  EXPECT_EQ(Parse::decomposeVector("12"), std::vector<QString>{});
  EXPECT_EQ(Parse::decomposeVector("['a', "), std::vector<QString>{});
  EXPECT_EQ(Parse::decomposeVector("'a', x=1"), std::vector<QString>{"a"});
}

TEST(ParseGetters, FontGroupRoundTrip)
{
  const Font written("Joe's Sans", 11.5, Font::ITALIC | Font::BLACK | Font::STRIKEOUT);
  QString text = Parse::getParameterString("label", written).mid(2) + Parse::createInt("other", 1);
  Font read("x", 1, Font::NORMAL);
  Parse::createFromParameterString(text, "label", &read);
  EXPECT_EQ(read.getFamily(), written.getFamily());
  EXPECT_DOUBLE_EQ(read.getSize(), written.getSize());
  EXPECT_EQ(read.getStyle(), written.getStyle());
  EXPECT_EQ(Parse::getInt(text, "other", 0, 1), 1);
  EXPECT_EQ(text.trimmed(), QString());

  EXPECT_EQ(Parse::getParameterString("p", Font("f", 2, Font::NORMAL)),
            ", p_family='f', p_size=2.00000000e+00, p_style=[], p_underline=False, p_strikeout=False");
}

TEST(ParseGetters, FontGroupKeepsEffectsAndAbsentMembers)
{
  QString text = "f_style=['bold', 'italic']";
  Font font("keep", 9, Font::LIGHT | Font::UNDERLINE | Font::STRIKEOUT);
  Parse::createFromParameterString(text, "f", &font);
  EXPECT_EQ(font.getStyle(), Font::BOLD | Font::ITALIC | Font::UNDERLINE | Font::STRIKEOUT);
  EXPECT_EQ(font.getFamily(), "keep");
  EXPECT_EQ(font.getSize(), 9.0);

  text = "f_style=['normal']";
  EXPECT_EQ(paramErrorText([&] { Parse::createFromParameterString(text, "f", &font); }), "unknown font style: normal");
  text = "f_size=-1.0";
  EXPECT_NE(paramErrorText([&] { Parse::createFromParameterString(text, "f", &font); }), "no error");
}

// Every unsigned value written can be read back, one by one and through the cache.
TEST(ParseGetters, UnsignedValuesRoundTrip)
{
  for (const unsigned int value : {0u, 2147483647u, 2147483648u, 4294967295u})
  {
    QString text = Parse::createUInt(QStringLiteral("a"), value) +
                   Parse::createUIntVector(QStringLiteral("v"), {value, 1u, value});
    ParserCache cache;
    Parse::parse(text, &cache);
    EXPECT_EQ(cache.getDouble(QStringLiteral("a"), 0, 4294967295.0), double(value)) << value;
    EXPECT_EQ(cache.getDoubleVector(QStringLiteral("v"), 0, 4294967295.0, 3, 3),
              (std::vector<double>{double(value), 1, double(value)}))
        << value;

    EXPECT_EQ(Parse::getUInt(text, "a", 0, UINT_MAX), value);
    EXPECT_EQ(Parse::getUIntVector(text, "v", 0, UINT_MAX, 3, 3), (std::vector<unsigned int>{value, 1u, value}));
    EXPECT_EQ(text.trimmed(), QString());
  }
}

TEST(ParseGetters, IntegersBeyondTheUnsignedOrSignedRange)
{
  const struct
  {
    std::function<void(QString&)> read;
    const char* text;
    const char* error;
  } cases[] = {
      {[](QString& t) { Parse::getUInt(t, "v", 0, UINT_MAX); }, "v=4294967296", "illegal parameter value format"},
      {[](QString& t) { Parse::getUIntVector(t, "v", 0, UINT_MAX, 0, 5); }, "v=[1, 4294967296]", "integer expected"},
      {[](QString& t) { Parse::getUInt(t, "v", 0, UINT_MAX); }, "v=-2147483648",
       "value too small for parameter v (-2147483648 < 0)"},
      {[](QString& t) { Parse::getUInt(t, "v", 0, 100); }, "v=4294967295",
       "value too large for parameter v (4294967295 > 100)"},
      {[](QString& t) { Parse::getInt(t, "v", INT_MIN, INT_MAX); }, "v=2147483648",
       "value too large for parameter v (2147483648 > 2147483647)"},
      {[](QString& t) { Parse::getIntVector(t, "v", 0, INT_MAX, 0, 5); }, "v=[1, 4294967295]",
       "value too large for parameter v (4294967295 > 2147483647)"},
      {[](QString& t) { Parse::getTuple(t, "v"); }, "v=Tuple(1, 2147483648)", "illegal parameter value format"},
  };
  for (const auto& c : cases)
  {
    QString text = c.text;
    EXPECT_EQ(paramErrorText([&] { c.read(text); }), c.error) << c.text;
  }
  ParserCache cache;
  Parse::parse(QStringLiteral("a=2147483648, v=[4294967295]"), &cache);
  EXPECT_EQ(paramErrorText([&] { cache.getInt(QStringLiteral("a"), INT_MIN, INT_MAX); }),
            "parameter 'a' found, but is not of type 'int'");
  EXPECT_EQ(paramErrorText([&] { cache.getIntVector(QStringLiteral("v"), INT_MIN, INT_MAX, 0, 5); }),
            "parameter 'v' found, but is not of type 'integer vector'");
}
