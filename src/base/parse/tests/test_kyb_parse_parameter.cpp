#include "kyb_parse_parameter.h"

#include "param_error_text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Kyb;

TEST(ParseParameterTest, DoubleText)
{
  struct Case
  {
    double value;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : {Case{0, "0.00000000e+00"}, Case{-2.5, "-2.50000000e+00"}, Case{1.5, "1.50000000e+00"},
                        Case{-0.002, "-2.00000000e-03"}, Case{1e300, "1.00000000e+300"}, Case{inf, "INF"},
                        Case{-inf, "-INF"}, Case{std::numeric_limits<double>::quiet_NaN(), "NaN"}})
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Parse::toString(c.value), c.text);
  }
}

// The user's locale must not turn the decimal point into a comma.
TEST(ParseParameterTest, DoubleTextIgnoresTheLocale)
{
  const char* previous = setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!setlocale(LC_ALL, "de_DE.UTF-8"))
    GTEST_SKIP() << "no German locale installed";
  const QString text = Parse::toString(1.5);
  setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, "1.50000000e+00");
}

TEST(ParseParameterTest, SelectionKeyName)
{
  EXPECT_EQ(Parse::getSelectionKeyName(nullptr), "data");
  EXPECT_EQ(Parse::getSelectionKeyName(""), "data");
  EXPECT_EQ(Parse::getSelectionKeyName("points"), "data_points");
}

TEST(ParseParameterTest, RestMustBeBlank)
{
  EXPECT_EQ(paramErrorText([] { Parse::checkEmptyParameters(QStringLiteral(" \t ")); }), "no error");
  EXPECT_EQ(paramErrorText([] { Parse::checkEmptyParameters(QString()); }), "no error");
  EXPECT_EQ(paramErrorText([] { Parse::checkEmptyParameters(QStringLiteral(" , ")); }), "unknown parameter:  , ");
}
