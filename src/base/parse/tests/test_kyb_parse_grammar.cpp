// The accepted language of parameter texts and the codes of its failed
// expectations, read through a search for one parameter.
#include "kyb_collector.h"
#include "kyb_param_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace Kyb
{
namespace
{
using S = Collector;

// Finds x in the text, expecting the kind found there; returns the collector.
std::unique_ptr<Collector> readX(const char* text, S::State_t expected)
{
  auto collector = std::make_unique<Collector>(QStringLiteral("x"), expected);
  QString rest = QString::fromUtf8(text);
  collector->parse(rest);
  return collector;
}

QString searchError(const char* text, const char* name = "zz")
{
  Collector collector(QString::fromUtf8(name), S::INTEGER);
  QString rest = QString::fromUtf8(text);
  try
  {
    collector.parse(rest);
  }
  catch (const ParamError& error)
  {
    EXPECT_EQ(rest, QString::fromUtf8(text)) << "a failed search leaves the text";
    return error.getText();
  }
  return QStringLiteral("no error");
}

struct Accepted
{
  const char* text;
  S::State_t kind;
  std::function<void(const Collector&)> check;
};

// Short, stable test names: the kind or the message, not the texts.
void PrintTo(const Accepted& form, std::ostream* out)
{
  *out << "kind " << form.kind;
}

class AcceptedForm : public testing::TestWithParam<Accepted>
{};

TEST_P(AcceptedForm, ReadsKindAndValue)
{
  const Accepted& form = GetParam();
  std::unique_ptr<Collector> collector;
  ASSERT_NO_THROW(collector = readX(form.text, form.kind)) << form.text;
  EXPECT_EQ(collector->getCurrentState(), form.kind) << form.text;
  form.check(*collector);
}

void nothing(const Collector&) {}

const Accepted acceptedForms[] = {
    {"x=True", S::BOOLEAN, [](const Collector& c) { EXPECT_EQ(c.parsedBools, std::vector<bool>{true}); }},
    {"x=False", S::BOOLEAN, [](const Collector& c) { EXPECT_EQ(c.parsedBools, std::vector<bool>{false}); }},
    {"x=15", S::INTEGER, [](const Collector& c) { EXPECT_EQ(c.parsedInts, std::vector<std::int64_t>{15}); }},
    {"x=+5", S::INTEGER, [](const Collector& c) { EXPECT_EQ(c.parsedInts, std::vector<std::int64_t>{5}); }},
    {"x=-2147483648", S::INTEGER,
     [](const Collector& c) { EXPECT_EQ(c.parsedInts, std::vector<std::int64_t>{INT_MIN}); }},
    {"x=2147483647", S::INTEGER,
     [](const Collector& c) { EXPECT_EQ(c.parsedInts, std::vector<std::int64_t>{INT_MAX}); }},
    {"x=2.0", S::FLOAT, [](const Collector& c) { EXPECT_EQ(c.parsedReals, std::vector<double>{2.0}); }},
    {"x=2.", S::FLOAT, [](const Collector& c) { EXPECT_EQ(c.parsedReals, std::vector<double>{2.0}); }},
    {"x=-.5", S::FLOAT, [](const Collector& c) { EXPECT_EQ(c.parsedReals, std::vector<double>{-0.5}); }},
    {"x=1e3", S::FLOAT, [](const Collector& c) { EXPECT_EQ(c.parsedReals, std::vector<double>{1000.0}); }},
    {"x=+1.50000000e+00", S::FLOAT, [](const Collector& c) { EXPECT_EQ(c.parsedReals, std::vector<double>{1.5}); }},
    // Correctly rounded: the nearest double of the decimal text.
    {"x=1.00000001e-03", S::FLOAT,
     [](const Collector& c) { EXPECT_EQ(c.parsedReals, std::vector<double>{1.00000001e-03}); }},
    {"x='it\\'s'", S::STRING, [](const Collector& c) { EXPECT_EQ(c.parsedStrings, std::vector<QString>{"it\\'s"}); }},
    {"x=\"it\\\"s\"", S::STRING,
     [](const Collector& c) { EXPECT_EQ(c.parsedStrings, std::vector<QString>{"it\\\"s"}); }},
    {"x=\"it's\"", S::STRING, [](const Collector& c) { EXPECT_EQ(c.parsedStrings, std::vector<QString>{"it's"}); }},
    {"x='a\\x41\\x7f\\101 b'", S::STRING,
     [](const Collector& c) { EXPECT_EQ(c.parsedStrings, std::vector<QString>{"a\\x41\\x7f\\101 b"}); }},
    {"x='\\\\'", S::STRING, [](const Collector& c) { EXPECT_EQ(c.parsedStrings, std::vector<QString>{"\\\\"}); }},
    {"x='\xc3\xa4'", S::STRING,
     [](const Collector& c) { EXPECT_EQ(c.parsedStrings, std::vector<QString>{QString::fromUtf8("\xc3\xa4")}); }},
    {"x=File ('c:/a.txt')", S::FILE,
     [](const Collector& c) { EXPECT_EQ(c.parsedFiles, std::vector<QString>{"c:/a.txt"}); }},
    {"x=zuv.File('c:/a.txt', [])", S::FILE, [](const Collector& c) { EXPECT_TRUE(c.parsedFileTypes.empty()); }},
    {"x=zuv.File ('a', [('Text \\'files\\'', '*.txt'), ('All', '*')])", S::FILE,
     [](const Collector& c) {
       const std::vector<std::pair<QString, QString>> types{{"Text 'files'", "*.txt"}, {"All", "*"}};
       EXPECT_EQ(c.parsedFileTypes, types);
     }},
    {"x=zuv.Directory ( '/tmp' )", S::DIRECTORY,
     [](const Collector& c) { EXPECT_EQ(c.parsedDirectories, std::vector<QString>{"/tmp"}); }},
    {"x=zuv.Date (31, 2, 2009)", S::DATE,
     [](const Collector& c) { EXPECT_EQ(c.parsedDates, std::vector{Parse::Date(31, 2, 2009)}); }},
    {"x=Color(1,2,3,4)", S::COLOR,
     [](const Collector& c) { EXPECT_EQ(c.parsedColors, std::vector{Color(1, 2, 3, 4)}); }},
    {"x=zuv.Vec2d (1, 2)", S::VEC2D,
     [](const Collector& c) { EXPECT_EQ(c.parsedVec2ds, std::vector{BaVec2d<double>(1.0, 2.0)}); }},
    {"x=Vec3d (1.5, -2e1, 3)", S::VEC3D,
     [](const Collector& c) { EXPECT_EQ(c.parsedVec3ds, std::vector{BaVec3d<double>(1.5, -20.0, 3.0)}); }},
    {"x=zuv.Tuple (1, -2)", S::TUPLE,
     [](const Collector& c) { EXPECT_EQ(c.parsedTuples, std::vector{BaVec2d<int>(1, -2)}); }},
    {"x=Triple (1, 2, 3)", S::TRIPLE,
     [](const Collector& c) { EXPECT_EQ(c.parsedTriples, std::vector{BaVec3d<int>(1, 2, 3)}); }},
    {"x=zuv.Point2d (1.5, 2, -1)", S::POINT2D,
     [](const Collector& c) { EXPECT_EQ(c.parsedPoint2ds, std::vector{BaPoint2d<double>(1.5, 2.0, -1)}); }},
    {"x=Point3d (1, 2, 3, 7)", S::POINT3D,
     [](const Collector& c) { EXPECT_EQ(c.parsedPoint3ds, std::vector{BaPoint3d<double>(1.0, 2.0, 3.0, 7)}); }},
    {"x=zuv.Font ('Sans \\'Serif\\'', 12, 3)", S::FONT,
     [](const Collector& c) { EXPECT_EQ(c.parsedFonts, std::vector<Font>{Font("Sans 'Serif'", 12.0, 3)}); }},
    {"x=zuv.Binary ('QUJD RA==')", S::BINARY,
     [](const Collector& c) { EXPECT_EQ(c.parsedBinaries, std::vector<std::string>{"QUJD RA=="}); }},
    {"x=Binary('')", S::BINARY, [](const Collector& c) { EXPECT_EQ(c.parsedBinaries, std::vector<std::string>{""}); }},
    {"x=zuv.List ('b', [' a ', 'b'])", S::LIST,
     [](const Collector& c) {
       EXPECT_EQ(c.chosenEntries, std::vector<QString>{"b"});
       EXPECT_EQ(c.admissibleEntries, (std::vector<QString>{"a", "b"}));
     }},
    {"x=zuv.List ('c', ['a', 'b'])", S::LIST, nothing},
    {"x=List ('it\\'s', ['it\\'s'])", S::LIST,
     [](const Collector& c) { EXPECT_EQ(c.chosenEntries, std::vector<QString>{"it's"}); }},
    {"x=zuv.ListVector ([], ['a'])", S::LIST_VECTOR, [](const Collector& c) { EXPECT_TRUE(c.chosenEntries.empty()); }},
    {"x=ListVector (['a','b'], ['a', 'b', 'c'])", S::LIST_VECTOR,
     [](const Collector& c) {
       EXPECT_EQ(c.chosenEntries, (std::vector<QString>{"a", "b"}));
     }},
    {"x=[]", S::EMPTY_VECTOR, nothing},
    {"x=[ \t ]", S::EMPTY_VECTOR, nothing},
    {"x=[True, False]", S::BOOLEAN_VECTOR,
     [](const Collector& c) {
       EXPECT_EQ(c.parsedBools, (std::vector<bool>{true, false}));
     }},
    {"x=[1, -2]", S::INTEGER_VECTOR,
     [](const Collector& c) {
       EXPECT_EQ(c.parsedInts, (std::vector<std::int64_t>{1, -2}));
     }},
    {"x=[1.0, 2e0,.5]", S::FLOAT_VECTOR,
     [](const Collector& c) {
       EXPECT_EQ(c.parsedReals, (std::vector<double>{1.0, 2.0, 0.5}));
     }},
    {"x=['a', \"b\"]", S::STRING_VECTOR,
     [](const Collector& c) {
       EXPECT_EQ(c.parsedStrings, (std::vector<QString>{"a", "b"}));
     }},
    {"x=[File('a'), zuv.File('b', [('t', '*')])]", S::FILE_VECTOR,
     [](const Collector& c) {
       EXPECT_EQ(c.parsedFiles, (std::vector<QString>{"a", "b"}));
     }},
    {"x=[Directory('a')]", S::DIRECTORY_VECTOR, nothing},
    {"x=[Date(1,1,1), Date(2,2,2)]", S::DATE_VECTOR, [](const Collector& c) { EXPECT_EQ(c.parsedDates.size(), 2u); }},
    {"x=[Color(1,1,1,1)]", S::COLOR_VECTOR, nothing},
    {"x=[Vec2d(1,1), Vec2d(2,2)]", S::VEC2D_VECTOR, [](const Collector& c) { EXPECT_EQ(c.parsedVec2ds.size(), 2u); }},
    {"x=[Vec3d(1,1,1)]", S::VEC3D_VECTOR, nothing},
    {"x=[Tuple(1,1)]", S::TUPLE_VECTOR, nothing},
    {"x=[Triple(1,1,1)]", S::TRIPLE_VECTOR, nothing},
    {"x=[Point2d(1,1,1)]", S::POINT2D_VECTOR, nothing},
    {"x=[Point3d(1,1,1,1)]", S::POINT3D_VECTOR, nothing},
    {"x=[Binary('AA=='), Binary('')]", S::BINARY_VECTOR,
     [](const Collector& c) {
       EXPECT_EQ(c.parsedBinaries, (std::vector<std::string>{"AA==", ""}));
     }},
    {"x=app.selection", S::SELECTION, nothing},
    {"x=app.selection.points_2", S::SELECTION, nothing},
    // Names and separators.
    {" a b = 1, x=2", S::INTEGER, [](const Collector& c) { EXPECT_EQ(c.parsedInts, std::vector<std::int64_t>{2}); }},
    {"a=1 x=2", S::INTEGER, [](const Collector& c) { EXPECT_EQ(c.parsedInts, std::vector<std::int64_t>{2}); }},
    {"a=Truex=False", S::BOOLEAN, [](const Collector& c) { EXPECT_EQ(c.parsedBools, std::vector<bool>{false}); }},
    {"\n x\t=\r\n7 ", S::INTEGER, [](const Collector& c) { EXPECT_EQ(c.parsedInts, std::vector<std::int64_t>{7}); }},
};

INSTANTIATE_TEST_SUITE_P(Grammar, AcceptedForm, testing::ValuesIn(acceptedForms));

struct Rejected
{
  const char* text;
  const char* message;
};

void PrintTo(const Rejected& text, std::ostream* out)
{
  *out << text.message;
}

class RejectedText : public testing::TestWithParam<Rejected>
{};

TEST_P(RejectedText, ReportsTheFailedExpectation)
{
  EXPECT_EQ(searchError(GetParam().text), QString::fromUtf8(GetParam().message)) << GetParam().text;
}

const Rejected rejectedTexts[] = {
    {"", "parameter not found: zz"},
    {"a=1, b=2", "parameter not found: zz"},
    {"a=[True, 1]", "boolean expected"},
    {"a=['a', 1]", "string expected"},
    {"a=[1, 'a']", "integer expected"},
    {"a=[1.5, 2]", "real expected"},
    {"a=[File('a'), 'b']", "file expected"},
    {"a=[Directory('a'), 1]", "directory expected"},
    {"a=[Date(1,1,1), Date(1,1)]", "date expected"},
    {"a=[Color(1,1,1,1), 1]", "color expected"},
    {"a=[Vec2d(1,1), Vec3d(1,1,1)]", "vec2d expected"},
    {"a=[Vec3d(1,1,1), 1]", "vec3d expected"},
    {"a=[Tuple(1,1), 1]", "tuple expected"},
    {"a=[Triple(1,1,1), 1]", "triple expected"},
    {"a=[Point2d(1,1,1), 1]", "point2d expected"},
    {"a=[Point3d(1,1,1,1), 1]", "point3d expected"},
    {"a=[Binary('AA'), 1]", "binary expected"},
    {"a=[1, 2.5]", "vector delimited expected"},
    {"a=[1, 2", "vector delimited expected"},
    {"a=true", "illegal parameter value format"},
    {"a=", "illegal parameter value format"},
    {"a=4294967296", "illegal parameter value format"},
    {"a=[1, 4294967296]", "integer expected"},
    {"a=Tuple(2147483648, 1)", "illegal parameter value format"},
    {"a=-2147483649", "illegal parameter value format"},
    {"a=INF", "illegal parameter value format"},
    {"a=-INF", "illegal parameter value format"},
    {"a=NaN", "illegal parameter value format"},
    {"a=inf", "illegal parameter value format"},
    {"a='a\\xZ'", "illegal parameter value format"},
    {"a='a\\xff'", "illegal parameter value format"},
    {"a='a\\x80'", "illegal parameter value format"},
    {"a='unterminated", "illegal parameter value format"},
    {"a='ends in backslash\\'", "illegal parameter value format"},
    {"a=zuv.Date (1, 2)", "illegal parameter value format"},
    {"a=zuv.Vec3d (1, 2)", "illegal parameter value format"},
    {"a=zuv.Vec2d (1, 2, 3)", "illegal parameter value format"},
    {"a=File (\"a\")", "illegal parameter value format"},
    {"a=zuv.List ('a', [])", "illegal parameter value format"},
    {"a=zuv.ListVector ([], [])", "illegal parameter value format"},
    {"a=[[1]]", "illegal parameter value format"},
    {"a=[Font('a', 1, 0)]", "illegal parameter value format"},
    {"a=Binary('A-B')", "illegal parameter value format"},
    {"a=app.selectio", "illegal parameter value format"},
    {"a=1, b=zuv.Font('a', 1)", "illegal parameter value format"},
};

INSTANTIATE_TEST_SUITE_P(Grammar, RejectedText, testing::ValuesIn(rejectedTexts));

TEST(ParameterGrammar, ErrorAfterTheSoughtParameterIsNotSeen)
{
  EXPECT_NO_THROW(readX("x=1, b=[1, 2", S::INTEGER));
  EXPECT_EQ(searchError("a=1, b=true, x=1", "x"), "illegal parameter value format");
}

TEST(ParameterGrammar, HostileTextsEndInAnError)
{
  const QByteArray many(1 << 20, '9');
  const struct
  {
    QByteArray text;
    const char* message;
  } cases[] = {
      {"a='" + QByteArray(1 << 20, 'x'), "illegal parameter value format"},
      {"a=" + QByteArray(1 << 20, '['), "illegal parameter value format"},
      {"a=[" + QByteArray(1 << 20, '('), "illegal parameter value format"},
      {"a=" + many, "illegal parameter value format"},
      {"a=0." + many + "e" + many, "parameter not found: zz"}, // out of range: 0 and an unread rest
      {"a=Binary('" + QByteArray(1 << 20, 'A'), "illegal parameter value format"},
      {"a='\\x" + many + "'" + QByteArray(1000, '\\'), "illegal parameter value format"},
      {QByteArray(1 << 20, ' ') + "a", "parameter not found: zz"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(searchError(test.text.constData()), test.message) << test.text.left(20).constData();
}

TEST(ParameterGrammar, ValueKindsHaveNames)
{
  EXPECT_EQ(Collector::getStateName(S::FLOAT_VECTOR), "float vector");
  EXPECT_EQ(Collector::getStateName(S::SELECTION), "selection");
  EXPECT_EQ(Collector::getStateName(36), "");
}

TEST(ParameterGrammar, ErrorMessagesOfUnraisedCodes)
{
  EXPECT_EQ(Collector::getErrorMessage(S::ASSIGNMENT_EXPECTED, "a", false), "assignment expected");
  EXPECT_EQ(Collector::getErrorMessage(S::ILLEGAL_PARAMETER_FORMAT, "a", false), "illegal parameter format");
  EXPECT_EQ(Collector::getErrorMessage(S::NO_ERROR, "a", true), "unknown error");
}

} // namespace
} // namespace Kyb
