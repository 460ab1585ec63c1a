#include "kyb_parse_checks.h"

#include "param_error_text.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Kyb;

TEST(ParseChecksTest, RangeIsInclusiveWithTolerance)
{
  struct Case
  {
    double value;
    double expected;
  };
  for (const Case& c : {Case{10, 10}, Case{0, 0}, Case{5.5, 5.5}, Case{10.0000000000005, 10}, Case{-5e-13, 0}})
  {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(checkRange(QStringLiteral("p"), c.value, 0.0, 10.0), c.expected);
  }
  EXPECT_EQ(paramErrorText([] { checkRange(QStringLiteral("p"), 10.00001, 0.0, 10.0); }),
            "value too large for parameter p (10 > 10)");
  EXPECT_EQ(paramErrorText([] { checkRange(QStringLiteral("p"), -0.25, 0.0, 10.0); }),
            "value too small for parameter p (-0.25 < 0)");
  EXPECT_EQ(paramErrorText([] { checkRange(QStringLiteral("p"), 1234567.0, 0.0, 10.0); }),
            "value too large for parameter p (1.23457e+06 > 10)");
}

TEST(ParseChecksTest, IntegerAndUnsignedRanges)
{
  EXPECT_EQ(checkRange(QStringLiteral("n"), 3, 1, 3), 3);
  EXPECT_EQ(paramErrorText([] { checkRange(QStringLiteral("n"), INT_MIN, 0, INT_MAX); }),
            "value too small for parameter n (-2147483648 < 0)");
  EXPECT_EQ(paramErrorText([] { checkRange(QStringLiteral("n"), 4294967295u, 0u, 100u); }),
            "value too large for parameter n (4294967295 > 100)");
  EXPECT_EQ(paramErrorText([] { checkRange(13, 1, 12); }), "value too large (13 > 12)");
  EXPECT_EQ(paramErrorText([] { checkRange(-1, 0, INT_MAX); }), "value too small (-1 < 0)");
}

// A minimum above the maximum admits nothing: far below min is "too small",
// everything else "too large".
TEST(ParseChecksTest, EmptyRangeRejectsEveryValue)
{
  EXPECT_EQ(paramErrorText([] { checkRange(QStringLiteral("p"), 0.0, 5.0, 1.0); }),
            "value too small for parameter p (0 < 5)");
  EXPECT_EQ(paramErrorText([] { checkRange(QStringLiteral("p"), 3.0, 5.0, 1.0); }),
            "value too small for parameter p (3 < 5)");
  for (double value : {5.0, 9.0, 5.0 - 1e-13})
    EXPECT_EQ(paramErrorText([value] { checkRange(QStringLiteral("p"), value, 5.0, 1.0); }).left(15),
              "value too large");
}

// A "%2" in a user's parameter name must stay as it is, not be filled again.
TEST(ParseChecksTest, NameIsInsertedOnce)
{
  EXPECT_EQ(paramErrorText([] { checkRange(QStringLiteral("a%1b%2"), 2, 0, 1); }),
            "value too large for parameter a%1b%2 (2 > 1)");
}

TEST(ParseChecksTest, VectorSize)
{
  const std::vector<int> three{1, 2, 3};
  EXPECT_EQ(paramErrorText([&] { checkVectorSize(three, QStringLiteral("v"), 0, UINT_MAX); }), "no error");
  EXPECT_EQ(paramErrorText([&] { checkVectorSize(std::vector<int>(), QStringLiteral("v"), 0, UINT_MAX); }), "no error");
  EXPECT_EQ(paramErrorText([&] { checkVectorSize(three, QStringLiteral("v"), 3, 3); }), "no error");
  EXPECT_EQ(paramErrorText([&] { checkVectorSize(three, QStringLiteral("v"), 4, 4); }),
            "vector size too small for parameter v (3 < 4)");
  EXPECT_EQ(paramErrorText([&] { checkVectorSize(three, QStringLiteral("v"), 2, 2); }),
            "vector size too large for parameter v (3 > 2)");
}

TEST(ParseChecksTest, VectorRangeClampsEachEntryAndStopsAtTheFirstFailure)
{
  std::vector<double> values{-1e-13, 0.5, 1.0000000000001};
  checkVectorRange(0, 10, &values, QStringLiteral("v"), 0.0, 1.0);
  EXPECT_EQ(values, (std::vector<double>{0.0, 0.5, 1.0}));

  std::vector<double> failing{1.0000000000001, 2.0, 3.0};
  EXPECT_EQ(paramErrorText([&] { checkVectorRange(0, 10, &failing, QStringLiteral("v"), 0.0, 1.0); }),
            "value too large for parameter v (2 > 1)");
  EXPECT_EQ(failing.front(), 1.0);

  std::vector<int> tooShort{1};
  EXPECT_EQ(paramErrorText([&] { checkVectorRange(2, 3, &tooShort, QStringLiteral("v"), 0, 5); }),
            "vector size too small for parameter v (1 < 2)");
}

TEST(ParseChecksTest, Count)
{
  EXPECT_EQ(paramErrorText([] { checkCount(1, std::vector<int>{7}, QStringLiteral("a")); }), "no error");
  EXPECT_EQ(paramErrorText([] { checkCount(1, std::vector<int>(), QStringLiteral("a")); }),
            "unexpected number of parameters named 'a', expected 1 but got 0");
  EXPECT_EQ(paramErrorText([] { checkCount(1, std::vector<QString>(2), QStringLiteral("a")); }),
            "unexpected number of parameters named 'a', expected 1 but got 2");
}
