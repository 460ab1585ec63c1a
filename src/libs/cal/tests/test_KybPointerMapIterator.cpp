#include "KybPointerMapIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

TEST(PointerMapIterator, YieldsThePointersInAscendingKeyOrderBothWays)
{
  std::string a = "a", b = "b", c = "c";
  std::map<unsigned int, std::string*> map{{7, &c}, {2, &a}, {5, &b}};
  using It = Kyb::PointerMapIterator<unsigned int, std::string>;
  std::vector<std::string> forward;
  for (It it(map.begin()); it != It(map.end()); ++it)
    forward.push_back(**it);
  EXPECT_EQ(forward, (std::vector<std::string>{"a", "b", "c"}));

  It last(map.end());
  --last;
  EXPECT_EQ(last.getKey(), 7u);
  EXPECT_EQ(last->size(), 1u);
  *last.operator*() = "z";
  EXPECT_EQ(c, "z");
  EXPECT_TRUE(std::is_sorted(map.begin(), map.end()));
}

TEST(PointerMapIterator, ConstFormConvertsFromTheMutableOne)
{
  std::string a = "a";
  std::map<int, std::string*> map{{1, &a}};
  Kyb::PointerMapIterator<int, std::string> mutableIt(map.begin());
  Kyb::PointerMapConstIterator<int, std::string> constIt = mutableIt;
  const std::string* value = *constIt;
  EXPECT_EQ(value, &a);
  ++constIt;
  EXPECT_TRUE((constIt == Kyb::PointerMapConstIterator<int, std::string>(map.cend())));
  static_assert(std::bidirectional_iterator<Kyb::PointerMapConstIterator<int, std::string>>);
}
