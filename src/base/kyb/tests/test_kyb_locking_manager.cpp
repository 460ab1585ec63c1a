#include "kyb_locking_manager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

using Kyb::LockingManager;

namespace
{
// The id of a process that has just ended.
int deadPid()
{
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return int(child);
}

QByteArray readAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeText(const QString& path, const QByteArray& text)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

QByteArray pidLine(int pid)
{
  return QByteArray::number(pid) + '\n';
}

class LockingManagerTest : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("project.c3d"));
    m_lockFile = m_file + QStringLiteral(".lock");
  }

  QTemporaryDir m_dir;
  QString m_file;
  QString m_lockFile;
  LockingManager m_manager;
};
} // namespace

TEST_F(LockingManagerTest, LockFileNameAppendsTheSuffixToTheExtension)
{
  EXPECT_EQ(m_manager.getLockFileName(m_file), m_lockFile);
  EXPECT_EQ(m_manager.getLockFileName(QStringLiteral("project.c3d")), QStringLiteral("./project.c3d.lock"));
  EXPECT_EQ(LockingManager(QStringLiteral("_lck")).getLockFileName(QStringLiteral("/d/a.txt")),
            QStringLiteral("/d/a.txt_lck"));
  EXPECT_EQ(QString::fromLatin1(LockingManager::LOCK_FILE_SUFFIX), QStringLiteral(".lock"));
}

TEST_F(LockingManagerTest, LockIsTakenOnceAndGivenBack)
{
  EXPECT_EQ(m_manager.isLocked(m_file), LockingManager::NOT_LOCKED);
  EXPECT_TRUE(m_manager.lock(m_file));
  EXPECT_EQ(readAll(m_lockFile), pidLine(::getpid()));
  EXPECT_FALSE(m_manager.lock(m_file));
  EXPECT_EQ(m_manager.isLocked(m_file), LockingManager::LOCKED_BY_THIS_PROCESS);

  m_manager.unlock(m_file);
  EXPECT_FALSE(QFile::exists(m_lockFile));
  EXPECT_EQ(m_manager.isLocked(m_file), LockingManager::NOT_LOCKED);
  m_manager.unlock(m_file); // a missing lock file is no error
}

TEST_F(LockingManagerTest, LockOfAnEndedProcessIsFree)
{
  writeText(m_lockFile, pidLine(deadPid()));
  EXPECT_EQ(m_manager.isLocked(m_file), LockingManager::NOT_LOCKED);
  EXPECT_TRUE(m_manager.lock(m_file));
  EXPECT_EQ(readAll(m_lockFile), pidLine(::getpid()));
}

TEST_F(LockingManagerTest, LockOfARunningProcessStays)
{
  const QByteArray other = pidLine(::getppid());
  writeText(m_lockFile, other);
  EXPECT_EQ(m_manager.isLocked(m_file), LockingManager::LOCKED_BY_OTHER_PROCESS);
  EXPECT_FALSE(m_manager.lock(m_file));
  m_manager.unlock(m_file);
  m_manager.removeStaleLocks(m_dir.path());
  EXPECT_EQ(readAll(m_lockFile), other);
}

TEST_F(LockingManagerTest, MalformedLockFilesCountAsUnlocked)
{
  for (const QByteArray& text : {QByteArray("not a number\n"), QByteArray(), QByteArray("-1\n"), QByteArray("0\n"),
                                 QByteArray("99999999999999999999\n")})
  {
    writeText(m_lockFile, text);
    EXPECT_EQ(m_manager.isLocked(m_file), LockingManager::NOT_LOCKED) << text.constData();
    m_manager.unlock(m_file);
    EXPECT_FALSE(QFile::exists(m_lockFile)) << text.constData();

    writeText(m_lockFile, text);
    EXPECT_TRUE(m_manager.lock(m_file)) << text.constData();
    EXPECT_EQ(readAll(m_lockFile), pidLine(::getpid()));
    m_manager.unlock(m_file);
  }
  writeText(m_lockFile, "  42abc");
  EXPECT_EQ(m_manager.isLocked(m_file),
            ::getpid() == 42 ? LockingManager::LOCKED_BY_THIS_PROCESS
                             : (::kill(42, 0) == 0 || errno == EPERM ? LockingManager::LOCKED_BY_OTHER_PROCESS
                                                                     : LockingManager::NOT_LOCKED));
}

