#include "cfg_test_support.h"
#include "kyb_cfg_init.h"
#include "kyb_cfg_profile.h"
#include "kyb_cfg_resource.h"

#include <gtest/gtest.h>

using namespace Kyb::Cfg;
using CfgTest::ChildChecks;

namespace
{
const QByteArray PROFILE = "<profile><include-files><file>tools.xml</file></include-files></profile>";
}

TEST(CfgLibrary, AdministeringProgramsGetTheAdministrationProfile)
{
  CfgTest::Levels levels;
  CfgTest::writeFile(levels.user(QStringLiteral("vexo_profile.dat")), PROFILE);
  CfgTest::writeFile(levels.profile(QStringLiteral("vexo_profile.dat")), "<profile/>");
  levels.inChild(Kyb::APP_VEXO, [&](ChildChecks& checks) {
    InitLibrary();
    CHILD_TRUE(checks, Profile::instance() == nullptr);
    CHILD_TRUE(checks, AdministrationProfile::instance() != nullptr);
    CHILD_TRUE(checks, ResourceContainer::instance() != nullptr);
    CHILD_EQ(checks, AdministrationProfile::instance()->includeFiles().size(), std::size_t(1));

    CfgTest::writeFile(levels.user(QStringLiteral("vexo_profile.dat")), "<profile/>");
    AdministrationProfile::instance()->reload();
    CHILD_TRUE(checks, AdministrationProfile::instance()->includeFiles().empty());
    CloseLibrary();
    CHILD_TRUE(checks, AdministrationProfile::instance() == nullptr && ResourceContainer::instance() == nullptr);
  });
}

TEST(CfgLibrary, ViewersGetTheUserProfileOnlyWithAProfileDirectory)
{
  CfgTest::Levels levels;
  CfgTest::writeFile(levels.profile(QStringLiteral("vexoviewer_profile.dat")), PROFILE);
  CfgTest::writeFile(levels.profile(QStringLiteral("tools.xml")));
  levels.inChild(Kyb::APP_VEXOVIEWER, [&](ChildChecks& checks) {
    InitLibrary();
    CHILD_TRUE(checks, AdministrationProfile::instance() == nullptr);
    CHILD_TRUE(checks, Profile::instance() != nullptr);
    File* tools = new File(QStringLiteral("tools.xml"));
    CHILD_TRUE(checks, tools->isInProfile());
    CloseLibrary();
    CHILD_TRUE(checks, Profile::instance() == nullptr);
  });
  levels.inChild(
      Kyb::APP_VEXOVIEWER,
      [&](ChildChecks& checks) {
        InitLibrary();
        CHILD_TRUE(checks, Profile::instance() == nullptr && AdministrationProfile::instance() == nullptr);
        CHILD_TRUE(checks, !(new File(QStringLiteral("tools.xml")))->isInProfile());
      },
      false);
}

TEST(CfgLibrary, BrokenControlFileGivesAnEmptyProfile)
{
  CfgTest::Levels levels;
  CfgTest::writeFile(levels.profile(QStringLiteral("vexoviewer_profile.dat")), "<profile>");
  levels.inChild(Kyb::APP_VEXOVIEWER, [&](ChildChecks& checks) {
    InitLibrary();
    CHILD_TRUE(checks, Profile::instance() != nullptr);
    CHILD_EQ(checks, Profile::instance()->errorString(), QStringLiteral("profile control file is not valid xml"));
  });
}

TEST(CfgLibrary, CloseWithoutInitDoesNothing)
{
  CloseLibrary();
  EXPECT_EQ(ResourceContainer::instance(), nullptr);
}

TEST(CfgLibraryDeathTest, SecondInitEndsTheProcess)
{
  EXPECT_DEATH(
      {
        InitLibrary();
        InitLibrary();
      },
      "Internal program error: Already initialized");
}
