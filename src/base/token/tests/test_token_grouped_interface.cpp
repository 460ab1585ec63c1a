#include "token_grouped_interface.h"

#include "test_token_support.h"

#include <gtest/gtest.h>

using Kyb::IndexIdentifier;
using Kyb::StageIdentifier;
using Kyb::Value;
using Kyb::Token::GroupedTokenInterface;
using TokenTest::info;
using TokenTest::text;
using TokenTest::tokenNames;

namespace
{
Value valueOf(const Kyb::TokenInterface& tokens, const char* name)
{
  return tokens.getValue(QString::fromUtf8(name), IndexIdentifier::NO_INDEX, StageIdentifier(0));
}

struct Entry : Kyb::ChangeLog::LogEntry
{
  static LogEntry created(const char* element)
  {
    return elementCreated(QStringLiteral("test"), Kyb::ChangeLog::VersionNumber::version620(1),
                          QString::fromUtf8(element));
  }
};

class LoggingInterface : public TokenTest::FixedTokenInterface
{
public:
  Kyb::ChangeLog::Log getTokenChangeLog() const override { return log; }
  Kyb::ChangeLog::Log log;
};

// Three members at ascending addresses: the first answers before the others.
class GroupedTokens : public ::testing::Test
{
protected:
  void SetUp() override
  {
    members[0].add(info("a"), text("a0")).add(info("invalid"), Value::INVALID);
    members[1].add(info("a"), text("a1")).add(info("b"), text("b1"));
    members[2].add(info("invalid"), text("valid")).add(info("c"), text("c2"));
    members[1].setCounter(5);
    members[2].setCounter(9);
  }

  TokenTest::FixedTokenInterface members[3];
};
} // namespace

TEST(GroupedTokenInterface, AnEmptyGroupKnowsNothing)
{
  const GroupedTokenInterface group;
  std::vector<Kyb::TokenInfo> infos{info("old")};
  group.getTokens(&infos);
  EXPECT_TRUE(infos.empty());
  EXPECT_EQ(valueOf(group, "a"), Value::UNKNOWN);
  EXPECT_EQ(group.getModifiedCounter(QStringLiteral("a")), 0u);
  const Kyb::ChangeLog::Log log = group.getTokenChangeLog();
  EXPECT_EQ(log.begin(), log.end());
}

TEST_F(GroupedTokens, MembersAnswerInAddressOrder)
{
  GroupedTokenInterface group;
  group.addTokenInterface(&members[2]);
  group.addTokenInterface(&members[0]);
  group.addTokenInterface(&members[1]);

  std::vector<Kyb::TokenInfo> infos{info("old")};
  group.getTokens(&infos);
  EXPECT_EQ(tokenNames(infos), (std::vector<QString>{"a", "invalid", "a", "b", "invalid", "c"}));
  EXPECT_EQ(valueOf(group, "a"), text("a0"));
  EXPECT_EQ(valueOf(group, "b"), text("b1"));
  EXPECT_EQ(valueOf(group, "c"), text("c2"));
  EXPECT_EQ(valueOf(group, "d"), Value::UNKNOWN);
  // INVALID is an answer: the search stops there.
  EXPECT_EQ(valueOf(group, "invalid"), Value::INVALID);
  EXPECT_EQ(group.getModifiedCounter(QStringLiteral("a")), 5u);

  const StageIdentifier stage(4);
  const IndexIdentifier index(1, 2);
  group.getValue(QStringLiteral("c"), index, stage);
  EXPECT_EQ(members[2].lastStage, stage);
  EXPECT_EQ(members[2].lastIndex, index);
}

TEST_F(GroupedTokens, RemovedMembersDropOutAndMayComeBack)
{
  GroupedTokenInterface group;
  group.addTokenInterface(&members[0]);
  group.addTokenInterface(&members[1]);
  const GroupedTokenInterface copy(group);

  group.removeTokenInterface(&members[0]);
  EXPECT_EQ(tokenNames(group), (std::vector<QString>{"a", "b"}));
  EXPECT_EQ(valueOf(group, "a"), text("a1"));
  // The copy refers to the members it had.
  EXPECT_EQ(valueOf(copy, "a"), text("a0"));

  group.addTokenInterface(&members[0]);
  EXPECT_EQ(valueOf(group, "a"), text("a0"));
}

TEST(GroupedTokenInterface, ChangeLogsAreMergedInMemberOrder)
{
  LoggingInterface loggers[2];
  loggers[0].log.addEntry(Entry::created("x")).addEntry(Entry::created("y"));
  loggers[1].log.addEntry(Entry::created("z"));
  GroupedTokenInterface group;
  group.addTokenInterface(&loggers[1]);
  group.addTokenInterface(&loggers[0]);

  std::vector<QString> elements;
  for (const Kyb::ChangeLog::LogEntry& entry : group.getTokenChangeLog())
    elements.push_back(entry.getElement());
  EXPECT_EQ(elements, (std::vector<QString>{"x", "y", "z"}));
}

TEST_F(GroupedTokens, RegistrationMistakesAreProgrammingErrors)
{
  GroupedTokenInterface group;
  group.addTokenInterface(&members[0]);
  EXPECT_DEATH(group.addTokenInterface(&members[0]), "Internal program error: Token interface already registered");
  EXPECT_DEATH(group.removeTokenInterface(&members[1]), "Internal program error: Token interface not registered");
}
