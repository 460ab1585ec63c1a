#include "KybConfigNumArray.h"

#include "cfg_item_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace Kyb;
using CfgTest::savedLine;

TEST(CfgNumArray, SaveAndLoad)
{
  CfgIntArray item("Root/Ints", "", 0, 10, 0, 1, 0, false, 0);
  item.addValue(3);
  item.addValue(5);
  const std::string line = savedLine(item);
  EXPECT_EQ(line, "Ints = 2 3 5\n");

  CfgIntArray read("K", "", 0, 10, 1, 1, 4, false, 0);
  std::istringstream in(line.substr(7));
  EXPECT_TRUE(read.load(in, 2));
  EXPECT_EQ(read.getArray(), (std::vector<int>{3, 5}));
  EXPECT_TRUE(read.getModified());

  CfgDblArray dbl("D", "", -1, 1, std::vector<double>{0.123456789, -1e-7}, 0.1, 4, 0);
  EXPECT_EQ(savedLine(dbl), "D = 2 0.123457 -1e-07\n");
  EXPECT_EQ(dbl.getDigits(), 4u);
  EXPECT_EQ(dbl.getMin(), -1);
  EXPECT_EQ(dbl.getMax(), 1);
  EXPECT_EQ(dbl.getStep(), 0.1);
}

TEST(CfgNumArray, LoadKeepsTheArrayWhenAnElementIsOutOfRange)
{
  CfgIntArray item("K", "", 0, 10, 1, 1, 2, false, 0);
  std::istringstream in("2 5 11\nNext = 1\n");
  EXPECT_TRUE(item.load(in, 2));
  EXPECT_EQ(item.getArray(), (std::vector<int>{1, 1}));
  EXPECT_FALSE(item.getModified());
  std::string next;
  in >> next;
  EXPECT_EQ(next, "Next");

  CfgDblArray fixed("K", "", 0, 1, std::vector<double>{0.5, 0.5, 0.5}, 0.1, 1, 0);
  std::istringstream twoElements("2 0.1 0.2\n");
  EXPECT_TRUE(fixed.load(twoElements, 2));
  EXPECT_EQ(fixed.getArray(), (std::vector<double>{0.5, 0.5, 0.5}));
}

TEST(CfgNumArray, ResetIgnoresTheRange)
{
  CfgIntArray item("K", "", 0, 10, 7, 1, 3, true, 0);
  item.setArray({1, 2, 3});
  item.reset();
  EXPECT_EQ(item.getArray(), (std::vector<int>{7, 7, 7}));
}

TEST(CfgNumArrayDeathTest, RangeErrorsAreFatal)
{
  EXPECT_DEATH(CfgIntArray("K", "", 5, 5, std::vector<int>{5}, 1, 0),
               "Range error: Data min/max\n.*Kyb::CfgNumArray<int>::CfgNumArray\n.*KybConfigNumArray");
  EXPECT_DEATH(CfgIntArray("K", "", 5, 5, 5, 1, 3, false, 0), "Range error: Data value");
  EXPECT_DEATH(CfgIntArray("K", "", 0, 10, std::vector<int>{1, 11}, 1, 0), "Range error: Data value");
  EXPECT_DEATH(CfgDblArray("K", "", 0, 1, 2.0, 0.1, 1, 2, false, 0), "Kyb::CfgNumArray<double>::CfgNumArray");

  CfgIntArray item("K", "", 0, 10, std::vector<int>{1, 2}, 1, 0);
  EXPECT_DEATH(item.setValue(0, 11), "Range error: Data value\n.*Kyb::CfgNumArray<int>::setValue");
  EXPECT_DEATH(item.setValue(5, 1), "Range error: Index\n.*Kyb::CfgArray<int>::setValue");
  EXPECT_DEATH(item.setArray({1, 2, 3}), "Range error: Fixed size\n.*Kyb::CfgNumArray<int>::setArray");
  EXPECT_DEATH(item.setArray({1, 12}), "Range error: Data value");
  EXPECT_DEATH(item.addValue(1), "Range error: Fixed size\n.*Kyb::CfgArray<int>::addValue");

  CfgDblArray growing("K", "", 0, 1, 0.5, 0.1, 1, 0, false, 0);
  EXPECT_DEATH(growing.addValue(1.5), "Range error: Data value\n.*Kyb::CfgNumArray<double>::addValue");
}
