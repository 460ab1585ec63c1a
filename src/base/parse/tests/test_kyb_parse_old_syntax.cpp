#include "kyb_parse_old_syntax.h"

#include "param_error_text.h"

#include "BaVec2d.h"
#include "kyb_color.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>

using namespace Kyb;

TEST(V541Parser, ReadingRemovesTheEntryAndItsBlanks)
{
  QString text = "width%d=2.5 name%s=\"a b\"";
  EXPECT_EQ(V541Parser::getDouble(text, "width", 0, 10), 2.5);
  EXPECT_EQ(text, "name%s=\"a b\"");
  EXPECT_EQ(V541Parser::getString(text, "name"), "a b");
  EXPECT_EQ(text, "");
  EXPECT_EQ(paramErrorText([&] { V541Parser::checkEmptyParameters(text); }), "no error");

  text = "a%i=1  b%i=2\t c%i=3 ";
  EXPECT_EQ(V541Parser::getInt(text, "b", 0, 9), 2);
  EXPECT_EQ(text, "a%i=1 c%i=3 ");
  EXPECT_EQ(V541Parser::getInt(text, "c", 0, 9), 3);
  EXPECT_EQ(text, "a%i=1");
  text += " x=1";
  EXPECT_EQ(paramErrorText([&] { V541Parser::checkEmptyParameters(text); }), "Unknown parameters: a%i=1 x=1");
}

TEST(V541Parser, ScalarValues)
{
  QString text = " u%u=4000000000 b%b=true f%b=false s%s=\"\\x\\ y\" i%i=-5 z%d=abc"
                 " c%c={255, 128, 0} ca%c={255, 128, 0, 64} v%v2d={1.5, -2}";
  EXPECT_EQ(V541Parser::getUInt(text, "u", 0, UINT_MAX), 4000000000u);
  EXPECT_TRUE(V541Parser::getBool(text, "b"));
  EXPECT_FALSE(V541Parser::getBool(text, "f"));
  EXPECT_EQ(V541Parser::getString(text, "s"), "\\x y"); // unknown escapes stay, "\ " is a blank
  EXPECT_EQ(V541Parser::getInt(text, "i", -5, 5), -5);
  EXPECT_EQ(V541Parser::getDouble(text, "z", -1, 1), 0.0); // not a number reads as 0
  EXPECT_EQ(V541Parser::getColor(text, "c"), Color(255, 128, 0, 255));
  EXPECT_EQ(V541Parser::getColor(text, "ca"), Color(255, 128, 0, 64));
  EXPECT_EQ(V541Parser::getVec2d(text, "v"), BaVec2d<double>(1.5, -2));
  EXPECT_EQ(text, "");
}

TEST(V541Parser, DoubleTolerance)
{
  QString text = "a%d=1.0000000000005 b%d=-1e300";
  EXPECT_EQ(V541Parser::getDouble(text, "a", 0, 1), 1.0);
  EXPECT_EQ(V541Parser::getDouble(text, "b", -DBL_MAX, DBL_MAX), -1e300);
  QString written = V541Parser::createDouble("x", 0.1);
  EXPECT_EQ(written, " x%d=1.00000000e-01");
  EXPECT_DOUBLE_EQ(V541Parser::getDouble(written, "x", 0, 1), 0.1);
}

