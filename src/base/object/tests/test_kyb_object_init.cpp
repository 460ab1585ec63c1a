#include "kyb_application_so_token_interface.h"
#include "kyb_object.h"
#include "kyb_script_object.h"
#include "test_text_tokens.h"
#include "token_identifier.h"
#include "token_info.h"
#include "token_init.h"

#include <gtest/gtest.h>

using Kyb::ScriptObject;
using Kyb::Value;
using Kyb::ObjectNS::ApplicationSOTokenInterface;
using TestSupport::TextTokens;

namespace
{
class ApplicationScriptRoots : public ::testing::Test
{
protected:
  void SetUp() override { Kyb::Token::InitDefaults(QStringLiteral("/data/projects"), QStringLiteral("/scratch")); }
  void TearDown() override
  {
    ScriptObject::deleteApplicationScriptObject();
    Kyb::Token::CloseDefaults();
  }

  static Value askApplication(const char* name)
  {
    return ScriptObject::getApplicationScriptObject()->getTokenInterface()->getValue(
        QString::fromUtf8(name), Kyb::IndexIdentifier::NO_INDEX, Kyb::StageIdentifier(Kyb::StageIdentifier::NO_STAGE));
  }
};
} // namespace

TEST_F(ApplicationScriptRoots, LibraryStartUpBuildsTheApplicationAndSystemNodes)
{
  Kyb::Object::InitLibrary();
  ScriptObject* application = ScriptObject::getApplicationScriptObject();
  ScriptObject* system = ScriptObject::getSystemScriptObject();
  ASSERT_NE(application, nullptr);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(application->getName(), QStringLiteral("app"));
  EXPECT_EQ(application->getParent(), nullptr);
  EXPECT_EQ(application->getTokenInterface(), ApplicationSOTokenInterface::getInstance());
  EXPECT_EQ(system->getCategory(), ScriptObject::CAT_SYSTEM);
  EXPECT_EQ(system->getName(), QString());
  EXPECT_EQ(system->getParent(), application);
  EXPECT_EQ(askApplication("PROJECTDIR"), Value("/data/projects"));

  Kyb::Object::CloseLibrary();
  EXPECT_EQ(ScriptObject::getApplicationScriptObject(), nullptr);
  EXPECT_EQ(ScriptObject::getSystemScriptObject(), nullptr);
  EXPECT_EQ(ApplicationSOTokenInterface::getInstance(), nullptr);
}

TEST_F(ApplicationScriptRoots, AddedInterfacesLiveAsLongAsTheApplicationNode)
{
  bool early = false;
  EXPECT_FALSE(ScriptObject::addAdditionalAppTokenInterface(new TextTokens({{"EXTRA", "extra"}}, &early)));
  EXPECT_TRUE(early) << "without application node the interface is deleted at once";

  ScriptObject::createApplicationScriptObject();
  bool added = false;
  EXPECT_TRUE(ScriptObject::addAdditionalAppTokenInterface(new TextTokens({{"EXTRA", "extra"}}, &added)));
  EXPECT_FALSE(added);
  EXPECT_EQ(askApplication("EXTRA"), Value("extra"));

  ScriptObject::deleteApplicationScriptObject();
  EXPECT_TRUE(added);
  bool late = false;
  ScriptObject::addAdditionalAppTokenInterface(new TextTokens({{"EXTRA", "extra"}}, &late));
  EXPECT_TRUE(late);
  ScriptObject::addAdditionalAppTokenInterface(nullptr);
}
