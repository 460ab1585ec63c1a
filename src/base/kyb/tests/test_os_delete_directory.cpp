#include "kyb_os.h"

#include "kyb_error.h"
#include "unprivileged.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

namespace
{
void makeFile(const QString& path)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write("data");
}

bool existsNoFollow(const QString& path)
{
  return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

class DeleteDirectoryTest : public testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(m_temporary.isValid()); }

  QString path(const char* relative) const { return m_temporary.filePath(QString::fromUtf8(relative)); }

  void makeDirs(std::initializer_list<const char*> relatives) const
  {
    for (const char* relative : relatives)
      ASSERT_TRUE(QDir().mkpath(path(relative)));
  }

  QTemporaryDir m_temporary;
  Kyb::ErrorLog m_log;
};
} // namespace

TEST_F(DeleteDirectoryTest, PlainFileAlone)
{
  makeFile(path("f.txt"));
  makeFile(path("other.txt"));
  EXPECT_TRUE(Kyb::OS::deleteDirectoryRecursion(path("f.txt"), &m_log));
  EXPECT_FALSE(m_log.isLog());
  EXPECT_FALSE(QFile::exists(path("f.txt")));
  EXPECT_TRUE(QFile::exists(path("other.txt")));
}

TEST_F(DeleteDirectoryTest, WholeTreeWithNestedAndEmptyDirectories)
{
  makeDirs({"tree/a/b/c", "tree/a/empty", "tree/d", "tree/.hidden"});
  for (const char* file : {"tree/top", "tree/a/f1", "tree/a/b/f2", "tree/a/b/c/f3", "tree/d/f4", "tree/.hidden/.f5"})
    makeFile(path(file));

  EXPECT_TRUE(Kyb::OS::deleteDirectoryRecursion(path("tree"), &m_log)) << m_log.getLog().toStdString();
  EXPECT_FALSE(m_log.isLog());
  EXPECT_FALSE(existsNoFollow(path("tree")));
  EXPECT_TRUE(QDir(m_temporary.path()).exists());
}

TEST_F(DeleteDirectoryTest, LinksAreRemovedNeverFollowed)
{
  makeDirs({"outside/inner", "tree/sub"});
  makeFile(path("outside/keep.txt"));
  makeFile(path("outside/inner/keep2.txt"));
  ASSERT_TRUE(QFile::link(path("outside"), path("tree/linkToDir")));
  ASSERT_TRUE(QFile::link(path("outside"), path("tree/sub/deeperLinkToDir")));
  ASSERT_TRUE(QFile::link(path("outside/keep.txt"), path("tree/linkToFile")));
  ASSERT_TRUE(QFile::link(path("nowhere"), path("tree/dangling")));

  EXPECT_TRUE(Kyb::OS::deleteDirectoryRecursion(path("tree"), &m_log)) << m_log.getLog().toStdString();
  EXPECT_FALSE(existsNoFollow(path("tree")));
  EXPECT_TRUE(QFile::exists(path("outside/keep.txt")));
  EXPECT_TRUE(QFile::exists(path("outside/inner/keep2.txt")));
}

TEST_F(DeleteDirectoryTest, LinkGivenAsTheRootIsRemovedAlone)
{
  makeDirs({"outside"});
  makeFile(path("outside/keep.txt"));
  ASSERT_TRUE(QFile::link(path("outside"), path("link")));

  EXPECT_TRUE(Kyb::OS::deleteDirectoryRecursion(path("link"), &m_log));
  EXPECT_FALSE(existsNoFollow(path("link")));
  EXPECT_TRUE(QFile::exists(path("outside/keep.txt")));
}

TEST_F(DeleteDirectoryTest, MissingPathIsReported)
{
  EXPECT_FALSE(Kyb::OS::deleteDirectoryRecursion(path("missing"), &m_log));
  EXPECT_EQ(m_log.getLog(), QStringLiteral("cannot stat the directory or file to delete"));
}

TEST_F(DeleteDirectoryTest, FileThatCannotBeDeletedIsReported)
{
  // A file of the process file system cannot be deleted, not even by the superuser.
  const QString status = QStringLiteral("/proc/self/status");
  EXPECT_FALSE(Kyb::OS::deleteDirectoryRecursion(status, &m_log));
  EXPECT_EQ(m_log.getLog(), QStringLiteral("deletion of file \"%1\" failed").arg(status));
  EXPECT_TRUE(QFile::exists(status));
}

TEST_F(DeleteDirectoryTest, StopsAtTheFirstFailureInATree)
{
  TestSupport::runUnprivileged({m_temporary.path()}, [this] {
    makeDirs({"tree/locked/sub", "tree/later"});
    makeFile(path("tree/locked/stuck"));
    makeFile(path("tree/later/reached"));
    ASSERT_TRUE(QFile::setPermissions(path("tree/locked"), QFile::ReadOwner | QFile::ExeOwner));

    EXPECT_FALSE(Kyb::OS::deleteDirectoryRecursion(path("tree"), &m_log));
    QFile::setPermissions(path("tree/locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(m_log.getLog().startsWith(QStringLiteral("deletion of"))) << m_log.getLog().toStdString();
    EXPECT_EQ(m_log.getLog().count(QLatin1Char('\n')), 0);
    EXPECT_TRUE(QFile::exists(path("tree/locked/stuck")));
  });
}

TEST(DeleteDirectoryDeathTest, LogIsRequired)
{
  EXPECT_DEATH(Kyb::OS::deleteDirectoryRecursion(QStringLiteral("/nonexistent"), nullptr),
               "Internal program error: no error log");
}
