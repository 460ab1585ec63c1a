#include "cfg_test_support.h"
#include "kyb_cfg_profile.h"
#include "kyb_cfg_resource.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Kyb::Cfg;
using CfgTest::ChildChecks;
using CfgTest::writeFile;

namespace
{
QString describe(const std::vector<FileEntry>& entries)
{
  QStringList parts;
  for (const FileEntry& e : entries)
    parts << QString::number(e.level) + u':' + e.fileName;
  return parts.join(u' ');
}

QString describe(const std::vector<DirectoryEntry>& entries)
{
  QStringList parts;
  for (const DirectoryEntry& e : entries)
    parts << QString::number(e.level) + u':' + e.name + u'=' + QFileInfo(e.filePath).fileName();
  return parts.join(u' ');
}

QString describe(const std::vector<LevelEntry>& entries)
{
  QStringList parts;
  for (const LevelEntry& e : entries)
    parts << (e.isDirectory ? QStringLiteral("D ") : QStringLiteral("F ")) + e.relativeFileName + u'|' +
                 e.relativeFileNameInViewer;
  return parts.join(u',');
}

const QByteArray PROFILE = "<profile>"
                           "<include-files><file>tools.xml</file><file>locked.xml</file></include-files>"
                           "<lock-files><file>locked.xml</file></lock-files>"
                           "<skip-system-level-files><file>noSystem.xml</file></skip-system-level-files>"
                           "</profile>";

class CountingDirectory : public Directory
{
public:
  using Directory::Directory;
  void syncFromDisk() override { ++reloads; }
  int reloads = 0;
};

void startRegistry(bool withProfile = true)
{
  if (withProfile)
    Profile::initialize();
  ResourceContainer::initialize();
}
} // namespace

TEST(CfgResource, FileCopiesFollowProfileAndRegistry)
{
  CfgTest::Levels levels;
  for (const char* name : {"tools.xml", "locked.xml", "plain.xml", "noSystem.xml"})
  {
    const QString file = QString::fromLatin1(name);
    writeFile(levels.system(file));
    writeFile(levels.profile(file));
    writeFile(levels.user(file));
  }
  writeFile(levels.profile(QStringLiteral("vexoviewer_profile.dat")), PROFILE);
  levels.inChild(Kyb::APP_VEXOVIEWER, [&](ChildChecks& checks) {
    startRegistry();
    File* tools = new File(QStringLiteral("tools.xml"));
    File* locked = new File(QStringLiteral("locked.xml"));
    File* plain = new File(QStringLiteral("plain.xml"));
    File* noSystem = new File(QStringLiteral("noSystem.xml"));
    ResourceContainer::instance()->update();

    const QString all = QStringLiteral("0:%1 1:%2 2:%3");
    CHILD_EQ(checks, describe(tools->getLoadFiles()),
             all.arg(levels.system("tools.xml"), levels.profile("tools.xml"), levels.user("tools.xml")));
    CHILD_TRUE(checks, locked->isLocked());
    CHILD_EQ(checks, describe(locked->getLoadFiles()),
             QStringLiteral("0:%1 1:%2").arg(levels.system("locked.xml"), levels.profile("locked.xml")));
    CHILD_EQ(checks, describe(plain->getLoadFiles()),
             QStringLiteral("0:%1 2:%2").arg(levels.system("plain.xml"), levels.user("plain.xml")));
    CHILD_EQ(checks, describe(noSystem->getLoadFiles()), QStringLiteral("2:%1").arg(levels.user("noSystem.xml")));

    ResourceContainer::instance()->setSystemLevelSkippedForResources({QStringLiteral("tools.xml")});
    CHILD_TRUE(checks, tools->isSystemLevelSkipped());
    CHILD_EQ(checks, describe(tools->getLoadFiles()),
             QStringLiteral("1:%1 2:%2").arg(levels.profile("tools.xml"), levels.user("tools.xml")));
    CHILD_EQ(checks, tools->getSaveFileName(), levels.user("tools.xml"));

    // Flags turned on stay on.
    plain->setLockedIfInProfile(true);
    CHILD_TRUE(checks, !plain->isLocked());
    tools->setLockedIfInProfile(true);
    tools->setLockedIfInProfile(false);
    CHILD_TRUE(checks, tools->isLocked() && !tools->isLockedIfInProfile());
    plain->setSystemLevelAlwaysSkipped(true);
    plain->setSystemLevelAlwaysSkipped(false);
    CHILD_TRUE(checks, plain->isSystemLevelSkipped() && !plain->isSystemLevelAlwaysSkipped());
    ResourceContainer::deinitialize();
  });
}

