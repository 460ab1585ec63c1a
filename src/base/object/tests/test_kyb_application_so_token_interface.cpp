#include "kyb_application_so_token_interface.h"

#include "test_text_tokens.h"
#include "token_identifier.h"
#include "token_info.h"
#include "token_init.h"

#include <gtest/gtest.h>

using Kyb::IndexIdentifier;
using Kyb::StageIdentifier;
using Kyb::Value;
using Kyb::ObjectNS::ApplicationSOTokenInterface;

using TestSupport::Texts;
using TestSupport::TextTokens;

namespace
{
const StageIdentifier noStage(StageIdentifier::NO_STAGE);

class ApplicationSOTokens : public ::testing::Test
{
protected:
  void SetUp() override { Kyb::Token::InitDefaults(QStringLiteral("/data/projects"), QStringLiteral("/scratch")); }
  void TearDown() override { Kyb::Token::CloseDefaults(); }

  static Value ask(const ApplicationSOTokenInterface& tokens, const char* name, const StageIdentifier& stage = noStage)
  {
    return tokens.getValue(QString::fromUtf8(name), IndexIdentifier::NO_INDEX, stage);
  }
  static Value askApplication(const char* name, const StageIdentifier& stage = noStage)
  {
    return Kyb::Token::getApplicationTokenInterface()->getValue(QString::fromUtf8(name), IndexIdentifier::NO_INDEX,
                                                                stage);
  }
};
} // namespace

TEST_F(ApplicationSOTokens, AloneItAnswersAsTheApplicationTokens)
{
  const ApplicationSOTokenInterface tokens;
  for (const char* name : {"PROJECTDIR", "TEMPDIR", "NOT_A_TOKEN"})
    EXPECT_EQ(ask(tokens, name), askApplication(name)) << name;
  EXPECT_EQ(ask(tokens, "NOT_A_TOKEN"), Value::UNKNOWN);

  std::vector<Kyb::TokenInfo> own;
  std::vector<Kyb::TokenInfo> application;
  tokens.getTokens(&own);
  Kyb::Token::getApplicationTokenInterface()->getTokens(&application);
  EXPECT_EQ(own.size(), application.size());
}

TEST_F(ApplicationSOTokens, FirstKnownAnswerWins)
{
  ApplicationSOTokenInterface tokens;
  tokens.addAdditionalTokenInterface(new TextTokens(Texts{{"SHARED", "first"}, {"PROJECTDIR", "mine"}}));
  tokens.addAdditionalTokenInterface(new TextTokens(Texts{{"SHARED", "second"}, {"ONLY_SECOND", "second"}}));

  EXPECT_EQ(ask(tokens, "SHARED"), Value("first"));
  EXPECT_EQ(ask(tokens, "ONLY_SECOND"), Value("second"));
  EXPECT_EQ(ask(tokens, "PROJECTDIR"), Value("/data/projects"));
  EXPECT_EQ(ask(tokens, "NOT_A_TOKEN"), Value::UNKNOWN);
  // An answer other than UNKNOWN ends the search, even one refusing the stage.
  ASSERT_NE(askApplication("PROJECTDIR", StageIdentifier(0)), Value::UNKNOWN);
  EXPECT_EQ(ask(tokens, "PROJECTDIR", StageIdentifier(0)), askApplication("PROJECTDIR", StageIdentifier(0)));
}

TEST_F(ApplicationSOTokens, TokensAndChangeLogsFollowTheOrderOfAdding)
{
  ApplicationSOTokenInterface tokens;
  tokens.addAdditionalTokenInterface(new TextTokens(Texts{{"B", "1"}}));
  tokens.addAdditionalTokenInterface(new TextTokens(Texts{{"A", "2"}, {"B", "3"}}));

  Kyb::TokenInfo mine;
  mine.token = QStringLiteral("mine");
  std::vector<Kyb::TokenInfo> infos{mine};
  tokens.getTokens(&infos);
  std::vector<Kyb::TokenInfo> application;
  Kyb::Token::getApplicationTokenInterface()->getTokens(&application);
  std::vector<QString> names;
  for (const Kyb::TokenInfo& info : infos)
    names.push_back(info.token);
  std::vector<QString> expected{"mine"};
  for (const Kyb::TokenInfo& info : application)
    expected.push_back(info.token);
  expected.insert(expected.end(), {"B", "A", "B"});
  EXPECT_EQ(names, expected);

  std::vector<QString> logged;
  for (const auto& entry : tokens.getTokenChangeLog())
    logged.push_back(entry.getElement());
  std::vector<QString> applicationLogged;
  for (const auto& entry : Kyb::Token::getApplicationTokenInterface()->getTokenChangeLog())
    applicationLogged.push_back(entry.getElement());
  applicationLogged.insert(applicationLogged.end(), {"B", "A", "B"});
  EXPECT_EQ(logged, applicationLogged);
}

TEST(ApplicationSOTokenInterface, OwnsItsInterfacesAndIsTheCurrentInstanceWhileItLives)
{
  EXPECT_EQ(ApplicationSOTokenInterface::getInstance(), nullptr);
  bool firstDeleted = false;
  bool secondDeleted = false;
  {
    ApplicationSOTokenInterface tokens;
    EXPECT_EQ(ApplicationSOTokenInterface::getInstance(), &tokens);
    tokens.addAdditionalTokenInterface(new TextTokens(Texts{}, &firstDeleted));
    tokens.addAdditionalTokenInterface(new TextTokens(Texts{}, &secondDeleted));
    EXPECT_FALSE(firstDeleted);
  }
  EXPECT_TRUE(firstDeleted);
  EXPECT_TRUE(secondDeleted);
  EXPECT_EQ(ApplicationSOTokenInterface::getInstance(), nullptr);
}
