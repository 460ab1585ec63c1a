// The collector's two modes: elements handed to the cache, and the values of
// one sought parameter with its text range; composite checks.
#include "kyb_collector.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_parser_cache.h"

#include <gtest/gtest.h>

#include <ostream>

namespace Kyb
{
namespace
{
using S = Collector;

template <typename T>
const T* contentOf(const ParserCache& cache, const QString& name)
{
  for (auto it = cache.getParameterBegin(); it != cache.getParameterEnd(); ++it)
    if (it->first == name)
    {
      const auto* element = dynamic_cast<const ParserCache::Element<T>*>(it->second.get());
      return element == nullptr ? nullptr : &element->content;
    }
  return nullptr;
}

std::size_t countOf(const ParserCache& cache)
{
  return static_cast<std::size_t>(std::distance(cache.getParameterBegin(), cache.getParameterEnd()));
}

QString parseError(const char* text)
{
  ParserCache cache;
  try
  {
    Parse::parse(QString::fromUtf8(text), &cache);
  }
  catch (const ParamError& error)
  {
    EXPECT_EQ(error.getOffset(), -1);
    return error.getText();
  }
  return QStringLiteral("no error");
}

TEST(CollectMode, EveryKindBecomesItsElement)
{
  ParserCache cache;
  Parse::parse(QStringLiteral(", b=True, i=3, f=2.5, s='a\\'b', fi=zuv.File ('p', [('d', '*')]), di=Directory('q')"
                              ", da=Date(1,2,3), c=Color(1,2,3,4), v2=Vec2d(1,2), v3=Vec3d(1,2,3), t=Tuple(1,2)"
                              ", tr=Triple(1,2,3), p2=Point2d(1,2,3), p3=Point3d(1,2,3,4), fo=Font('F', 9, 2)"
                              ", bi=Binary('QQ=='), l=List('b', ['a', 'b']), lv=ListVector(['a'], ['a', 'b'])"
                              ", e=[], bv=[True], iv=[1, 2], fv=[1.5], sv=['x'], fiv=[File('x')]"
                              ", div=[Directory('y')], dav=[Date(1,1,1)], cv=[Color(1,1,1,1)], v2v=[Vec2d(1,1)]"
                              ", v3v=[Vec3d(1,1,1)], tv=[Tuple(1,1)], trv=[Triple(1,1,1)], p2v=[Point2d(1,1,1)]"
                              ", p3v=[Point3d(1,1,1,1)], biv=[Binary('QQ=='), Binary('Qg==')], sel=app.selection"),
               &cache);
  EXPECT_EQ(countOf(cache), 34u) << "the selection stores nothing";
  EXPECT_EQ(*contentOf<bool>(cache, "b"), true);
  EXPECT_EQ(*contentOf<int>(cache, "i"), 3);
  EXPECT_EQ(*contentOf<double>(cache, "f"), 2.5);
  EXPECT_EQ(*contentOf<QString>(cache, "s"), "a\\'b") << "escapes stay for the getters";
  EXPECT_EQ(*contentOf<QString>(cache, "fi"), "p") << "file types are not stored";
  EXPECT_EQ(*contentOf<QString>(cache, "di"), "q");
  EXPECT_EQ(*contentOf<Parse::Date>(cache, "da"), Parse::Date(1, 2, 3));
  EXPECT_EQ(*contentOf<Color>(cache, "c"), Color(1, 2, 3, 4));
  EXPECT_EQ(*contentOf<BaVec2d<double>>(cache, "v2"), BaVec2d<double>(1, 2));
  EXPECT_EQ(*contentOf<BaVec3d<double>>(cache, "v3"), BaVec3d<double>(1, 2, 3));
  EXPECT_EQ(*contentOf<BaVec2d<int>>(cache, "t"), BaVec2d<int>(1, 2));
  EXPECT_EQ(*contentOf<BaVec3d<int>>(cache, "tr"), BaVec3d<int>(1, 2, 3));
  EXPECT_EQ(*contentOf<BaPoint2d<double>>(cache, "p2"), BaPoint2d<double>(1, 2, 3));
  EXPECT_EQ(*contentOf<BaPoint3d<double>>(cache, "p3"), BaPoint3d<double>(1, 2, 3, 4));
  EXPECT_EQ(*contentOf<Font>(cache, "fo"), Font("F", 9, 2));
  EXPECT_EQ(*contentOf<std::string>(cache, "bi"), "QQ==");
  const auto* list = contentOf<ParserCache::ListParameter>(cache, "l");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->chosen, "b");
  EXPECT_EQ(list->items, (std::vector<QString>{"a", "b"}));
  const auto* listVector = contentOf<ParserCache::ListVector>(cache, "lv");
  ASSERT_NE(listVector, nullptr);
  EXPECT_EQ(listVector->chosen, std::vector<QString>{"a"});
  EXPECT_EQ(listVector->items, (std::vector<QString>{"a", "b"}));
  EXPECT_NE(contentOf<ParserCache::EmptyVector>(cache, "e"), nullptr);
  EXPECT_EQ(*contentOf<std::vector<bool>>(cache, "bv"), std::vector<bool>{true});
  EXPECT_EQ(*contentOf<std::vector<int>>(cache, "iv"), (std::vector<int>{1, 2})) << "earlier integers not mixed in";
  EXPECT_EQ(*contentOf<std::vector<double>>(cache, "fv"), std::vector<double>{1.5});
  EXPECT_EQ(*contentOf<std::vector<QString>>(cache, "sv"), std::vector<QString>{"x"});
  EXPECT_EQ(*contentOf<std::vector<QString>>(cache, "fiv"), std::vector<QString>{"x"});
  EXPECT_EQ(*contentOf<std::vector<QString>>(cache, "div"), std::vector<QString>{"y"});
  EXPECT_EQ(contentOf<std::vector<Parse::Date>>(cache, "dav")->size(), 1u);
  EXPECT_EQ(contentOf<std::vector<Color>>(cache, "cv")->size(), 1u);
  EXPECT_EQ(contentOf<std::vector<BaVec2d<double>>>(cache, "v2v")->size(), 1u);
  EXPECT_EQ(contentOf<std::vector<BaVec3d<double>>>(cache, "v3v")->size(), 1u);
  EXPECT_EQ(contentOf<std::vector<BaVec2d<int>>>(cache, "tv")->size(), 1u);
  EXPECT_EQ(contentOf<std::vector<BaVec3d<int>>>(cache, "trv")->size(), 1u);
  EXPECT_EQ(contentOf<std::vector<BaPoint2d<double>>>(cache, "p2v")->size(), 1u);
  EXPECT_EQ(contentOf<std::vector<BaPoint3d<double>>>(cache, "p3v")->size(), 1u);
  EXPECT_EQ(*contentOf<std::vector<std::string>>(cache, "biv"), (std::vector<std::string>{"QQ==", "Qg=="}));
}

// The lists the values gather in serve one parameter after another: each
// value gets its own entries only, whatever came before it.
TEST(CollectMode, SuccessiveValuesKeepOnlyTheirOwnEntries)
{
  ParserCache cache;
  Parse::parse(QStringLiteral("a=[1, 2, 3], b=[4], c=5, d=[6, 7], s=['x', 'y'], t='z', u=['w']"
                              ", l=List('b', ['a', 'b']), lv=ListVector(['c', 'd'], ['c', 'd', 'e'])"
                              ", m=List('e', ['e'])"),
               &cache);
  EXPECT_EQ(*contentOf<std::vector<int>>(cache, "a"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(*contentOf<std::vector<int>>(cache, "b"), std::vector<int>{4});
  EXPECT_EQ(*contentOf<int>(cache, "c"), 5);
  EXPECT_EQ(*contentOf<std::vector<int>>(cache, "d"), (std::vector<int>{6, 7}));
  EXPECT_EQ(*contentOf<std::vector<QString>>(cache, "s"), (std::vector<QString>{"x", "y"}));
  EXPECT_EQ(*contentOf<QString>(cache, "t"), "z");
  EXPECT_EQ(*contentOf<std::vector<QString>>(cache, "u"), std::vector<QString>{"w"});
  EXPECT_EQ(contentOf<ParserCache::ListParameter>(cache, "l")->items, (std::vector<QString>{"a", "b"}));
  const auto* listVector = contentOf<ParserCache::ListVector>(cache, "lv");
  ASSERT_NE(listVector, nullptr);
  EXPECT_EQ(listVector->chosen, (std::vector<QString>{"c", "d"}));
  EXPECT_EQ(listVector->items, (std::vector<QString>{"c", "d", "e"}));
  const auto* list = contentOf<ParserCache::ListParameter>(cache, "m");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->chosen, "e");
  EXPECT_EQ(list->items, std::vector<QString>{"e"});
}

TEST(CollectMode, FirstOfTwoEqualNamesStays)
{
  ParserCache cache;
  Parse::parse(QStringLiteral("a=1, a=2"), &cache);
  EXPECT_EQ(*contentOf<int>(cache, "a"), 1);
  EXPECT_TRUE(cache.isDuplicateKey("a"));
}

TEST(CollectMode, NamesKeepInnerBlanksAndMayBeEmpty)
{
  ParserCache cache;
  Parse::parse(QStringLiteral(" a b = 1,=2,,c=3"), &cache);
  EXPECT_EQ(*contentOf<int>(cache, "a b"), 1);
  EXPECT_EQ(*contentOf<int>(cache, ""), 2);
  EXPECT_EQ(*contentOf<int>(cache, ",c"), 3) << "a second comma begins the name";
}

TEST(CollectMode, UnreadRestIsReported)
{
  const struct
  {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "no error"},
      {"  ", "no error"},
      {"a=1,", "unable to parse parameter string, remaining part is: ,"},
      {"a=1 b", "unable to parse parameter string, remaining part is: b"},
      {"a=1e999", "unable to parse parameter string, remaining part is: e999"},
      {"a=1, b=", "unable to parse parameter string, remaining part is: a=1, b="},
      {"a=1, b=[1, 2.5]", "unable to parse parameter string, remaining part is: a=1, b=[1, 2.5]"},
      {"a=1, b=Date(1, 13, 2000)", "value too large (13 > 12)"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(parseError(test.text), test.message) << test.text;
}

TEST(CollectMode, ParametersBeforeASyntaxErrorStay)
{
  ParserCache cache;
  EXPECT_THROW(Parse::parse(QStringLiteral("a=1, b=, c=2"), &cache), ParamError);
  EXPECT_EQ(*contentOf<int>(cache, "a"), 1);
  EXPECT_EQ(countOf(cache), 1u);
}

TEST(CompositeValue, RangeChecksInOrder)
{
  const struct
  {
    const char* text;
    const char* message;
  } cases[] = {
      {"d=zuv.Date (31, 2, 2009)", "no error"},
      {"d=zuv.Date (1, 13, 2009)", "value too large (13 > 12)"},
      {"d=zuv.Date (0, 13, -1)", "value too small (-1 < 0)"},
      {"d=zuv.Date (32, 12, 0)", "value too large (32 > 31)"},
      {"d=zuv.Date (0, 1, 0)", "value too small (0 < 1)"},
      {"c=zuv.Color (255, 0, 0, 300)", "value too large (300 > 255)"},
      {"c=zuv.Color (-1, 0, 256, 0)", "value too large (256 > 255)"},
      {"c=zuv.Color (-1, 0, 0, 0)", "value too small (-1 < 0)"},
      {"c=[Color (1, 2, 3, 4), Color (1, 2, 3, 256)]", "value too large (256 > 255)"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(parseError(test.text), test.message) << test.text;
}

TEST(CompositeValue, WrongComponentCountsAreFormatErrors)
{
  // The grammar never hands over a wrong count; the collector still guards its input.
  const struct
  {
    void (Collector::*add)();
    int ints;
    int reals;
    const char* message;
  } cases[] = {
      {&S::addDate, 2, 0, "illegal date format"},          {&S::addColor, 3, 0, "unexpected color format"},
      {&S::addVec2d, 0, 3, "unexpected vec2d format"},     {&S::addVec3d, 0, 2, "unexpected vec3d format"},
      {&S::addTuple, 1, 0, "unexpected tuple format"},     {&S::addTriple, 2, 0, "unexpected triple format"},
      {&S::addPoint2d, 0, 2, "unexpected point2d format"}, {&S::addPoint3d, 1, 2, "unexpected point3d format"},
      {&S::addFont, 1, 1, "unexpected font format"},
  };
  for (const auto& test : cases)
  {
    ParserCache cache;
    Collector collector(&cache);
    for (int i = 0; i < test.ints; ++i)
      collector.addCompositeInt(1);
    for (int i = 0; i < test.reals; ++i)
      collector.addCompositeReal(1.0);
    try
    {
      (collector.*test.add)();
      ADD_FAILURE() << test.message;
    }
    catch (const ParamError& error)
    {
      EXPECT_EQ(error.getText(), test.message);
    }
    // The failed value's components are gone: a correct one follows.
    collector.addCompositeInt(1);
    collector.addCompositeInt(2);
    EXPECT_NO_THROW(collector.addTuple()) << test.message;
  }
}

TEST(FindMode, StopsAfterTheSoughtParameter)
{
  Collector collector(QStringLiteral("b"), S::INTEGER);
  QString text = QStringLiteral("a=1, b=2, c=3");
  collector.parse(text);
  EXPECT_EQ(collector.parsedInts, std::vector<std::int64_t>{2});
  EXPECT_EQ(collector.getParameterBegin(), 3);
  EXPECT_EQ(collector.getParameterEnd(), 8);
  EXPECT_EQ(text, "a=1 , c=3");
}

TEST(FindMode, CutsTheParameterOutOfTheText)
{
  const struct
  {
    const char* text;
    const char* name;
    const char* rest;
  } cases[] = {
      {"a=1, b=2, c=3", "a", " , b=2, c=3"},
      {"a=1, b=2, c=3", "c", "a=1, b=2 "},
      {"  , b=2  ", "b", " "},
      {"a=1, b=2, b=3", "b", "a=1 , b=3"},
      {"x='\xc3\xa4', b=2", "b", "x='\xc3\xa4' "},
      {"\xc3\xa4=1, b=2", "\xc3\xa4", " , b=2"},
      {"b=2, c=[1, 2", "b", " , c=[1, 2"},
  };
  for (const auto& test : cases)
  {
    Collector collector(QString::fromUtf8(test.name), S::INTEGER);
    QString text = QString::fromUtf8(test.text);
    collector.parse(text);
    EXPECT_EQ(text, QString::fromUtf8(test.rest)) << test.text;
  }
}

TEST(FindMode, AbsentNameLeavesNoRangeAndNoValues)
{
  Collector collector(QStringLiteral("b"), S::INTEGER);
  QString text = QStringLiteral("a=1");
  EXPECT_THROW(collector.parse(text), ParamError);
  EXPECT_FALSE(collector.hasParameterRange());
  EXPECT_TRUE(collector.parsedInts.empty());
}

TEST(FindMode, EmptyNameGathersEveryParameter)
{
  Collector collector(QString(), S::INTEGER);
  QString text = QStringLiteral("a=1, b=2");
  EXPECT_FALSE(collector.exists(text)) << "no parameter ends an empty search";
  EXPECT_EQ(collector.parsedInts, (std::vector<std::int64_t>{1, 2}));

  Collector cutting(QString(), S::INTEGER);
  cutting.parse(text);
  EXPECT_EQ(text, "a=1 ") << "the last parameter is cut";

  Collector unread(QString(), S::INTEGER);
  QString rest = QStringLiteral("a=1 b");
  try
  {
    unread.parse(rest);
    ADD_FAILURE();
  }
  catch (const ParamError& error)
  {
    EXPECT_EQ(error.getText(), "unknown error");
  }
}

TEST(FindMode, ComponentsOfOtherParametersNeverReachTheSoughtOne)
{
  Collector collector(QStringLiteral("b"), S::DATE);
  QString text = QStringLiteral("a=Date(40, 40, 1), b=Date(1, 2, 3)");
  collector.parse(text);
  EXPECT_EQ(collector.parsedDates, std::vector<Parse::Date>{Parse::Date(1, 2, 3)})
      << "a's date is out of range but not read";
}

TEST(FindMode, FileTypesComeWithTheFile)
{
  Collector collector(QStringLiteral("f"), S::FILE);
  QString text = QStringLiteral("g=File('x', [('no', '*')]), f=zuv.File ('a\\\\b', [('Text', '*.txt')])");
  collector.parse(text);
  EXPECT_EQ(collector.parsedFiles, std::vector<QString>{"a\\\\b"});
  EXPECT_EQ(collector.parsedFileTypes, (std::vector<std::pair<QString, QString>>{{"Text", "*.txt"}}));
}

struct Acceptance
{
  const char* value;
  S::State_t expected;
  bool accepted;
};

void PrintTo(const Acceptance& test, std::ostream* out)
{
  *out << "expected kind " << test.expected << (test.accepted ? " accepted" : " rejected");
}

class TypeAcceptance : public testing::TestWithParam<Acceptance>
{};

TEST_P(TypeAcceptance, FollowsTheTable)
{
  const Acceptance& test = GetParam();
  Collector collector(QStringLiteral("p"), test.expected);
  QString text = QStringLiteral("p=") + QString::fromUtf8(test.value);
  if (test.accepted)
    EXPECT_NO_THROW(collector.parse(text)) << test.value << " as " << test.expected;
  else
    EXPECT_THROW(collector.parse(text), ParamError) << test.value << " as " << test.expected;
}

const Acceptance acceptances[] = {
    {"1", S::FLOAT, true},
    {"1.0", S::INTEGER, false},
    {"File('a')", S::STRING, true},
    {"Directory('a')", S::STRING, true},
    {"'a'", S::FILE, false},
    {"True", S::BOOLEAN_VECTOR, true},
    {"[]", S::BOOLEAN_VECTOR, true},
    {"1", S::INTEGER_VECTOR, true},
    {"1", S::FLOAT_VECTOR, false},
    {"1.5", S::FLOAT_VECTOR, true},
    {"[1]", S::FLOAT_VECTOR, true},
    {"[1.5]", S::INTEGER_VECTOR, false},
    {"'a'", S::STRING_VECTOR, true},
    {"[File('a')]", S::STRING_VECTOR, true},
    {"[Directory('a')]", S::STRING_VECTOR, true},
    {"File('a')", S::STRING_VECTOR, false},
    {"File('a')", S::FILE_VECTOR, true},
    {"Point3d(1,2,3,4)", S::POINT3D_VECTOR, true},
    {"[]", S::POINT3D_VECTOR, true},
    {"Font('a', 1, 2)", S::BINARY_VECTOR, false},
    {"Binary('')", S::BINARY_VECTOR, true},
    {"[]", S::LIST_VECTOR, false},
    {"List('a', ['a'])", S::LIST_VECTOR, false},
    {"app.selection", S::STRING_VECTOR, false},
};

INSTANTIATE_TEST_SUITE_P(Collector, TypeAcceptance, testing::ValuesIn(acceptances));

TEST(FindMode, ConversionsFillTheExpectedList)
{
  Collector real(QStringLiteral("p"), S::FLOAT_VECTOR);
  QString text = QStringLiteral("p=[1, -2]");
  real.parse(text);
  EXPECT_EQ(real.parsedReals, (std::vector<double>{1.0, -2.0}));

  Collector string(QStringLiteral("p"), S::STRING);
  text = QStringLiteral("p=Directory('d')");
  string.parse(text);
  EXPECT_EQ(string.parsedStrings, std::vector<QString>{"d"});
}

TEST(FindMode, MismatchNamesBothKinds)
{
  Collector collector(QStringLiteral("p"), S::STRING_VECTOR);
  QString text = QStringLiteral("p=app.selection.x");
  try
  {
    collector.parse(text);
    ADD_FAILURE();
  }
  catch (const ParamError& error)
  {
    EXPECT_EQ(error.getText(),
              "unexpected parameter type, expected 'string vector' but got 'selection' for parameter 'p'");
  }
  EXPECT_EQ(text, "p=app.selection.x");
}

TEST(Existence, OnlyACompleteParameterCounts)
{
  const QString text = QStringLiteral("a=1, b=[1, 2, c=3");
  EXPECT_TRUE(Parse::parameterExists(text, "a"));
  EXPECT_FALSE(Parse::parameterExists(text, "b"));
  EXPECT_FALSE(Parse::parameterExists(text, "c"));
  EXPECT_TRUE(Parse::parameterExists(QStringLiteral("d=Date(1,13,0), e=1"), "e"))
      << "a value not sought is not checked, so the date error is not seen";
  EXPECT_THROW(Parse::parameterExists(QStringLiteral("d=Date(1,13,0), e=1"), "d"), ParamError)
      << "range failures pass through";
}

} // namespace
} // namespace Kyb
