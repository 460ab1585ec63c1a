#include "ext_os.h"

#include "channel_test_support.h"
#include "environment_guard.h"
#include "ext_module_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ExtModule;
using ChannelTest::readFile;
using TestSupport::EnvironmentGuard;

namespace
{

// Runs /bin/sh -c script as a child with the given environment and returns its PID.
OS::PID spawnShell(const std::string& script, const std::vector<std::string>& environment = {})
{
  OS::PID process;
  EXPECT_EQ(OS::spawnProcess("/bin/sh", {"sh", "-c", script}, environment, &process), 0);
  return process;
}

int exitCodeOf(OS::PID* process)
{
  siginfo_t info{};
  EXPECT_EQ(::waitid(P_PIDFD, id_t(process->handle), &info, WEXITED | WNOWAIT), 0);
  OS::closeProcess(process);
  return info.si_status;
}

} // namespace

TEST(OSTest, PidEquality)
{
  EXPECT_EQ(OS::NOPID(), OS::NOPID());
  EXPECT_EQ(OS::NOPID().pid, 0);
  OS::PID a{42, 5};
  OS::PID b{42, 6};
  EXPECT_NE(a, b);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(OS::getPID(), int(::getpid()));
}

TEST(OSTest, EndedProcessIsReportedWithItsExitAndReaped)
{
  const std::string path = OS::getTempDir() + ChannelTest::uniqueName("exists");
  LogObject log(2);
  log.setLogFile(path.c_str());
  const std::pair<const char*, const char*> cases[] = {{"exit 0", "process terminated with exit code 0"},
                                                       {"exit 5", "process terminated with exit code 5"},
                                                       {"exit 127", "dynamic library load error"},
                                                       {"kill -9 $$", "process terminated by signal 9"}};
  for (const auto& [script, message] : cases)
  {
    OS::PID process = spawnShell(script);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PIDFD, id_t(process.handle), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(OS::existsProcess(log, process));
    EXPECT_NE(readFile(path).find(message), std::string::npos) << script;
    const int pid = process.pid;
    OS::closeProcess(&process);
    EXPECT_EQ(process, OS::NOPID());
    // Reaped: no zombie is left behind.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  }
  std::remove(path.c_str());
}

TEST(OSTest, RunningProcessExistsUntilKilled)
{
  OS::PID process = spawnShell("exec sleep 60");
  EXPECT_TRUE(OS::existsProcess(process));
  OS::killProcess(process);
  EXPECT_FALSE(OS::existsProcess(process));
  OS::closeProcess(&process);
  EXPECT_FALSE(OS::existsProcess(OS::NOPID()));
}

TEST(OSTest, SpawnUsesArgumentsAndEnvironmentWithoutShellOrLeakedDescriptors)
{
  // A descriptor without close-on-exec must still not reach the child.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 3);
  OS::PID process = spawnShell(
      "test \"$ONLY\" = 'a b' && test -z \"$HOME\" && test ! -e /proc/self/fd/" + std::to_string(leaked), {"ONLY=a b"});
  EXPECT_EQ(exitCodeOf(&process), 0);
  ::close(leaked);

  OS::PID none;
  EXPECT_EQ(OS::spawnProcess("/nonexistent/program", {"program"}, {}, &none), ENOENT);
  EXPECT_EQ(none, OS::NOPID());
}

TEST(OSTest, EnvironmentVariables)
{
  const std::string name = ChannelTest::uniqueName("EXT_OS_ENV");
  std::string value = "stale";
  EXPECT_FALSE(OS::getEnv(name.c_str(), &value));
  EXPECT_EQ(value, "");
  ASSERT_TRUE(OS::setEnv(name.c_str(), ""));
  value = "stale";
  EXPECT_TRUE(OS::getEnv(name.c_str(), &value));
  EXPECT_EQ(value, "");
  ASSERT_TRUE(OS::setEnv(name.c_str(), "x=y"));
  EXPECT_TRUE(OS::getEnv(name.c_str(), &value));
  EXPECT_EQ(value, "x=y");
  ::unsetenv(name.c_str());
}

TEST(OSTest, TempDirEndsInSlashAndRefusesOverlongPaths)
{
  {
    EnvironmentGuard tmp("TMPDIR", "/var/tmp");
    EXPECT_EQ(OS::getTempDir(), "/var/tmp/");
  }
  {
    EnvironmentGuard tmp("TMPDIR", "/var/tmp/");
    EXPECT_EQ(OS::getTempDir(), "/var/tmp/");
  }
  const std::string path = "/tmp/" + ChannelTest::uniqueName("temp");
  const std::string overlong(PATH_MAX + 10, 'x');
  EnvironmentGuard tmp("TMPDIR", ("/" + overlong).c_str());
  LogObject log(2);
  log.setLogFile(path.c_str());
  EXPECT_EQ(OS::getTempDir(log), "");
  EXPECT_NE(readFile(path).find("GetTempPath failed: path name too long (" + std::to_string(overlong.size() + 2) + ")"),
            std::string::npos);
  std::remove(path.c_str());
}

TEST(OSTest, ChannelDirIsPrivateAndForeignModesAreRefused)
{
  const std::string runtime = "/tmp/" + ChannelTest::uniqueName("runtime");
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  EnvironmentGuard xdg("XDG_RUNTIME_DIR", runtime.c_str());
  const std::string dir = OS::getChannelDir(the_log_object);
  EXPECT_EQ(dir, runtime + "/kyb-ext-modules/");
  struct stat status
  {};
  ASSERT_EQ(::stat(dir.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // A directory that others may enter is never used.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  EXPECT_EQ(OS::getChannelDir(the_log_object), "");
  ::rmdir(dir.c_str());
  // Nor is a link planted in its place.
  ASSERT_EQ(::symlink("/tmp", (runtime + "/kyb-ext-modules").c_str()), 0);
  EXPECT_EQ(OS::getChannelDir(the_log_object), "");
  ::unlink((runtime + "/kyb-ext-modules").c_str());
  ::rmdir(runtime.c_str());
}

TEST(OSTest, FilesTimeAndDirectories)
{
  const std::string path = OS::getTempDir() + ChannelTest::uniqueName("file");
  EXPECT_FALSE(OS::existsFile(path.c_str()));
  std::fclose(std::fopen(path.c_str(), "w"));
  EXPECT_TRUE(OS::existsFile(path.c_str()));
  EXPECT_TRUE(OS::unlink(path.c_str()));
  EXPECT_FALSE(OS::unlink(path.c_str()));

  const std::string time = OS::getTimeString();
  EXPECT_EQ(time.size(), 25u);
  EXPECT_EQ(time.back(), '\n');
  const OS::Time now = OS::getTime();
  EXPECT_LT(now.milliseconds, 1000u);
  EXPECT_NEAR(double(now.seconds), double(uint32_t(::time(nullptr))), 2.0);
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(OS::getCWD(), cwd);

  errno = ENOENT;
  EXPECT_EQ(OS::getSystemError(), "2 (No such file or directory)");
}
