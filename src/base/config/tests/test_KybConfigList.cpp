#include "KybConfigList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace Kyb;

namespace
{
const std::vector<QString> ENTRIES{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")};
} // namespace

TEST(CfgList, FileHoldsTheIndex)
{
  CfgList item("Root/Choice", "", ENTRIES, 1, 0);
  EXPECT_EQ(item.getSize(), 3u);
  EXPECT_EQ(item.getEntries(), ENTRIES);
  std::ostringstream out;
  EXPECT_TRUE(item.save(out));
  EXPECT_EQ(out.str(), "Choice = 1\n");
}

TEST(CfgList, LoadTakesOnlyIndicesOfEntries)
{
  struct Case
  {
    const char* line;
    int value;
  };
  for (const Case c : {Case{"2\n", 2}, Case{"0\n", 0}, Case{"3\n", 1}, Case{"-1\n", 1}, Case{"blue\n", 1}})
  {
    CfgList item("C", "", ENTRIES, 1, 0);
    std::istringstream in(std::string(c.line) + "Next = 1\n");
    EXPECT_TRUE(item.load(in, 2)) << c.line;
    EXPECT_EQ(item.getValue(), c.value) << c.line;
    EXPECT_EQ(item.getModified(), c.value != 1) << c.line;
    std::string next;
    in >> next;
    EXPECT_EQ(next, "Next");
  }
}

TEST(CfgList, SetValueAndReset)
{
  CfgList item("C", "", ENTRIES, 0, 0);
  item.setValue(2);
  EXPECT_EQ(item.getValue(), 2);
  EXPECT_EQ(item.getDefault(), 0);
  item.reset();
  EXPECT_EQ(item.getValue(), 0);
  EXPECT_TRUE(item.getModified());
}

TEST(CfgListDeathTest, IndexMustNameAnEntry)
{
  EXPECT_DEATH(CfgList("C", "", {}, 0, 0), "Range error: Data value");
  EXPECT_DEATH(CfgList("C", "", ENTRIES, 3, 0), "Kyb::CfgList::CfgList");
  CfgList item("C", "", ENTRIES, 0, 0);
  EXPECT_DEATH(item.setValue(3), "Kyb::CfgList::setValue.*\n.*KybConfigList");
  EXPECT_DEATH(item.setValue(-1), "Internal program error: Range error: Data value");
}