TEST(V541Parser, Failures)
{
  const struct
  {
    const char* text;
    std::function<void(QString&)> read;
    const char* error;
    bool entryRemoved;
  } cases[] = {
      {"width%i=2", [](QString& t) { V541Parser::getDouble(t, "width", 0, 9); },
       "Invalid parameter type: width (d expected)", false},
      {"width%dd=2", [](QString& t) { V541Parser::getDouble(t, "width", 0, 9); },
       "Invalid parameter type: width (d expected)", false},
      {"junk width%d=2", [](QString& t) { V541Parser::getDouble(t, "width", 0, 9); }, "Parameter not found: width",
       false},
      {"width%=2", [](QString& t) { V541Parser::getDouble(t, "width", 0, 9); }, "Parameter not found: width", false},
      {"Width%d=2", [](QString& t) { V541Parser::getDouble(t, "width", 0, 9); }, "Parameter not found: width", false},
      {"width%d=", [](QString& t) { V541Parser::getDouble(t, "width", 0, 9); }, "Missing value for parameter: width",
       false},
      {"s%s=\"open", [](QString& t) { V541Parser::getString(t, "s"); }, "Second '\"' not found", false},
      {"b%d=1 a%dv={1, ", [](QString& t) { V541Parser::getDouble(t, "c", 0, 9); }, "'}' not found", false},
      {"a%dv={\"x\" 2} b%d=1", [](QString& t) { V541Parser::getDouble(t, "b", 0, 9); }, "',' and '}' not found", false},
      {"x%d=1.001", [](QString& t) { V541Parser::getDouble(t, "x", 0, 1); },
       "Double value too large for parameter x (1.001 > 1)", true},
      {"x%d=abc", [](QString& t) { V541Parser::getDouble(t, "x", 1, 2); },
       "Double value too small for parameter x (0 < 1)", true},
      {"x%i=11", [](QString& t) { V541Parser::getInt(t, "x", 0, 10); },
       "Integer value too large for parameter x (11 > 10)", true},
      {"x%i=-1", [](QString& t) { V541Parser::getInt(t, "x", 0, 10); },
       "Integer value too small for parameter x (-1 < 0)", true},
      {"x%u=1", [](QString& t) { V541Parser::getUInt(t, "x", 2, 10); },
       "Unsigned integer value too small for parameter x (1 < 2)", true},
      {"x%u=11", [](QString& t) { V541Parser::getUInt(t, "x", 2, 10); },
       "Unsigned integer value too large for parameter x (11 > 10)", true},
      {"x%b=True", [](QString& t) { V541Parser::getBool(t, "x"); },
       "Invalid boolean parameter: x (must be 'true' or 'false')", true},
      {"c%c={256, 0, 0}", [](QString& t) { V541Parser::getColor(t, "c"); }, "Invlid color for parameter: c", true},
      {"c%c={0, 0, 0, 300}", [](QString& t) { V541Parser::getColor(t, "c"); }, "invlid color for parameter: c", true},
      {"c%c={1, 2}", [](QString& t) { V541Parser::getColor(t, "c"); }, "Vector too short for parameter c (2 < 3)",
       true},
      {"v%dv=", [](QString& t) { V541Parser::getDoubleVector(t, "v", 0, 1, 0, 9); }, "Missing value for parameter: v",
       false},
      {"v%dv= x%d=1", [](QString& t) { V541Parser::getDoubleVector(t, "v", 0, 1, 0, 9); },
       "Empty vector for parameter: v", true},
      {"v%dv={1, 2, 3}", [](QString& t) { V541Parser::getDoubleVector(t, "v", 0, 9, 0, 2); },
       "Vector too long for parameter v (3 > 2)", true},
      {"v%sv={\"a\", \"b\", \"c\"}", [](QString& t) { V541Parser::getStringVector(t, "v", 0, 2); },
       "Vector too long for parameter: v (3 > 2)", true},
      {"v%sv={}", [](QString& t) { V541Parser::getStringVector(t, "v", 1, 2); },
       "Vector too short for parameter: v (0 < 1)", true},
      {"v%v2d={1, 2, 3}", [](QString& t) { V541Parser::getVec2d(t, "v"); }, "Vector too long for parameter v (3 > 2)",
       true},
      {"v%bv={true, yes}", [](QString& t) { V541Parser::getBoolVector(t, "v", 0, 9); },
       "Invalid boolean parameter: v (must be 'true' or 'false')", true},
  };
  for (const auto& c : cases)
  {
    QString text = c.text;
    EXPECT_EQ(paramErrorText([&] { c.read(text); }), c.error) << c.text;
    EXPECT_EQ(text != c.text, c.entryRemoved) << c.text;
  }
}

TEST(V541Parser, Vectors)
{
  QString text = "e%dv={} t%dv={1, 2,} one%dv=3.5 f%dv={f(1, 2), 4} i%iv={-1, 2} u%uv={7}"
                 " s%sv={\"a,b\", \"c\\\"d\", plain , {x}} q%sv=\"x\" bv%bv={true,false}"
                 " cv%cv={{1, 2, 3}, {4, 5, 6, 7}}";
  EXPECT_EQ(V541Parser::getDoubleVector(text, "e", 0, 1, 0, 9), std::vector<double>{});
  EXPECT_EQ(V541Parser::getDoubleVector(text, "t", 0, 9, 0, 9), (std::vector<double>{1, 2}));
  EXPECT_EQ(V541Parser::getDoubleVector(text, "one", 0, 9, 0, 9), (std::vector<double>{3.5}));
  EXPECT_EQ(V541Parser::getDoubleVector(text, "f", 0, 9, 0, 9), (std::vector<double>{0, 4}));
  EXPECT_EQ(V541Parser::getIntVector(text, "i", -1, 2, 0, 9), (std::vector<int>{-1, 2}));
  EXPECT_EQ(V541Parser::getUIntVector(text, "u", 0, 9, 1, 1), (std::vector<unsigned>{7}));
  EXPECT_EQ(V541Parser::getStringVector(text, "s", 0, 9), (std::vector<QString>{"a,b", "c\"d", "plain", "{x}"}));
  EXPECT_EQ(V541Parser::getStringVector(text, "q", 0, 9), (std::vector<QString>{"x"}));
  EXPECT_EQ(V541Parser::getBoolVector(text, "bv", 0, 9), (std::vector<bool>{true, false}));
  EXPECT_EQ(V541Parser::getColorVector(text, "cv", 0, 9), (std::vector<Color>{Color(1, 2, 3, 255), Color(4, 5, 6, 7)}));
  EXPECT_EQ(text, "");
}

