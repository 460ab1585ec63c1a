#include "token_init.h"

#include "kyb_dir.h"
#include "kyb_init.h"
#include "kyb_time.h"
#include "test_startup_support.h"
#include "test_token_support.h"

#include <QDir>
#include <gtest/gtest.h>

using Kyb::IndexIdentifier;
using Kyb::StageIdentifier;
using Kyb::TokenInfo;
using Kyb::Value;
using KybTest::ChildChecks;

namespace
{
Value appValue(const char* name, const StageIdentifier& stage = StageIdentifier(StageIdentifier::NO_STAGE),
               const IndexIdentifier& index = IndexIdentifier::NO_INDEX)
{
  return Kyb::Token::getApplicationTokenInterface()->getValue(QString::fromUtf8(name), index, stage);
}

QString appText(const char* name)
{
  const Value value = appValue(name);
  return value.getType() == Value::VALUE_STRING ? value.getString() : QStringLiteral("<not a text>");
}

class ApplicationTokens : public ::testing::Test
{
protected:
  void SetUp() override { Kyb::Token::InitDefaults(QStringLiteral("/data/projects"), QStringLiteral("/scratch")); }
  void TearDown() override { Kyb::Token::CloseDefaults(); }
};
} // namespace

TEST(ApplicationTokensDeathTest, NoInterfaceOutsideInitAndClose)
{
  EXPECT_DEATH(Kyb::Token::getApplicationTokenInterface(), "Internal program error: Library not initialized");
  Kyb::Token::InitDefaults(QString(), QString());
  Kyb::Token::CloseDefaults();
  EXPECT_DEATH(Kyb::Token::getApplicationTokenInterface(), "Internal program error: Library not initialized");
}

TEST_F(ApplicationTokens, ValuesOfTheRunningApplication)
{
  // The test program runs as kind "other".
  EXPECT_EQ(appText("PROJECT.TYPE"), QStringLiteral("OTHER"));
  EXPECT_EQ(appText("PROJECT.VERSION"), QStringLiteral("6.2.0-6"));
  EXPECT_EQ(appText("PROJECT.DATE"), Kyb::Time::actualTime().getDateString());
  EXPECT_EQ(appText("HOME"), QDir::toNativeSeparators(Kyb::Dir::documentsPath()));
  EXPECT_EQ(appText("PROJECTDIR"), QStringLiteral("/data/projects"));
  EXPECT_EQ(appText("TEMPDIR"), QStringLiteral("/scratch"));
  EXPECT_EQ(appText("SOFTWAREDIR"), QDir::toNativeSeparators(Kyb::KybInit::getSoftwareDirectory()));
  // Without a translator there is no language to name.
  EXPECT_EQ(appText("LANGUAGE"), QString());
}

TEST_F(ApplicationTokens, OnlyExactNamesWithoutIndexAndStage)
{
  EXPECT_EQ(appValue("PROJECTDIR", StageIdentifier(0)), Value::INVALID);
  EXPECT_EQ(appValue("PROJECTDIR", StageIdentifier(StageIdentifier::NO_STAGE), IndexIdentifier(0)), Value::INVALID);
  EXPECT_EQ(appValue("PROJECTDIR", StageIdentifier()), Value::INVALID);
  EXPECT_EQ(appValue("project.date"), Value::UNKNOWN);
  EXPECT_EQ(appValue("project.date", StageIdentifier(0)), Value::UNKNOWN);
  EXPECT_EQ(appValue("ACTUAL_SESSION_FILE"), Value::UNKNOWN);
}

TEST_F(ApplicationTokens, DescriptionsAreAppended)
{
  std::vector<TokenInfo> infos{TokenTest::info("mine")};
  Kyb::Token::getApplicationTokenInterface()->getTokens(&infos);
  EXPECT_EQ(TokenTest::tokenNames(infos),
            (std::vector<QString>{"mine", "PROJECT.DATE", "PROJECT.TYPE", "PROJECT.VERSION", "HOME", "PROJECTDIR",
                                  "TEMPDIR", "SOFTWAREDIR", "LANGUAGE"}));
  EXPECT_EQ(infos[1].category, TokenInfo::CAT_APPLICATION);
  EXPECT_EQ(infos[1].type, TokenInfo::TYPE_STRING);
  EXPECT_EQ(infos[1].translation, QStringLiteral("actual date"));
  EXPECT_EQ(infos[6].translation, QStringLiteral("directory for temporary data"));
  EXPECT_FALSE(infos[1].has_index);
}

