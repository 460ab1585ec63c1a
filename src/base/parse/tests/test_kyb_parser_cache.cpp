#include "kyb_parser_cache.h"

#include "kyb_parse_types.h"
#include "param_error_text.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "kyb_base64.h"
#include "kyb_color.h"
#include "kyb_compress.h"
#include "kyb_font.h"
#include "kyb_struct_vector.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Kyb;

namespace
{
using Bytes = StructVector<unsigned char>;

Bytes bytesOf(const QByteArray& text)
{
  Bytes bytes;
  for (char c : text)
    bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

QByteArray textOf(const Bytes& bytes)
{
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

// The Base64 text of payload, flag and the payload-and-flag checksum.
std::string binaryText(const Bytes& payload, unsigned char flag)
{
  Bytes block = payload;
  block.push_back(flag);
  const std::uint16_t crc = CRC16::compute(block);
  block.push_back(static_cast<unsigned char>(crc & 0xff));
  block.push_back(static_cast<unsigned char>(crc >> 8));
  Bytes base64;
  Base64::encode(block, &base64);
  return textOf(base64).toStdString();
}

Bytes zlibOf(const Bytes& data)
{
  Bytes compressed;
  Compress compress(&compressed);
  compress.write(data.data(), data.size());
  compress.flush();
  return compressed;
}
} // namespace

TEST(ParserCacheTest, EachParameterIsReadOnce)
{
  ParserCache cache;
  cache.add(QStringLiteral("a"), 5);
  EXPECT_TRUE(cache.parameterExists("a"));
  EXPECT_EQ(cache.getInt("a", 0, 10), 5);
  EXPECT_FALSE(cache.parameterExists("a"));
  EXPECT_EQ(paramErrorText([&] { cache.getInt("a", 0, 10); }), "unknown parameter: a");
  EXPECT_EQ(paramErrorText([&] { cache.getInt("A", 0, 10); }), "unknown parameter: A");
  EXPECT_TRUE(cache.empty());
}

TEST(ParserCacheTest, FirstValueOfANameWins)
{
  ParserCache cache;
  cache.add(QStringLiteral("a"), 1);
  cache.add(QStringLiteral("a"), 2);
  cache.add(QStringLiteral("b"), 3);
  EXPECT_TRUE(cache.isDuplicateKey("a"));
  EXPECT_FALSE(cache.isDuplicateKey("b"));
  EXPECT_EQ(cache.getInt("a", INT_MIN, INT_MAX), 1);
  EXPECT_EQ(paramErrorText([&] { cache.getInt("a", INT_MIN, INT_MAX); }), "unknown parameter: a");
}

// A failing getter changes nothing, so the caller may try another type and the
// parameter still counts as unread.
TEST(ParserCacheTest, FailedGetterLeavesTheParameterUnread)
{
  ParserCache cache;
  cache.add(QStringLiteral("x"), 2.5);
  cache.add(QStringLiteral("n"), 20);
  EXPECT_EQ(paramErrorText([&] { cache.getInt("x", 0, 10); }), "parameter 'x' found, but is not of type 'int'");
  EXPECT_EQ(paramErrorText([&] { cache.getInt("n", 0, 10); }), "value too large for parameter n (20 > 10)");
  EXPECT_EQ(paramErrorText([&] { cache.checkEmptyParameters(); }), "unknown parameters: n, x");
  EXPECT_EQ(cache.getDouble("x", 0, 10), 2.5);
  EXPECT_EQ(paramErrorText([&] { cache.checkEmptyParameters(); }), "unknown parameters: n");
  EXPECT_FALSE(cache.empty());
}

TEST(ParserCacheTest, UnreadCheck)
{
  ParserCache none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(paramErrorText([&] { none.checkEmptyParameters(); }), "no error");

  ParserCache cache;
  cache.add(QStringLiteral("b"), true);
  cache.add(QStringLiteral("a"), false);
  EXPECT_EQ(paramErrorText([&] { cache.checkEmptyParameters(); }), "unknown parameters: a, b");
  cache.getBool("a");
  cache.getBool("b");
  EXPECT_EQ(paramErrorText([&] { cache.checkEmptyParameters(); }), "no error");
}

// Listings follow the UTF-16 code units of the names (upper case first, a
// prefix before its extensions), read parameters included, however the names
// arrived and whether an earlier listing came between them.
TEST(ParserCacheTest, ParametersListedInNameOrder)
{
  const QString umlaut = QString::fromUtf8("\xc3\xa4");
  const auto names = [](const ParserCache& cache) {
    QStringList listed;
    for (auto it = cache.getParameterBegin(); it != cache.getParameterEnd(); ++it)
      listed.append(it->first);
    return listed;
  };
  ParserCache cache;
  for (const QString& name : {QStringLiteral("b"), QStringLiteral("a9"), umlaut})
    cache.add(name, 1);
  EXPECT_EQ(names(cache), (QStringList{"a9", "b", umlaut}));
  for (const QString& name : {QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("a_2"), QStringLiteral("a10")})
    cache.add(name, 2);
  EXPECT_EQ(cache.getInt("a9", 0, 5), 1);
  const QStringList all{"B", "a", "a10", "a9", "a_2", "b", umlaut};
  EXPECT_EQ(names(cache), all);
  EXPECT_EQ(paramErrorText([&] { cache.checkEmptyParameters(); }),
            QStringLiteral("unknown parameters: B, a, a10, a_2, b, ") + umlaut);

  // A copy holds both the listed and the not yet listed parameters.
  cache.add(QStringLiteral("0"), 3);
  ParserCache copy(cache);
  EXPECT_EQ(names(copy), QStringList{"0"} + all);
  EXPECT_FALSE(copy.parameterExists("a9"));
  EXPECT_EQ(copy.getInt("0", 0, 5), 3);
  EXPECT_TRUE(cache.parameterExists("0"));
}

TEST(ParserCacheTest, NumbersAcceptedInPlaceOfOthers)
{
  ParserCache cache;
  cache.add(QStringLiteral("i"), 3);
  cache.add(QStringLiteral("r"), 1.0000000000001);
  cache.add(QStringLiteral("rv"), std::vector<double>{1.0000000000001, 0.5});
  cache.add(QStringLiteral("iv"), std::vector<int>{1, 2});
  cache.add(QStringLiteral("b"), true);
  EXPECT_EQ(cache.getDouble("i", 0, 5), 3.0);
  // The scalar keeps its value; vector entries move onto the bound.
  EXPECT_EQ(cache.getDouble("r", 0, 1), 1.0000000000001);
  EXPECT_EQ(cache.getDoubleVector("rv", 0, 1, 0, 5), (std::vector<double>{1.0, 0.5}));
  EXPECT_EQ(cache.getDoubleVector("iv", 0, 5, 2, 2), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(paramErrorText([&] { cache.getDouble("b", 0, 1); }),
            "parameter 'b' found, but is neither of type 'double' nor or type 'int'");
}

TEST(ParserCacheTest, TypeErrors)
{
  ParserCache cache;
  cache.add(QStringLiteral("s"), QStringLiteral("text"));
  cache.add(QStringLiteral("v"), std::vector<double>{1.0});
  cache.add(QStringLiteral("l"), ParserCache::ListVector{{"a"}, {"a"}});
  cache.add(QStringLiteral("bin"), std::vector<std::string>{"AAAA"});
  EXPECT_EQ(paramErrorText([&] { cache.getBool("s"); }), "parameter 's' found, but is not of type 'bool'");
  EXPECT_EQ(paramErrorText([&] { cache.getVec3d("s"); }), "parameter 's' found, but is not of type 'vec3d'");
  EXPECT_EQ(paramErrorText([&] { cache.getFont("s"); }), "parameter 's' found, but is not of type 'font'");
  EXPECT_EQ(paramErrorText([&] { cache.getIntVector("v", 0, 5, 0, 5); }),
            "parameter 'v' found, but is not of type 'integer vector'");
  EXPECT_EQ(paramErrorText([&] { cache.getDoubleVector("s", 0, 5, 0, 5); }),
            "parameter 's' found, but is neither of type 'double vector' nor 'int vector'");
  EXPECT_EQ(paramErrorText([&] { cache.getPoint3dVector("v", 0, 5); }),
            "parameter 'v' found, but is not of type 'point3d vector'");
  EXPECT_EQ(paramErrorText([&] { cache.getList("l", nullptr); }), "parameter 'l' found, but is not of type 'list'");
  EXPECT_EQ(paramErrorText([&] { cache.getListVector("s", nullptr); }),
            "parameter 's' found, but is not of type 'list vector'");
  // A binary vector has no reader in the cache.
  Bytes out;
  EXPECT_EQ(paramErrorText([&] { cache.getBinary("bin", &out); }),
            "parameter 'bin' found, but is not of type 'binary'");
  EXPECT_EQ(paramErrorText([&] { cache.checkEmptyParameters(); }), "unknown parameters: bin, l, s, v");
}

// String, file and directory values share one element; escapes are resolved on reading.
TEST(ParserCacheTest, TextsAreUnescapedOnReading)
{
  ParserCache cache;
  cache.add(QStringLiteral("s"), QStringLiteral(R"(it\'s\n)"));
  cache.add(QStringLiteral("f"), QStringLiteral(R"(c:\\a.txt)"));
  cache.add(QStringLiteral("sv"), std::vector<QString>{R"(a\tb)", R"(\\)"});
  EXPECT_EQ(cache.getDirectory("s"), "it's\n");
  EXPECT_EQ(cache.getString("f"), "c:\\a.txt");
  EXPECT_EQ(cache.getFileVector("sv", 2, 2), (std::vector<QString>{"a\tb", "\\"}));
}

TEST(ParserCacheTest, StructuredValues)
{
  ParserCache cache;
  cache.add(QStringLiteral("d"), Parse::Date(31, 2, 2009));
  cache.add(QStringLiteral("c"), Color(1, 2, 3, 4));
  cache.add(QStringLiteral("p"), BaPoint3d<double>(1, 2, 3, 7));
  cache.add(QStringLiteral("t"), std::vector<BaVec2d<int>>{{1, 2}, {3, 4}});
  cache.add(QStringLiteral("f"), Font("Arial", 9.5, Font::BOLD));
  EXPECT_EQ(cache.getDate("d"), Parse::Date(31, 2, 2009));
  EXPECT_EQ(cache.getColor("c"), Color(1, 2, 3, 4));
  EXPECT_EQ(cache.getPoint3d("p"), BaPoint3d<double>(1, 2, 3, 7));
  EXPECT_EQ(paramErrorText([&] { cache.getTupleVector("t", 3, 10); }), "vector size too small for parameter t (2 < 3)");
  EXPECT_EQ(cache.getTupleVector("t", 0, 2), (std::vector<BaVec2d<int>>{{1, 2}, {3, 4}}));
  EXPECT_EQ(cache.getFont("f"), Font("Arial", 9.5, Font::BOLD));
}

// "[]" has no element kind: every typed vector getter takes it, whatever the bounds.
TEST(ParserCacheTest, EmptyVectorPassesEveryVectorGetter)
{
  ParserCache cache;
  for (const char* name : {"i", "s", "p"})
    cache.add(QString::fromLatin1(name), ParserCache::EmptyVector());
  cache.add(QStringLiteral("l"), ParserCache::EmptyVector());
  EXPECT_TRUE(cache.getIntVector("i", 0, 1, 3, 5).empty());
  EXPECT_TRUE(cache.getStringVector("s", 1, 1).empty());
  EXPECT_TRUE(cache.getPoint2dVector("p", 2, 2).empty());
  EXPECT_EQ(paramErrorText([&] { cache.getListVector("l", nullptr); }),
            "parameter 'l' found, but is not of type 'list vector'");
  EXPECT_EQ(paramErrorText([&] { cache.checkEmptyParameters(); }), "unknown parameters: l");
}

TEST(ParserCacheTest, ListChoice)
{
  ParserCache cache;
  cache.add(QStringLiteral("ok"), ParserCache::ListParameter{"b", {" a ", " b "}});
  cache.add(QStringLiteral("foreign"), ParserCache::ListParameter{"c", {"a", "b"}});
  cache.add(QStringLiteral("missing"), ParserCache::ListParameter{"b", {"a", "b"}});
  cache.add(QStringLiteral("eight"), ParserCache::ListParameter{"d", {"a", "b", "d"}});
  EXPECT_EQ(cache.getList("ok", std::vector<QString>{"x", " b\t", "b"}), 1u);
  // Among the caller's choices but not among its own items.
  EXPECT_EQ(paramErrorText([&] {
              cache.getList("foreign", std::vector<QString>{"a", "c"});
            }),
            "invalid list value for parameter: c");
  EXPECT_EQ(paramErrorText([&] { cache.getList("missing", std::vector<QString>{"a"}); }),
            "invalid list value for parameter: b");
  EXPECT_TRUE(cache.parameterExists("missing"));
  EXPECT_EQ(cache.getList("eight", "a", "b", "", "d"), 2u);
}

TEST(ParserCacheTest, ListValuesAsStored)
{
  ParserCache cache;
  cache.add(QStringLiteral("l"), ParserCache::ListParameter{"c", {"a", "b"}});
  cache.add(QStringLiteral("v"), ParserCache::ListVector{{"a", "c"}, {"a", "b"}});
  std::vector<QString> items;
  EXPECT_EQ(cache.getList("l", &items), "c");
  EXPECT_EQ(items, (std::vector<QString>{"a", "b"}));
  EXPECT_EQ(cache.getListVector("v", nullptr), (std::vector<QString>{"a", "c"}));
}

TEST(ParserCacheTest, BinaryBlocks)
{
  Bytes data;
  for (int i = 0; i < 1000; ++i)
    data.push_back(static_cast<unsigned char>(i % 7));
  ParserCache cache;
  cache.add(QStringLiteral("raw"), binaryText(bytesOf("abc"), 0));
  cache.add(QStringLiteral("zip"), binaryText(zlibOf(data), 1));
  cache.add(QStringLiteral("none"), binaryText(Bytes(), 0));

  Bytes out = bytesOf("old");
  cache.getBinary("raw", &out);
  EXPECT_EQ(textOf(out), "abc"); // raw data replace the content
  cache.getBinary("zip", &out);  // inflated data are appended
  ASSERT_EQ(out.size(), 1003u);
  EXPECT_EQ(std::memcmp(out.data() + 3, data.data(), data.size()), 0);
  Bytes empty = bytesOf("x");
  cache.getBinary("none", &empty);
  EXPECT_TRUE(empty.empty());
  EXPECT_TRUE(cache.empty());
}

TEST(ParserCacheTest, CorruptBinaryBlocks)
{
  Bytes large(200000, 0);
  std::string flipped = binaryText(bytesOf("abcdef"), 0);
  flipped[1] = flipped[1] == 'A' ? 'B' : 'A';
  Bytes truncatedStream = zlibOf(bytesOf(QByteArray(300, 'q')));
  truncatedStream.resize(truncatedStream.size() - 6);

  ParserCache cache;
  cache.add(QStringLiteral("short"), std::string("AAA=")); // two bytes
  cache.add(QStringLiteral("crc"), flipped);
  cache.add(QStringLiteral("stream"), binaryText(truncatedStream, 1));
  cache.add(QStringLiteral("notzlib"), binaryText(bytesOf("plain"), 1));
  cache.add(QStringLiteral("bomb"), binaryText(zlibOf(large), 1));
  struct Case
  {
    const char* name;
    const char* message;
  };
  for (const Case& c : {Case{"short", "binary block too small, block is corrupted"},
                        Case{"crc", "binary block checksum does not match, block is corrupted"},
                        Case{"stream", "decompressing binary block failed, block is corrupted"},
                        Case{"notzlib", "decompressing binary block failed, block is corrupted"},
                        Case{"bomb", "decompressing binary block failed, block is corrupted"}})
  {
    SCOPED_TRACE(c.name);
    Bytes out = bytesOf("keep");
    EXPECT_EQ(paramErrorText([&] { cache.getBinary(QString::fromLatin1(c.name), &out, 100000); }), c.message);
    EXPECT_EQ(textOf(out), "keep");
  }
  Bytes out;
  cache.getBinary("bomb", &out, 200000);
  EXPECT_EQ(out.size(), 200000u);
}

TEST(ParserCacheTest, FontGroup)
{
  ParserCache cache;
  cache.add(QStringLiteral("f_family"), QStringLiteral("Courier"));
  cache.add(QStringLiteral("f_size"), 11);
  cache.add(QStringLiteral("f_style"), std::vector<QString>{"bold", "italic"});
  cache.add(QStringLiteral("f_strikeout"), true);
  cache.add(QStringLiteral("g_style"), ParserCache::EmptyVector());
  cache.add(QStringLiteral("h_size"), 8.0);
  cache.add(QStringLiteral("h_style"), std::vector<QString>{"normal"});

  Font font("Arial", 9, Font::LIGHT | Font::UNDERLINE);
  cache.createFromParameterString("f", &font);
  EXPECT_EQ(font, Font("Courier", 11, Font::BOLD | Font::ITALIC | Font::UNDERLINE | Font::STRIKEOUT));

  // An empty style list clears the weight and slant but keeps the effects.
  Font cleared("Arial", 9, Font::BLACK | Font::UNDERLINE);
  cache.createFromParameterString("g", &cleared);
  EXPECT_EQ(cleared, Font("Arial", 9, Font::UNDERLINE));

  // Properties set before the failing one stay set.
  Font failing("Arial", 9, Font::NORMAL);
  EXPECT_EQ(paramErrorText([&] { cache.createFromParameterString("h", &failing); }), "unknown font style: normal");
  EXPECT_EQ(failing, Font("Arial", 8, Font::NORMAL));
}

TEST(ParserCacheTest, CopiesAreIndependentAndKeepReadMarks)
{
  ParserCache cache;
  cache.add(QStringLiteral("a"), 1);
  cache.add(QStringLiteral("b"), std::vector<QString>{"x"});
  cache.add(QStringLiteral("b"), 2);
  cache.getInt("a", 0, 5);

  ParserCache copy(cache);
  EXPECT_FALSE(copy.parameterExists("a"));
  EXPECT_TRUE(copy.isDuplicateKey("b"));
  EXPECT_EQ(copy.getStringVector("b", 1, 1), std::vector<QString>{"x"});
  EXPECT_TRUE(cache.parameterExists("b"));

  ParserCache assigned;
  assigned.add(QStringLiteral("z"), 3);
  assigned = cache;
  EXPECT_FALSE(assigned.parameterExists("z"));
  EXPECT_EQ(std::distance(assigned.getParameterBegin(), assigned.getParameterEnd()), 2);
  EXPECT_EQ(assigned.getParameterBegin()->first, "a");
}