TEST(V541Parser, WritersReadBack)
{
  const QString tricky = QStringLiteral("q\"$\\ \n\r\t\f") + QChar(0) + "end";
  QString text = V541Parser::createString("s", tricky) + V541Parser::createInt("i", -3) +
                 V541Parser::createUInt("u", 4000000000u) + V541Parser::createBool("b", true) +
                 V541Parser::createIntVector("iv", {1, -2}) + V541Parser::createUIntVector("uv", {}) +
                 V541Parser::createDoubleVector("dv", {0.5, -1e-7}) +
                 V541Parser::createStringVector("sv", {"a,b", tricky}) +
                 V541Parser::createBoolVector("bv", {false, true});
  EXPECT_TRUE(text.startsWith(" s%s=\"q\\\"\\$\\\\ \\n\\r\\t\\f\\0end\" i%i=-3"));
  EXPECT_TRUE(text.contains(" dv%dv={5.00000000e-01, -1.00000000e-07} "));
  EXPECT_TRUE(text.endsWith(" bv%bv={false, true}"));

  EXPECT_EQ(V541Parser::getString(text, "s"), tricky);
  EXPECT_EQ(V541Parser::getInt(text, "i", INT_MIN, INT_MAX), -3);
  EXPECT_EQ(V541Parser::getUInt(text, "u", 0, UINT_MAX), 4000000000u);
  EXPECT_TRUE(V541Parser::getBool(text, "b"));
  EXPECT_EQ(V541Parser::getIntVector(text, "iv", INT_MIN, INT_MAX, 0, 9), (std::vector<int>{1, -2}));
  EXPECT_EQ(V541Parser::getUIntVector(text, "uv", 0, 9, 0, 9), std::vector<unsigned>{});
  EXPECT_EQ(V541Parser::getDoubleVector(text, "dv", -1, 1, 0, 9), (std::vector<double>{0.5, -1e-7}));
  EXPECT_EQ(V541Parser::getStringVector(text, "sv", 0, 9), (std::vector<QString>{"a,b", tricky}));
  EXPECT_EQ(V541Parser::getBoolVector(text, "bv", 0, 9), (std::vector<bool>{false, true}));
  EXPECT_EQ(text, "");
}

TEST(V541Parser, ParameterExists)
{
  const QString text = "a%d=1 s%s=\"x y=z\" b%=2 g%dv={1, 2}";
  for (const char* name : {"a", "s", "b", "g"})
    EXPECT_TRUE(V541Parser::parameterExists(text, name)) << name;
  for (const char* name : {"y", "x", "c", ""})
    EXPECT_FALSE(V541Parser::parameterExists(text, name)) << name;
  EXPECT_EQ(text, "a%d=1 s%s=\"x y=z\" b%=2 g%dv={1, 2}");
  EXPECT_EQ(paramErrorText([&] { V541Parser::parameterExists("s%s=\"open b%d=1", "b"); }), "Second '\"' not found");
}

TEST(V541Parser, HostileGroupsEndInAnError)
{
  QString deep = "v%dv=" + QString(100000, QLatin1Char('{')) + QString(100000, QLatin1Char('}'));
  EXPECT_NE(paramErrorText([&] { V541Parser::getDoubleVector(deep, "v", 0, 1, 0, 9); }), "no error");
  EXPECT_NE(paramErrorText([&] { V541Parser::parameterExists(deep, "x"); }), "no error");
  for (const char* text : {"v%dv={", "v%dv={,", "v%dv={\"", "v%dv={(}", "v%dv={)}", "v%sv={\"a\\\"}", "=", "%"})
  {
    QString t = text;
    paramErrorText([&] { V541Parser::getDoubleVector(t, "v", 0, 1, 0, 9); });
    t = text;
    paramErrorText([&] { V541Parser::getStringVector(t, "v", 0, 9); });
  }
}