TEST_F(LockingManagerTest, LockFailsWhenTheLockFileCannotBeWritten)
{
  EXPECT_FALSE(m_manager.lock(m_dir.filePath(QStringLiteral("missing/dir/file.txt"))));
}

TEST_F(LockingManagerTest, RemoveStaleLocksKeepsLiveOwnersAndOtherSuffixes)
{
  const LockingManager manager(QStringLiteral("_lck"));
  const QString stale = m_dir.filePath(QStringLiteral("a.txt_lck"));
  const QString garbage = m_dir.filePath(QStringLiteral("b_lck"));
  const QString live = m_dir.filePath(QStringLiteral("c.txt_lck"));
  const QString mine = m_dir.filePath(QStringLiteral("d.txt_lck"));
  const QString otherSuffix = m_dir.filePath(QStringLiteral("e.txt.lock"));
  const QString wrongCase = m_dir.filePath(QStringLiteral("f.txt_LCK"));
  writeText(stale, pidLine(deadPid()));
  writeText(garbage, "x");
  writeText(live, pidLine(::getppid()));
  ASSERT_TRUE(manager.lock(m_dir.filePath(QStringLiteral("d.txt"))));
  writeText(otherSuffix, pidLine(deadPid()));
  writeText(wrongCase, pidLine(deadPid()));

  manager.removeStaleLocks(m_dir.path());
  EXPECT_FALSE(QFile::exists(stale));
  EXPECT_FALSE(QFile::exists(garbage));
  EXPECT_TRUE(QFile::exists(live));
  EXPECT_TRUE(QFile::exists(mine));
  EXPECT_TRUE(QFile::exists(otherSuffix));
  EXPECT_TRUE(QFile::exists(wrongCase));

  manager.removeStaleLocks(m_dir.filePath(QStringLiteral("missing")));
}

// Processes racing for one lock, also over a stale lock file: exactly one wins.
TEST_F(LockingManagerTest, RacingProcessesGetTheLockOnce)
{
  constexpr int PROCESSES = 8;
  for (const bool withStaleLock : {false, true})
  {
    if (withStaleLock)
      writeText(m_lockFile, pidLine(deadPid()));
    else
      QFile::remove(m_lockFile);
    int results[2], release[2], start[2];
    ASSERT_EQ(::pipe(results), 0);
    ASSERT_EQ(::pipe(release), 0);
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[PROCESSES];
    for (pid_t& child : children)
    {
      child = ::fork();
      if (child == 0)
      {
        ::close(release[1]);
        ::close(start[1]);
        char go;
        (void)!::read(start[0], &go, 1);
        const char won = m_manager.lock(m_file) ? '1' : '0';
        (void)!::write(results[1], &won, 1);
        (void)!::read(release[0], &go, 1); // hold the lock until every process has tried
        ::_exit(0);
      }
    }
    ::close(start[0]);
    ::close(start[1]); // all start at once
    int winners = 0;
    for (int i = 0; i < PROCESSES; ++i)
    {
      char won = 0;
      ASSERT_EQ(::read(results[0], &won, 1), 1);
      winners += won == '1';
    }
    ::close(release[1]);
    for (pid_t child : children)
      ::waitpid(child, nullptr, 0);
    ::close(results[0]);
    ::close(results[1]);
    ::close(release[0]);
    EXPECT_EQ(winners, 1) << (withStaleLock ? "over a stale lock" : "without a lock file");
  }
}
