#include "kyb_parse_parameter.h"
#include "kyb_parse_types.h"
#include "kyb_parser_cache.h"

#include "param_error_text.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "kyb_base64.h"
#include "kyb_color.h"
#include "kyb_font.h"
#include "kyb_struct_vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

using namespace Kyb;

namespace
{
using Bytes = StructVector<unsigned char>;

Bytes sequence(uint32_t size)
{
  Bytes data;
  for (uint32_t i = 0; i < size; ++i)
    data.push_back(static_cast<unsigned char>(i * 7));
  return data;
}

// The Base64 text between the quotes of a written binary value.
QByteArray base64Of(const QString& written)
{
  const qsizetype begin = written.indexOf(QLatin1Char('\'')) + 1;
  return written.mid(begin, written.lastIndexOf(QLatin1Char('\'')) - begin).toLatin1();
}

// The decoded block: payload, flag, checksum.
Bytes blockOf(const QString& written)
{
  const QByteArray text = base64Of(written);
  Bytes base64;
  for (char c : text)
    base64.push_back(static_cast<unsigned char>(c));
  Bytes block;
  Base64::decode(base64, &block);
  return block;
}

Bytes readBack(const QString& written)
{
  ParserCache cache;
  cache.add(QStringLiteral("b"), base64Of(written).toStdString());
  Bytes out;
  cache.getBinary("b", &out);
  return out;
}

bool sameBytes(const Bytes& a, const Bytes& b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
} // namespace

TEST(ParseWriterTest, ScalarForms)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<QString, const char*> cases[] = {
      {Parse::createBool("a", true), ", a=True"},
      {Parse::createBool("a", false), ", a=False"},
      {Parse::createInt("n", -7), ", n=-7"},
      {Parse::createUInt("n", 4000000000u), ", n=4000000000"},
      {Parse::createDouble("d", 0.1), ", d=1.00000000e-01"},
      {Parse::createDouble("d", nan), ", d=NaN"},
      {Parse::createString("s", "it's\na\\b"), R"(, s='it\'s\na\\b')"},
      {Parse::createFile("f", "c:/a'b.txt"), R"(, f=zuv.File ('c:/a\'b.txt'))"},
      {Parse::createDirectory("d", "/tmp"), ", d=zuv.Directory ('/tmp')"},
      {Parse::createDate("d", Parse::Date(31, 12, 2009)), ", d=zuv.Date (31, 12, 2009)"},
      {Parse::createColor("c", Color(255, 0, 10, 128)), ", c=zuv.Color (255, 0, 10, 128)"},
      {Parse::createVec2d("v", {1, -0.5}), ", v=zuv.Vec2d (1.00000000e+00, -5.00000000e-01)"},
      {Parse::createVec3d("pos", {1, 2.5, -3}), ", pos=zuv.Vec3d (1.00000000e+00, 2.50000000e+00, -3.00000000e+00)"},
      {Parse::createVec3dString("pos", {1, 2.5, -3}),
       ", pos=zuv.Vec3d (1.00000000e+00, 2.50000000e+00, -3.00000000e+00)"},
      {Parse::createTuple("t", {1, -2}), ", t=zuv.Tuple (1, -2)"},
      {Parse::createTriple("t", {1, 2, 3}), ", t=zuv.Triple (1, 2, 3)"},
      {Parse::createPoint2d("p", {1, 2, 7}), ", p=zuv.Point2d (1.00000000e+00, 2.00000000e+00, 7)"},
      {Parse::createPoint3d("p", {1, 2, 3, -1}),
       ", p=zuv.Point3d (1.00000000e+00, 2.00000000e+00, 3.00000000e+00, -1)"},
      {Parse::createFont("f", Font("Arial", 10, Font::BOLD | Font::UNDERLINE)),
       ", f=zuv.Font ('Arial', 1.00000000e+01, 34)"},
      {Parse::createFont("f", Font("Joe's", 10, Font::NORMAL)), R"(, f=zuv.Font ('Joe\'s', 1.00000000e+01, 0))"},
      {Parse::createBinary("b", Bytes()), ", b=zuv.Binary ('AAAA')"},
  };
  for (const auto& [written, expected] : cases)
    EXPECT_EQ(written, expected);
}

// A "%2" in a path or type text must survive; file types go in order.
TEST(ParseWriterTest, FileWithTypes)
{
  EXPECT_EQ(Parse::createFile("f", Parse::File("a%2.txt", {{"Text %1", "*.txt"}, {"All", "*"}})),
            ", f=zuv.File ('a%2.txt', [('Text %1', '*.txt'), ('All', '*')])");
  EXPECT_EQ(Parse::createFile("f", Parse::File("a", {})), ", f=zuv.File ('a', [])");
}

