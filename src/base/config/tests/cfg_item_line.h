#pragma once

// Helpers for tests of single configuration items: the line an item saves,
// and the token that follows what an item's load consumed.

#include <gtest/gtest.h>

#include <istream>
#include <sstream>
#include <string>

namespace CfgTest
{
template <typename Item>
std::string savedLine(const Item& item)
{
  std::ostringstream out;
  EXPECT_TRUE(item.save(out));
  return out.str();
}

inline std::string nextToken(std::istream& in)
{
  std::string token;
  in >> token;
  return token;
}
} // namespace CfgTest
