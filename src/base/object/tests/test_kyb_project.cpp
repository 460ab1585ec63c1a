#include "kyb_project.h"

#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_translator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

using Kyb::ErrorLog;
using Kyb::Project;
using LockResult = Project::LockResult;

namespace
{
// A process id that no running program can have (above the kernel's limit).
constexpr const char* GONE_PID = "2147483000\n";
// init runs as long as the system does.
constexpr const char* RUNNING_PID = "1\n";

QString ownLockText()
{
  return QString::number(Kyb::OS::getPID()) + "\n";
}

QString readText(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

void writeFile(const QString& path, const char* text = "")
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(text);
}

void makeDirectories(const QString& path)
{
  ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

mode_t modeOf(const QString& path)
{
  struct stat status;
  EXPECT_EQ(Kyb::OS::lstat(path, &status), 0) << path.toStdString();
  return status.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode)
{
  ASSERT_TRUE(Kyb::OS::chmod(path, int(mode)));
}

QString message(const char* text, const QString& directory)
{
  return Kyb::translate("Kyb_err", text) + " " + QDir::toNativeSeparators(directory);
}

// Counts the locks; can plant another program's lock file before locking.
class CountingProject : public Project
{
public:
  using Project::Project;
  LockResult lock() override
  {
    ++lockCalls;
    if (foreignLockText)
      writeFile(getBaseDirectory() + "/lock", foreignLockText);
    return Project::lock();
  }

  int lockCalls = 0;
  const char* foreignLockText = nullptr;
};

class ProjectDirectory : public testing::Test
{
protected:
  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  ErrorLog log;
};
} // namespace

TEST_F(ProjectDirectory, CreateAndLockTakesTheNewDirectory)
{
  const QString directory = path("p");
  {
    Project project;
    const LockResult result = project.createAndLock(directory, &log);
    EXPECT_EQ(result.getResult(), LockResult::LOCKED);
    EXPECT_TRUE(project.isLocked());
    EXPECT_EQ(project.getBaseDirectory(), directory);
    EXPECT_EQ(readText(directory + "/lock"), ownLockText());
    EXPECT_TRUE(Project::isProjectLocked(directory));
    EXPECT_FALSE(log.isLog());
  }
  EXPECT_FALSE(QFile::exists(directory + "/lock"));
  EXPECT_FALSE(Project::isProjectLocked(directory));
}

TEST_F(ProjectDirectory, CreateFailureLocksNothing)
{
  CountingProject project(path("old/p.kyf"));
  const QString directory = path("missing/p");
  EXPECT_EQ(project.createAndLock(directory, &log).getResult(), LockResult::CREATE_FAILED);
  EXPECT_EQ(log.getLog(), message("cannot create directory", directory));
  EXPECT_EQ(project.lockCalls, 0);
  EXPECT_EQ(project.getBaseDirectory(), path("old"));
}

TEST_F(ProjectDirectory, RefusedLockRestoresTheProject)
{
  makeDirectories(path("old"));
  CountingProject project(path("old/p.kyf"));
  ASSERT_TRUE(project.lock().isLocked());

  // Another program takes the new directory's lock first.
  const QString directory = path("p");
  project.foreignLockText = RUNNING_PID;
  EXPECT_EQ(project.createAndLock(directory, &log).getResult(), LockResult::ALREADY_LOCKED);
  EXPECT_EQ(log.getLog(), message("cannot lock directory", directory));
  EXPECT_EQ(project.getBaseDirectory(), path("old"));
  EXPECT_TRUE(project.isLocked());
  EXPECT_EQ(readText(path("old/lock")), ownLockText());
  EXPECT_TRUE(project.unlock());
  EXPECT_FALSE(QFile::exists(path("old/lock")));
}

TEST_F(ProjectDirectory, NotWriteableTreeGivesTheLockBack)
{
  class HidingProject : public Project
  {
  public:
    LockResult lock() override
    {
      writeFile(getBaseDirectory() + "/locked-in");
      setMode(getBaseDirectory() + "/locked-in", 0400);
      return Project::lock();
    }
  };
  HidingProject project;
  const QString directory = path("p");
  EXPECT_EQ(project.createAndLock(directory, &log).getResult(), LockResult::NOT_WRITEABLE);
  EXPECT_FALSE(QFile::exists(directory + "/lock"));
  EXPECT_FALSE(project.isLocked());
  EXPECT_TRUE(project.getBaseDirectory().isEmpty());
}

TEST_F(ProjectDirectory, RefusedNewDirectoryIsRemoved)
{
  class WriteProtectedProject : public Project
  {
  public:
    LockResult lock() override
    {
      setMode(getBaseDirectory(), 0500);
      const LockResult result = Project::lock();
      setMode(getBaseDirectory(), 0700);
      return result;
    }
  };
  WriteProtectedProject project;
  // The superuser gets the lock file written and then finds the tree not
  // writeable; anybody else cannot write the lock file. Either way the lock fails.
  EXPECT_FALSE(project.createAndLock(path("p"), &log).isLocked());
  EXPECT_FALSE(QFileInfo::exists(path("p")));
}

// Saving under a new directory must not leave the old project locked by us.
TEST_F(ProjectDirectory, CreateAndLockGivesThePreviousLockBack)
{
  makeDirectories(path("old"));
  Project project(path("old/p.kyf"));
  ASSERT_TRUE(project.lock().isLocked());
  ASSERT_TRUE(project.createAndLock(path("new"), &log).isLocked());
  EXPECT_FALSE(QFile::exists(path("old/lock")));
  EXPECT_EQ(readText(path("new/lock")), ownLockText());

  Project reopened(path("old/p.kyf"));
  EXPECT_TRUE(reopened.lock().isLocked());
}

TEST_F(ProjectDirectory, LockFileOwners)
{
  makeDirectories(path("p"));
  Project project(path("p/p.kyf"));

  writeFile(path("p/lock"), RUNNING_PID);
  EXPECT_TRUE(Project::isProjectLocked(path("p")));
  EXPECT_EQ(project.lock().getResult(), LockResult::ALREADY_LOCKED);
  EXPECT_FALSE(project.isLocked());
  EXPECT_EQ(readText(path("p/lock")), RUNNING_PID);

  writeFile(path("p/lock"), GONE_PID);
  EXPECT_FALSE(Project::isProjectLocked(path("p")));
  EXPECT_TRUE(project.lock().isLocked());
  EXPECT_EQ(readText(path("p/lock")), ownLockText());

  Project second(path("p/other.kyf"));
  EXPECT_EQ(second.lock().getResult(), LockResult::ALREADY_LOCKED);
}

TEST_F(ProjectDirectory, ResetLockedStateLeavesTheLockFile)
{
  makeDirectories(path("p"));
  {
    Project project(path("p/p.kyf"));
    ASSERT_TRUE(project.lock().isLocked());
    project.resetLockedState();
    EXPECT_FALSE(project.isLocked());
  }
  EXPECT_EQ(readText(path("p/lock")), ownLockText());
}

TEST_F(ProjectDirectory, CopiesNeverCarryTheLock)
{
  makeDirectories(path("p"));
  makeDirectories(path("q"));
  Project project(path("p/p.kyf"));
  ASSERT_TRUE(project.lock().isLocked());
  {
    const Project copy(project);
    EXPECT_FALSE(copy.isLocked());
    EXPECT_EQ(copy.getBaseDirectory(), path("p"));
  }
  EXPECT_TRUE(QFile::exists(path("p/lock")));

  Project other(path("q/q.kyf"));
  ASSERT_TRUE(other.lock().isLocked());
  other = project;
  EXPECT_FALSE(other.isLocked());
  EXPECT_FALSE(QFile::exists(path("q/lock")));
  EXPECT_TRUE(QFile::exists(path("p/lock")));
}

TEST_F(ProjectDirectory, TreeWriteability)
{
  struct Case
  {
    const char* file;
    bool writeable;
  };
  const Case cases[] = {
      {"a/b/file", false},       {"results/b/file", true}, {"recomputed/file", true},
      {"a/results/file", false}, {"top", false},
  };
  for (const Case& c : cases)
  {
    QTemporaryDir base;
    const QString file = base.filePath(c.file);
    makeDirectories(QFileInfo(file).path());
    writeFile(file);
    Project project(base.filePath("p.kyf"));
    EXPECT_TRUE(project.isDirectoryTreeWriteable()) << c.file;
    setMode(file, 0444);
    EXPECT_EQ(project.isDirectoryTreeWriteable(), c.writeable) << c.file;
  }
}

TEST_F(ProjectDirectory, BadBaseDirectoryIsNotWriteable)
{
  EXPECT_FALSE(Project(path("missing/p.kyf")).isDirectoryTreeWriteable());
  makeDirectories(path("p"));
  setMode(path("p"), 0500);
  EXPECT_FALSE(Project(path("p/p.kyf")).isDirectoryTreeWriteable());
  setMode(path("p"), 0700);
}

TEST_F(ProjectDirectory, FilePermissionsSkipOnlyTopLevelResults)
{
  const QString root = path("p");
  for (const char* file : {"results/f", "recomputed/f", "a/results/f", "a/f"})
  {
    makeDirectories(QFileInfo(root + "/" + file).path());
    writeFile(root + "/" + file);
    setMode(root + "/" + file, 0444);
  }
  setMode(root + "/a", 0500);
  setMode(root + "/results", 0555);

  bool changed = false;
  ASSERT_TRUE(Project::setFilePermissions(root, true, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(modeOf(root + "/a"), 0700u);
  EXPECT_EQ(modeOf(root + "/a/f"), 0644u);
  EXPECT_EQ(modeOf(root + "/a/results/f"), 0644u);
  EXPECT_EQ(modeOf(root + "/results"), 0755u);
  EXPECT_EQ(modeOf(root + "/results/f"), 0444u);
  EXPECT_EQ(modeOf(root + "/recomputed/f"), 0444u);

  changed = false;
  ASSERT_TRUE(Project::setFilePermissions(root, true, &changed));
  EXPECT_FALSE(changed);

  ASSERT_TRUE(Project::setFilePermissions(root, false, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(modeOf(root + "/results/f"), 0644u);
  EXPECT_EQ(modeOf(root + "/recomputed/f"), 0644u);
}

TEST_F(ProjectDirectory, FilePermissionsFollowNoLinks)
{
  makeDirectories(path("outside"));
  writeFile(path("outside/f"));
  setMode(path("outside/f"), 0444);
  makeDirectories(path("p"));
  ASSERT_TRUE(QFile::link(path("outside"), path("p/link")));

  bool changed = false;
  ASSERT_TRUE(Project::setFilePermissions(path("p"), false, &changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(modeOf(path("outside/f")), 0444u);
  EXPECT_FALSE(Project::setFilePermissions(path("missing"), false, &changed));
}

TEST(Project, BaseDirectoryAndExtension)
{
  EXPECT_EQ(Project(QStringLiteral("/data/p1/project.kyf")).getBaseDirectory(), "/data/p1");
  EXPECT_TRUE(Project().getBaseDirectory().isEmpty());
  EXPECT_EQ(Project().getFileNameExtension(), ".kyf");
  EXPECT_FALSE(Project().isModified());
}

TEST(ProjectDeathTest, LockStateMisuseIsFatal)
{
  EXPECT_DEATH(
      {
        Project project;
        project.unlock();
      },
      "Internal program error: trying to unlock unlocked project");
  EXPECT_DEATH(
      {
        QTemporaryDir dir;
        Project project(dir.filePath("p.kyf"));
        project.lock();
        project.lock();
      },
      "Internal program error: trying to lock locked project");
}