TEST(CfgResource, WithoutProfileAnOlderUserCopyIsReadAndTheCurrentWritten)
{
  CfgTest::Levels levels;
  writeFile(levels.olderUser(QStringLiteral("old.xml")));
  writeFile(levels.profile(QStringLiteral("old.xml")));
  levels.inChild(
      Kyb::APP_VEXOVIEWER,
      [&](ChildChecks& checks) {
        startRegistry();
        CHILD_TRUE(checks, Profile::instance() == nullptr);
        File* old = new File(QStringLiteral("old.xml"));
        ResourceContainer::instance()->update();
        CHILD_EQ(checks, describe(old->getLoadFiles()), QStringLiteral("2:") + levels.olderUser("old.xml"));
        CHILD_EQ(checks, old->getSaveFileName(), levels.user("old.xml"));
        CHILD_EQ(checks, UserFile::getLoadFileName(QStringLiteral("old.xml")), levels.olderUser("old.xml"));
        CHILD_EQ(checks, UserFile::getSaveFileName(QStringLiteral("old.xml")), levels.user("old.xml"));
        CHILD_TRUE(checks, old->getFilesFromLevel(PROFILE_LEVEL, false).empty());
      },
      false);
}

TEST(CfgResource, DirectoryListsFilesOfAllLevels)
{
  CfgTest::Levels levels;
  writeFile(levels.system(QStringLiteral("scripts/B.py")));
  writeFile(levels.system(QStringLiteral("scripts/b.txt")));
  writeFile(levels.user(QStringLiteral("scripts/a.py")));
  writeFile(levels.user(QStringLiteral("scripts/C.py")));
  writeFile(levels.user(QStringLiteral("scripts/sub/x.py")));
  writeFile(levels.system(QStringLiteral("all/x.tar.gz")));
  levels.inChild(Kyb::APP_VEXOVIEWER, [&](ChildChecks& checks) {
    startRegistry();
    Directory* scripts = new Directory(QStringLiteral("scripts"));
    scripts->setSuffix(QStringLiteral(".py"));
    CHILD_TRUE(checks, scripts->nameFilters() == QStringList(QStringLiteral("*.py")));
    Directory* all = new Directory(QStringLiteral("all"));
    all->setSuffix(QStringLiteral(".gz"));
    all->setSuffix(QString());
    CHILD_TRUE(checks, all->nameFilters().isEmpty());
    ResourceContainer::instance()->update();
    CHILD_EQ(checks, describe(scripts->getLoadFiles()), QStringLiteral("0:B=B.py 2:a=a.py 2:C=C.py"));
    CHILD_EQ(checks, describe(all->getLoadFiles()), QStringLiteral("0:x.tar.gz=x.tar.gz"));
  });
}

