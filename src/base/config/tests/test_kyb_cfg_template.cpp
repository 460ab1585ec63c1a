#include "kyb_cfg_template.h"

#include <gtest/gtest.h>

#include <sstream>

using Kyb::Cfg::Template;

namespace
{
Template makeTemplate(const QString& name, Kyb::Cfg::Level level)
{
  Template t;
  t.setName(name);
  t.setConfigLevel(level);
  return t;
}

std::string textOf(const Template& t)
{
  std::ostringstream out;
  out << t;
  return out.str();
}
} // namespace

TEST(CfgTemplate, StartsNamelessOnUserLevel)
{
  const Template t;
  EXPECT_TRUE(t.getName().isEmpty());
  EXPECT_EQ(t.getConfigLevel(), Kyb::Cfg::USER_LEVEL);
}

TEST(CfgTemplate, OrderIsLevelFirstThenName)
{
  EXPECT_LT(makeTemplate("zz", Kyb::Cfg::SYSTEM_LEVEL), makeTemplate("aa", Kyb::Cfg::USER_LEVEL));
  EXPECT_LT(makeTemplate("a", Kyb::Cfg::PROFILE_LEVEL), makeTemplate("b", Kyb::Cfg::PROFILE_LEVEL));
  EXPECT_FALSE(makeTemplate("a", Kyb::Cfg::SYSTEM_LEVEL) == makeTemplate("a", Kyb::Cfg::USER_LEVEL));
  EXPECT_TRUE(makeTemplate("a", Kyb::Cfg::SYSTEM_LEVEL) == makeTemplate("a", Kyb::Cfg::SYSTEM_LEVEL));
}

TEST(CfgTemplate, TextFormRoundTrips)
{
  struct Case
  {
    QString name;
    Kyb::Cfg::Level level;
    std::string text;
  };
  const Case cases[] = {
      {"Plane", Kyb::Cfg::SYSTEM_LEVEL, "1 Plane 0"},
      {"", Kyb::Cfg::USER_LEVEL, "1 \\ 2"},
      {"My probe", Kyb::Cfg::PROFILE_LEVEL, "1 My\\_probe 1"},
      {QString::fromUtf8("M\xc3\xa4ss"), Kyb::Cfg::USER_LEVEL, "1 M\\xc3\\xa4ss 2"},
  };
  for (const Case& c : cases)
  {
    const Template t = makeTemplate(c.name, c.level);
    EXPECT_EQ(textOf(t), c.text);
    std::istringstream in(c.text);
    Template back = makeTemplate("old", Kyb::Cfg::SYSTEM_LEVEL);
    EXPECT_TRUE(in >> back) << c.text;
    EXPECT_EQ(back, t) << c.text;
  }
}

TEST(CfgTemplate, IncompleteOrBadTextKeepsTheTemplate)
{
  for (const char* text : {"1 name", "", "1 name x", "1 name -1", "1 name 3"})
  {
    std::istringstream in(text);
    Template t = makeTemplate("old", Kyb::Cfg::PROFILE_LEVEL);
    in >> t;
    EXPECT_TRUE(in.fail()) << text;
    EXPECT_EQ(t, makeTemplate("old", Kyb::Cfg::PROFILE_LEVEL)) << text;
  }
}