TEST(ParseWriterTest, VectorForms)
{
  const std::pair<QString, const char*> cases[] = {
      {Parse::createBoolVector("v", {true, false}), ", v=[True, False]"},
      {Parse::createIntVector("v", {}), ", v=[]"},
      {Parse::createUIntVector("v", {1, 2}), ", v=[1, 2]"},
      {Parse::createDoubleVector("v", {1.5}), ", v=[1.50000000e+00]"},
      {Parse::createStringVector("v", {"a", "b'c"}), R"(, v=['a', 'b\'c'])"},
      {Parse::createFileVector("v", {"x"}), ", v=[zuv.File ('x')]"},
      {Parse::createDirectoryVector("v", {"x", "y"}), ", v=[zuv.Directory ('x'), zuv.Directory ('y')]"},
      {Parse::createDateVector("v", {Parse::Date(1, 2, 3)}), ", v=[zuv.Date (1, 2, 3)]"},
      {Parse::createColorVector("v", {Color(1, 2, 3, 4)}), ", v=[zuv.Color (1, 2, 3, 4)]"},
      {Parse::createVec2dVector("v", {{0, 0}}), ", v=[zuv.Vec2d (0.00000000e+00, 0.00000000e+00)]"},
      {Parse::createTupleVector("v", {{1, 2}, {3, 4}}), ", v=[zuv.Tuple (1, 2), zuv.Tuple (3, 4)]"},
      {Parse::createTripleVector("v", {{1, 2, 3}}), ", v=[zuv.Triple (1, 2, 3)]"},
      {Parse::createPoint2dVector("v", {{1, 2, 7}}), ", v=[zuv.Point2d (1.00000000e+00, 2.00000000e+00, 7)]"},
      {Parse::createBinaryVector("v", {Bytes(), Bytes()}), ", v=[zuv.Binary ('AAAA'), zuv.Binary ('AAAA')]"},
      {Parse::createVector(QStringLiteral("it's")), R"(['it\'s'])"},
      {Parse::createVarStringVector("v", "names[0:2]"), ", v=names[0:2]"},
  };
  for (const auto& [written, expected] : cases)
    EXPECT_EQ(written, expected);
}

// Up to 128 bytes are stored as they are, longer data compressed; the cache
// reads both back.
TEST(ParseWriterTest, BinaryBlocksRoundTrip)
{
  struct Case
  {
    uint32_t size;
    unsigned char flag;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{128, 0}, Case{129, 1}, Case{100000, 1}})
  {
    SCOPED_TRACE(c.size);
    const Bytes data = sequence(c.size);
    const QString written = Parse::createBinary("b", data);
    const Bytes block = blockOf(written);
    ASSERT_GE(block.size(), 3u);
    EXPECT_EQ(block[block.size() - 3], c.flag);
    EXPECT_TRUE(sameBytes(readBack(written), data));
  }
}

TEST(ParseWriterTest, Lists)
{
  const std::vector<QString> items{" a ", "b "};
  EXPECT_EQ(Parse::createList("c", 1, items), ", c=zuv.List ('b', ['a', 'b'])");
  EXPECT_EQ(Parse::createList("c", QStringLiteral("b "), items), ", c=zuv.List ('b', ['a', 'b'])");
  EXPECT_EQ(Parse::createList("c", 2, "a", "", "", "d"), ", c=zuv.List ('d', ['a', '', 'd'])");
  // An apostrophe in an entry is escaped instead of ending the literal.
  EXPECT_EQ(Parse::createList("c", 0, std::vector<QString>{"it's"}), R"(, c=zuv.List ('it\'s', ['it\'s']))");
  EXPECT_EQ(Parse::createListVector("c", std::vector<QString>{" b"}, {"a", "b"}),
            ", c=zuv.ListVector (['b'], ['a', 'b'])");
  EXPECT_EQ(Parse::createListVector("c", std::vector<unsigned int>{1, 0}, {"a", "b"}),
            ", c=zuv.ListVector (['b', 'a'], ['a', 'b'])");
  EXPECT_EQ(Parse::createListVector("c", std::vector<QString>(), {}), ", c=zuv.ListVector ([], [])");
}

TEST(ParseWriterTest, ListMisuseIsAProgrammingError)
{
  const std::vector<QString> two{"a", "b"};
  EXPECT_DEATH(Parse::createList("c", 2, two), "Internal program error: Item list index out of range");
  EXPECT_DEATH(Parse::createList("c", QStringLiteral("x"), two), "Internal program error: Illegal item list value");
  EXPECT_DEATH(Parse::createListVector("c", std::vector<QString>{"b"}, {" b"}),
               "Internal program error: Value 'b' is not a member of the list of possible items");
  EXPECT_DEATH(Parse::createListVector("c", std::vector<unsigned int>{2}, two),
               "Internal program error: Value index out of range");
}

namespace
{
class KeyEcho : public GetSelectionInterface
{
public:
  std::vector<QString> getSelectedData(const char* key) override { return {QString::fromUtf8(key), "P'1"}; }
};
} // namespace