TEST(CfgResource, DirectoryTreeOfOneLevel)
{
  CfgTest::Levels levels;
  writeFile(levels.user(QStringLiteral("tpl/b/deep/z.xml")));
  writeFile(levels.user(QStringLiteral("tpl/b/y.xml")));
  writeFile(levels.user(QStringLiteral("tpl/A/x.xml")));
  writeFile(levels.user(QStringLiteral("tpl/top.xml")));
  writeFile(levels.user(QStringLiteral("tpl/.hidden.xml")));
  writeFile(levels.user(QStringLiteral("tpl/skip.txt")));
  // A link back up would loop; links to directories are not entered.
  QFile::link(levels.user(QStringLiteral("tpl")), levels.user(QStringLiteral("tpl/b/loop")));
  levels.inChild(Kyb::APP_VEXOVIEWER, [&](ChildChecks& checks) {
    startRegistry();
    Directory* tpl = new Directory(QStringLiteral("tpl"));
    tpl->setSuffix(QStringLiteral(".xml"));
    tpl->setRelativeFileNameInViewer(QStringLiteral("view"));
    CHILD_EQ(
        checks, describe(tpl->getFilesFromLevel(USER_LEVEL, false)),
        QStringLiteral("D tpl/A|view/A,D tpl/b|view/b,F tpl/.hidden.xml|view/.hidden.xml,F tpl/top.xml|view/top.xml,"
                       "D tpl/b/deep|view/b/deep,F tpl/b/y.xml|view/b/y.xml,F tpl/b/deep/z.xml|view/b/deep/z.xml,"
                       "F tpl/A/x.xml|view/A/x.xml"));
    CHILD_TRUE(checks, tpl->getFilesFromLevel(SYSTEM_LEVEL, false).empty());
    CHILD_TRUE(checks, tpl->getFilesFromLevel(USER_LEVEL, true).empty()); // no "view" copy
    CHILD_TRUE(checks, tpl->getFilesFromLevel(Level(7), false).empty());

    File* file = new File(QStringLiteral("missing.xml"));
    const std::vector<LevelEntry> system = file->getFilesFromLevel(SYSTEM_LEVEL, false);
    CHILD_EQ(checks, system.size(), std::size_t(1));
    CHILD_EQ(checks, system.at(0).absoluteFileName, levels.system(QStringLiteral("missing.xml")));
    CHILD_TRUE(checks, file->getFilesFromLevel(USER_LEVEL, false).empty());
  });
}