TEST_F(ApplicationTokens, DirectoriesFollowTheSettings)
{
  const Kyb::TokenInterface* tokens = Kyb::Token::getApplicationTokenInterface();
  Kyb::Token::UpdateDefaults(QStringLiteral("/p2"), QStringLiteral("/t2"));
  EXPECT_EQ(appText("PROJECTDIR"), QStringLiteral("/p2"));
  EXPECT_EQ(appText("TEMPDIR"), QStringLiteral("/t2"));

  // A second start-up call keeps the one interface and takes the new directories.
  Kyb::Token::InitDefaults(QStringLiteral("/p3"), QStringLiteral("/t3"));
  EXPECT_EQ(Kyb::Token::getApplicationTokenInterface(), tokens);
  EXPECT_EQ(appText("PROJECTDIR"), QStringLiteral("/p3"));

  Kyb::Token::CloseDefaults();
  Kyb::Token::UpdateDefaults(QStringLiteral("/ignored"), QStringLiteral("/ignored"));
  Kyb::Token::SetSessionFileName(QStringLiteral("/ignored.ses"));
  Kyb::Token::InitDefaults(QStringLiteral("/p4"), QStringLiteral("/t4"));
  EXPECT_EQ(appText("PROJECTDIR"), QStringLiteral("/p4"));
}

TEST(ApplicationTokensStartUp, InitLibraryFillsTheCategoryNames)
{
  EXPECT_EXIT(
      {
        Kyb::Token::InitLibrary();
        const bool filled = TokenInfo::getCategoryByTypeName(QStringLiteral("cat_internal")) == TokenInfo::CAT_INTERNAL;
        std::_Exit(filled ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ApplicationTokensStartUp, TypeAndSessionFilePerApplicationKind)
{
  const char* types[] = {"DUNVEK", "KELVO",  "VEXO",  "ORVIX", "PELMAR", "STRAIN",
                         "MALVOR", "SERVER", "OTHER", "VEXO",  "GESRIN", "GESRIN"};
  QTemporaryDir root;
  for (int kind = Kyb::APP_DUNVEK; kind <= Kyb::APP_GESRINVIEWER; ++kind)
  {
    SCOPED_TRACE(kind);
    KybTest::inStartedChild(root.path(), [&](ChildChecks& checks) {
      KybTest::initLibrary(static_cast<Kyb::Application_t>(kind));
      Kyb::KybInit::InitTranslator(QStringLiteral("de"));
      Kyb::Token::InitLibrary();
      Kyb::Token::InitDefaults(QStringLiteral("/p"), QStringLiteral("/t"));
      CHILD_EQ(checks, appText("PROJECT.TYPE"), QString::fromLatin1(types[kind]));
      CHILD_EQ(checks, appText("LANGUAGE"), QStringLiteral("de"));

      const bool hasSession = kind == Kyb::APP_VEXO || kind == Kyb::APP_MALVOR || kind == Kyb::APP_VEXOVIEWER;
      std::vector<TokenInfo> infos;
      Kyb::Token::getApplicationTokenInterface()->getTokens(&infos);
      CHILD_EQ(checks, infos.size(), hasSession ? 9u : 8u);
      if (hasSession)
      {
        CHILD_EQ(checks, infos.back().token, QStringLiteral("ACTUAL_SESSION_FILE"));
        CHILD_EQ(checks, appText("ACTUAL_SESSION_FILE"), QString());
        Kyb::Token::SetSessionFileName(QStringLiteral("/p/run.ses"));
        CHILD_EQ(checks, appText("ACTUAL_SESSION_FILE"), QStringLiteral("/p/run.ses"));
      }
      else
        CHILD_TRUE(checks, appValue("ACTUAL_SESSION_FILE") == Value::UNKNOWN);
    });
  }
}