TEST(ParseWriterTest, Selections)
{
  EXPECT_EQ(Parse::createSelection(), ", data=[SELECTION]"); // no interface registered
  {
    KeyEcho selection;
    EXPECT_EQ(Parse::createSelection("points"), R"(, data_points=['points', 'P\'1'])");
    GetSelectionInterface::setEnabled(false);
    EXPECT_EQ(Parse::createSelection(), ", data=[SELECTION]");
    GetSelectionInterface::setEnabled(true);
  }
  EXPECT_EQ(Parse::createSelectionVector("k", {"x"}), ", data_k=['x']");
  EXPECT_EQ(Parse::createSelectionVector({}), ", data=[]");
}

// What the writers produce, the grammar reads back into the same values.
TEST(ParseWriterTest, WrittenTextsReadBack)
{
  const Parse::File file("c:/it's %2.txt", {{"Text", "*.txt"}});
  const Font font("Joe's \\ Font", 10.5, Font::BOLD | Font::ITALIC);
  const Bytes big = sequence(5000);
  const std::vector<QString> items{"a", "it's", "c"};
  const QString text =
      Parse::createBool("b", true) + Parse::createInt("i", INT_MIN) + Parse::createDouble("d", -1.23456789e-200) +
      Parse::createString("s", "it's\n\"%1\"\\") + Parse::createFile("f", file) +
      Parse::createDirectory("dir", "/tmp/x y") + Parse::createDate("date", Parse::Date(31, 2, 2009)) +
      Parse::createColor("col", Color(1, 2, 3, 255)) + Parse::createVec2d("v2", {0.1, -2}) +
      Parse::createVec3d("v3", {1e10, 2, 3}) + Parse::createTuple("t", {-1, 2}) + Parse::createTriple("tr", {1, 2, 3}) +
      Parse::createPoint2d("p2", {1, 2, 7}) + Parse::createPoint3d("p3", {1, 2, 3, -1}) +
      Parse::createFont("font", font) + Parse::createBinary("bin", big) + Parse::createList("l", 1, items) +
      Parse::createListVector("lv", std::vector<unsigned int>{2, 1}, items) +
      Parse::createDoubleVector("dv", {0.5, -1.5}) + Parse::createIntVector("iv", {}) +
      Parse::createStringVector("sv", {"x'y", ""}) + Parse::createPoint3dVector("pv", {{1, 2, 3, 4}, {5, 6, 7, -1}});
  ParserCache cache;
  ASSERT_EQ(paramErrorText([&] { Parse::parse(text, &cache); }), "no error") << text.toStdString();

  EXPECT_TRUE(cache.getBool("b"));
  EXPECT_EQ(cache.getInt("i", INT_MIN, INT_MAX), INT_MIN);
  EXPECT_EQ(cache.getDouble("d", -1, 1), -1.23456789e-200);
  EXPECT_EQ(cache.getString("s"), "it's\n\"%1\"\\");
  EXPECT_EQ(cache.getFile("f"), file.getName());
  EXPECT_EQ(cache.getDirectory("dir"), "/tmp/x y");
  EXPECT_EQ(cache.getDate("date"), Parse::Date(31, 2, 2009));
  EXPECT_EQ(cache.getColor("col"), Color(1, 2, 3, 255));
  EXPECT_EQ(cache.getVec2d("v2"), BaVec2d<double>(0.1, -2));
  EXPECT_EQ(cache.getVec3d("v3"), BaVec3d<double>(1e10, 2, 3));
  EXPECT_EQ(cache.getTuple("t"), BaVec2d<int>(-1, 2));
  EXPECT_EQ(cache.getTriple("tr"), BaVec3d<int>(1, 2, 3));
  EXPECT_EQ(cache.getPoint2d("p2"), BaPoint2d<double>(1, 2, 7));
  EXPECT_EQ(cache.getPoint3d("p3"), BaPoint3d<double>(1, 2, 3, -1));
  EXPECT_EQ(cache.getFont("font"), font);
  Bytes out;
  cache.getBinary("bin", &out);
  EXPECT_TRUE(sameBytes(out, big));
  EXPECT_EQ(cache.getList("l", items), 1u);
  std::vector<QString> admissible;
  EXPECT_EQ(cache.getListVector("lv", &admissible), (std::vector<QString>{"c", "it's"}));
  EXPECT_EQ(admissible, items);
  EXPECT_EQ(cache.getDoubleVector("dv", -2, 2, 2, 2), (std::vector<double>{0.5, -1.5}));
  EXPECT_TRUE(cache.getIntVector("iv", 0, 0, 1, 1).empty());
  EXPECT_EQ(cache.getStringVector("sv", 2, 2), (std::vector<QString>{"x'y", ""}));
  EXPECT_EQ(cache.getPoint3dVector("pv", 2, 2), (std::vector<BaPoint3d<double>>{{1, 2, 3, 4}, {5, 6, 7, -1}}));
  EXPECT_TRUE(cache.empty());
}