TEST(CfgResource, SaveNamesStayInTheUserDirectory)
{
  CfgTest::Levels levels;
  writeFile(levels.user(QStringLiteral("reports/report.xml")));
  writeFile(levels.system(QStringLiteral("reports/sys.xml")));
  levels.inChild(Kyb::APP_VEXOVIEWER, [&](ChildChecks& checks) {
    startRegistry();
    Directory* reports = new Directory(QStringLiteral("reports"));
    reports->setSuffix(QStringLiteral(".xml"));
    const QString dir = levels.user(QStringLiteral("reports"));
    CHILD_EQ(checks, reports->getSaveDirName(), dir);
    CHILD_EQ(checks, reports->getSaveFileName(QStringLiteral("a b")), dir + QStringLiteral("/a b.xml"));
    CHILD_EQ(checks, reports->getSaveFileName(QStringLiteral("sub/a")), dir + QStringLiteral("/sub/a.xml"));
    CHILD_EQ(checks, reports->getSaveFileNameSuggestion(QStringLiteral("report")),
             dir + QStringLiteral("/report (1).xml"));
    writeFile(dir + QStringLiteral("/report (1).xml"));
    CHILD_EQ(checks, reports->getSaveFileNameSuggestion(QStringLiteral("report")),
             dir + QStringLiteral("/report (2).xml"));
    CHILD_EQ(checks, reports->getSaveFileNameSuggestion(QStringLiteral("new")), dir + QStringLiteral("/new.xml"));

    for (const char* bad : {"../x", "a/../../x", "/etc/passwd"})
    {
      CHILD_TRUE(checks, reports->getSaveFileName(QString::fromLatin1(bad)).isEmpty());
      CHILD_TRUE(checks, reports->getSaveFileNameSuggestion(QString::fromLatin1(bad)).isEmpty());
    }
    for (const char* bad : {"../x", "a/../../x", "/etc/passwd", "..", ""})
    {
      QString absolute = QStringLiteral("old");
      reports->convertToAbsoluteFileName(QString::fromLatin1(bad), USER_LEVEL, absolute);
      CHILD_TRUE(checks, absolute.isEmpty());
    }

    QString absolute;
    reports->convertToAbsoluteFileName(QStringLiteral("sys.xml"), SYSTEM_LEVEL, absolute);
    CHILD_EQ(checks, absolute, levels.system(QStringLiteral("reports/sys.xml")));
    reports->convertToAbsoluteFileName(QStringLiteral("x.xml"), USER_LEVEL, absolute);
    CHILD_EQ(checks, absolute, dir + QStringLiteral("/x.xml"));
    reports->convertToAbsoluteFileName(QStringLiteral("x.xml"), PROFILE_LEVEL, absolute);
    CHILD_TRUE(checks, absolute.isEmpty()); // no profile copy

    QString relative = QStringLiteral("unchanged");
    Level level = PROFILE_LEVEL;
    CHILD_TRUE(checks, reports->convertFromAbsoluteFileName(dir + QStringLiteral("/s/x.xml"), relative, level));
    CHILD_EQ(checks, relative, QStringLiteral("s/x.xml"));
    CHILD_EQ(checks, int(level), int(USER_LEVEL));
    CHILD_TRUE(checks,
               reports->convertFromAbsoluteFileName(levels.system(QStringLiteral("reports/sys.xml")), relative, level));
    CHILD_EQ(checks, int(level), int(SYSTEM_LEVEL));
    relative = QStringLiteral("unchanged");
    for (const QString& outside : {dir + QStringLiteral("/../secret"), dir + QStringLiteral("x/a.xml"),
                                   levels.user(QStringLiteral("REPORTS/a.xml"))})
      CHILD_TRUE(checks, !reports->convertFromAbsoluteFileName(outside, relative, level));
    CHILD_EQ(checks, relative, QStringLiteral("unchanged"));
  });
}

TEST(CfgResource, UpdateTakesOverAnOlderVersionOnce)
{
  CfgTest::Levels levels;
  writeFile(levels.olderUser(QStringLiteral("scripts/a.py")), "a");
  writeFile(levels.olderUser(QStringLiteral("scripts/.hidden")), "h");
  writeFile(levels.olderUser(QStringLiteral("scripts/sub/b.py")), "b");
  QFile::link(levels.olderUser(QStringLiteral("scripts")), levels.olderUser(QStringLiteral("scripts/sub/loop")));
  writeFile(levels.root() + QStringLiteral("/obsolete/o.py"), "o");
  writeFile(levels.user(QStringLiteral("present/keep")), "k");
  writeFile(levels.olderUser(QStringLiteral("present/new")), "n");
  levels.inChild(Kyb::APP_VEXOVIEWER, [&](ChildChecks& checks) {
    startRegistry();
    CountingDirectory* scripts = new CountingDirectory(QStringLiteral("scripts"));
    Directory* fresh = new Directory(QStringLiteral("fresh"));
    fresh->setObsoleteDirName(levels.root() + QStringLiteral("/obsolete"));
    new Directory(QStringLiteral("present"));
    Directory* none = new Directory(QStringLiteral("nested/none"));
    ResourceContainer::instance()->update();
    CHILD_TRUE(checks, ResourceContainer::instance()->isUpToDate());

    CHILD_EQ(checks, CfgTest::readFile(levels.user(QStringLiteral("scripts/a.py"))), QByteArray("a"));
    CHILD_EQ(checks, CfgTest::readFile(levels.user(QStringLiteral("scripts/.hidden"))), QByteArray("h"));
    CHILD_EQ(checks, CfgTest::readFile(levels.user(QStringLiteral("scripts/sub/b.py"))), QByteArray("b"));
    CHILD_TRUE(checks, !QFileInfo::exists(levels.user(QStringLiteral("scripts/sub/loop"))));
    CHILD_EQ(checks, CfgTest::readFile(levels.user(QStringLiteral("fresh/o.py"))), QByteArray("o"));
    CHILD_TRUE(checks, !QFileInfo::exists(levels.user(QStringLiteral("present/new"))));
    CHILD_TRUE(checks, QFileInfo(none->getSaveDirName()).isDir());
    CHILD_EQ(checks, QDir(levels.user()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).join(u' '),
             QStringLiteral("fresh nested present scripts"));

    // Once per object: a removed copy is not taken over again.
    QDir(levels.user(QStringLiteral("scripts"))).removeRecursively();
    scripts->update();
    CHILD_TRUE(checks, !QFileInfo::exists(levels.user(QStringLiteral("scripts"))));

    CHILD_EQ(checks, scripts->reloads, 0);
    ResourceContainer::instance()->setSystemLevelSkippedForResources({});
    CHILD_EQ(checks, scripts->reloads, 1);
  });
}

