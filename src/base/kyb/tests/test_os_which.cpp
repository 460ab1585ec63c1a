#include "kyb_os.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using Kyb::OS;

namespace
{
// Three PATH directories: one with a plain file, one with a directory and one
// with the executable, all named like the program.
class OSWhich : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_hadPath = OS::getEnv("PATH", &m_path);
    ASSERT_TRUE(OS::mkdir(dir("plain")) && OS::mkdir(dir("folder")) && OS::mkdir(dir("exec")));
    ASSERT_TRUE(OS::mkdir(dir("folder/") + program));
    create("plain/" + program, QFile::ReadOwner | QFile::WriteOwner);
    create("exec/" + program, QFile::ReadOwner | QFile::ExeOwner);
  }

  void TearDown() override
  {
    if (m_hadPath)
      OS::setEnv("PATH", m_path);
    else
      OS::setEnv("PATH", "");
  }

  QString dir(const QString& name) const { return m_root.path() + "/" + name; }

  void create(const QString& name, QFile::Permissions permissions) const
  {
    QFile file(dir(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
  }

  const QString program = "kyb-which-probe";
  QTemporaryDir m_root;
  QString m_path;
  bool m_hadPath = false;
};

TEST_F(OSWhich, theFirstExecutableOnPathWins)
{
  OS::setEnv("PATH", dir("plain") + ":" + dir("folder") + "::" + dir("exec") + "/");
  EXPECT_EQ(OS::which(program), dir("exec/") + program);
}

TEST_F(OSWhich, backslashSeparatorsAndDoubleSlashesAreNormalised)
{
  OS::setEnv("PATH", OS::convertSeparators(dir("exec")) + "\\\\");
  EXPECT_EQ(OS::which(program), dir("exec/") + program);
}

TEST_F(OSWhich, nothingFoundGivesEmpty)
{
  OS::setEnv("PATH", dir("plain") + ":" + dir("folder"));
  EXPECT_EQ(OS::which(program), QString());
  OS::setEnv("PATH", "");
  EXPECT_EQ(OS::which(program), QString());
}

TEST_F(OSWhich, anAbsoluteNameIsCheckedAsItIs)
{
  OS::setEnv("PATH", dir("exec"));
  EXPECT_EQ(OS::which(dir("exec/") + program), dir("exec/") + program);
  EXPECT_EQ(OS::which(dir("plain/") + program), QString());
  EXPECT_EQ(OS::which(dir("folder/") + program), QString());
}
} // namespace
