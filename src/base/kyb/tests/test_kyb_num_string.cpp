#include "kyb_num_string.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using Kyb::NumString;

namespace
{
NumString ns(const char* text)
{
  return NumString(QString::fromUtf8(text));
}
} // namespace

TEST(NumString, Parts)
{
  const NumString s = ns("scan_009b12");
  ASSERT_EQ(s.partsCount(), 4u);
  const char* texts[] = {"scan_", "009", "b", "12"};
  for (unsigned int i = 0; i < 4; ++i)
    EXPECT_EQ(s.getStringPart(i), QString::fromUtf8(texts[i]));
  int value = -1;
  EXPECT_FALSE(s.getNumberPart(0, &value));
  EXPECT_TRUE(s.getNumberPart(1, &value));
  EXPECT_EQ(value, 9);
  EXPECT_TRUE(s.getNumberPart(3, &value));
  EXPECT_EQ(value, 12);

  const NumString minus = ns("12-3");
  ASSERT_EQ(minus.partsCount(), 3u);
  EXPECT_TRUE(minus.getNumberPart(0, &value));
  EXPECT_EQ(value, 12);
  EXPECT_EQ(minus.getStringPart(1), QStringLiteral("-"));
  EXPECT_EQ(ns("").partsCount(), 0u);
}

TEST(NumString, ValuesThatDoNotFitAnInt)
{
  int value = 0;
  EXPECT_TRUE(ns("99999999999").getNumberPart(0, &value));
  EXPECT_EQ(value, INT_MAX);
  EXPECT_TRUE(ns("00000000001").getNumberPart(0, &value));
  EXPECT_EQ(value, 1);
  // Arabic-Indic digits form a digit part without an ASCII value.
  const NumString arabic = ns("x\u0661\u0662");
  ASSERT_EQ(arabic.partsCount(), 2u);
  EXPECT_TRUE(arabic.getNumberPart(1, &value));
  EXPECT_EQ(value, INT_MAX);
  EXPECT_EQ(ns("99999999999").compare(ns("2147483647")), -1); // same value, longer run
}

TEST(NumString, NaturalOrder)
{
  struct Case
  {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"Point 2", "Point 10", -1},
      {"file9", "file10", -1},
      {"a10", "a9b", 1},
      {"x007", "x7", -1},
      {"x7", "x7", 0},
      {"10", "a", -1},
      {"", "a", -1},
      {"", "", 0},
      {"ab", "ab1", -1},
      {"B", "a", -1},
      {"a", "", 1},
      {"2x", "10", -1},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(ns(c.a).compare(ns(c.b)), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(ns(c.b).compare(ns(c.a)), -c.order) << c.b << " vs " << c.a;
  }
  EXPECT_TRUE(ns("a1") < ns("a2"));
  EXPECT_TRUE(ns("a1") <= ns("a1"));
  EXPECT_TRUE(ns("a3") > ns("a2"));
  EXPECT_TRUE(ns("a2") >= ns("a2"));
  EXPECT_TRUE(ns("a2") == ns("a2"));
  EXPECT_TRUE(ns("a2") != ns("a02"));

  std::vector<NumString> names = {ns("p10"), ns("p9"), ns("p1"), ns("p01"), ns("q")};
  std::sort(names.begin(), names.end());
  QStringList sorted;
  for (const NumString& n : names)
    sorted << n.getString();
  EXPECT_EQ(sorted, QStringList({"p01", "p1", "p9", "p10", "q"}));
}

TEST(NumString, Increment)
{
  struct Case
  {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"scan_009", "scan_010"},
      {"Point 9", "Point 10"},
      {"099", "100"},
      {"a9b", "a10b"},
      {"name", "name"},
      {"12-3", "12-4"},
      {"", ""},
      {"x0", "x1"},
      {"2147483647", "2147483648"},
      {"99999999999", "100000000000"},
      {"\u0669", "\u0661\u0660"},
  };
  for (const Case& c : cases)
  {
    NumString s = ns(c.before);
    s.increment();
    EXPECT_EQ(s.getString(), QString::fromUtf8(c.after)) << c.before;
  }

  NumString s = ns("a9b");
  s.increment();
  s.increment();
  EXPECT_EQ(s.getString(), QStringLiteral("a11b"));
  int value = 0;
  ASSERT_EQ(s.partsCount(), 3u);
  EXPECT_TRUE(s.getNumberPart(1, &value));
  EXPECT_EQ(value, 11);
  EXPECT_TRUE(ns("a11b") == s);
}

TEST(NumString, CopyAndSetString)
{
  NumString a = ns("x1");
  NumString b = a;
  b.increment();
  EXPECT_EQ(a.getString(), QStringLiteral("x1"));
  EXPECT_EQ(b.getString(), QStringLiteral("x2"));
  a = b;
  EXPECT_EQ(a.compare(b), 0);
  a.setString(QStringLiteral("7"));
  EXPECT_EQ(a.partsCount(), 1u);
  EXPECT_EQ(a.compare(b), -1);
}

TEST(NumStringDeathTest, PartIndexOutOfRange)
{
  const NumString s = ns("a1");
  EXPECT_DEATH(s.getStringPart(2), "Internal program error: part index out of range");
  int value = 0;
  EXPECT_DEATH(s.getNumberPart(5, &value), "Internal program error: part index out of range");
}
