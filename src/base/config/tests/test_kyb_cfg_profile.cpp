#include "kyb_cfg_profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Kyb::Cfg::ParsedProfile;

namespace
{
class ProfileFile : public ::testing::Test
{
protected:
  QString path() const { return m_dir.filePath(QStringLiteral("app_profile.dat")); }
  void write(const QByteArray& content) const
  {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  QByteArray read() const
  {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir m_dir;
  ParsedProfile m_profile;
};

const QByteArray FULL_PROFILE = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n"
                                "<profile>\n"
                                "  <skip-system-level-files>\n"
                                "    <file>shortcuts.xml</file>\n"
                                "  </skip-system-level-files>\n"
                                "  <include-files>\n"
                                "    <file>a &amp; b</file>\n"
                                "    <file>scripts</file>\n"
                                "  </include-files>\n"
                                "  <lock-files>\n"
                                "    <file>scripts</file>\n"
                                "  </lock-files>\n"
                                "  <hide-commands>\n"
                                "    <command>&lt;quit&gt;</command>\n"
                                "  </hide-commands>\n"
                                "  <add-commands after=\"menu:File &quot;x&quot;\">\n"
                                "    <command>one</command>\n"
                                "    <command>one</command>\n"
                                "  </add-commands>\n"
                                "</profile>";
} // namespace

TEST_F(ProfileFile, ReadsEveryList)
{
  write("<?xml version=\"1.0\"?>\n"
        "<profile>\n"
        "  <!-- comment -->\n"
        "  <include-files><file>b</file><file> a </file><file>b</file><other>x</other></include-files>\n"
        "  <unknown><file>z</file></unknown>\n"
        "  <add-commands after=\"menu:File\"><command>c1</command></add-commands>\n"
        "  <add-commands><command>lost</command></add-commands>\n"
        "  <hide-commands><command>quit</command></hide-commands>\n"
        "  <add-commands after=\"menu:File\"><command>c2</command><command>c1</command></add-commands>\n"
        "  <lock-files><file>l</file></lock-files>\n"
        "  <skip-system-level-files><file>s</file></skip-system-level-files>\n"
        "</profile>\n");
  ASSERT_TRUE(m_profile.loadProfile(path()));
  EXPECT_TRUE(m_profile.errorString().isEmpty());
  EXPECT_EQ(m_profile.includeFiles(), (ParsedProfile::NameSet{" a ", "b"}));
  EXPECT_EQ(m_profile.lockFiles(), (ParsedProfile::NameSet{"l"}));
  EXPECT_EQ(m_profile.skipSystemLevelFiles(), (ParsedProfile::NameSet{"s"}));
  EXPECT_TRUE(m_profile.isCommandHidden(QStringLiteral("quit")));
  EXPECT_FALSE(m_profile.isCommandHidden(QStringLiteral("Quit")));

  QStringList commands = {QStringLiteral("stale")};
  m_profile.getCommandsAfterMenu(QStringLiteral("File"), commands);
  EXPECT_EQ(commands, (QStringList{"c1", "c2", "c1"}));
  m_profile.getCommandsAfterCommand(QStringLiteral("File"), commands);
  EXPECT_TRUE(commands.isEmpty());
  m_profile.getCommandsAfterMenu(QString(), commands);
  EXPECT_TRUE(commands.isEmpty()) << "the empty key is reached by no lookup";
}

TEST_F(ProfileFile, LookupsUseTheirPrefix)
{
  auto& map = m_profile.addCommands();
  map[QStringLiteral("command:x")] = QStringList{QStringLiteral("c")};
  map[QStringLiteral("menu:x")] = QStringList{QStringLiteral("m")};
  map[QStringLiteral("special_menu:x")] = QStringList{QStringLiteral("s")};
  map[QStringLiteral("menu_start:x")] = QStringList{QStringLiteral("b")};
  QStringList out;
  m_profile.getCommandsAfterCommand(QStringLiteral("x"), out);
  EXPECT_EQ(out, QStringList{QStringLiteral("c")});
  m_profile.getCommandsAfterMenu(QStringLiteral("x"), out);
  EXPECT_EQ(out, QStringList{QStringLiteral("m")});
  m_profile.getCommandsAfterSpecialMenu(QStringLiteral("x"), out);
  EXPECT_EQ(out, QStringList{QStringLiteral("s")});
  m_profile.getCommandsAtMenuStart(QStringLiteral("x"), out);
  EXPECT_EQ(out, QStringList{QStringLiteral("b")});
}

TEST_F(ProfileFile, FailuresEmptyTheListsAndSayWhy)
{
  struct Case
  {
    const char* content; // null: no file
    const char* error;
  };
  const Case cases[] = {
      {nullptr, "profile control file not readable"},
      {"<profile><include-files><file>a</file></include-files>", "profile control file is not valid xml"},
      {"", "profile control file is not valid xml"},
      {"<profile/><x/>", "profile control file is not valid xml"},
      {"<profiles><include-files><file>a</file></include-files></profiles>", "profile control file is not valid"},
  };
  for (const Case& c : cases)
  {
    QFile::remove(path());
    if (c.content)
      write(c.content);
    m_profile.includeFiles().insert(QStringLiteral("old"));
    EXPECT_FALSE(m_profile.loadProfile(path())) << c.error;
    EXPECT_EQ(m_profile.errorString(), QString::fromUtf8(c.error));
    EXPECT_TRUE(m_profile.includeFiles().empty()) << c.error;
  }
  m_profile.includeFiles().insert(QStringLiteral("old"));
  EXPECT_TRUE(m_profile.loadProfile(QString()));
  EXPECT_TRUE(m_profile.includeFiles().empty());
  EXPECT_TRUE(m_profile.errorString().isEmpty());
}

TEST_F(ProfileFile, EmptyProfileIsWrittenBare)
{
  ASSERT_TRUE(m_profile.saveProfile(path()));
  EXPECT_EQ(read(), QByteArray("<?xml version=\"1.0\" standalone=\"yes\" ?>\n<profile>\n</profile>"));
}

TEST_F(ProfileFile, WrittenTextIsExactAndReadsBack)
{
  write(FULL_PROFILE);
  ASSERT_TRUE(m_profile.loadProfile(path()));
  m_profile.addCommands()[QStringLiteral("menu:Empty")]; // empty lists are not written
  ASSERT_TRUE(m_profile.saveProfile(path()));
  EXPECT_EQ(read(), FULL_PROFILE);

  ParsedProfile back;
  ASSERT_TRUE(back.loadProfile(path()));
  EXPECT_EQ(back.includeFiles(), m_profile.includeFiles());
  EXPECT_EQ(back.hideCommands(), (ParsedProfile::NameSet{"<quit>"}));
  QStringList commands;
  back.getCommandsAfterMenu(QStringLiteral("File \"x\""), commands);
  EXPECT_EQ(commands, (QStringList{"one", "one"}));
}

TEST_F(ProfileFile, FailedSaveKeepsTheOldFile)
{
  write(FULL_PROFILE);
  EXPECT_FALSE(m_profile.saveProfile(m_dir.filePath(QStringLiteral("missing/app_profile.dat"))));
  // A directory in the way of the target: nothing is written, nothing is lost.
  EXPECT_FALSE(m_profile.saveProfile(m_dir.path()));
  EXPECT_EQ(read(), FULL_PROFILE);
}