TEST(CfgResource, FailedTakeOverLeavesNoTargetAndIsRetried)
{
  CfgTest::Levels levels;
  writeFile(levels.olderUser(QStringLiteral("scripts/a.py")), "a");
  QFile::link(levels.root() + QStringLiteral("/nowhere"), levels.olderUser(QStringLiteral("scripts/broken.py")));
  levels.inChild(Kyb::APP_VEXOVIEWER, [&](ChildChecks& checks) {
    startRegistry();
    Directory* scripts = new Directory(QStringLiteral("scripts"));
    scripts->update();
    CHILD_TRUE(checks, !QFileInfo::exists(levels.user(QStringLiteral("scripts"))));
    CHILD_EQ(checks, QDir(levels.user()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).join(u' '),
             QString());

    QFile::remove(levels.olderUser(QStringLiteral("scripts/broken.py")));
    ResourceContainer::deinitialize();
    ResourceContainer::initialize();
    Directory* retried = new Directory(QStringLiteral("scripts"));
    retried->update();
    CHILD_EQ(checks, CfgTest::readFile(levels.user(QStringLiteral("scripts/a.py"))), QByteArray("a"));
  });
}

TEST(CfgResource, RegistryFindsAndOwnsResources)
{
  ResourceContainer::initialize();
  File* first = new File(QStringLiteral("a"));
  first->setRelativeFileNameInViewer(QStringLiteral("viewer/a"));
  Directory* second = new Directory(QStringLiteral("b"));
  ResourceContainer* registry = ResourceContainer::instance();
  EXPECT_EQ(registry->getResource(QStringLiteral("b")), second);
  EXPECT_EQ(registry->getViewerResource(QStringLiteral("viewer/a")), first);
  EXPECT_EQ(registry->getResource(QStringLiteral("viewer/a")), nullptr);
  EXPECT_EQ(std::vector<Resource*>(registry->begin(), registry->end()), (std::vector<Resource*>{first, second}));
  EXPECT_FALSE(registry->isUpToDate());
  EXPECT_FALSE(first->isInProfile() || first->isLocked() || first->isSystemLevelSkipped());
  ResourceContainer::deinitialize();
  EXPECT_EQ(ResourceContainer::instance(), nullptr);
  ResourceContainer::deinitialize();
}

TEST(CfgResourceDeathTest, ProgrammingErrors)
{
  EXPECT_DEATH(
      {
        ResourceContainer::initialize();
        ResourceContainer::initialize();
      },
      "Internal program error: Already initialized");
  EXPECT_DEATH(
      {
        ResourceContainer::initialize();
        new File(QStringLiteral("a"));
        new Directory(QStringLiteral("a"));
      },
      "Internal program error: Resource already registered");
  EXPECT_DEATH(
      {
        ResourceContainer::initialize();
        File* file = new File(QStringLiteral("a"));
        file->getLoadFiles();
      },
      "Internal program error: Not allowed before cfg is loaded");
}
