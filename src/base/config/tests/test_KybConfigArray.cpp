#include "KybConfigArray.h"

#include "cfg_item_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace Kyb;
using CfgTest::savedLine;

namespace
{
// Loads the text after "<key> =" and checks that the line ended where it should.
template <typename Item>
void loadLine(Item& item, const std::string& text, const char* nextLine = "Next = 1\n")
{
  std::istringstream in(text + nextLine);
  EXPECT_TRUE(item.load(in, 2)) << text;
  std::string next;
  in >> next;
  EXPECT_EQ(next, "Next") << text;
}

using StringArray = CfgArray<QString>;
} // namespace

TEST(CfgArray, TextsAreSingleTokens)
{
  StringArray item("Root/Texts", "", QString(), 0, false, 0);
  item.addValue(QStringLiteral("two words"));
  item.addValue(QString());
  item.addValue(QString::fromUtf8("\xc3\xa4"));
  const std::string line = savedLine(item);
  EXPECT_EQ(line, "Texts = 3 two\\_words \\ \\xc3\\xa4\n");

  StringArray read("K", "", QStringLiteral("x"), 1, false, 0);
  loadLine(read, line.substr(8));
  EXPECT_EQ(read.getArray(), item.getArray());
  EXPECT_TRUE(read.getModified());
}

TEST(CfgArray, LoadKeepsTheArrayForUnusableLines)
{
  struct Case
  {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"0\n", "count 0"},
      {"x 1 2\n", "count does not parse"},
      {"-2 1 2\n", "negative count"},
      {"2 1\n", "fixed size of three"},
      {"3 1 2 x\n", "element does not parse"},
      {"3 1 2\nfoo\n", "missing element taken from the next line fails"},
  };
  for (const Case& c : cases)
  {
    CfgArray<int> item("K", "", std::vector<int>{7, 8, 9}, 0);
    loadLine(item, c.text);
    EXPECT_EQ(item.getArray(), (std::vector<int>{7, 8, 9})) << c.why;
    EXPECT_FALSE(item.getModified()) << c.why;
  }
}

TEST(CfgArray, LoadReadsMissingElementsFromTheNextLine)
{
  CfgArray<int> item("K", "", 0, 0, false, 0);
  loadLine(item, "3 1 2\n3 rest of the line\n");
  EXPECT_EQ(item.getArray(), (std::vector<int>{1, 2, 3}));
}

TEST(CfgArray, DamagedCountEndsWithTheStream)
{
  StringArray item("K", "", QStringLiteral("kept"), 1, false, 0);
  std::istringstream in("4294967295 a b c");
  EXPECT_TRUE(item.load(in, 2));
  EXPECT_EQ(item.getArray(), std::vector<QString>{QStringLiteral("kept")});
}

TEST(CfgArray, SingleDefaultAndDefaultArray)
{
  CfgArray<double> single("K", "", 7.0, 3, false, 0);
  EXPECT_EQ(single.getArray(), (std::vector<double>{7, 7, 7}));
  EXPECT_EQ(single.getSingleFlag(), 1u);
  EXPECT_EQ(single.getFixedSize(), 0u);
  EXPECT_EQ(single.getDefaultValue(), 7.0);
  single.clear();
  single.addValue(1.5);
  single.deleteValue(0);
  EXPECT_EQ(single.getSize(), 0u);
  single.reset();
  EXPECT_EQ(single.getArray(), (std::vector<double>{7, 7, 7}));

  CfgArray<double> fromArray("K", "", std::vector<double>{1, 2}, 0);
  EXPECT_EQ(fromArray.getFixedSize(), 1u);
  EXPECT_EQ(fromArray.getDefaultSize(), 2u);
  fromArray.setValue(1, 0.123456789);
  EXPECT_EQ(savedLine(fromArray), "K = 2 1 0.123457\n");
  fromArray.setArray({5, 6});
  EXPECT_EQ(fromArray.getDefaultValue(1), 2.0);
  fromArray.reset();
  EXPECT_EQ(fromArray.getArray(), fromArray.getDefaultArray());

  CfgArray<int> deleting("K", "", 0, 0, false, 0);
  for (const int v : {1, 2, 3})
    deleting.addValue(v);
  deleting.deleteValue(1);
  EXPECT_EQ(deleting.getArray(), (std::vector<int>{1, 3}));
  EXPECT_EQ(savedLine(deleting), "K = 2 1 3\n");
}

TEST(CfgArrayDeathTest, MisuseIsFatal)
{
  CfgArray<int> fixed("K", "", std::vector<int>{1, 2, 3}, 0);
  EXPECT_DEATH(fixed.addValue(4), "Range error: Fixed size");
  EXPECT_DEATH(fixed.deleteValue(0), "Kyb::CfgArray<int>::deleteValue\n.*KybConfigArray");
  EXPECT_DEATH(fixed.clear(), "Kyb::CfgArray<int>::clear");
  EXPECT_DEATH(fixed.setArray({1, 2}), "Range error: Array size\n.*Kyb::CfgArray<int>::setArray");
  EXPECT_DEATH(fixed.setValue(3, 0), "Range error: Index");
  EXPECT_DEATH(fixed.getValue(3), "Kyb::CfgArray<int>::getValue");
  EXPECT_DEATH(fixed.getDefaultValue(), "No single default value");
  EXPECT_DEATH(fixed.getDefaultValue(3), "Range error: Index");

  StringArray single("K", "", QString(), 2, false, 0);
  EXPECT_DEATH(single.getDefaultArray(), "No default array\n.*Kyb::CfgArray<class QString>::getDefaultArray");
  EXPECT_DEATH(single.getDefaultValue(0), "No default array");
  EXPECT_DEATH(single.deleteValue(2), "Range error: Index");

  CfgTemplateUseArray uses("K", "", true, 0);
  EXPECT_DEATH(uses.setValue(0, TemplateUseEntry()), "Kyb::CfgArray<class Kyb::TemplateUseEntry>::setValue");
}

TEST(TemplateUseEntry, TextForm)
{
  std::stringstream text;
  text << TemplateUseEntry(QStringLiteral("My template"), Cfg::PROFILE_LEVEL, false) << ' ' << TemplateUseEntry();
  EXPECT_EQ(text.str(), "1 My\\_template 1 0 1 \\ 2 1");

  TemplateUseEntry entry(QStringLiteral("old"), Cfg::SYSTEM_LEVEL, false);
  text >> entry;
  EXPECT_EQ(entry, TemplateUseEntry(QStringLiteral("My template"), Cfg::PROFILE_LEVEL, false));
  text >> entry;
  EXPECT_EQ(entry, TemplateUseEntry());

  for (const char* damaged : {"1 name 2", "1 name 3 1", "1 name 2 yes"})
  {
    std::istringstream in(damaged);
    TemplateUseEntry kept(QStringLiteral("kept"), Cfg::SYSTEM_LEVEL, false);
    in >> kept;
    EXPECT_TRUE(in.fail()) << damaged;
    EXPECT_EQ(kept, TemplateUseEntry(QStringLiteral("kept"), Cfg::SYSTEM_LEVEL, false)) << damaged;
  }
}

TEST(CfgTemplateUseArray, SaveLoadAndLookup)
{
  CfgTemplateUseArray item("Root/Use", "", false, 0);
  EXPECT_EQ(item.getSize(), 0u);
  EXPECT_EQ(item.getFixedSize(), 0u);
  EXPECT_EQ(item.getDefaultValue(), TemplateUseEntry());
  EXPECT_FALSE(item.isTemplateUsedByDefault());
  item.addValue(TemplateUseEntry(QStringLiteral("A"), Cfg::SYSTEM_LEVEL, true));
  item.addValue(TemplateUseEntry(QStringLiteral("B"), Cfg::USER_LEVEL, false));
  const std::string line = savedLine(item);
  EXPECT_EQ(line, "Use = 2 1 A 0 1 1 B 2 0\n");

  CfgTemplateUseArray read("K", "", true, 0);
  loadLine(read, line.substr(6));
  EXPECT_EQ(read.getArray(), item.getArray());
  EXPECT_TRUE(read.isTemplateUsed(QStringLiteral("A"), Cfg::SYSTEM_LEVEL));
  EXPECT_FALSE(read.isTemplateUsed(QStringLiteral("B"), Cfg::USER_LEVEL));
  EXPECT_TRUE(read.isTemplateUsed(QStringLiteral("A"), Cfg::USER_LEVEL)) << "other level: the default";
  EXPECT_TRUE(read.isTemplateUsed(QStringLiteral("C"), Cfg::USER_LEVEL));

  loadLine(read, "1 1 X 7 1\n");
  EXPECT_EQ(read.getArray(), item.getArray()) << "a bad level keeps the array";
}
